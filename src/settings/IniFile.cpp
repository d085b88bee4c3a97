// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "core/Text.h"
#include "settings/Utf8Text.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace kostolux {

namespace ini_detail {

namespace fs = std::filesystem;

constexpr std::string_view LineEnd = "\r\n";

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
    content.bytes.reserve(static_cast<std::size_t>(content.info.st_size));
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
        // Root rewriting a user's file must not take it away from the user: a file whose owner
        // cannot be kept stays as it was, and the write fails as on a read-only file. A group
        // we may not give leaves our own file ours, which is all it needs to stay usable.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            const bool kept = ::fchown(fd.Get(), old->st_uid, old->st_gid) == 0;
            if (!kept && old->st_uid != ::geteuid()) {
                ::unlink(tempName.c_str());
                return false;
            }
        }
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

// The file in memory -------------------------------------------------------------------

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// How the file's text is stored. Windows-1252 is what older versions wrote and what every
// file is written in while its text fits; a byte-order mark makes it UTF-8. Only the mark
// counts: Windows-1252 text can look like UTF-8, and a file must read back as written.
enum class TEncoding { Cp1252, Utf8WithBom };

TEncoding DetectEncoding(std::string_view bytes) {
    return bytes.starts_with(Utf8Bom) ? TEncoding::Utf8WithBom : TEncoding::Cp1252;
}

enum class TLineKind { Other, Section, Key };

// One line of the file; positions are offsets into `text`, which runs to behind the line
// end. Only LF ends a line (a CR before it belongs to the line end); a lone CR is an
// ordinary byte of the line.
struct TLine final {
    std::string_view text;
    std::size_t textEnd = 0; // before the line end
    TLineKind kind = TLineKind::Other;
    std::string_view name;      // section or key, trimmed
    std::size_t valueBegin = 0; // key lines: where a new value goes
    bool erased = false;
};

TLine ParseLine(std::string_view text) {
    TLine line;
    line.text = text;
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos)
        line.textEnd = text.size();
    else
        line.textEnd = (lf > 0 && text[lf - 1] == '\r') ? lf - 1 : lf;
    const std::string_view trimmed = TrimIniBlanks(text.substr(0, line.textEnd));
    if (trimmed.empty() || trimmed.front() == ';')
        return line;
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = TLineKind::Section;
            line.name = TrimIniBlanks(trimmed.substr(1, close - 1));
            return line;
        }
    }
    const std::size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = TLineKind::Key;
    line.name = TrimIniBlanks(trimmed.substr(0, eq));
    // A replaced value keeps the blanks the line had after "=".
    const std::size_t afterEq = static_cast<std::size_t>(trimmed.data() - text.data()) + eq + 1;
    std::size_t value = afterEq;
    while (value < line.textEnd && IsIniBlank(text[value]))
        ++value;
    line.valueBegin = value < line.textEnd ? value : afterEq;
    return line;
}

struct TSection final {
    std::size_t header = 0;    // line index of "[name]"
    std::size_t firstLine = 0; // the lines read from the file: [firstLine, endLine)
    std::size_t endLine = 0;
    std::size_t anchor = 0;         // new keys go behind this line (the last key line)
    std::vector<std::size_t> added; // key lines added, in order
    bool erased = false;
    // Folded key -> first line of it; made at the first look-up, so that a file is indexed
    // only where it is asked.
    mutable std::unordered_map<std::string, std::size_t> keys;
    mutable bool indexed = false;
};

// Section and key names are compared in one spelling per encoding; a name the file's
// encoding cannot hold is in no file of that encoding.
class TIniImage final {
public:
    TIniImage(std::string bytes, TEncoding encoding) { Parse(std::move(bytes), encoding); }

    TEncoding Encoding() const { return encoding_; }
    // Something differs from the bytes read.
    bool Changed() const { return changed_; }
    void Saved() { changed_ = false; }
    bool IsUtf8() const { return encoding_ != TEncoding::Cp1252; }

    // UTF-8 from the API to the file's bytes; nullopt when the file's encoding lacks it.
    std::optional<std::string> ToFile(std::string_view utf8) const {
        if (IsUtf8())
            return std::string(utf8);
        return Utf8ToCp1252Exactly(utf8);
    }
    std::string FromFile(std::string_view bytes) const {
        return IsUtf8() ? std::string(bytes) : Cp1252ToUtf8(bytes);
    }
    std::string Folded(std::string_view fileName) const {
        if (IsUtf8())
            return Utf8FoldCase(fileName);
        std::string out(fileName);
        for (char& c : out)
            c = Cp1252ToLower(c);
        return out;
    }

    // Names in the file's bytes, trimmed.
    const TSection* FindSection(std::string_view name) const {
        const auto found = sectionsByName_.find(Folded(name));
        return found == sectionsByName_.end() ? nullptr : &sections_[found->second.front()];
    }
    TSection* FindSection(std::string_view name) {
        return const_cast<TSection*>(std::as_const(*this).FindSection(name));
    }

