// SPDX-License-Identifier: GPL-3.0-or-later
// The export read back by Python's csv module, as a spreadsheet would read it.
#include "log/LogExport.h"

#include "StatisticsFixture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kostolux {
namespace {

using test::LineText;
using test::TLine;
using Table = std::vector<std::vector<std::string>>;

// Rows of the file as Python's csv reader sees them, with the byte-order mark taken off by the
// "utf-8-sig" codec.
Table ReadWithPython(const std::filesystem::path& file, char separator) {
    // Cells are joined with the control character 0x1F, which no test name contains, so commas,
    // semicolons and quotes inside a cell cannot be mistaken for a boundary. The empty newline
    // argument passes CR LF through to the csv module untouched.
    const std::string script = "import csv,sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                               "    for row in csv.reader(f, delimiter=sys.argv[2]):\n"
                               "        sys.stdout.write('\\x1f'.join(row) + '\\n')\n";
    // The script lands beside the exported file, so with the fixture it goes into the temporary
    // folder.
    const std::filesystem::path scriptFile = file.parent_path() / "read.py";
    test::WriteBytes(scriptFile, script);
    // The quotes matter for the separator: a bare semicolon would end the shell command before
    // Python received it.
    const std::string command = "python3 '" + scriptFile.string() + "' '" + file.string() + "' '" +
                                std::string(1, separator) + "'";
    // The deleter closes the pipe on every way out, and unique_ptr does not call it for a null
    // pointer, so the check below may throw.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("python3 not started");
    std::string output;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;)
        output.append(buf, n);
    Table rows;
    std::size_t start = 0;
    // Relies on the script ending each row with a line feed. A cell that itself held one would
    // come back as two rows.
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        std::vector<std::string> row;
        std::size_t f = 0;
        // Runs once more after the last separator, so an empty last cell is kept: "a", 0x1F and
        // nothing more gives "a" and "". With no separator left, the oversized length is cut to
        // the rest of the line.
        for (;;) {
            const std::size_t sep = line.find('\x1f', f);
            row.push_back(line.substr(f, sep - f));
            if (sep == std::string::npos)
                break;
            f = sep + 1;
        }
        rows.push_back(row);
        start = end + 1;
    }
    return rows;
}

// Only name and amount vary; the other fields keep the defaults of TLine, which the expected rows
// below spell out.
TLine Named(const std::string& name, const std::string& amount = "0,24") {
    TLine l;
    l.name = name;
    l.amount = amount;
    return l;
}

class Export : public ::testing::Test {
protected:
    TLogDocument Load(const std::string& body) { return test::LoadBody(temp_, body); }
    // Exports every entry, writes the file and returns what Python reads. The raw bytes stay in
    // csv_ for checks on things the reader strips, such as line ends. The write is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    Table RoundTrip(const TLogDocument& doc, const TCsvOptions& options) {
        const auto file = temp_.Path() / "export.csv";
        csv_ = ExportRecordsCsv(doc, ReadLogRecords(doc, AllEntries(doc)), options);
        EXPECT_EQ(WriteExportFile(file, csv_), "");
        return ReadWithPython(file, options.separator);
    }
    test::TTempFolder temp_;
    std::string csv_;
};

// The order fixes the indexes used below: 6 is the zone, 8 the units, 9 the amount and 10 the
// name.
const std::vector<std::string> Header{"Wochentag",         "Datum", "Login", "Logout",    "Dauer",
                                      "Dauer in Sekunden", "Zone",  "Tarif", "Einheiten", "DM",
                                      "Verbindung"};

TEST_F(Export, NamesWithSeparatorsQuotesAndUmlautsSurviveEverySeparatorChoice) {
    // The log holds one byte per umlaut, while the rows are expected in UTF-8. The literal is
    // split after \xDF because the following "e" is a hex digit and would be read as part of the
    // escape.
    const TLogDocument doc =
        Load(LineText(Named("Pro;vider")) + LineText(Named("Er sagte \"Hallo\"", "12,34")) +
             LineText(Named("M\xFC"
                            "ller, Stra\xDF"
                            "e")) +
             LineText(Named("")));
    struct TChoice {
        TCsvOptions options;
        std::string amount;
    };
    // Separator and decimal sign vary independently. The pair of comma and decimal comma is the
    // hard one, as each amount then contains the separator and must be quoted to stay one cell.
    for (const TChoice& choice : {TChoice{{';', false}, "12,34"}, TChoice{{',', false}, "12,34"},
                                  TChoice{{';', true}, "12.34"}, TChoice{{',', true}, "12.34"}}) {
        SCOPED_TRACE(std::string(1, choice.options.separator) +
                     (choice.options.decimalPoint ? " point" : " comma"));
        const Table rows = RoundTrip(doc, choice.options);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0], Header);
        // The seconds column is worked out from the duration: 00:04:30 is 4 * 60 + 30 = 270.
        EXPECT_EQ(rows[1], (std::vector<std::string>{"Mo", "15.11.1999", "22:01:13", "22:05:43",
                                                     "00:04:30", "270", "C", "M", "2",
                                                     choice.options.decimalPoint ? "0.24" : "0,24",
                                                     "Pro;vider"}));
        EXPECT_EQ(rows[2][10], "Er sagte \"Hallo\"");
        EXPECT_EQ(rows[2][9], choice.amount);
        EXPECT_EQ(rows[3][10], "Müller, Straße");
        EXPECT_EQ(rows[4][10], "");
    }
}

