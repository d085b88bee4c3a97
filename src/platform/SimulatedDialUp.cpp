// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedDialUp.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace kostolux {

namespace {

constexpr int DialErrorAuthentication = 691;
constexpr int DefaultConnectSeconds = 2;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

bool SameName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Lines without their ends; a CR before the LF belongs to the end.
std::vector<std::string> SplitLines(const std::string& text) {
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
    if (text.empty() || ec != std::errc() || ptr != end || value < 0)
        return std::nullopt;
    return value;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Applies one "key=value" option; false when it is not a valid one.
bool ApplyOption(const std::string& option, TSimEntry& entry) {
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
    } else if (key == "password") {
        entry.password = value;
    } else if (key == "user") {
        entry.user = value;
    } else {
        return false;
    }
    return true;
}

std::optional<TSimEntry> ParseSimEntry(const std::string& line) {
    const auto fields = SplitFields(line);
    TSimEntry entry;
    entry.name = Trim(fields.front());
    if (entry.name.empty() || entry.name.front() == '#')
        return std::nullopt;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (!fields[i].empty() && !ApplyOption(fields[i], entry))
            return std::nullopt;
    }
    return entry;
}

const TSimEntry* FindEntry(const std::vector<TSimEntry>& entries, const std::string& name) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TSimEntry& e) { return SameName(e.name, name); });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

