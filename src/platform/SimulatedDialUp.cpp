// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SimulatedDialUp.h"

#include "core/FileIo.h"
#include "core/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace kostolux {

namespace {

// Plays dial-up lines from two text files: one lists the entries that can be dialled, the other
// the lines now dialling, up or failed. No timer runs here: ReadConnections passes the lines
// through Settle, which ends a dial once its time has passed, and then writes the result back.
// Dial and HangUp read the lines that way, change them and replace the whole file. A handle is a
// hash of the name in small letters, so no table of handles is kept. Refused logins, counts of
// refused hang-ups and the last reported problems live only in memory.
constexpr int DefaultConnectSeconds = 2;

// Only A to Z change, whatever the locale. The UTF-8 bytes of an umlaut stay as they are, so
// "BÜRO" and "Büro" are two different names.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

bool SameName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

// Lines without their ends; a CR before the LF belongs to the end.
std::vector<std::string> SplitLines(const std::string& text) {
    // Empty lines are kept, so that callers can count line numbers: "a\n\nb" gives "a", "" and
    // "b". A final LF adds no empty line after it.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Gives at least one field, even for an empty line, so callers may use the first one unchecked.
// Neighbouring tabs give an empty field between them.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// A whole non-negative decimal number, nothing else.
template <typename T> std::optional<T> ParseCount(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no leading space or plus sign and reports a number too large for T as an
    // error. The test against end refuses "12x", and the sign test refuses "-5".
    if (text.empty() || ec != std::errc() || ptr != end || value < 0)
        return std::nullopt;
    return value;
}

// Applies one "key=value" option; false when it is not a valid one.
bool ApplyOption(const std::string& option, TSimEntry& entry) {
    // The first equals sign divides, so a value may hold more of them: "password=a=b" sets the
    // password "a=b". Neither side is trimmed, and keys must be in small letters.
    const auto equals = option.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string key = option.substr(0, equals);
    const std::string value = option.substr(equals + 1);
    if (key == "connect") {
        const auto seconds = ParseCount<int>(value);
        if (!seconds)
            return false;
        entry.connectSeconds = *seconds;
    } else if (key == "fail") {
        const auto code = ParseCount<int>(value);
        if (!code)
            return false;
        entry.failCode = *code;
    } else if (key == "refusehangup") {
        const auto count = ParseCount<int>(value);
        if (!count)
            return false;
        entry.refuseHangUps = *count;
    } else if (key == "password") {
        entry.password = value;
    } else if (key == "user") {
        entry.user = value;
    } else {
        return false;
    }
    return true;
}

// Blank lines, comment lines and faulty lines all give nullopt; ParseSimEntries tells them apart.
// One bad option drops the whole entry, so a mistyped key does not leave an entry that quietly
// behaves differently.
std::optional<TSimEntry> ParseSimEntry(const std::string& line) {
    const auto fields = SplitFields(line);
    TSimEntry entry;
    entry.name = Trim(fields.front());
    if (entry.name.empty() || entry.name.front() == '#')
        return std::nullopt;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // Empty fields are passed over, so columns may be lined up with several tabs.
        if (!fields[i].empty() && !ApplyOption(fields[i], entry))
            return std::nullopt;
    }
    return entry;
}

// The pointer leads into the caller's vector and is valid only as long as that vector lives
// unchanged.
const TSimEntry* FindEntry(const std::vector<TSimEntry>& entries, const std::string& name) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TSimEntry& e) { return SameName(e.name, name); });
    return it == entries.end() ? nullptr : &*it;
}

// The entries by their name in small letters: a line file may hold many thousand lines.
std::unordered_map<std::string, const TSimEntry*>
EntriesByName(const std::vector<TSimEntry>& entries) {
    // Holds pointers into entries, so it must not outlive them. emplace keeps the first of two
    // equal names, the same one that FindEntry would return.
    std::unordered_map<std::string, const TSimEntry*> byName;
    for (const TSimEntry& entry : entries)
        byName.emplace(Lower(entry.name), &entry);
    return byName;
}

std::string Quoted(const std::filesystem::path& file) {
    return "„" + file.string() + "“";
}

