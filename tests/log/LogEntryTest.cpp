// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogEntry.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace kostolux {
namespace {

TEntryTail Tail(const char* zeit, const char* units, const char* amount, const char* name) {
    TEntryTail t;
    t.startTime = EncodeDateTime(TDate{1999, 11, 15}, TTimeOfDay{22, 1, 13, 0});
    t.zeit = zeit;
    t.zone = "C";
    t.tarif = "M";
    t.einheiten = units;
    t.betrag = amount;
    t.connectionName = name;
    return t;
}

TEST(LogEntry, HeaderHasItsFixedColumns) {
    const std::string h = LogHeader;
    EXPECT_EQ(h.size(), 68u);
    // Each word starts in the column of the field it names (1-based positions).
    EXPECT_EQ(h.find("Datum:") + 1, 5u);
    EXPECT_EQ(h.find("Login:") + 1, 16u);
    EXPECT_EQ(h.find("Logout:") + 1, 25u);
    EXPECT_EQ(h.find("Dauer:") + 1, 34u);
    EXPECT_EQ(h.find("Z T") + 1, 43u);
    EXPECT_EQ(h.find("TE:") + 1, 47u);
    EXPECT_EQ(h.find("DM:") + 1, 51u);
    EXPECT_EQ(h.find("Verbindung:") + 1, 58u);
}

struct TLineCase {
    const char* name;
    TEntryTail tail;
    const char* line;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TLineCase& c) {
    return out << c.name;
}

class EntryLine : public ::testing::TestWithParam<TLineCase> {};

TEST_P(EntryLine, HeadAndTailInFixedColumns) {
    const TLineCase& c = GetParam();
    const std::string head = FormatEntryHead(c.tail.startTime);
    EXPECT_EQ(head.size(), 24u);
    EXPECT_EQ(head + FormatEntryTail(c.tail), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryLine,
    ::testing::Values(
        TLineCase{"named", Tail("00:04:30", "2", "0,24", "Provider"),
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 Provider"},
        // No name: the line ends with the amount at position 56, no trailing blank.
        TLineCase{"unnamed", Tail("00:04:30", "2", "0,24", ""),
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24"},
        // Past midnight the logout wraps to the next day's time.
        TLineCase{"midnight", Tail("02:00:00", "31", "3,72", "x"),
                  "Mo. 15.11.1999 22:01:13 00:01:13 02:00:00 C M  31   3,72 x"},
        // 25 hours read as 01:00:00: the logout is start plus one hour.
        TLineCase{"25hours", Tail("01:00:00", "400", "48,00", ""),
                  "Mo. 15.11.1999 22:01:13 23:01:13 01:00:00 C M 400  48,00"},
        // Wide fields are not cut: they push the rest to the right.
        TLineCase{"1000units", Tail("00:04:30", "1000", "120,00", "P"),
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M 1000 120,00 P"},
        TLineCase{"1000DM", Tail("00:04:30", "8334", "1000,08", "P"),
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M 8334 1000,08 P"},
        // A name from the dial-up service may hold anything; a CR or LF would end the line.
        TLineCase{"controlCharacters", Tail("00:04:30", "2", "0,24", "De\rmo\r\n\t\x1b\x7f"),
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 De?mo?????"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogEntry, TailsAreToldFromOtherLines) {
    for (const char* tail :
         {"22:05:43 00:04:30 C M   2   0,24 Provider", "22:05:43 00:04:30 C M   2   0,24",
          "10:34:00 00:34:00 S S 1021 122,52", "10:34:00 00:34:00 S S 10801 1413,23 Hotline Nacht"})
        EXPECT_TRUE(IsEntryTail(tail)) << tail;
    for (const char* other :
         {"", "kaputt", "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24",
          "22:05:43 00:04:30 C M   2   0,24 ", "22:05:43 00:04:30 C M  2   0,24",
          "22:05:43 00:04:30 C M   2  0,24", "22:05:43 00:04:30 C M   x   0,24",
          "22:05:43 00:04:30 C M   2   0,2,", "25:05:43 00:04:30 C M   2   0,24",
          "22:05:43 00:04:30 CM    2   0,24"})
        EXPECT_FALSE(IsEntryTail(other)) << other;
}

} // namespace
} // namespace kostolux
