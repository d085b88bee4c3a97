// SPDX-License-Identifier: GPL-3.0-or-later
// The file name the export proposes, from the log's name and the dates it covers.
#include "log/ExportName.h"

#include <gtest/gtest.h>

namespace kostolux {
namespace {

// Checks the file name proposed for an export and the date range it is built from. Each row of the
// parameter table passes a log name and an optional range through ExportFileName and compares the
// result with the whole expected name. A separate test has RecordsRange derive such a range from
// records, so both halves of the path from records to name are covered, though not chained
// together.
struct TNameCase {
    const char* what;
    const char* base;
    std::optional<TExportRange> range;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so listings carry the label instead of raw bytes.
void PrintTo(const TNameCase& c, std::ostream* os) {
    *os << c.what;
}

constexpr TDate Nov15{1999, 11, 15};

class ExportName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(ExportName, NamesTheLogAndTheRange) {
    EXPECT_EQ(ExportFileName(GetParam().base, GetParam().range), GetParam().expected);
}

// The range decides how much of the date appears. Two ends in one month give that month, even for
// 2 to 15 November. January to December of one year gives the year alone, although 3 January to 28
// December leaves days out. March to December gives both months. The labels become test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportName,
    ::testing::Values(
        TNameCase{"everything", "kostolux", std::nullopt, "kostolux.csv"},
        TNameCase{"one_day", "kostolux", TExportRange{Nov15, Nov15}, "kostolux-1999-11-15.csv"},
        TNameCase{"one_month", "kostolux", TExportRange{{1999, 11, 1}, {1999, 11, 30}},
                  "kostolux-1999-11.csv"},
        TNameCase{"two_days_of_a_month", "kostolux", TExportRange{{1999, 11, 2}, Nov15},
                  "kostolux-1999-11.csv"},
        TNameCase{"a_year", "kostolux", TExportRange{{2000, 1, 3}, {2000, 12, 28}},
                  "kostolux-2000.csv"},
        TNameCase{"months_across_new_year", "kostolux", TExportRange{Nov15, {2000, 1, 2}},
                  "kostolux-1999-11_2000-01.csv"},
        TNameCase{"months_of_one_year", "kostolux", TExportRange{{1999, 3, 1}, {1999, 12, 31}},
                  "kostolux-1999-03_1999-12.csv"},
        TNameCase{"january_to_december_of_two_years", "kostolux",
                  TExportRange{{1999, 1, 1}, {2000, 12, 31}}, "kostolux-1999-01_2000-12.csv"},
        TNameCase{"upper_case", "KOSTOLUX", std::nullopt, "kostolux.csv"},
        TNameCase{"umlauts_lowered", "MÜLLER Ärger", TExportRange{Nov15, Nov15},
                  "müller_ärger-1999-11-15.csv"},
        TNameCase{"other_scripts_kept", "Журнал", std::nullopt, "Журнал.csv"},
        TNameCase{"unsafe_characters", "a/b\\c:d*e?f\"g<h>i|j\tk", std::nullopt,
                  "a_b_c_d_e_f_g_h_i_j_k.csv"},
        TNameCase{"hidden_name", ".log", std::nullopt, "_log.csv"},
        TNameCase{"no_name", "", std::nullopt, "kostolux.csv"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ExportRange, SpansTheDatesOfTheRecordsInAnyOrder) {
    std::vector<TLogRecord> records(4);
    records[0].date = TDate{2000, 1, 2};
    records[1].date = TDate{1999, 11, 15};
    // records[2], a damaged line without a date, counts for nothing.
    records[3].date = TDate{1999, 12, 24};
    // The earliest date stands at index 1 and the latest at index 0, so taking the first and last
    // record would fail. The outer parentheses keep the macro from splitting the braces at their
    // commas.
    EXPECT_EQ(RecordsRange(records), (TExportRange{{1999, 11, 15}, {2000, 1, 2}}));
    EXPECT_EQ(RecordsRange({}), std::nullopt);
    EXPECT_EQ(RecordsRange(std::vector<TLogRecord>(2)), std::nullopt);
}

} // namespace
} // namespace kostolux