// "Zeile 3", "Zeilen 3, 5, 8 und 2 weitere"
std::string LineNumbers(const std::vector<std::size_t>& numbers) {
    constexpr std::size_t Shown = 3;
    std::string text = numbers.size() == 1 ? "Zeile " : "Zeilen ";
    for (std::size_t i = 0; i < numbers.size() && i < Shown; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(numbers[i]);
    if (numbers.size() > Shown)
        text += " und " + std::to_string(numbers.size() - Shown) + " weitere";
    return text;
}

std::string SkippedLines(const std::filesystem::path& file,
                         const std::vector<std::size_t>& numbers) {
    // The empty text stands for "no problem": given to Report, it clears what was remembered for
    // the file.
    if (numbers.empty())
        return {};
    return "Simulierte Leitung: " + LineNumbers(numbers) + " von " + Quoted(file) +
           " unverständlich, übergangen.";
}

} // namespace

std::vector<TSimEntry> ParseSimEntries(const std::string& text, std::vector<std::size_t>* skipped) {
    std::vector<TSimEntry> entries;
    std::unordered_set<std::string> names;
    std::size_t number = 0;
    for (const std::string& line : SplitLines(text)) {
        // Counts blank and comment lines too, so the number is the one an editor shows.
        ++number;
        auto entry = ParseSimEntry(line);
        if (!entry) {
            const std::string_view trimmed = Trim(line);
            if (skipped != nullptr && !trimmed.empty() && trimmed.front() != '#')
                skipped->push_back(number);
            continue;
        }
        // The first entry of a name wins. A later one, also in other capitals, is dropped without
        // being listed in skipped, since its line was readable.
        if (names.insert(Lower(entry->name)).second)
            entries.push_back(std::move(*entry));
    }
    return entries;
}

// Takes name, state, error code and optionally the dial time, divided by tabs, such as
// "Work\tconnecting\t0\t100". Anything else gives nullopt, and ReadConnections then keeps the line
// as raw text only.
std::optional<TSimConnection> ParseSimConnection(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    const auto fields = SplitFields(text);
    if (fields.size() != 3 && fields.size() != 4)
        return std::nullopt;
    TSimConnection connection;
    connection.name = Trim(fields[0]);
    const std::string state = Lower(std::string(Trim(fields[1])));
    const auto code = ParseCount<int>(std::string(Trim(fields[2])));
    if (connection.name.empty() || !code)
        return std::nullopt;
    if (state == "connecting")
        connection.state = TSimLineState::Connecting;
    else if (state == "connected")
        connection.state = TSimLineState::Connected;
    else
        return std::nullopt;
    connection.errorCode = *code;
    // Settle passes over a line without a dial time, so a three-field line stays in the state it
    // gives. A fourth field that is present but no number makes the whole line invalid.
    if (fields.size() == 4) {
        connection.dialTime = ParseCount<std::int64_t>(std::string(Trim(fields[3])));
        if (!connection.dialTime)
            return std::nullopt;
    }
    return connection;
}

// The counterpart of ParseSimConnection. The name is written without escaping, which works because
// names read from either file were cut at tabs and line ends and cannot contain them.
std::string FormatSimConnection(const TSimConnection& connection) {
    std::string line = connection.name;
    line += connection.state == TSimLineState::Connected ? "\tconnected\t" : "\tconnecting\t";
    line += std::to_string(connection.errorCode);
    if (connection.dialTime)
        line += "\t" + std::to_string(*connection.dialTime);
    return line;
}

