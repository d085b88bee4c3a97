// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include "Cp1252.h"
#include "FileIo.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace kostolux {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view LineEnd = "\r\n";

// What Windows skips around names and values; Ctrl-Z is the old end-of-file mark.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view StripQuotes(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::string CutValue(std::string_view s) {
    return std::string(s.substr(0, IniMaxValueLength));
}

enum class TLineKind { Other, Section, Key };

// Positions are byte offsets into the file. Only LF ends a line (a CR before it belongs to
// the line end); a lone CR is an ordinary byte of the line.
struct TLine final {
    std::size_t begin = 0;
    std::size_t textEnd = 0; // before the line end
    std::size_t end = 0;     // behind the line end
    TLineKind kind = TLineKind::Other;
    std::string_view name;      // section or key, trimmed
    std::size_t valueBegin = 0; // key lines: where a new value goes
};

struct TSection final {
    std::string_view name;
    std::size_t header = 0; // line index of "[name]"
    std::size_t end = 0;    // line index behind the section
    std::optional<std::size_t> lastKey;
};

TLine ParseLine(std::string_view bytes, std::size_t begin) {
    TLine line;
    line.begin = begin;
    const std::size_t lf = bytes.find('\n', begin);
    if (lf == std::string_view::npos) {
        line.end = line.textEnd = bytes.size();
    } else {
        line.end = lf + 1;
        line.textEnd = (lf > begin && bytes[lf - 1] == '\r') ? lf - 1 : lf;
    }
    const std::string_view text = Trim(bytes.substr(begin, line.textEnd - begin));
    if (text.empty() || text.front() == ';')
        return line;
    if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = TLineKind::Section;
            line.name = Trim(text.substr(1, close - 1));
            return line;
        }
    }
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = TLineKind::Key;
    line.name = Trim(text.substr(0, eq));
    // A replaced value keeps the blanks the line had after "=".
    const std::size_t afterEq = static_cast<std::size_t>(text.data() - bytes.data()) + eq + 1;
    std::size_t value = afterEq;
    while (value < line.textEnd && IsBlank(bytes[value]))
        ++value;
    line.valueBegin = value < line.textEnd ? value : afterEq;
    return line;
}

// A view of a file's bytes as lines and sections; it must not outlive the bytes.
class TIniText final {
public:
    explicit TIniText(std::string_view bytes) : bytes_(bytes) {
        for (std::size_t pos = 0; pos < bytes.size();) {
            lines_.push_back(ParseLine(bytes, pos));
            pos = lines_.back().end;
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const TLine& line = lines_[i];
            if (line.kind == TLineKind::Section) {
                if (!sections_.empty())
                    sections_.back().end = i;
                sections_.push_back(TSection{line.name, i, lines_.size(), std::nullopt});
            } else if (line.kind == TLineKind::Key && !sections_.empty()) {
                sections_.back().lastKey = i;
            }
        }
    }

    std::string_view Bytes() const { return bytes_; }
    const std::vector<TLine>& Lines() const { return lines_; }
    const std::vector<TSection>& Sections() const { return sections_; }

    const TSection* FindSection(std::string_view name) const {
        name = Trim(name);
        for (const TSection& section : sections_) {
            if (Cp1252EqualsNoCase(section.name, name))
                return &section;
        }
        return nullptr;
    }

    const TLine* FindKey(const TSection& section, std::string_view key) const {
        key = Trim(key);
        if (key.empty())
            return nullptr;
        for (std::size_t i = section.header + 1; i < section.end; ++i) {
            const TLine& line = lines_[i];
            if (line.kind == TLineKind::Key && Cp1252EqualsNoCase(line.name, key))
                return &line;
        }
        return nullptr;
    }

    std::string Value(const TLine& line) const {
        const std::string_view raw = bytes_.substr(line.valueBegin, line.textEnd - line.valueBegin);
        return CutValue(StripQuotes(Trim(raw)));
    }

private:
    std::string_view bytes_;
    std::vector<TLine> lines_;
    std::vector<TSection> sections_;
};

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool IsWritableSection(std::string_view name) {
    return !name.empty() && !HasLineBreak(name);
}