std::vector<TSimEntry> ParseSimEntries(const std::string& text) {
    std::vector<TSimEntry> entries;
    for (const std::string& line : SplitLines(text)) {
        auto entry = ParseSimEntry(line);
        if (entry && !FindEntry(entries, entry->name))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<TSimConnection> ParseSimConnection(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    const auto fields = SplitFields(text);
    if (fields.size() != 3 && fields.size() != 4)
        return std::nullopt;
    TSimConnection connection;
    connection.name = Trim(fields[0]);
    const std::string state = Lower(Trim(fields[1]));
    const auto code = ParseCount<int>(Trim(fields[2]));
    if (connection.name.empty() || !code)
        return std::nullopt;
    if (state == "connecting")
        connection.state = TSimLineState::Connecting;
    else if (state == "connected")
        connection.state = TSimLineState::Connected;
    else
        return std::nullopt;
    connection.errorCode = *code;
    if (fields.size() == 4) {
        connection.dialTime = ParseCount<std::int64_t>(Trim(fields[3]));
        if (!connection.dialTime)
            return std::nullopt;
    }
    return connection;
}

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
    for (const unsigned char c : Lower(name)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash == 0 ? 1 : hash;
}

TSimulatedDialUp::TSimulatedDialUp(std::filesystem::path folder, TSecondsClock now)
    : folder_(std::move(folder)), now_(std::move(now)) {}

std::int64_t TSimulatedDialUp::SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<std::vector<TSimEntry>> TSimulatedDialUp::ReadEntries() const {
    const auto text = ReadFile(EntriesFile());
    if (!text)
        return std::nullopt;
    return ParseSimEntries(*text);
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

bool TSimulatedDialUp::Settle(std::vector<TLine>& lines, const std::vector<TSimEntry>& entries) {
    const std::int64_t now = now_();
    bool changed = false;
    for (TLine& line : lines) {
        if (!line.connection)
            continue;
        TSimConnection& c = *line.connection;
        if (c.state != TSimLineState::Connecting || c.errorCode != DialErrorNone || !c.dialTime)
            continue;
        const TSimEntry* entry = FindEntry(entries, c.name);
        const int seconds = entry ? entry->connectSeconds : DefaultConnectSeconds;
        // Anyone may write a dial time up to the largest number: no sum, it could overflow.
        if (now < *c.dialTime || now - *c.dialTime < seconds)
            continue;
        const TConnectionHandle handle = SimHandle(c.name);
        int outcome = entry ? entry->failCode : DialErrorNone;
        if (const auto it = dialOutcome_.find(handle); it != dialOutcome_.end()) {
            if (outcome == DialErrorNone)
                outcome = it->second;
            dialOutcome_.erase(it);
        }
        if (outcome != DialErrorNone)
            c.errorCode = outcome;
        else
            c.state = TSimLineState::Connected;
        line.raw = FormatSimConnection(c);
        changed = true;
    }
    return changed;
}

std::vector<TSimulatedDialUp::TLine> TSimulatedDialUp::ReadConnections() {
    const auto entries = ReadEntries().value_or(std::vector<TSimEntry>{});
    std::vector<TLine> lines;
    std::string text = ReadFile(ConnectionsFile()).value_or(std::string{});
    // Someone else may rewrite the file meanwhile; settle what is there just before writing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        lines.clear();
        for (std::string& raw : SplitLines(text)) {
            if (Trim(raw).empty())
                continue;
            auto connection = ParseSimConnection(raw);
            lines.push_back({std::move(raw), std::move(connection)});
        }
        const auto saved = dialOutcome_;
        if (!Settle(lines, entries))
            return lines;
        const std::string current = ReadFile(ConnectionsFile()).value_or(std::string{});
        if (current == text) {
            WriteConnections(lines);
            return lines;
        }
        dialOutcome_ = saved;
        text = current;
    }
    return lines;
}

bool TSimulatedDialUp::WriteConnections(const std::vector<TLine>& lines) {
    std::string text;
    for (const TLine& line : lines)
        text += line.raw + "\n";
    // Written aside and renamed over the file, so a reader never sees half of it.
    const auto temp = folder_ / (".connections." + std::to_string(::getpid()) + "." +
                                 std::to_string(++tempCounter_) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, ConnectionsFile(), ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::vector<TActiveConnection> TSimulatedDialUp::ActiveConnections() {
    std::vector<TActiveConnection> result;
    for (const TLine& line : ReadConnections()) {
        if (!line.connection)
            continue;
        const TConnectionHandle handle = SimHandle(line.connection->name);
        const bool seen =
            std::any_of(result.begin(), result.end(),
                        [&](const TActiveConnection& a) { return a.handle == handle; });
        if (!seen)
            result.push_back({handle, line.connection->name});
    }
    return result;
}

TConnectionStatus TSimulatedDialUp::Status(TConnectionHandle handle) {
    for (const TLine& line : ReadConnections()) {
        if (line.connection && SimHandle(line.connection->name) == handle)
            return {line.connection->state == TSimLineState::Connected, line.connection->errorCode};
    }
    return {};
}

void TSimulatedDialUp::Dial(const std::string& entry, const std::string& user,
                            const std::string& password) {
    const auto entries = ReadEntries();
    if (!entries)
        return;
    const TSimEntry* found = FindEntry(*entries, entry);
    if (!found)
        return;
    const TConnectionHandle handle = SimHandle(found->name);
    auto lines = ReadConnections();
    const auto sameLine = [&](const TLine& line) {
        return line.connection && SimHandle(line.connection->name) == handle;
    };
    // A line still dialling or up is that dial already; a failed one gives way to the new dial.
    const bool busy = std::any_of(lines.begin(), lines.end(), [&](const TLine& line) {
        return sameLine(line) && line.connection->errorCode == DialErrorNone;
    });
    if (busy)
        return;
    lines.erase(std::remove_if(lines.begin(), lines.end(), sameLine), lines.end());
    const TSimConnection connection{found->name, TSimLineState::Connecting, DialErrorNone, now_()};
    lines.push_back({FormatSimConnection(connection), connection});
    const bool refused =
        (found->password && *found->password != password) || (found->user && *found->user != user);
    if (refused)
        dialOutcome_[handle] = DialErrorAuthentication;
    else
        dialOutcome_.erase(handle);
    WriteConnections(lines);
}

void TSimulatedDialUp::HangUp(TConnectionHandle handle) {
    dialOutcome_.erase(handle);
    auto lines = ReadConnections();
    const auto before = lines.size();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const TLine& line) {
                                   return line.connection &&
                                          SimHandle(line.connection->name) == handle;
                               }),
                lines.end());
    if (lines.size() != before)
        WriteConnections(lines);
}

std::string TSimulatedDialUp::ErrorText(int code) const {
    return DialErrorText(code);
}

} // namespace kostolux
