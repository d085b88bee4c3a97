// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogDocument.h"

#include "LogFixture.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;
using test::EntryLine;
using test::EntryText;
using test::LogHeaderLine;
using test::TFixtureEntry;

// Loads logs made of chosen bytes and checks which lines become rows, how a row is cut into cells
// and which rows a marked block covers. LoadLogDocument gives either a document or an error text;
// the document then answers for cells, raw lines and row texts. A line ends with CR LF, LF or a
// lone CR, and an unfinished last line is hidden. FindLineStarts builds the plain table that the
// compact TLineIndex is measured against. Loading must leave the file as it is and keep memory in
// proportion to its size.
const std::string First = "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 Provider";
// Has no name and ends right after the amount, so its last cell is empty.
const std::string Second = "Di. 16.11.1999 10:00:00 10:03:00 00:03:00 C V   3   0,12";
const std::string OpenHead = "Mi. 17.11.1999 10:00:00 ";

class LogDocumentTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& bytes, const std::string& name = "KOSTOLUX.LOG") {
        const fs::path path = temp.Path() / name;
        test::WriteBytes(path, bytes);
        return path;
    }
    // Throws when there is no document, because an ASSERT cannot leave a function that returns a
    // value.
    TLogDocument Load(const std::string& bytes) {
        TLogLoadResult r = LoadLogDocument(Write(bytes));
        EXPECT_EQ(r.error, "");
        if (!r.document)
            throw std::runtime_error("load failed");
        return std::move(*r.document);
    }
    // Every row's line, the way a grid would show it.
    static std::vector<std::string> Rows(const TLogDocument& doc) {
        std::vector<std::string> rows;
        for (int r = 0; r < doc.RowCount(); ++r)
            rows.emplace_back(doc.RawLine(r));
        return rows;
    }

    test::TTempFolder temp;
};

// The name is shown when a case fails; the rows are the expected lines without their line ends.
struct TLoadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> rows;
};
void PrintTo(const TLoadCase& c, std::ostream* os) {
    *os << c.what;
}

class LoadRules : public LogDocumentTest, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(LoadRules, RowsAreTheLinesOfTheFile) {
    const TLogDocument doc = Load(GetParam().bytes);
    EXPECT_EQ(Rows(doc), GetParam().rows) << GetParam().what;
}

// The header without a line end, so a case can add the one it is about.
const std::string H = LogHeader;

// In the CR CR LF case the first CR ends the header alone, and the CR LF behind it ends an empty
// line. Row 0 is kept even when it is empty or short, as in "" and "abc", while an open head or an
// empty line at the end is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRules,
    ::testing::Values(
        TLoadCase{"header only", LogHeaderLine, {H}},
        TLoadCase{
            "two entries", LogHeaderLine + First + "\r\n" + Second + "\r\n", {H, First, Second}},
        TLoadCase{"LF line ends", H + "\n" + First + "\n" + Second + "\n", {H, First, Second}},
        TLoadCase{"lone CR line ends", H + "\r" + First + "\r" + Second, {H, First, Second}},
        TLoadCase{"last line without line end",
                  LogHeaderLine + First + "\r\n" + Second,
                  {H, First, Second}},
        TLoadCase{"open head of a running count is not shown",
                  LogHeaderLine + First + "\r\n" + OpenHead,
                  {H, First}},
        TLoadCase{
            "a trailing empty line is not shown", LogHeaderLine + First + "\r\n\r\n", {H, First}},
        TLoadCase{"short and empty lines in the middle are rows",
                  LogHeaderLine + "\r\nxy\r\n" + First + "\r\n",
                  {H, "", "xy", First}},
        TLoadCase{"without header the first entry is row 0",
                  First + "\r\n" + Second + "\r\n",
                  {First, Second}},
        TLoadCase{"empty file: one empty row", "", {""}},
        TLoadCase{"a single short line is the header row", "abc", {"abc"}},
        TLoadCase{
            "CR CR LF: an empty line between", H + "\r\r\n" + First + "\r\n", {H, "", First}}));