bool IsWritableKey(std::string_view key) {
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';';
}

std::string WithoutLineBreaks(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return out;
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append("=").append(value).append(LineEnd);
    return line;
}

// The section and key are trimmed and valid, the value free of line breaks.
std::string WithValue(std::string_view bytes, std::string_view sectionName, std::string_view key,
                      std::string_view value) {
    const TIniText ini(bytes);
    const TSection* section = ini.FindSection(sectionName);
    std::string out;
    if (section == nullptr) {
        out.reserve(bytes.size() + sectionName.size() + key.size() + value.size() + 10);
        out.append(bytes);
        if (!out.empty() && out.back() != '\n')
            out.append(LineEnd);
        out.append("[").append(sectionName).append("]").append(LineEnd);
        out.append(KeyLine(key, value));
        return out;
    }
    if (const TLine* line = ini.FindKey(*section, key)) {
        out.reserve(bytes.size() + value.size());
        out.append(bytes.substr(0, line->valueBegin));
        out.append(value);
        out.append(bytes.substr(line->textEnd));
        return out;
    }
    const TLine& after = ini.Lines()[section->lastKey.value_or(section->header)];
    out.reserve(bytes.size() + key.size() + value.size() + 5);
    out.append(bytes.substr(0, after.end));
    if (after.textEnd == after.end) // the file's last line, without a line end
        out.append(LineEnd);
    out.append(KeyLine(key, value));
    out.append(bytes.substr(after.end));
    return out;
}

std::string WithoutSection(std::string_view bytes, std::string_view sectionName) {
    const TIniText ini(bytes);
    sectionName = Trim(sectionName);
    std::string out;
    std::size_t kept = 0;
    for (const TSection& section : ini.Sections()) {
        if (!Cp1252EqualsNoCase(section.name, sectionName))
            continue;
        out.append(bytes.substr(kept, ini.Lines()[section.header].begin - kept));
        kept = section.end < ini.Lines().size() ? ini.Lines()[section.end].begin : bytes.size();
    }
    out.append(bytes.substr(kept));
    return out;
}

// File access ---------------------------------------------------------------------------

class TFd final {
public:
    explicit TFd(int fd) : fd_(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

enum class TFileState { Read, Missing, Failed };

struct TFileContent final {
    TFileState state = TFileState::Failed;
    std::string bytes;
    struct stat info {};
};

TFileContent ReadFileBytes(const fs::path& path) {
    TFileContent content;
    // Non-blocking, so that a FIFO at this path cannot hang us; a regular file ignores it.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        content.state = errno == ENOENT ? TFileState::Missing : TFileState::Failed;
        return content;
    }
    if (::fstat(fd.Get(), &content.info) != 0 || !S_ISREG(content.info.st_mode))
        return content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n > 0) {
            content.bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            content.state = TFileState::Read;
            return content;
        } else if (errno != EINTR) {
            return content;
        }
    }
}

// The file a write has to replace: symlinks are followed so that the link itself stays.
std::optional<fs::path> ResolveSymlinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return path;
        fs::path target = fs::read_symlink(path, ec);
        if (ec)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt; // a loop
}

// access() alone lets root write anything; a file nobody may write counts as read-only.
bool IsWritableFile(const fs::path& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(path.c_str(), W_OK) == 0;
}

