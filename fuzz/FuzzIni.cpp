// SPDX-License-Identifier: GPL-3.0-or-later
// An INI file as found on disk: the reader, and a write and an erase on top of it.
#include "FuzzSupport.h"
#include "settings/IniFile.h"
#include "settings/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

bool SameName(const std::string& a, const std::string& b) {
    return IniNamesEqual(a, b);
}

// A value the reader gives back byte for byte: no blanks to trim, no quotes to strip.
std::string PlainValue(std::string_view from) {
    std::string value = "v";
    for (const char c : from.substr(0, 40)) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            value += c;
    }
    return value;
}

// The reader cuts a value at 1023 characters, not bytes: in UTF-8 (and a Windows-1252 file's
// text is given back in UTF-8) a character takes up to four; a broken byte counts as one.
bool FitsMaxLength(const std::string& value) {
    return Utf8PrefixBytes(value, IniMaxValueLength) == value.size();
}

void CheckNumbers(std::string_view text) {
    if (const auto number = ParseIniInteger(text)) {
        // Whatever reads as a number, its decimal form reads as the same number.
        FUZZ_CHECK(ParseIniInteger(std::to_string(*number)) == number);
    }
}

void FuzzIniFile(std::string_view bytes) {
    const fs::path file = fuzz::ProcessFolder() / "fuzz.INI";
    test::WriteBytes(file, std::string(bytes));
    TIniFile ini(file);

    const std::vector<std::string> sections = ini.ReadSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            FUZZ_CHECK(!SameName(sections[i], sections[j]));
        const auto values = ini.ReadSectionValues(sections[i]);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const auto& [key, value] = values[k];
            FUZZ_CHECK(!value.empty() && FitsMaxLength(value));
            fuzz::Touch(key);
            CheckNumbers(value);
            // Each read parses the whole file again: a few keys per section show the same.
            if (k < 4)
                FUZZ_CHECK(ini.ReadString(sections[i], key, "") == value);
        }
    }
    (void)ini.ReadInteger("Fenster", "XPos", -7);
    (void)ini.ReadBool("Konfiguration", "ImmerVorne", true);
    FUZZ_CHECK(ini.ReadString("", "", "default") == "default");
    FUZZ_CHECK(FitsMaxLength(ini.ReadString("Konfiguration", "Zone", std::string(2000, 'x'))));
    CheckNumbers(bytes);

    // A key written is read back as written, wherever it went.
    const std::string section = sections.empty() ? std::string("Konfiguration") : sections.front();
    const auto values = ini.ReadSectionValues(section);
    const std::string key = values.empty() ? std::string("Zone") : values.front().first;
    const std::string value = PlainValue(bytes);
    if (ini.WriteString(section, key, value))
        FUZZ_CHECK(ini.ReadString(section, key, "") == value);
    const std::string lastSection = sections.empty() ? std::string("Fenster") : sections.back();
    if (ini.WriteInteger(lastSection, "FuzzNeu", static_cast<int>(bytes.size())))
        FUZZ_CHECK(ini.ReadInteger(lastSection, "FuzzNeu", -1) == static_cast<int>(bytes.size()));

    // The same writes through one read and one write give the same file.
    const fs::path onceFile = fuzz::ProcessFolder() / "fuzz-once.INI";
    test::WriteBytes(onceFile, std::string(bytes));
    {
        TIniFile once(onceFile, TIniFile::TAccess::Once);
        (void)once.WriteString(section, key, value);
        (void)once.WriteInteger(lastSection, "FuzzNeu", static_cast<int>(bytes.size()));
        FUZZ_CHECK(once.Commit());
        FUZZ_CHECK(test::ReadBytes(onceFile) == test::ReadBytes(file));
    }

    // An erased section is gone with every copy of it; the others stay in their order.
    const std::vector<std::string> before = ini.ReadSections();
    if (ini.EraseSection(section)) {
        std::vector<std::string> expected;
        for (const std::string& name : before) {
            if (!SameName(name, section))
                expected.push_back(name);
        }
        FUZZ_CHECK(ini.ReadSections() == expected);
        FUZZ_CHECK(ini.ReadString(section, key, "weg") == "weg");
    }
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kostolux::FuzzIniFile(kostolux::fuzz::AsText(data, size));
    return 0;
}