TEST_F(Export, StartsWithTheByteOrderMarkAndEndsLinesWithCrLf) {
    const TLogDocument doc = Load(LineText(Named("Provider")));
    // Called for its side effect of filling csv_; the parsed rows no longer show the mark or the
    // line ends.
    RoundTrip(doc, TCsvOptions{});
    ASSERT_GE(csv_.size(), 3u);
    EXPECT_EQ(csv_.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(csv_.substr(3, 10), "Wochentag;");
    EXPECT_EQ(csv_.substr(csv_.size() - 2), "\r\n");
    EXPECT_NE(csv_.find("Verbindung\r\nMo;15.11.1999;"), std::string::npos);
}

// Wide figures and damaged lines: nothing goes missing, what cannot be read stays as it stands.
TEST_F(Export, WideAndDamagedLinesAreExportedToo) {
    // The first line has figures wider than their columns. The second has a date that does not
    // exist and a duration with a letter in it.
    const TLogDocument doc =
        Load("Mi. 01.12.1999 11:00:00 11:30:00 00:30:00 5 V 1000 120,00 Lang\r\n"
             "Mo. 31.11.1999 10:00:00 10:01:00 0x:01:00 C V   1   0,12 kaputt\r\n");
    const Table rows = RoundTrip(doc, TCsvOptions{});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"Mi", "01.12.1999", "11:00:00", "11:30:00", "00:30:00",
                                        "1800", "5", "V", "1000", "120,00", "Lang"}));
    // The unreadable duration is passed on as text, but its seconds cell stays empty instead of
    // showing a made-up number.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"Mo", "31.11.1999", "10:00:00", "10:01:00",
                                                 "0x:01:00", "", "C", "V", "1", "0,12", "kaputt"}));
}

// A name that a spreadsheet would run as a formula, quoted or not, gets an apostrophe in front;
// figures stay figures, a negative one too.
TEST_F(Export, CellsThatWouldRunAsFormulasAreShownAsText) {
    // Between them the names start with an equals sign, plus, minus, at sign and tab. "+49 30
    // 1234" and "-2+3" begin like figures but are not numbers as a whole, so they need the
    // apostrophe too.
    const std::vector<std::string> formulas{"=HYPERLINK(\"http://x.example/\";\"klick\")",
                                            "=cmd|' /C calc'!A0",
                                            "+49 30 1234",
                                            "-2+3",
                                            "@SUMME(A1)",
                                            "\t=1"};
    std::string body;
    for (const std::string& name : formulas)
        body += LineText(Named(name));
    // An equals sign further inside a name is harmless and must not bring an apostrophe.
    body += LineText(Named("Provider = gut"));
    // Damaged: the zone reads "=", the amount cannot be read and stays the line's "-0,12".
    body += "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 = M   1  -0,12 x\r\n";
    const TLogDocument doc = Load(body);
    for (const TCsvOptions& options : {TCsvOptions{';', false}, TCsvOptions{',', true}}) {
        SCOPED_TRACE(std::string(1, options.separator));
        const Table rows = RoundTrip(doc, options);
        // The three extra rows are the header, the harmless name and the damaged line.
        ASSERT_EQ(rows.size(), formulas.size() + 3);
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            EXPECT_EQ(rows[i + 1][10], "'" + formulas[i]);
            EXPECT_EQ(rows[i + 1][9], options.decimalPoint ? "0.24" : "0,24");
            EXPECT_EQ(rows[i + 1][8], "2");
        }
        EXPECT_EQ(rows[formulas.size() + 1][10], "Provider = gut");
        const std::vector<std::string>& damaged = rows[formulas.size() + 2];
        ASSERT_EQ(damaged.size(), 11u);
        EXPECT_EQ(damaged[6], "'=");
        // Keeps its comma under both options, even where the readable amounts above switch to a
        // point.
        EXPECT_EQ(damaged[9], "-0,12");
    }
}