TEST_F(LogDocumentTest, CellsAreCutAtTheFixedPositionsKeepingTheirBlanks) {
    const TLogDocument doc = Load(LogHeaderLine + First + "\r\n" + Second + "\r\n");
    // The widths are 3, 10, 8, 8, 8, 1, 1, 3 and 6 with one blank between the fields, so the
    // amount starts at offset 50 and the name at 57.
    const std::vector<std::string> header{
        "WT:", "Datum:    ", "Login:  ", "Logout: ", "Dauer:  ",
        "Z",   "T",          "TE:",      "DM:   ",   "Verbindung:"};
    const std::vector<std::string> first{"Mo.", "15.11.1999", "22:01:13", "22:05:43", "00:04:30",
                                         "C",   "M",          "  2",      "  0,24",   "Provider"};
    const std::vector<std::string> second{"Di.", "16.11.1999", "10:00:00", "10:03:00", "00:03:00",
                                          "C",   "V",          "  3",      "  0,12",   ""};
    // Each column is checked in the header and in both entries, so a shifted cut shows up with its
    // column number.
    for (int c = 0; c < LogColumnCount; ++c) {
        EXPECT_EQ(doc.Cell(0, c).Utf8(), header[c]) << c;
        EXPECT_EQ(doc.Cell(1, c).Utf8(), first[c]) << c;
        EXPECT_EQ(doc.Cell(2, c).Utf8(), second[c]) << c;
    }
    // Outside the grid there is nothing, not a crash.
    EXPECT_EQ(doc.Cell(3, 1).Utf8(), "");
    EXPECT_EQ(doc.Cell(-1, 1).Utf8(), "");
    // Columns run from 0 to 9, so 10 is the first one outside.
    EXPECT_EQ(doc.Cell(1, 10).Utf8(), "");
}

TEST_F(LogDocumentTest, AmountWrittenWithAPointShowsWithTheCommaAndTheFileStaysAsItWas) {
    TFixtureEntry e;
    // The amount fills six places from offset 50, which puts its point at offset 53.
    e.amount = "0.24";
    e.name = "a.b";
    const std::string bytes = LogHeaderLine + EntryLine(e);
    const fs::path path = Write(bytes);
    TLogLoadResult r = LoadLogDocument(path);
    ASSERT_TRUE(r.document);
    EXPECT_EQ(r.document->Cell(1, lcAmount).Utf8(), "  0,24");
    // Only the 54th character is read as the decimal separator.
    EXPECT_EQ(r.document->Cell(1, lcName).Utf8(), "a.b");
    // The comma is only a matter of display; the bytes on disk keep the point.
    EXPECT_EQ(test::ReadBytes(path), bytes);
}

TEST_F(LogDocumentTest, NameIsCutToTwentyCharactersAndConvertedToUtf8) {
    TFixtureEntry e;
    // The byte FC is the letter ü in a single-byte Western encoding. The name has 26 characters,
    // of which "Müller Online Dienst" are the first 20.
    e.name = "M\xFCller Online Dienste GmbH";
    const TLogDocument doc = Load(LogHeaderLine + EntryLine(e));
    EXPECT_EQ(doc.Cell(1, lcName).Utf8(), "M\xC3\xBCller Online Dienst");
    // Converted text differs from the file's bytes and needs storage of its own, while the plain
    // date can point into the document.
    EXPECT_FALSE(doc.Cell(1, lcName).IsView());
    EXPECT_TRUE(doc.Cell(1, lcDate).IsView());
    // A copy of a converted cell stays valid on its own.
    const TCellText copy = [&] { return doc.Cell(1, lcName); }();
    EXPECT_EQ(copy.Utf8(), "M\xC3\xBCller Online Dienst");
}

TEST_F(LogDocumentTest, RowTextJoinsTheCellsWithOneBlank) {
    const TLogDocument doc = Load(LogHeaderLine + First + "\r\n" + Second + "\r\n");
    EXPECT_EQ(doc.RowText(0), H);
    EXPECT_EQ(doc.RowText(1), First);
    // The empty name is joined like any other cell, which leaves one blank at the end that the
    // line in the file does not have.
    EXPECT_EQ(doc.RowText(2), Second + " ");
}