TConnectionHandle SimHandle(const std::string& name) {
    // FNV-1a: the same name gives the same handle in every run and every copy of the program.
    std::uint64_t hash = 14695981039346656037ull;
    // Hashing the small letters gives "Work" and "WORK" one handle, in step with SameName. The
    // bytes must be unsigned: a negative char would be sign-extended and flip the upper bits of
    // the hash.
    for (const unsigned char c : Lower(name)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // No name gets the handle 0.
    return hash == 0 ? 1 : hash;
}

TSimulatedDialUp::TSimulatedDialUp(std::filesystem::path folder, TSecondsClock now, TReport report)
    : folder_(std::move(folder)), now_(std::move(now)), report_(std::move(report)) {}

void TSimulatedDialUp::ReportOnStderr(const std::string& text) {
    std::fprintf(stderr, "kostolux: %s\n", text.c_str());
}

// The files are read again on every query, so a problem is passed on only when its text differs
// from the last one for that file. An empty problem is not passed on but clears the memory, so the
// same fault is reported again if it returns.
void TSimulatedDialUp::Report(const std::filesystem::path& file, const std::string& problem) {
    std::string& last = reported_[file.filename().string()];
    if (problem == last)
        return;
    last = problem;
    if (!problem.empty() && report_)
        report_(problem);
}

// A missing file counts as empty text with missing set, and is no problem to report. Nullopt means
// that something is there but could not be read; callers must then not write over it.
std::optional<std::string> TSimulatedDialUp::ReadLineFile(const std::filesystem::path& file,
                                                          bool& missing) {
    TReadResult read = ReadRegularFile(file, SimFileMaxBytes);
    missing = read.state == TReadState::Missing;
    std::string problem;
    switch (read.state) {
    case TReadState::Read:
        // Nothing is cleared in Report here: that would make the caller's message about skipped
        // lines look new on every read.
        return std::move(read.bytes); // its lines are judged by the caller
    case TReadState::Missing:
        Report(file, {});
        return std::string();
    case TReadState::NotAFile:
        problem = " ist keine gewöhnliche Datei (ein Ordner, eine FIFO oder ein Gerät)";
        break;
    case TReadState::TooLarge:
        problem = " ist größer als " + std::to_string(SimFileMaxBytes / 1024) + " KiB";
        break;
    case TReadState::Failed:
        problem = " kann nicht gelesen werden (" + std::string(std::strerror(read.error)) + ")";
        break;
    }
    Report(file, "Simulierte Leitung: " + Quoted(file) + problem + ", übergangen.");
    return std::nullopt;
}

// Wall-clock time, because dial times are stored in a file and must stay comparable between runs
// and processes.
std::int64_t TSimulatedDialUp::SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A missing file gives nullopt just like an unreadable one, whereas an empty file gives an empty
// list. Dial and Entries thus tell "no entries file" from "no entries".
std::optional<std::vector<TSimEntry>> TSimulatedDialUp::ReadEntries() {
    bool missing = false;
    const auto text = ReadLineFile(EntriesFile(), missing);
    if (!text || missing)
        return std::nullopt;
    std::vector<std::size_t> skipped;
    auto entries = ParseSimEntries(*text, &skipped);
    Report(EntriesFile(), SkippedLines(EntriesFile(), skipped));
    return entries;
}

std::optional<std::vector<std::string>> TSimulatedDialUp::Entries() {
    const auto entries = ReadEntries();
    if (!entries)
        return std::nullopt;
    std::vector<std::string> names;
    for (const TSimEntry& entry : *entries)
        names.push_back(entry.name);
    return names;
}

// Ends the dials whose time is up and tells whether a line changed. With dial time 100 and
// connect=2, a line still waits at 101 and is settled at 102. It also uses up remembered outcomes
// in dialOutcome_, so a caller that discards the result must restore that map.
bool TSimulatedDialUp::Settle(std::vector<TLine>& lines, const std::vector<TSimEntry>& entries) {
    const std::int64_t now = now_();
    const auto byName = EntriesByName(entries);
    bool changed = false;
    for (TLine& line : lines) {
        if (!line.connection)
            continue;
        TSimConnection& c = *line.connection;
        // A failed line stays Connecting but carries an error code, so this test also keeps it
        // from being settled twice.
        if (c.state != TSimLineState::Connecting || c.errorCode != DialErrorNone || !c.dialTime)
            continue;
        const auto found = byName.find(Lower(c.name));
        const TSimEntry* entry = found == byName.end() ? nullptr : found->second;
        // The default serves lines whose name is not among the entries, for example after the
        // entry was removed during the dial.
        const int seconds = entry ? entry->connectSeconds : DefaultConnectSeconds;
        // Anyone may write a dial time up to the largest number: no sum, it could overflow.
        if (now < *c.dialTime || now - *c.dialTime < seconds)
            continue;
        const TConnectionHandle handle = SimHandle(c.name);
        int outcome = entry ? entry->failCode : DialErrorNone;
        if (const auto it = dialOutcome_.find(handle); it != dialOutcome_.end()) {
            // The entry's own fail code goes before a refused login; the remembered outcome is
            // used up either way.
            if (outcome == DialErrorNone)
                outcome = it->second;
            dialOutcome_.erase(it);
        }
        if (outcome != DialErrorNone)
            c.errorCode = outcome;
        else
            c.state = TSimLineState::Connected;
        // Only a settled line gets new raw text; the others go back to the file as they were read.
        line.raw = FormatSimConnection(c);
        changed = true;
    }
    return changed;
}

// Reads the lines, settles them and saves them if that changed anything. Nullopt means the file is
// unreadable; a missing one gives an empty list.
std::optional<std::vector<TSimulatedDialUp::TLine>> TSimulatedDialUp::ReadConnections() {
    // Lines are settled even without a usable entries file, with the default time and no fail
    // code.
    const auto entries = ReadEntries().value_or(std::vector<TSimEntry>{});
    bool missing = false;
    std::optional<std::string> text = ReadLineFile(ConnectionsFile(), missing);
    std::vector<TLine> lines;
    // Someone else may rewrite the file meanwhile; settle what is there just before writing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!text)
            return std::nullopt;
        lines.clear();
        std::vector<std::size_t> skipped;
        std::size_t number = 0;
        for (std::string& raw : SplitLines(*text)) {
            ++number;
            if (Trim(raw).empty())
                continue;
            auto connection = ParseSimConnection(raw);
            if (!connection)
                skipped.push_back(number);
            // An unreadable line is kept with its raw text and no connection, so that writing the
            // file back does not lose it. Blank lines are not kept.
            lines.push_back({std::move(raw), std::move(connection)});
        }
        Report(ConnectionsFile(), SkippedLines(ConnectionsFile(), skipped));
        // Settle uses up outcomes, but its result may be thrown away below. Without this copy, a
        // refused login would be forgotten in the next attempt and the line would connect.
        const auto saved = dialOutcome_;
        if (!Settle(lines, entries))
            return lines;
        std::optional<std::string> current = ReadLineFile(ConnectionsFile(), missing);
        // Written only if the file still has the text these lines came from; otherwise the next
        // attempt starts from the new text.
        if (current && current == text) {
            WriteConnections(lines);
            return lines;
        }
        dialOutcome_ = saved;
        text = std::move(current);
    }
    // The file changed during each attempt: the caller gets the lines as last settled, but nothing
    // was written. The outcomes are restored, so a later call can settle them again.
    return lines;
}