TEST_F(Export, StatisticsGroupsThatWouldRunAsFormulasAreShownAsText) {
    const TLogDocument doc =
        Load(LineText(Named("=1+1", "1,20")) + LineText(Named("Provider", "0,12")));
    const TStatistics stats = GroupRecords(ReadLogRecords(doc, AllEntries(doc)),
                                           TStatisticsGrouping::Connection, std::nullopt);
    const auto file = temp_.Path() / "gruppen.csv";
    ASSERT_EQ(WriteExportFile(file, ExportStatisticsCsv(stats, "Verbindung", TCsvOptions{})), "");
    const Table rows = ReadWithPython(file, ';');
    ASSERT_EQ(rows.size(), 4u);
    // A group name comes from the log as well, so it gets the same apostrophe as a record's name.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"'=1+1", "1", "00:04:30", "270", "2", "1,20"}));
    EXPECT_EQ(rows[2][0], "Provider");
    // The sum row adds up both groups: 2 * 270 = 540 seconds, 2 + 2 = 4 units and 1,20 + 0,12 =
    // 1,32.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"Summe", "2", "00:09:00", "540", "4", "1,32"}));
}

// Looks at direct children only. Paths are compared as written, so keep must be built from the
// same folder path.
bool HasOtherFiles(const std::filesystem::path& folder, const std::filesystem::path& keep) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path() != keep && entry.path().filename() != "S.LOG")
            return true;
    return false;
}

TEST_F(Export, AFailedWriteIsReportedAndLeavesNothingHalfWritten) {
    // The old content shows that an existing file is replaced, and the folder check afterwards
    // that no helper file stays behind.
    const auto target = temp_.Path() / "Ausgabe.csv";
    test::WriteBytes(target, "alt");
    EXPECT_EQ(WriteExportFile(target, "neu"), "");
    EXPECT_EQ(test::ReadBytes(target), "neu");
    EXPECT_FALSE(HasOtherFiles(temp_.Path(), target));

    // A folder that does not exist, and one that cannot be written (unless we are root, who
    // may write anywhere).
    EXPECT_EQ(WriteExportFile(temp_.Path() / "fehlt" / "x.csv", "neu"), ExportWriteError);
    const auto locked = temp_.Path() / "gesperrt";
    std::filesystem::create_directory(locked);
    // Must be written before the folder loses its write permission. Full access is given back
    // afterwards so that the folder's content can be deleted.
    test::WriteBytes(locked / "x.csv", "alt");
    ::chmod(locked.c_str(), 0500);
    if (::geteuid() != 0) {
        // EXPECT lets the test run on after a failure, so the permissions are still restored.
        EXPECT_EQ(WriteExportFile(locked / "x.csv", "neu"), ExportWriteError);
        EXPECT_EQ(test::ReadBytes(locked / "x.csv"), "alt");
    }
    ::chmod(locked.c_str(), 0700);
    // The target is a folder: the new bytes are written beside it and then removed again.
    const auto folderTarget = temp_.Path() / "ordner.csv";
    // The inner folder keeps the target from being empty, so a plain remove could not clear it out
    // of the way either.
    std::filesystem::create_directories(folderTarget / "voll");
    EXPECT_EQ(WriteExportFile(folderTarget, "neu"), ExportWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
    // Folders are not counted, so the locked one and the target drop out; a leftover of the failed
    // write would make it two.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "only Ausgabe.csv";
}

// The same text can need quotes or not depending on the separator: "0,24" is bare between
// semicolons but quoted between commas. Inner quotes are doubled, and a leading blank is enough to
// require quoting.
TEST(CsvField, QuotesOnlyWhereNeeded) {
    const TCsvOptions semicolon{';', false};
    const TCsvOptions comma{',', false};
    EXPECT_EQ(CsvField("Provider", semicolon), "Provider");
    EXPECT_EQ(CsvField("0,24", semicolon), "0,24");
    EXPECT_EQ(CsvField("0,24", comma), "\"0,24\"");
    EXPECT_EQ(CsvField("a;b", semicolon), "\"a;b\"");
    EXPECT_EQ(CsvField("sagt \"x\"", comma), "\"sagt \"\"x\"\"\"");
    EXPECT_EQ(CsvField(" vorn", comma), "\" vorn\"");
}

TEST(CsvTextField, PutsAnApostropheBeforeFormulasOnly) {
    const TCsvOptions semicolon{';', false};
    // The apostrophe is added before quoting, so "=a;b" has it inside the quotes. Signed figures
    // such as "-1,00" and "+3" stay as they are, while a lone "-" has no digits and counts as a
    // formula. A blank before the equals sign leads to quotes but no apostrophe.
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=1+1", "'=1+1"},     {"+1+1", "'+1+1"},  {"-1+1", "'-1+1"},
        {"@A1", "'@A1"},       {"\tx", "'\tx"},    {"\rx", "\"'\rx\""},
        {"=a;b", "\"'=a;b\""}, {"-", "'-"},        {"-1,00", "-1,00"},
        {"+3", "+3"},          {"-12.5", "-12.5"}, {"a=b", "a=b"},
        {" =1", "\" =1\""},    {"", ""},           {"Provider", "Provider"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvTextField(c.text, semicolon), c.cell) << c.text;
}

} // namespace
} // namespace kostolux