TEST_F(LogDocumentTest, VeryLongLinesAndBinaryGarbageLoadWithoutHarm) {
    std::mt19937 random(42);
    std::string garbage;
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(random() & 0xFF);
    const std::string longLine(100000, 'x');
    // The garbage holds line ends at random places, so the number of rows is not known and the
    // last row is found through RowCount.
    const std::string bytes = LogHeaderLine + longLine + "\r\n" + garbage + "\r\n" + First;
    const TLogDocument doc = Load(bytes);
    ASSERT_GE(doc.RowCount(), 3);
    EXPECT_EQ(doc.RawLine(1).size(), 100000u);
    // The name is taken from offset 57 and cut to 20 characters, however long the line is.
    EXPECT_EQ(doc.Cell(1, lcName).Utf8(), std::string(20, 'x'));
    EXPECT_EQ(doc.RawLine(doc.RowCount() - 1), First);
    // Adding up the sizes makes the loop read each cell and row text, so a bad access would show.
    std::size_t seen = 0;
    for (int r = 0; r < doc.RowCount(); ++r)
        for (int c = 0; c < LogColumnCount; ++c)
            seen += doc.Cell(r, c).Utf8().size() + doc.RowText(r).size();
    EXPECT_GT(seen, 0u);
}

TEST_F(LogDocumentTest, ReadFailuresGiveTheViewersMessage) {
    EXPECT_EQ(LoadLogDocument(temp.Path() / "MISSING.LOG").error, LogReadError);
    EXPECT_FALSE(LoadLogDocument(temp.Path() / "MISSING.LOG").document);
    // A folder exists under the name but cannot be read as a file, which must give the same
    // message as a missing one.
    fs::create_directory(temp.Path() / "FOLDER.LOG");
    EXPECT_EQ(LoadLogDocument(temp.Path() / "FOLDER.LOG").error, LogReadError);
    EXPECT_EQ(std::string(LogReadError), "Fehler beim Lesen der Logdatei!");
}

TEST_F(LogDocumentTest, UnreadableFileGivesTheViewersMessage) {
    // Root may read a file without any permissions, so the failure could not be brought about.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    const fs::path path = Write(LogHeaderLine);
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(LoadLogDocument(path).error, LogReadError);
}

TEST_F(LogDocumentTest, ExtensionIsMatchedWithoutRegardToCase) {
    Write(LogHeaderLine + First + "\r\n", "KOSTOLUX.log");
    TLogLoadResult r = LoadLogDocument(temp.Path() / "KOSTOLUX.LOG");
    ASSERT_TRUE(r.document) << r.error;
    EXPECT_EQ(r.document->RowCount(), 2);
    // The path is the name found on disk, not the one asked for, so later accesses reach the same
    // file.
    EXPECT_EQ(r.document->Path().filename(), "KOSTOLUX.log");
}

TEST_F(LogDocumentTest, StampDescribesTheFileRead) {
    const fs::path path = Write(LogHeaderLine + First + "\r\n");
    TLogLoadResult r = LoadLogDocument(path);
    ASSERT_TRUE(r.document);
    EXPECT_EQ(r.document->Stamp(), *StampOf(path));
    // The added open head would not show as a row, but the stamp must still tell that the file has
    // grown.
    test::WriteBytes(path, LogHeaderLine + First + "\r\n" + OpenHead);
    EXPECT_NE(r.document->Stamp(), *StampOf(path));
}