// Replaces the whole file with the raw lines, each ended by a plain LF. A false return means that
// the file was not replaced.
bool TSimulatedDialUp::WriteConnections(const std::vector<TLine>& lines) {
    std::string text;
    for (const TLine& line : lines)
        text += line.raw + "\n";
    // It would not be read back.
    if (text.size() > SimFileMaxBytes) {
        // The made-up file name gives this message its own place in reported_. Under the real
        // name, the reports of the next read would overwrite it, and it would be repeated at each
        // attempt to write.
        Report(folder_ / "connections (neu)",
               "Simulierte Leitung: " + Quoted(ConnectionsFile()) + " würde größer als " +
                   std::to_string(SimFileMaxBytes / 1024) + " KiB und bleibt, wie sie ist.");
        return false;
    }
    Report(folder_ / "connections (neu)", {});
    // Written aside and renamed over the file, so a reader never sees half of it. A played
    // line is not worth a sync.
    const auto temporary = CreateTemporaryBeside(ConnectionsFile(), 0666);
    if (!temporary)
        return false;
    const bool written = WriteAll(temporary->fd, text);
    // close comes first in the condition so that the descriptor is closed even after a failed
    // write. Its own error counts as well, since some file systems report a failed write only
    // then.
    if (::close(temporary->fd) != 0 || !written ||
        ::rename(temporary->path.c_str(), ConnectionsFile().c_str()) != 0) {
        ::unlink(temporary->path.c_str());
        return false;
    }
    RemoveAbandonedTemporaries(ConnectionsFile());
    return true;
}