    const TLine* FindKey(const TSection& section, std::string_view key) const {
        if (key.empty())
            return nullptr;
        if (!section.indexed) {
            section.indexed = true;
            for (std::size_t i = section.firstLine; i < section.endLine; ++i)
                IndexKey(section, i);
            for (const std::size_t i : section.added)
                IndexKey(section, i);
        }
        const auto found = section.keys.find(Folded(key));
        return found == section.keys.end() ? nullptr : &lines_[found->second];
    }

    // The value as the reader gives it, in the file's bytes.
    std::string_view RawValue(const TLine& line) const {
        return IniValueAsRead(line.text.substr(line.valueBegin, line.textEnd - line.valueBegin));
    }

    const std::vector<TSection>& Sections() const { return sections_; }
    const TLine& Line(std::size_t i) const { return lines_[i]; }

    // The section's key lines in file order, added ones last.
    template <class TVisit> void ForEachKeyLine(const TSection& section, TVisit visit) const {
        for (std::size_t i = section.firstLine; i < section.endLine; ++i)
            if (!lines_[i].erased && lines_[i].kind == TLineKind::Key)
                visit(lines_[i]);
        for (const std::size_t i : section.added)
            visit(lines_[i]);
    }

    // All in the file's bytes; the names trimmed and valid, the value without line breaks.
    void SetValue(std::string_view sectionName, std::string_view key, std::string_view value) {
        TSection* section = FindSection(sectionName);
        if (section == nullptr)
            section = &AddSection(sectionName);
        if (const TLine* found = FindKey(*section, key)) {
            TLine& line = lines_[static_cast<std::size_t>(found - lines_.data())];
            std::string text(line.text.substr(0, line.valueBegin));
            text.append(value).append(line.text.substr(line.textEnd));
            if (text == line.text)
                return;
            changed_ = true;
            line = ParseLine(Store(std::move(text)));
            return;
        }
        changed_ = true;
        std::string& text = Store(std::string(key));
        text.append("=").append(value).append(LineEnd);
        const std::size_t index = AddLine(text);
        after_[section->anchor].push_back(index);
        section->added.push_back(index);
        if (section->indexed)
            IndexKey(*section, index);
    }

    void EraseSection(std::string_view name) {
        const auto found = sectionsByName_.find(Folded(name));
        if (found == sectionsByName_.end())
            return;
        changed_ = true;
        for (const std::size_t s : found->second) {
            TSection& section = sections_[s];
            section.erased = true;
            lines_[section.header].erased = true;
            for (std::size_t i = section.firstLine; i < section.endLine; ++i)
                lines_[i].erased = true;
            for (const std::size_t i : section.added)
                lines_[i].erased = true;
        }
        sectionsByName_.erase(found);
    }

    std::string Bytes() const {
        std::string out;
        out.reserve(originalSize_ + addedSize_ + Utf8Bom.size());
        if (encoding_ == TEncoding::Utf8WithBom)
            out.append(Utf8Bom);
        const std::size_t textBegin = out.size();
        for (std::size_t i = 0; i < originalLines_; ++i)
            Emit(out, i);
        for (const std::size_t i : atEnd_) {
            if (out.size() > textBegin && out.back() != '\n')
                out.append(LineEnd);
            Emit(out, i);
        }
        return out;
    }