// Writes the bytes to a new file beside the target and renames it over the target, so that
// readers see either the old or the new file, never a part.
bool ReplaceFile(const fs::path& target, std::string_view bytes, const struct stat* old) {
    // A new file is the user's alone (it may hold user names and passwords); a replacement
    // gets the old bits below, whatever the user gave the file.
    const auto temporary = CreateTemporaryBeside(target, 0600);
    if (!temporary)
        return false;
    const fs::path& tempName = temporary->path;
    TFd fd(temporary->fd);
    if (old != nullptr) {
        // Best effort: root rewriting a user's file should not take it away from the user.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
            (void)::fchown(fd.Get(), old->st_uid, old->st_gid);
        (void)::fchmod(fd.Get(), old->st_mode & 07777);
    }
    const bool written = WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 && fd.Close();
    if (!written || ::rename(tempName.c_str(), target.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return false;
    }
    RemoveAbandonedTemporaries(target);
    // Makes the rename itself durable; the data is safe already if this fails.
    (void)SyncFolderOf(target);
    return true;
}

// Reads the file, lets edit make the new bytes and writes them when they differ.
template <class TEdit> bool RewriteFile(const fs::path& fileName, TEdit edit) {
    const std::optional<fs::path> target = ResolveSymlinks(fileName);
    if (!target)
        return false;
    const TFileContent current = ReadFileBytes(*target);
    if (current.state == TFileState::Failed)
        return false;
    const bool exists = current.state == TFileState::Read;
    // Also an unchanged write fails on a read-only file, as every save there has to.
    if (exists && !IsWritableFile(*target, current.info))
        return false;
    const std::string updated = edit(std::string_view(current.bytes));
    if (updated == current.bytes && (exists || updated.empty()))
        return true;
    return ReplaceFile(*target, updated, exists ? &current.info : nullptr);
}

// Names as they compare: duplicates of a name fold to the same text.
std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        c = Cp1252ToLower(c);
    return out;
}

} // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
    text = Trim(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        // from_chars would take a sign here; hex numbers have none.
        const char first = digits.front();
        const bool isHexDigit = (first >= '0' && first <= '9') || (first >= 'a' && first <= 'f') ||
                                (first >= 'A' && first <= 'F');
        if (!isHexDigit)
            return std::nullopt;
        unsigned int value = 0;
        const auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
        if (ec != std::errc() || end != digits.data() + digits.size() ||
            value > static_cast<unsigned int>(INT_MAX))
            return std::nullopt;
        return static_cast<int>(value);
    }
    if (text.size() >= 2 && text[0] == '+' && text[1] != '-')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const TFileContent content = ReadFileBytes(fileName_);
    if (content.state == TFileState::Read) {
        const TIniText ini(content.bytes);
        if (const TSection* found = ini.FindSection(section)) {
            if (const TLine* line = ini.FindKey(*found, key))
                return ini.Value(*line);
        }
    }
    return CutValue(defaultValue);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    return ParseIniInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::pair<std::string, std::string>>
TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    const TFileContent content = ReadFileBytes(fileName_);
    if (content.state != TFileState::Read)
        return values;
    const TIniText ini(content.bytes);
    const TSection* found = ini.FindSection(section);
    if (found == nullptr)
        return values;
    // Only the first of duplicate keys counts, as for ReadString.
    std::unordered_set<std::string> seen;
    for (std::size_t i = found->header + 1; i < found->end; ++i) {
        const TLine& line = ini.Lines()[i];
        if (line.kind != TLineKind::Key || line.name.empty() ||
            !seen.insert(Folded(line.name)).second)
            continue;
        std::string value = ini.Value(line);
        if (!value.empty())
            values.emplace_back(std::string(line.name), std::move(value));
    }
    return values;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    const TFileContent content = ReadFileBytes(fileName_);
    if (content.state != TFileState::Read)
        return names;
    const TIniText ini(content.bytes);
    std::unordered_set<std::string> seen;
    for (const TSection& section : ini.Sections()) {
        if (seen.insert(Folded(section.name)).second)
            names.emplace_back(section.name);
    }
    return names;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (!IsWritableSection(section) || !IsWritableKey(key))
        return false;
    const std::string cleanValue = WithoutLineBreaks(value);
    return RewriteFile(fileName_, [&](std::string_view bytes) {
        return WithValue(bytes, section, key, cleanValue);
    });
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseSection(std::string_view section) {
    return RewriteFile(fileName_,
                       [&](std::string_view bytes) { return WithoutSection(bytes, section); });
}

} // namespace kostolux