// Lists dialling and failed lines as well as connected ones; Status tells them apart. Of several
// lines with one handle only the first is listed, the same one that Status reads.
std::vector<TActiveConnection> TSimulatedDialUp::ActiveConnections() {
    std::vector<TActiveConnection> result;
    std::unordered_set<TConnectionHandle> seen;
    for (const TLine& line : ReadConnections().value_or(std::vector<TLine>{})) {
        if (!line.connection)
            continue;
        const TConnectionHandle handle = SimHandle(line.connection->name);
        if (seen.insert(handle).second)
            result.push_back({handle, line.connection->name});
    }
    return result;
}

TConnectionStatus TSimulatedDialUp::Status(TConnectionHandle handle) {
    for (const TLine& line : ReadConnections().value_or(std::vector<TLine>{})) {
        if (line.connection && SimHandle(line.connection->name) == handle)
            return {line.connection->state == TSimLineState::Connected, line.connection->errorCode};
    }
    return {};
}

// Returns no result: a caller follows the dial through Status. A wrong login also starts as a
// connecting line, and Settle gives it the error once the connect time has passed.
void TSimulatedDialUp::Dial(const std::string& entry, const std::string& user,
                            const std::string& password) {
    const auto entries = ReadEntries();
    if (!entries)
        return;
    const TSimEntry* found = FindEntry(*entries, entry);
    if (!found)
        return;
    const TConnectionHandle handle = SimHandle(found->name);
    auto read = ReadConnections();
    if (!read)
        return; // nothing is written over a file that is not ours to replace
    std::vector<TLine>& lines = *read;
    const auto sameLine = [&](const TLine& line) {
        return line.connection && SimHandle(line.connection->name) == handle;
    };
    // A line still dialling or up is that dial already; a failed one gives way to the new dial.
    const bool busy = std::any_of(lines.begin(), lines.end(), [&](const TLine& line) {
        return sameLine(line) && line.connection->errorCode == DialErrorNone;
    });
    if (busy)
        return;
    // Removes every line of this handle, so that a failed one cannot stand before the new line and
    // answer for it in Status.
    lines.erase(std::remove_if(lines.begin(), lines.end(), sameLine), lines.end());
    const TSimConnection connection{found->name, TSimLineState::Connecting, DialErrorNone, now_()};
    lines.push_back({FormatSimConnection(connection), connection});
    // An entry that sets no password or user accepts any; those it does set must match exactly,
    // capitals included.
    const bool refused =
        (found->password && *found->password != password) || (found->user && *found->user != user);
    // The other branch matters too: a refusal left from an earlier dial of this name would make
    // this one fail.
    if (refused)
        dialOutcome_[handle] = DialErrorAuthentication;
    else
        dialOutcome_.erase(handle);
    WriteConnections(lines);
}

THangUpResult TSimulatedDialUp::HangUp(TConnectionHandle handle) {
    auto read = ReadConnections();
    if (!read)
        return {false, "Simulierte Leitung: " + Quoted(ConnectionsFile()) + " ist nicht lesbar."};
    std::vector<TLine>& lines = *read;
    const auto ours = [&](const TLine& line) {
        return line.connection && SimHandle(line.connection->name) == handle;
    };
    const auto found = std::find_if(lines.begin(), lines.end(), ours);
    // A handle without a line gives the same result as a completed hang-up, so hanging up twice
    // does no harm.
    if (found == lines.end())
        return {};
    const std::string name = found->connection->name;
    const auto entries = ReadEntries().value_or(std::vector<TSimEntry>{});
    // With refusehangup=2 the first two calls see the counts 0 and 1 and are refused; the third
    // sees 2 and goes through. Hanging up does not reset the count, so later calls on this object
    // go through as well.
    if (const TSimEntry* entry = FindEntry(entries, name);
        entry && hangUpsRefused_[handle] < entry->refuseHangUps) {
        ++hangUpsRefused_[handle];
        return {false, "Simulierte Leitung: " + name + " lässt sich nicht auflegen."};
    }
    dialOutcome_.erase(handle);
    lines.erase(std::remove_if(lines.begin(), lines.end(), ours), lines.end());
    if (!WriteConnections(lines))
        return {false, "Simulierte Leitung: " + Quoted(ConnectionsFile()) +
                           " kann nicht geschrieben werden (" + std::strerror(errno) + ")."};
    return {};
}

} // namespace kostolux