// Kept bytes and the line table only: no string per line or cell, and a line costs a byte or
// two, also where the file is nothing but line ends.
TEST_F(LogDocumentTest, MemoryGrowsWithTheFileNotWithItsLines) {
    std::string entries = LogHeaderLine;
    // With the header this makes 20001 rows.
    for (int i = 0; i < 20000; ++i)
        entries += EntryLine(TFixtureEntry{});
    // Two million line feeds are two million empty lines, and the last is hidden, which leaves
    // 1999999 rows. In the last case 999999 lone CRs and one CR LF make a million lines and 999999
    // rows.
    const struct {
        const char* what;
        std::string bytes;
        int rows;
        double bytesPerFileByte;
    } cases[] = {
        {"entries", entries, 20001, 1.25},
        {"bare line feeds", std::string(2'000'000, '\n'), 1'999'999, 3.0},
        {"bare carriage returns", std::string(2'000'000, '\r'), 1'999'999, 3.0},
        {"CR LF only", std::string(1'000'000, '\r').append(1, '\n'), 999'999, 3.0},
    };
    for (const auto& c : cases) {
        const fs::path path = Write(c.bytes);
        // Large blocks are mapped apart from the normal heap by glibc, so both counters are needed
        // to see the whole use.
        const auto heap = [] {
            const struct mallinfo2 m = ::mallinfo2();
            return m.uordblks + m.hblkhd;
        };
        const std::size_t before = heap();
        TLogLoadResult r = LoadLogDocument(path);
        const std::size_t after = heap();
        ASSERT_TRUE(r.document) << c.what;
        EXPECT_EQ(r.document->RowCount(), c.rows) << c.what;
        // For two million bare line ends the bound is 3.0 * 2000000 = 6000000 bytes, which a
        // string object per line would far exceed.
        const double limit = c.bytesPerFileByte * static_cast<double>(c.bytes.size());
        EXPECT_LT(static_cast<double>(after - before), limit) << c.what;
        // The document's own figure is held to the same bound as the measured one.
        EXPECT_LT(static_cast<double>(r.document->MemoryBytes()), limit) << c.what;
    }
}

// The compact index finds the same lines as the plain table of line starts, whatever the line
// ends and lengths (long lines and blocks of sixteen lines included).
TEST(LineIndex, FindsTheLinesTheTableOfStartsFinds) {
    std::mt19937 random(12);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        const int parts = static_cast<int>(random() % 400);
        for (int i = 0; i < parts; ++i) {
            // Kind 0 gives up to 999 letters, 1 to 4 up to 79, and the rest a line end. A lone CR
            // may be followed by a LF part, and the two then form one line end.
            const unsigned kind = random() % 10;
            if (kind < 5)
                text += std::string(random() % (kind == 0 ? 1000 : 80), 'x');
            else if (kind < 7)
                text += "\r\n";
            else if (kind < 9)
                text += "\n";
            else
                text += "\r";
        }
        const std::vector<std::uint64_t> starts = FindLineStarts(text);
        const TLineIndex index = TLineIndex::Of(text);
        // The table has one more entry than there are lines, because it closes with the length of
        // the text.
        ASSERT_EQ(index.LineCount() + 1, starts.size()) << round;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            ASSERT_EQ(index.Start(i), starts[i]) << round << " line " << i;
            ASSERT_EQ(index.Line(text, i), LineAt(text, starts, i)) << round << " line " << i;
        }
        std::size_t next = 3;
        // The end given lies beyond the last line, so the index must stop by itself, after
        // visiting the lines from 3 on without a gap.
        index.ForEachLine(text, 3, starts.size(), [&](std::size_t i, std::string_view line) {
            EXPECT_EQ(i, next++);
            EXPECT_EQ(line, LineAt(text, starts, i));
        });
        // With fewer than three lines the callback is not called and next stays at 3.
        EXPECT_EQ(next, std::max<std::size_t>(3, index.LineCount())) << round;
    }
}

