// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reader and writer of INI files with the behaviour of the Windows private profile functions.
//
// All text passed in and given back is UTF-8. The file keeps its encoding: Windows-1252 (what
// older versions wrote) as long as everything written fits it, byte for byte; a write of
// text beyond it turns the whole file into UTF-8 with a byte-order mark. A file with that
// mark is read as UTF-8, any other as Windows-1252.
//
// Access per call (the default): every call opens the file by name, reads or rewrites it
// and lets it go. Access once: the file is read at the first call; reads and writes then
// work on that copy, and Commit writes it back in one go (a load and a save of a large file
// then cost one read and one write, not one per key).
//
// Reading
// - Section and key names match without regard to case (Windows-1252 letters, Greek and
//   Cyrillic included); blanks around names and values are ignored; one pair of matching
//   single or double quotes around a value is removed; a value is cut to 1023 characters.
// - A section header runs from "[" to the last "]" of its line, so a name holding "]" is
//   read back as written. A "[" without "]" is no header.
// - Lines starting with ";" and lines without "=" are ignored, so are key lines before the
//   first section. Of duplicate sections the first counts, of duplicate keys the first.
//
// Writing
// - A key found is changed in place: only its value's bytes are replaced. A new key goes
//   behind the last key line of its section, a new section at the end of the file; lines
//   added end in CR LF. Everything else stays byte for byte, line ends included.
// - Each write replaces the file by a fully written and synced copy (a symlink is followed
//   to its target, permission bits are kept), so a failure leaves the old file as it was.
//   A new file is created 0600 (less the umask). The copy is a hidden file beside it named
//   after the writing process; one that a killed writer left is removed by the next write.
// - A file without any write permission bit counts as read-only also for root.
// - CR and LF in a value become blanks. Names that could not be read back are refused
//   (false, file untouched): an empty section or key, CR or LF in either, a key containing
//   "=" or starting with "[" or ";".

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kostolux {

inline constexpr std::size_t IniMaxValueLength = 1023;

// What the reader skips around names and values, as Windows does; Ctrl-Z is the old
// end-of-file mark.
inline constexpr std::string_view IniBlanks = " \t\r\v\f\x1a";
bool IsIniBlank(char c);
std::string_view TrimIniBlanks(std::string_view s);
// A value as the reader hands it back: without the blanks around it and one pair of quotes.
std::string_view IniValueAsRead(std::string_view written);

// A decimal whole number with an optional sign, or "0x"/"0X" with hex digits; blanks around
// it are allowed. Anything else (also "12abc") and values outside int are no number.
std::optional<int> ParseIniInteger(std::string_view text);

// Section and key names as the file compares them.
bool IniNamesEqual(std::string_view a, std::string_view b);

class TIniFile final {
public:
    enum class TAccess { PerCall, Once };

    explicit TIniFile(std::filesystem::path fileName, TAccess access = TAccess::PerCall);
    ~TIniFile();
    TIniFile(TIniFile&&) noexcept;
    TIniFile& operator=(TIniFile&&) noexcept;

    const std::filesystem::path& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Keys as spelled in the file, in file order, each once; keys with an empty value are
    // left out.
    std::vector<std::pair<std::string, std::string>>
    ReadSectionValues(std::string_view section) const;
    // Section names as spelled in the file, in file order, each once.
    std::vector<std::string> ReadSections() const;

    // Per call: false when the file cannot be written; it is then left unchanged. Once:
    // false only for refused names; Commit tells whether the file could be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes every section of that name with all its lines.
    bool EraseSection(std::string_view section);

    // Access once: writes what the writes since the read changed, in one replacement of the
    // file; false when it cannot be written (it is then unchanged, and so is every key
    // written since). Per call, and without writes: true.
    bool Commit();

    struct TState;

private:
    template <class TRead> auto Reading(TRead read) const;
    template <class TEdit> bool Writing(TEdit edit);

    std::filesystem::path fileName_;
    TAccess access_;
    mutable std::unique_ptr<TState> state_;
};

} // namespace kostolux
