// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogOutput.h"

#include "LogFixture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::EntryLine;
using test::EntryText;
using test::LogHeaderLine;
using test::TFixtureEntry;

class LogOutputTest : public ::testing::Test {
protected:
    // Puts the header line and body into one log file in the fixture's folder and hands the loaded
    // document over by move. The result is dereferenced without a check, so body must be something
    // the loader accepts.
    TLogDocument Load(const std::string& body) {
        test::WriteBytes(temp.Path() / "O.LOG", LogHeaderLine + body);
        return std::move(*LoadLogDocument(temp.Path() / "O.LOG").document);
    }
    // Starts from empty fields, so whatever stands in the result came from the marked block. A
    // test that needs older dates in the fields has to call ApplySummary itself, as the one with
    // nothing marked does.
    static TSummaryFields Fields(const TLogDocument& doc, TRowBlock block) {
        TSummaryFields fields;
        ApplySummary(UpdateSummary(doc, block), fields);
        return fields;
    }
    test::TTempFolder temp;
};

// Sets only name and date; the other columns keep the fixture's defaults, which the expected texts
// below rely on: 22:01:13 to 22:05:43, 00:04:30, 2 units, 0,24.
TFixtureEntry Named(const std::string& name, const std::string& date = "15.11.1999") {
    TFixtureEntry e;
    e.name = name;
    e.date = date;
    return e;
}

TEST_F(LogOutputTest, ClipboardHoldsTheHeaderAndTheMarkedRowsEachWithCrLf) {
    const TLogDocument doc = Load(EntryLine(Named("Provider")) + EntryLine(Named("")) +
                                  EntryLine(Named("M\xFCller Online Dienste GmbH")));
    // Row 0 is the header and both ends of a block are included, so {2, 3} leaves out "Provider"
    // in row 1. The long name comes back with its first 20 characters, "Müller Online Dienst", and
    // its Windows-1252 byte FC turned into the UTF-8 pair C3 BC.
    EXPECT_EQ(ClipboardText(doc, TRowBlock{2, 3}),
              std::string(LogHeader) + "\r\n" + EntryText(Named("")) + " \r\n" +
                  "Mo. 15.11.1999 22:01:13 22:05:43 00:04:30 C M   2   0,24 "
                  "M\xC3\xBCller Online Dienst\r\n");
}

TEST_F(LogOutputTest, ClipboardWithOneEntryWithoutNameEndsItWithABlank) {
    const TLogDocument doc = Load(EntryLine(Named("")));
    // The entry's own text stops before the name column, hence the extra blank before the line
    // end. The same holds when this entry is the last line of the clipboard.
    EXPECT_EQ(ClipboardText(doc, AllEntries(doc)),
              std::string(LogHeader) + "\r\n" + EntryText(Named("")) + " \r\n");
}

TEST_F(LogOutputTest, ClipboardWithNothingMarkedHoldsTheHeaderLineOnly) {
    const TLogDocument doc = Load(EntryLine(Named("Provider")));
    EXPECT_EQ(ClipboardText(doc, NothingMarked(doc)), std::string(LogHeader) + "\r\n");
    // A block that begins at row 0 touches the header and counts as nothing marked, although row 1
    // lies inside it.
    EXPECT_EQ(ClipboardText(doc, TRowBlock{0, 1}), std::string(LogHeader) + "\r\n");
}

// Keeps the order in which the page lists its texts. The comparisons with whole vectors therefore
// check the order from left to right as well as the content.
std::vector<TPrintText> TextsAt(const TPrintPage& page, int y) {
    std::vector<TPrintText> texts;
    for (const TPrintText& t : page.texts)
        if (t.y == y)
            texts.push_back(t);
    return texts;
}

// Builds the expected line from the document itself, one text per column at its PrintColumnX. With
// row 0 it gives the printed header.
std::vector<TPrintText> RowAt(const TLogDocument& doc, int row, int y) {
    std::vector<TPrintText> texts;
    for (int c = 0; c < LogColumnCount; ++c)
        texts.push_back(TPrintText{PrintColumnX[c], y, doc.Cell(row, c).ToString()});
    return texts;
}

TEST_F(LogOutputTest, PrintedPageHasTitleHeaderEntriesTotalsAndAverages) {
    TFixtureEntry a = Named("A", "01.11.1999");
    a.units = 1;
    TFixtureEntry b = Named("B", "02.11.1999");
    b.units = 4;
    TFixtureEntry c = Named("C", "03.11.1999");
    c.units = 5;
    c.amount = "36,92";
    const TLogDocument doc = Load(EntryLine(a) + EntryLine(b) + EntryLine(c));
    // The title's dates are taken from these fields: 01.11.1999 from the first marked row and
    // 03.11.1999 from the last.
    const TSummaryFields fields = Fields(doc, AllEntries(doc));
    const std::vector<TPrintPage> pages = PrintLayout(doc, AllEntries(doc), 3300, fields);
    ASSERT_EQ(pages.size(), 1u);
    const TPrintPage& page = pages[0];
    EXPECT_EQ(TextsAt(page, 60),
              (std::vector<TPrintText>{{800, 60, "Logdatei vom 01.11.1999 bis 03.11.1999"}}));
    // Row r is expected at 180 + 60 * r, so the header stands at 180 and the third entry at 360.
    EXPECT_EQ(TextsAt(page, 180), RowAt(doc, 0, 180));
    EXPECT_EQ(TextsAt(page, 240), RowAt(doc, 1, 240));
    EXPECT_EQ(TextsAt(page, 300), RowAt(doc, 2, 300));
    EXPECT_EQ(TextsAt(page, 360), RowAt(doc, 3, 360));
    // Totals stand 80 below the last entry, 360 + 80 = 440. The amount is 0,24 + 0,24 + 36,92 =
    // 37,40, and three times 00:04:30 gives 00:13:30.
    EXPECT_EQ(TextsAt(page, 440), (std::vector<TPrintText>{{370, 440, "Gesamt (3 Einträge):"},
                                                           {1110, 440, "00:13:30"},
                                                           {1510, 440, "10"},
                                                           {1610, 440, "37,40"}}));
    // Averages cut to four characters: 3,33333333333333 and 12,47 print as 3,33 and 12,4.
    EXPECT_EQ(TextsAt(page, 520), (std::vector<TPrintText>{{370, 520, "Durchschnitt:"},
                                                           {1110, 520, "00:04:30"},
                                                           {1510, 520, "3,33"},
                                                           {1610, 520, "12,4"}}));
    // One title, four rows of ten cells (header and three entries), four texts for the totals and
    // four for the averages. The sum shows that nothing was printed at a height not looked at
    // above.
    EXPECT_EQ(page.texts.size(), 1u + 4 * 10 + 4 + 4);
}