    // From Windows-1252 to UTF-8 with a byte-order mark, so that any text fits.
    void ConvertToUtf8() {
        if (IsUtf8())
            return;
        const std::string bytes = Cp1252ToUtf8(Bytes());
        Parse(std::string(Utf8Bom) + bytes, TEncoding::Utf8WithBom);
        changed_ = true;
    }

private:
    void Parse(std::string bytes, TEncoding encoding) {
        encoding_ = encoding;
        storage_.clear();
        lines_.clear();
        sections_.clear();
        sectionsByName_.clear();
        atEnd_.clear();
        after_.clear();
        addedSize_ = 0;
        const std::string& all = storage_.emplace_back(std::move(bytes));
        std::string_view text(all);
        if (encoding == TEncoding::Utf8WithBom)
            text.remove_prefix(Utf8Bom.size());
        originalSize_ = text.size();
        lines_.reserve(text.size() / 32 + 16);
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t lf = text.find('\n', pos);
            const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
            lines_.push_back(ParseLine(text.substr(pos, end - pos)));
            pos = end;
        }
        originalLines_ = lines_.size();
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const TLine& line = lines_[i];
            if (line.kind == TLineKind::Section) {
                if (!sections_.empty())
                    sections_.back().endLine = i;
                TSection section;
                section.header = section.anchor = i;
                section.firstLine = section.endLine = i + 1;
                sections_.push_back(std::move(section));
                sectionsByName_[Folded(line.name)].push_back(sections_.size() - 1);
            } else if (line.kind == TLineKind::Key && !sections_.empty()) {
                sections_.back().anchor = i;
            }
        }
        if (!sections_.empty())
            sections_.back().endLine = lines_.size();
    }

    std::string& Store(std::string text) { return storage_.emplace_back(std::move(text)); }

    std::size_t AddLine(std::string_view text) {
        lines_.push_back(ParseLine(text));
        addedSize_ += text.size() + LineEnd.size();
        return lines_.size() - 1;
    }

    TSection& AddSection(std::string_view name) {
        std::string& text = Store("[");
        text.append(name).append("]").append(LineEnd);
        const std::size_t header = AddLine(text);
        atEnd_.push_back(header);
        TSection section;
        section.header = section.anchor = header;
        section.firstLine = section.endLine = 0; // no lines of its own from the file
        sections_.push_back(std::move(section));
        sectionsByName_[Folded(lines_[header].name)].push_back(sections_.size() - 1);
        changed_ = true;
        return sections_.back();
    }

    void IndexKey(const TSection& section, std::size_t i) const {
        const TLine& line = lines_[i];
        if (line.kind == TLineKind::Key && !line.name.empty())
            section.keys.try_emplace(Folded(line.name), i);
    }

    void Emit(std::string& out, std::size_t i) const {
        const TLine& line = lines_[i];
        if (line.erased)
            return;
        out.append(line.text);
        const auto added = after_.find(i);
        if (added == after_.end())
            return;
        if (line.textEnd == line.text.size()) // the file's last line, without a line end
            out.append(LineEnd);
        for (const std::size_t next : added->second)
            Emit(out, next);
    }

    TEncoding encoding_ = TEncoding::Cp1252;
    bool changed_ = false;
    // Stable places for the file's bytes and for every line made since.
    std::deque<std::string> storage_;
    std::vector<TLine> lines_;
    std::size_t originalLines_ = 0;
    std::size_t originalSize_ = 0;
    std::size_t addedSize_ = 0;
    std::vector<TSection> sections_; // in file order, added ones last
    std::unordered_map<std::string, std::vector<std::size_t>> sectionsByName_;
    std::vector<std::size_t> atEnd_; // headers of sections added at the end
    // Lines added behind a line, in order.
    std::unordered_map<std::size_t, std::vector<std::size_t>> after_;
};

} // namespace ini_detail

using namespace ini_detail;

// The file as read, and what is known of it for writing it back.
struct TIniFile::TState final {
    std::optional<fs::path> target; // where a write goes; nullopt: a symlink loop
    TFileState fileState = TFileState::Failed;
    struct stat info {};
    TIniImage image{std::string(), TEncoding::Cp1252};
    bool writeAsked = false;
};

namespace ini_detail {

std::unique_ptr<TIniFile::TState> LoadState(const fs::path& fileName) {
    auto state = std::make_unique<TIniFile::TState>();
    state->target = ResolveSymlinks(fileName);
    TFileContent content = ReadFileBytes(state->target.value_or(fileName));
    state->fileState = content.state;
    state->info = content.info;
    if (content.state == TFileState::Read) {
        const TEncoding encoding = DetectEncoding(content.bytes);
        state->image = TIniImage(std::move(content.bytes), encoding);
    }
    return state;
}

bool SaveState(TIniFile::TState& state) {
    if (!state.writeAsked)
        return true;
    if (!state.target || state.fileState == TFileState::Failed)
        return false;
    const bool exists = state.fileState == TFileState::Read;
    // Also an unchanged write fails on a read-only file, as every save there has to.
    if (exists && !IsWritableFile(*state.target, state.info))
        return false;
    if (state.image.Changed()) {
        if (!ReplaceFile(*state.target, state.image.Bytes(), exists ? &state.info : nullptr))
            return false;
    } else if (exists) {
        // A save that changes nothing still clears what a killed writer left: with every
        // save one replacement, the file after a kill is often the one the next save writes.
        RemoveAbandonedTemporaries(*state.target);
    }
    if (!exists) {
        // Later replacements keep what the new file got.
        state.info.st_mode = S_IFREG | 0600;
        state.info.st_uid = ::geteuid();
        state.info.st_gid = ::getegid();
        state.fileState = state.image.Changed() ? TFileState::Read : TFileState::Missing;
    }
    state.image.Saved();
    state.writeAsked = false;
    return true;
}

// A value as the reader gives it: cut to its first 1023 characters.
std::string CutUtf8(std::string_view utf8) {
    return std::string(utf8.substr(0, Utf8PrefixBytes(utf8, IniMaxValueLength)));
}

std::string ValueOf(const TIniImage& image, const TLine& line) {
    const std::string_view raw = image.RawValue(line);
    if (image.IsUtf8())
        return CutUtf8(raw);
    return Cp1252ToUtf8(raw.substr(0, IniMaxValueLength));
}

const TSection* SectionIn(const TIniImage& image, std::string_view section) {
    const auto name = image.ToFile(TrimIniBlanks(section));
    return name ? image.FindSection(*name) : nullptr;
}

const TLine* KeyIn(const TIniImage& image, const TSection& section, std::string_view key) {
    const auto name = image.ToFile(TrimIniBlanks(key));
    return name ? image.FindKey(section, *name) : nullptr;
}

} // namespace ini_detail