// Lines of 1000 units or more, and amounts of 1000,00 DM or more, have wider fields that push
// the rest to the right; their cells follow the fields, normal lines keep the fixed positions.
TEST_F(LogDocumentTest, WiderFieldsMoveTheCellsBehindThem) {
    // With four digits of units the amount moves to offset 51. Cut at the fixed offset 50 it would
    // read " 122,5" instead of "122,52".
    const std::string wide1 = "Mo. 15.11.1999 10:00:00 10:34:00 00:34:00 S S 1021 122,52 Hotline";
    const std::string wide2 = "Mo. 15.11.1999 10:00:00 16:00:00 06:00:00 S S 10801 1296,13 Hotline";
    const std::string wide3 = "Mo. 15.11.1999 10:00:00 10:34:00 00:34:00 S S 999 1000,08 Nacht";
    const TLogDocument doc =
        Load(LogHeaderLine + wide1 + "\r\n" + wide2 + "\r\n" + wide3 + "\r\n" + First + "\r\n");
    // The last row is a normal line among the wide ones and must keep the leading blanks of its
    // fields.
    const struct {
        int row;
        std::string units, amount, name;
    } cases[] = {{1, "1021", "122,52", "Hotline"},
                 {2, "10801", "1296,13", "Hotline"},
                 {3, "999", "1000,08", "Nacht"},
                 {4, "  2", "  0,24", "Provider"}};
    for (const auto& c : cases) {
        EXPECT_EQ(doc.Cell(c.row, lcUnits).Utf8(), c.units) << c.row;
        EXPECT_EQ(doc.Cell(c.row, lcAmount).Utf8(), c.amount) << c.row;
        EXPECT_EQ(doc.Cell(c.row, lcName).Utf8(), c.name) << c.row;
    }
}

TEST(MarkedRows, EmptyWhenTheBlockIncludesTheHeaderOrStartsBehindTheLastRow) {
    test::TTempFolder temp;
    test::WriteBytes(temp.Path() / "A.LOG",
                     LogHeaderLine + EntryLine({}) + EntryLine({}) + EntryLine({}));
    // The three entries are rows 1 to 3 behind the header in row 0.
    const TLogDocument doc = std::move(*LoadLogDocument(temp.Path() / "A.LOG").document);
    EXPECT_EQ(MarkedRows(doc, TRowBlock{1, 3}), (TRowBlock{1, 3}));
    // Reversed ends are put in order.
    EXPECT_EQ(MarkedRows(doc, TRowBlock{3, 2}), (TRowBlock{2, 3}));
    // An end behind the last row is drawn back to it, so rows 2 to 9 become 2 to 3.
    EXPECT_EQ(MarkedRows(doc, TRowBlock{2, 9}), (TRowBlock{2, 3}));
    EXPECT_EQ(MarkedRows(doc, AllEntries(doc)), (TRowBlock{1, 3}));
    // A block that touches the header gives nothing at all, rather than rows 1 to 2.
    EXPECT_FALSE(MarkedRows(doc, TRowBlock{0, 2}));
    EXPECT_FALSE(MarkedRows(doc, TRowBlock{4, 4}));
    EXPECT_FALSE(MarkedRows(doc, NothingMarked(doc)));

    test::WriteBytes(temp.Path() / "B.LOG", LogHeaderLine);
    const TLogDocument headerOnly = std::move(*LoadLogDocument(temp.Path() / "B.LOG").document);
    EXPECT_FALSE(headerOnly.HasEntries());
    // With no entries even a block meant to cover them all comes out empty.
    EXPECT_FALSE(MarkedRows(headerOnly, AllEntries(headerOnly)));
}

TEST(FindLineStarts, EndsOfLinesAreCrLfLfOrALoneCr) {
    const std::string text = "a\r\nbb\ncc\rd";
    const std::vector<std::uint64_t> starts = FindLineStarts(text);
    // The line "a" with CR LF fills offsets 0 to 2, "bb" with LF 3 to 5, "cc" with CR 6 to 8 and
    // "d" offset 9; the closing 10 is the length of the text.
    ASSERT_EQ(starts, (std::vector<std::uint64_t>{0, 3, 6, 9, 10}));
    EXPECT_EQ(LineAt(text, starts, 0), "a");
    EXPECT_EQ(LineAt(text, starts, 1), "bb");
    EXPECT_EQ(LineAt(text, starts, 2), "cc");
    EXPECT_EQ(LineAt(text, starts, 3), "d");
    // An empty text has only the closing entry and so no line.
    EXPECT_EQ(FindLineStarts(""), (std::vector<std::uint64_t>{0}));
    EXPECT_EQ(FindLineStarts("\n\n"), (std::vector<std::uint64_t>{0, 1, 2}));
}

} // namespace
} // namespace kostolux