TEST_F(LogOutputTest, PrintingWithNothingMarkedGivesEmptyValues) {
    const TLogDocument doc = Load(EntryLine(Named("A")));
    TSummaryFields fields;
    fields.datumVon = "05.11.1999";
    fields.datumBis = "06.11.1999";
    // A summary of an empty block carries no dates, so the two set before survive and reach the
    // title, while the value fields are emptied.
    ApplySummary(UpdateSummary(doc, NothingMarked(doc)), fields);
    const std::vector<TPrintPage> pages = PrintLayout(doc, NothingMarked(doc), 3300, fields);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].texts.front().text, "Logdatei vom 05.11.1999 bis 06.11.1999");
    // Without entries the totals follow the header directly, 180 + 80 = 260. The empty count
    // leaves "( Einträge)" with its blank, and the empty values are still printed as texts of
    // their own.
    EXPECT_EQ(
        TextsAt(pages[0], 260),
        (std::vector<TPrintText>{
            {370, 260, "Gesamt ( Einträge):"}, {1110, 260, ""}, {1510, 260, ""}, {1610, 260, ""}}));
    EXPECT_EQ(TextsAt(pages[0], 340),
              (std::vector<TPrintText>{
                  {370, 340, "Durchschnitt:"}, {1110, 340, ""}, {1510, 340, ""}, {1610, 340, ""}}));
}

// Page height 600: lines lower than 450 go to the next page, which starts at 60 without
// title and header.
TEST_F(LogOutputTest, ALongListContinuesOnPagesWithoutTitle) {
    std::string body;
    // Every entry has its own name, N0 to N11, so a row printed twice or on the wrong page fails
    // the comparison with RowAt.
    for (int i = 0; i < 12; ++i)
        body += EntryLine(Named("N" + std::to_string(i)));
    const TLogDocument doc = Load(body);
    const std::vector<TPrintPage> pages =
        PrintLayout(doc, AllEntries(doc), 600, Fields(doc, AllEntries(doc)));
    ASSERT_EQ(pages.size(), 3u);
    // Page 1: title, header, entries 1 to 4 at 240 ... 420.
    EXPECT_EQ(pages[0].texts.size(), 1u + 5 * 10);
    // The next entry would stand at 480, past 450, so this is the last one on the page.
    EXPECT_EQ(TextsAt(pages[0], 420), RowAt(doc, 4, 420));
    // Page 2: entries 5 to 11 at 60 ... 420, no title and no header.
    EXPECT_EQ(pages[1].texts.size(), 7u * 10);
    EXPECT_EQ(TextsAt(pages[1], 60), RowAt(doc, 5, 60));
    EXPECT_EQ(TextsAt(pages[1], 420), RowAt(doc, 11, 420));
    // Page 3: entry 12 at 60, totals 80 and averages another 80 lower.
    EXPECT_EQ(TextsAt(pages[2], 60), RowAt(doc, 12, 60));
    EXPECT_EQ(TextsAt(pages[2], 140).front().text, "Gesamt (12 Einträge):");
    EXPECT_EQ(TextsAt(pages[2], 220).front().text, "Durchschnitt:");
    EXPECT_EQ(pages[2].texts.size(), 10u + 4 + 4);
}

TEST_F(LogOutputTest, TheClosingLinesAlsoMoveToANewPage) {
    std::string body;
    for (int i = 0; i < 4; ++i)
        body += EntryLine(Named("N"));
    const TLogDocument doc = Load(body);
    // Entries at 240 ... 420, totals at 500 > 450: new page.
    const std::vector<TPrintPage> pages =
        PrintLayout(doc, AllEntries(doc), 600, Fields(doc, AllEntries(doc)));
    ASSERT_EQ(pages.size(), 2u);
    // At the top of a new page the totals stand at 60 without the gap of 80 that parts them from
    // an entry. The averages keep their distance: 60 + 80 = 140.
    EXPECT_EQ(TextsAt(pages[1], 60).front().text, "Gesamt (4 Einträge):");
    EXPECT_EQ(TextsAt(pages[1], 140).front().text, "Durchschnitt:");
}

} // namespace
} // namespace kostolux