bool IsIniBlank(char c) {
    return IniBlanks.find(c) != std::string_view::npos;
}

std::string_view TrimIniBlanks(std::string_view s) {
    return Trim(s, IniBlanks);
}

std::string_view IniValueAsRead(std::string_view written) {
    const std::string_view s = TrimIniBlanks(written);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::optional<int> ParseIniInteger(std::string_view text) {
    text = TrimIniBlanks(text);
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

bool IniNamesEqual(std::string_view a, std::string_view b) {
    return Utf8FoldCase(TrimIniBlanks(a)) == Utf8FoldCase(TrimIniBlanks(b));
}

TIniFile::TIniFile(std::filesystem::path fileName, TAccess access)
    : fileName_(std::move(fileName)), access_(access) {}

TIniFile::~TIniFile() = default;
TIniFile::TIniFile(TIniFile&&) noexcept = default;
TIniFile& TIniFile::operator=(TIniFile&&) noexcept = default;

template <class TRead> auto TIniFile::Reading(TRead read) const {
    if (access_ == TAccess::Once) {
        if (!state_)
            state_ = LoadState(fileName_);
        return read(state_->image);
    }
    return read(LoadState(fileName_)->image);
}

template <class TEdit> bool TIniFile::Writing(TEdit edit) {
    std::unique_ptr<TState> fresh;
    if (access_ == TAccess::PerCall)
        fresh = LoadState(fileName_);
    else if (!state_)
        state_ = LoadState(fileName_);
    TState& state = fresh ? *fresh : *state_;
    state.writeAsked = true;
    edit(state.image);
    return fresh ? SaveState(state) : true;
}

bool TIniFile::Commit() {
    return access_ == TAccess::PerCall || !state_ || SaveState(*state_);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    return Reading([&](const TIniImage& image) {
        if (const TSection* found = SectionIn(image, section)) {
            if (const TLine* line = KeyIn(image, *found, key))
                return ValueOf(image, *line);
        }
        return CutUtf8(defaultValue);
    });
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    return ParseIniInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::pair<std::string, std::string>>
TIniFile::ReadSectionValues(std::string_view section) const {
    return Reading([&](const TIniImage& image) {
        std::vector<std::pair<std::string, std::string>> values;
        const TSection* found = SectionIn(image, section);
        if (found == nullptr)
            return values;
        // Only the first of duplicate keys counts, as for ReadString.
        std::unordered_set<std::string> seen;
        image.ForEachKeyLine(*found, [&](const TLine& line) {
            if (line.name.empty() || !seen.insert(image.Folded(line.name)).second)
                return;
            std::string value = ValueOf(image, line);
            if (!value.empty())
                values.emplace_back(image.FromFile(line.name), std::move(value));
        });
        return values;
    });
}

std::vector<std::string> TIniFile::ReadSections() const {
    return Reading([&](const TIniImage& image) {
        std::vector<std::string> names;
        std::unordered_set<std::string> seen;
        for (const TSection& section : image.Sections()) {
            const std::string_view name = image.Line(section.header).name;
            if (!section.erased && seen.insert(image.Folded(name)).second)
                names.push_back(image.FromFile(name));
        }
        return names;
    });
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimIniBlanks(section);
    key = TrimIniBlanks(key);
    if (!IsWritableSection(section) || !IsWritableKey(key))
        return false;
    const std::string cleanValue = WithoutLineBreaks(value);
    return Writing([&](TIniImage& image) {
        auto fileSection = image.ToFile(section);
        auto fileKey = image.ToFile(key);
        auto fileValue = image.ToFile(cleanValue);
        if (!fileSection || !fileKey || !fileValue) {
            // Text beyond Windows-1252: the whole file goes over to UTF-8, which this reader
            // tells by its byte-order mark.
            image.ConvertToUtf8();
            fileSection = std::string(section);
            fileKey = std::string(key);
            fileValue = cleanValue;
        }
        image.SetValue(*fileSection, *fileKey, *fileValue);
    });
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseSection(std::string_view section) {
    return Writing([&](TIniImage& image) {
        if (const auto name = image.ToFile(TrimIniBlanks(section)))
            image.EraseSection(*name);
    });
}

} // namespace kostolux
