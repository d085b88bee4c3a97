// SPDX-License-Identifier: GPL-3.0-or-later
// The log viewer's grid, summary, marking, geometry, log file switching and the
// abbreviations window.
#include "ViewerRig.h"
#include "core/Cp1252.h"
#include "log/LogViewerRules.h"
#include "log/widgets/FrmAbk.h"
#include "settings/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <ostream>

namespace kostolux {
namespace {

using test::EntryLine;
using test::EntryText;
using test::LogHeaderLine;
using test::LogWithEntriesOn;
using test::TFixtureEntry;
using test::TViewerRig;
using TKind = test::TFakeMessages::TKind;

// Ten characters in the shape of dd.mm.yyyy with the digits left blank. The date fields hold this
// text while nothing is marked, and leaving such a field quotes it in the conversion error.
constexpr const char* EmptyDate = "  .  .    ";

// processEvents() delivers pending layout, paint and resize events but leaves objects waiting in
// deleteLater() alone when no event loop runs, so the deferred deletes are sent explicitly.
// Geometry checks need the first half. The check that FrmAbk() is null after closing relies on
// deletions having been carried out.
void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends the focus event straight to the edit, so the test depends neither on a shown window nor on
// the desktop granting focus. sendEvent() returns after the handler has run and does not take
// ownership, which is why the event may live on the stack. The reason matters: the viewer treats
// Tab and mouse as leaving, but not a change of window or a popup.
void LeaveField(QLineEdit* edit, Qt::FocusReason reason = Qt::TabFocusReason) {
    QFocusEvent leave(QEvent::FocusOut, reason);
    QApplication::sendEvent(edit, &leave);
}

// The rig is a base class, so test bodies reach UseLog(), Open(), messages, clock and log
// directly, and googletest builds a fresh one for each test. Settings such as gridHeight or
// billingDay are assigned before the Open() call that is meant to see them.
class FrmLogTest : public ::testing::Test, protected TViewerRig {};

// ---- Loading ----

TEST_F(FrmLogTest, ModelCutsTheTenCellsAndTheHeaderLineShowsAsHeader) {
    TFixtureEntry first;
    TFixtureEntry second;
    second.weekday = "Di";
    second.date = "16.11.1999";
    second.login = "10:00:00";
    second.logout = "11:00:00";
    second.duration = "01:00:00";
    second.units = 10;
    second.amount = "1.20"; // decimal point, as some files have it
    // 31 characters; the expected cell below holds the first 20, "Ein sehr langer Verb".
    second.name = "Ein sehr langer Verbindungsname";
    // The last piece has a weekday, date and login but no line end, as a count still running
    // leaves it. The model therefore has three rows: the header line and two entries.
    UseLog(LogHeaderLine + EntryLine(first) + EntryLine(second) + "Mi. 17.11.1999 10:00:00 ");
    const auto viewer = Open();

    const TLogTableModel& model = *viewer->Model();
    ASSERT_EQ(model.rowCount(), 3) << "the open head of a running count is no row";
    ASSERT_EQ(model.columnCount(), LogColumnCount);
    // The cells keep the padding of the fixed columns: units right-aligned to three characters,
    // amounts to six. In the second row the amount written as 1.20 has to appear with a comma.
    const std::vector<std::string> row1{"Mo.", "15.11.1999", "22:01:13", "22:05:43", "00:04:30",
                                        "C",   "M",          "  2",      "  0,24",   "Provider"};
    const std::vector<std::string> row2{
        "Di.", "16.11.1999", "10:00:00", "11:00:00", "01:00:00",
        "C",   "M",          " 10",      "  1,20",   "Ein sehr langer Verb"};
    // The header line is cut at the same columns as the entries, so its captions keep their
    // trailing blanks too.
    const std::vector<std::string> header{
        "WT:", "Datum:    ", "Login:  ", "Logout: ", "Dauer:  ",
        "Z",   "T",          "TE:",      "DM:   ",   "Verbindung:"};
    // The header texts are checked twice, as the cells of model row 0 and as the horizontal header
    // data, because the grid hides row 0 and shows the header instead.
    for (int column = 0; column < LogColumnCount; ++column) {
        const auto c = static_cast<std::size_t>(column);
        EXPECT_EQ(Cell(*viewer, 1, column), row1[c]) << column;
        EXPECT_EQ(Cell(*viewer, 2, column), row2[c]) << column;
        EXPECT_EQ(Cell(*viewer, 0, column), header[c]) << column;
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString().toStdString(), header[c]);
    }
    // Row numbers are line numbers: the header line is row 0, shown by the header only.
    EXPECT_TRUE(viewer->GridLog()->isRowHidden(0));
    EXPECT_FALSE(viewer->GridLog()->isRowHidden(1));
    EXPECT_EQ(viewer->windowTitle().toStdString(), "Logdatei anzeigen / KOSTOLUX.LOG");
}

TEST_F(FrmLogTest, LoadingMarksAllEntriesAndShowsTheirSummary) {
    TFixtureEntry first;
    TFixtureEntry second;
    second.date = "16.11.1999";
    second.duration = "01:00:00";
    second.units = 10;
    second.amount = "1,20";
    UseLog(LogHeaderLine + EntryLine(first) + EntryLine(second));
    const auto viewer = Open();

    // Marked() is the viewer's own block and SelectedRows() what the grid has selected. Both are
    // compared, since the summary could be right while the screen shows another selection.
    EXPECT_EQ(viewer->Marked(), (TRowBlock{1, 2}));
    EXPECT_EQ(SelectedRows(*viewer), (std::vector<int>{1, 2}));
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), "15.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtDatumBis"), "16.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtDauer"), "01:04:30");
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "12");
    EXPECT_EQ(Field(*viewer, "EdtDM"), "1,44");
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "2");
    // The averages divide by the two entries: 01:04:30 is 3870 s, half of it 1935 s or 00:32:15;
    // 12 units give 6 and 1,44 gives 0,72.
    EXPECT_EQ(Field(*viewer, "EdtDDauer"), "00:32:15");
    EXPECT_EQ(Field(*viewer, "EdtDEinheiten"), "6");
    EXPECT_EQ(Field(*viewer, "EdtDDM"), "0,72");
    EXPECT_EQ(viewer->SummaryFields().dm, "1,44");
}

// Entries of 1000 units or more and of 1000,00 DM or more, as the writer makes them: the cells
// follow the wider fields and the summary adds what the lines say.
TEST_F(FrmLogTest, WideEntriesShowAndSumTheirWholeFields) {
    // The second of these lines ends right behind its amount, without a name. The ordinary entry
    // at the end shows that the padded cells survive beside the wider ones in one file.
    UseLog(LogHeaderLine +
           "Mo. 15.11.1999 10:00:00 10:34:00 00:34:00 S S 1021 122,52 Hotline\r\n"
           "Mo. 15.11.1999 12:00:00 12:36:00 00:36:00 S S 1081 129,72\r\n"
           "Mo. 15.11.1999 14:00:00 20:00:00 06:00:00 S S 10801 1296,12 Nacht\r\n" +
           EntryLine(TFixtureEntry{}));
    const auto viewer = Open();
    EXPECT_EQ(Cell(*viewer, 1, lcUnits), "1021");
    EXPECT_EQ(Cell(*viewer, 1, lcAmount), "122,52");
    EXPECT_EQ(Cell(*viewer, 1, lcName), "Hotline");
    EXPECT_EQ(Cell(*viewer, 3, lcUnits), "10801");
    EXPECT_EQ(Cell(*viewer, 3, lcAmount), "1296,12");
    EXPECT_EQ(Cell(*viewer, 3, lcName), "Nacht");
    EXPECT_EQ(Cell(*viewer, 4, lcAmount), "  0,24");
    // 1021 + 1081 + 10801 + 2 = 12905 units, and 122,52 + 129,72 + 1296,12 + 0,24 = 1548,60. A
    // field cut at its usual width would change these sums.
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "12905");
    EXPECT_EQ(Field(*viewer, "EdtDM"), "1548,60");
    EXPECT_EQ(Field(*viewer, "EdtDauer"), "07:14:30");
}

TEST_F(FrmLogTest, HeaderOnlyLogMarksNothingAndLeavingADateFieldShowsTheConversionError) {
    UseLog(LogHeaderLine);
    const auto viewer = Open();

    // The one row is the header line. Without entries the sums and averages stay blank instead of
    // showing zeros.
    EXPECT_EQ(viewer->Model()->rowCount(), 1);
    EXPECT_TRUE(SelectedRows(*viewer).empty());
    for (const char* name : {"EdtDauer", "EdtEinheiten", "EdtDM", "EdtEintraege", "EdtDDauer",
                             "EdtDEinheiten", "EdtDDM"})
        EXPECT_EQ(Field(*viewer, name), "") << name;
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), EmptyDate);

    // The field was not edited, so what fails to convert is the blank date itself, and the message
    // has to quote exactly that text.
    LeaveField(viewer->EdtDatumVon());
    EXPECT_EQ(messages.Texts(TKind::Error),
              (std::vector<std::string>{DateConversionError(EmptyDate)}));
}

TEST_F(FrmLogTest, AllowanceLinesShowTheUsedUnitsCappedAtTheAllowance) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    // 150 used units against an allowance of 120 show as 120, the smaller of the two. The 33 of
    // tOnlineUsed is shown unchanged.
    cityPlusAllowance = 120;
    cityPlusUsed = 150;
    tOnlineUsed = 33;
    const auto viewer = Open();

    EXPECT_EQ(Field(*viewer, "EdtCPVerbraucht"), "120");
    EXPECT_EQ(Field(*viewer, "EdtCPEinheiten"), "120");
    EXPECT_EQ(Field(*viewer, "EdtTOnlineVerbr"), "33");
    EXPECT_EQ(Field(*viewer, "Edit2"), "120");
}

TEST_F(FrmLogTest, SummaryFieldsAreReadOnlyButTheDateFields) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    // findChildren() searches the whole widget tree, so an edit added anywhere in the window falls
    // under this rule without being named here. The read-only fields must also take the button
    // colour as their background, which sets them apart from the two that accept typing.
    for (QLineEdit* edit : viewer->findChildren<QLineEdit*>()) {
        const bool dateField = edit == viewer->EdtDatumVon() || edit == viewer->EdtDatumBis();
        EXPECT_EQ(edit->isReadOnly(), !dateField) << edit->objectName().toStdString();
        if (!dateField) {
            EXPECT_EQ(edit->palette().color(QPalette::Base),
                      edit->palette().color(QPalette::Button));
        }
    }
    // Two date fields and eleven read-only ones. The count also keeps the loop above from passing
    // on an empty list; a new edit in the window has to be added to it.
    EXPECT_EQ(viewer->findChildren<QLineEdit*>().size(), 13);
}

// The setting as the text it is read from, so that empty and unreadable values can be tried, and
// the row height in pixels expected from it.
struct TRowHeightCase {
    const char* gridHeight;
    int rowHeight;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TRowHeightCase& c) {
    return out << "GridHeight \"" << c.gridHeight << "\"";
}

class FrmLogRowHeightTest : public FrmLogTest,
                            public ::testing::WithParamInterface<TRowHeightCase> {};

TEST_P(FrmLogRowHeightTest, RowsAreOfTheGridHeightOrFiveAboveTheFont) {
    UseLog(LogWithEntriesOn({"15.11.1999", "16.11.1999"}));
    gridHeight = GetParam().gridHeight;
    const auto viewer = Open();
    EXPECT_EQ(viewer->GridLog()->RowHeight(), GetParam().rowHeight);
    // RowHeight() is the height the grid reports, rowHeight(2) the one Qt applies to the second
    // entry; a height computed but not applied to the rows would show here.
    EXPECT_EQ(viewer->GridLog()->rowHeight(2), GetParam().rowHeight);
}

// "20" is taken as it stands. An empty text, a zero and a text that is no number all lead to the
// same height of 16.
INSTANTIATE_TEST_SUITE_P(GridHeight, FrmLogRowHeightTest,
                         ::testing::Values(TRowHeightCase{"20", 20}, TRowHeightCase{"", 16},
                                           TRowHeightCase{"0", 16}, TRowHeightCase{"x", 16}));

TEST_F(FrmLogTest, WindowStartsAtItsDesignSizeWithTheColumnsScaledToTheGrid) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    EXPECT_EQ(viewer->size(), QSize(TFrmLog::InitialWidth, TFrmLog::InitialHeight));
    EXPECT_EQ(viewer->minimumSize(), QSize(LogViewerMinWidth, LogViewerMinHeight));
    // The column widths are checked after showing and settling, when the layout has given the grid
    // its real width. Before that grid->width() would not be the width seen on screen.
    viewer->show();
    Settle();
    // Scaled, and wider only where the font's texts need it; the name takes the rest.
    TLogGrid* grid = viewer->GridLog();
    // The expected width is the largest of three: the share scaled from the grid's width, the
    // widest cell and the header caption. The last column is left out of the loop because it is
    // checked by its right edge instead.
    const std::array<int, LogColumnCount> widths = ScaledColumnWidths(grid->width());
    for (int column = 0; column < LogColumnCount - 1; ++column)
        EXPECT_EQ(grid->columnWidth(column),
                  std::max({widths[static_cast<size_t>(column)], grid->sizeHintForColumn(column),
                            grid->horizontalHeader()->sectionSizeHint(column)}))
            << "column " << column;
    EXPECT_EQ(grid->columnViewportPosition(LogColumnCount - 1) +
                  grid->columnWidth(LogColumnCount - 1),
              grid->viewport()->width());
    EXPECT_EQ(viewer->BtnOK()->parentWidget()->width(), TFrmLog::ButtonColumnWidth);
    // As the default button it is pressed by Enter in the dialog.
    EXPECT_TRUE(viewer->BtnOK()->isDefault());
}

// The widest figures, both tariff letters that are widest in most faces and a name of the
// full 20 characters: no cell is cut, whatever font the machine gives.
TEST_F(FrmLogTest, ColumnsAreAsWideAsTheirWidestTexts) {
    std::string log = LogHeaderLine;
    const struct {
        int units;
        const char* amount;
        char zone;
        char tariff;
        const char* name;
    } entries[] = {{999, "119,88", 'C', 'M', "WWWWWWWWWWWWWWWWWWWW"},
                   {1, "0,12", '5', '$', "Büro"},
                   {101, "12,12", 'S', 'V', ""},
                   {88, "888,88", 'T', 'N', "Mmmmm"}};
    for (const auto& e : entries) {
        TFixtureEntry entry;
        entry.units = e.units;
        entry.amount = e.amount;
        entry.name = e.name;
        std::string line = EntryText(entry);
        // Offsets 42 and 44 follow from the fixed columns: weekday, date and three times with
        // their blanks fill 0 to 41, then come zone, blank and tariff. All of that is ASCII, so
        // byte offsets hold in UTF-8 too; the umlaut of a name stands further behind.
        line[42] = e.zone;
        line[44] = e.tariff;
        // The log is stored in code page 1252, where an umlaut takes one byte and not two as in
        // UTF-8. Without the conversion the name would be read as two wrong characters.
        log += Utf8ToCp1252(line) + "\r\n";
    }
    UseLog(log);
    const auto viewer = Open();
    viewer->show();
    Settle();
    TLogGrid* grid = viewer->GridLog();
    // These metrics give a measure apart from the grid's own hints: if CellWidthFor() itself came
    // out too small, the plain text width compared at the end of the loop would still catch it.
    const QFontMetrics metrics(grid->font());
    const QString face = QFontInfo(grid->font()).family();
    // The name column takes what the others leave (see below).
    for (int column = 0; column < LogColumnCount - 1; ++column) {
        const int width = grid->columnWidth(column);
        EXPECT_GE(width, grid->horizontalHeader()->sectionSizeHint(column))
            << "header of column " << column << " in " << face.toStdString();
        EXPECT_GE(width, grid->sizeHintForColumn(column))
            << "column " << column << " in " << face.toStdString();
        // Starts at 1 because row 0 is the hidden header line, whose captions are covered by the
        // section hint above.
        for (int row = 1; row < viewer->Model()->rowCount(); ++row) {
            const QString text = viewer->Model()->index(row, column).data().toString();
            EXPECT_GE(width, grid->CellWidthFor(text))
                << "row " << row << " column " << column << " \"" << text.toStdString() << "\"";
            EXPECT_LT(metrics.horizontalAdvance(text.trimmed()), width);
        }
    }
}

// A long log at the viewer's first size: the name column takes the rest of the grid's width,
// the other columns stay whole, nothing lies beyond a horizontal scroll, and a name the column
// cuts is shown whole in its tooltip.
TEST_F(FrmLogTest, NameColumnTakesTheRestAndShowsTheWholeNameAsTooltip) {
    // Three names with 70 entries each: rows 1 to 70, 71 to 140 and 141 to 210. The tooltip checks
    // below take the first row of each group. 210 entries also make the log long, so the name
    // column is tried with a vertical scroll bar taking its share of the width.
    std::string log = LogHeaderLine;
    for (const char* name : {"Firma Müller GmbH Co", "Büro Ärger", ""})
        for (int i = 0; i < 70; ++i) {
            TFixtureEntry entry;
            entry.name = name;
            log += Utf8ToCp1252(EntryText(entry)) + "\r\n";
        }
    UseLog(log);
    const auto viewer = Open();
    viewer->show();
    Settle();
    ASSERT_EQ(viewer->size(), QSize(TFrmLog::InitialWidth, TFrmLog::InitialHeight));
    TLogGrid* grid = viewer->GridLog();
    const QHeaderView* columns = grid->horizontalHeader();
    const std::string face = QFontInfo(grid->font()).family().toStdString();
    // A maximum of 0 means there is nothing to scroll to sideways; the next check adds that the
    // name column ends exactly at the right edge, leaving no gap either.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << face;
    const int name = LogColumnCount - 1;
    EXPECT_EQ(columns->sectionViewportPosition(name) + columns->sectionSize(name),
              grid->viewport()->width())
        << face;
    for (int column = 0; column < name; ++column)
        EXPECT_GE(columns->sectionSize(column), grid->sizeHintForColumn(column))
            << "column " << column << " in " << face;
    const QAbstractItemModel& model = *viewer->Model();
    EXPECT_EQ(model.index(1, name).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Firma Müller GmbH Co"));
    EXPECT_EQ(model.index(71, name).data(Qt::ToolTipRole).toString(), QStringLiteral("Büro Ärger"));
    EXPECT_FALSE(model.index(141, name).data(Qt::ToolTipRole).isValid()) << "no name, no tooltip";
    EXPECT_FALSE(model.index(1, 1).data(Qt::ToolTipRole).isValid()) << "dates are whole";
}

TEST_F(FrmLogTest, GeometryIsSavedAndRestoredOnlyWhileLoggingIsOn) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    {
        // The inner block destroys the viewer before the ini file is read. The geometry has to be
        // on disk by then, so reading it while the viewer is still open would prove nothing.
        const auto viewer = Open();
        viewer->resize(600, 500);
        viewer->GridLog()->setColumnWidth(3, 77);
    }
    const TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadInteger("Fenster", "Log_Width", 0), 600);
    EXPECT_EQ(ini.ReadInteger("Fenster", "Log_Height", 0), 500);
    // The key says Row, but the number in it is the width of column 3, as set above.
    EXPECT_EQ(ini.ReadInteger("Fenster", "Log_Row3", 0), 77);
    {
        const auto viewer = Open();
        EXPECT_EQ(viewer->size(), QSize(600, 500));
        EXPECT_EQ(viewer->GridLog()->columnWidth(3), 77);
    }

    log.DisableLogging();
    // The file is compared byte for byte around the second half, so a write of any key would show.
    // The initial size seen there proves that the saved 600 x 500 is not read back either.
    const std::string saved = test::ReadBytes(IniFile());
    {
        const auto viewer = Open();
        EXPECT_EQ(viewer->size(), QSize(TFrmLog::InitialWidth, TFrmLog::InitialHeight));
        viewer->resize(700, 550);
    }
    EXPECT_EQ(test::ReadBytes(IniFile()), saved);
}

TEST_F(FrmLogTest, LongLogOpensWithItsLastEntriesInView) {
    std::vector<std::string> dates(200, "15.11.1999");
    UseLog(LogWithEntriesOn(dates));
    const auto viewer = Open();
    viewer->show();
    Settle();
    const TLogGrid& grid = *viewer->GridLog();
    // Guards the sum below: with a collapsed grid showing no rows the comparison would say nothing
    // about scrolling.
    ASSERT_GT(grid.VisibleRowCount(), 2);
    // The header line and 200 entries make 201 rows, the last numbered 200. With 20 rows visible,
    // for example, the top one is 181 and the view ends at 200.
    EXPECT_EQ(grid.TopRow(), 201 - grid.VisibleRowCount());
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 1), 200);
    EXPECT_LE(grid.visualRect(viewer->Model()->index(200, 0)).bottom(),
              grid.viewport()->height() - 1)
        << "the last entry in full view";
}

TEST_F(FrmLogTest, LargeLogOpensWithEveryEntryMarked) {
    std::string text = LogHeaderLine;
    // Three units for each entry, so 100000 entries must sum to 300000.
    const std::string entry = test::EntryOn("15.11.1999", 3);
    text.reserve(text.size() + entry.size() * 100000);
    for (int i = 0; i < 100000; ++i)
        text += entry;
    UseLog(text);
    const auto viewer = Open();
    viewer->show();
    Settle();
    EXPECT_EQ(viewer->Model()->rowCount(), 100001);
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "100000");
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "300000");
    EXPECT_EQ(viewer->GridLog()->rowAt(viewer->GridLog()->viewport()->height() - 1), 100000);
    // One row from the middle stands for the whole selection; collecting and comparing all of them
    // is left out. The empty braces are the root index, the parent of the rows in a table.
    EXPECT_TRUE(viewer->GridLog()->selectionModel()->isRowSelected(50000, {}));
}

// ---- Selection by the user ----

class FrmLogSelectionTest : public FrmLogTest {
protected:
    // Six entries in rows 1 to 6. The sums in the tests below fit entry n having n units, so a
    // wrong row in a block shows up as a wrong total. The window is shown and settled because
    // clicks need real cell positions.
    void SetUp() override {
        UseLog(LogWithEntriesOn(
            {"01.10.1999", "09.11.1999", "10.11.1999", "15.11.1999", "16.11.1999", "17.11.1999"}));
        viewer = Open();
        viewer->show();
        Settle();
    }
    // The point is in viewport coordinates, so clicks must be sent to viewport() and not to the
    // grid, whose origin differs by the header. The row has to be in view.
    QPoint RowCentre(int row) const {
        return viewer->GridLog()->visualRect(viewer->Model()->index(row, 1)).center();
    }
    // A member of the derived fixture, so it is destroyed before the rig with its messages, clock
    // and log, which the viewer may still use while closing.
    std::unique_ptr<TFrmLog> viewer;
};

TEST_F(FrmLogSelectionTest, ClickAndShiftClickSumTheSelectedBlock) {
    QWidget* cells = viewer->GridLog()->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, RowCentre(2));
    EXPECT_EQ(viewer->Marked(), (TRowBlock{2, 2}));
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "1");
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "2");

    // Shift extends the block from the row clicked before: rows 2 to 4 with 2 + 3 + 4 = 9 units,
    // on average 3.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, RowCentre(4));
    EXPECT_EQ(viewer->Marked(), (TRowBlock{2, 4}));
    EXPECT_EQ(SelectedRows(*viewer), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "3");
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "9");
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), "09.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtDatumBis"), "15.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtDEinheiten"), "3");
}

TEST_F(FrmLogSelectionTest, KeyboardSelectionIsSummedOnRelease) {
    QWidget* cells = viewer->GridLog()->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, RowCentre(5));
    // Keys go to the grid, which has the focus role, not to its viewport. keyClick() sends press
    // and release, and the sum is due after the release: 5 + 6 = 11 units, on average 5,5 with a
    // decimal comma.
    QTest::keyClick(viewer->GridLog(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(viewer->Marked(), (TRowBlock{5, 6}));
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "11");
    EXPECT_EQ(Field(*viewer, "EdtDEinheiten"), "5,5");

    // Select all takes the entries, never the header line.
    QTest::keyClick(viewer->GridLog(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(viewer->Marked(), (TRowBlock{1, 6}));
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "6");
}

// ---- Marking menu and date fields ----

struct TPeriodCase {
    // The object name of the menu action, by which the test finds it; the captions with their
    // mnemonics are checked elsewhere.
    const char* item;
    TRowBlock marked;
    const char* von;
    const char* bis;
};
// googletest finds this function by its name and the argument's namespace, and a failing case then
// names its menu item instead of dumping the bytes of the struct.
void PrintTo(const TPeriodCase& c, std::ostream* os) {
    *os << c.item;
}

class FrmLogMarkingTest : public FrmLogSelectionTest,
                          public ::testing::WithParamInterface<TPeriodCase> {};

TEST_P(FrmLogMarkingTest, MenuItemMarksItsPeriod) {
    // The billing period from the 10th: 10.11.1999 to 09.12.1999.
    billingDay = "10";
    // SetUp() has already opened a viewer with the former billing day, so a second one is opened
    // to pick up the new value. The assignment then destroys the first.
    viewer = Open();
    // Opening marks all entries. Clearing that first makes sure the block found afterwards comes
    // from the menu item, above all for the one that marks everything.
    viewer->MarkRows(NothingMarked(viewer->Document()));
    QAction* item = viewer->MnuMark()->findChild<QAction*>(GetParam().item);
    ASSERT_NE(item, nullptr);
    item->trigger();

    const TRowBlock marked = GetParam().marked;
    EXPECT_EQ(viewer->Marked(), marked);
    std::vector<int> rows;
    for (int row = marked.first; row <= marked.last; ++row)
        rows.push_back(row);
    EXPECT_EQ(SelectedRows(*viewer), rows);
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), GetParam().von);
    EXPECT_EQ(Field(*viewer, "EdtDatumBis"), GetParam().bis);
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), std::to_string(rows.size()));
    EXPECT_TRUE(messages.shown.empty());
}

// The cases take 17.11.1999 as today. The fields show the first and last entry marked, not the
// limits of the period: the month begins on the 1st, yet its first entry is of 09.11.1999, row 2.
// The week begins on Monday the 15th, row 4.
INSTANTIATE_TEST_SUITE_P(
    Periods, FrmLogMarkingTest,
    ::testing::Values(TPeriodCase{"Alles1", {1, 6}, "01.10.1999", "17.11.1999"},
                      TPeriodCase{"Monat1", {2, 6}, "09.11.1999", "17.11.1999"},
                      TPeriodCase{"AbrZeitraum1", {3, 6}, "10.11.1999", "17.11.1999"},
                      TPeriodCase{"LfdWoche1", {4, 6}, "15.11.1999", "17.11.1999"},
                      TPeriodCase{"Heute1", {6, 6}, "17.11.1999", "17.11.1999"}));

TEST_F(FrmLogSelectionTest, MarkingMenuHasItsItemsInOrder) {
    std::vector<std::string> captions;
    for (const QAction* action : viewer->MnuMark()->actions())
        captions.push_back(action->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"&Alles", "&Monat", "Abr.-&Zeitraum",
                                                  "Lfd. &Woche", "&Heute", "&Weitere"}));
}

TEST_F(FrmLogSelectionTest, PeriodWithoutEntriesMarksNothingAndKeepsTheRequestedDates) {
    // The clock moves on after the viewer was opened, so the item has to ask for the date when
    // triggered. No entry is of the 20th; the last one is of the 17th.
    clock.SetWallClock(test::NoonOn(1999, 11, 20));
    viewer->MnuMark()->findChild<QAction*>("Heute1")->trigger();
    EXPECT_TRUE(SelectedRows(*viewer).empty());
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), "20.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtDatumBis"), "20.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "");
    EXPECT_EQ(Field(*viewer, "EdtDauer"), "");
}

TEST_F(FrmLogSelectionTest, WeitereShowsTheNoteAndLeavesTheMarking) {
    viewer->MarkRows({2, 3});
    viewer->MnuMark()->findChild<QAction*>("Weitere1")->trigger();
    EXPECT_EQ(messages.Texts(TKind::Information), (std::vector<std::string>{BilanzoNote}));
    EXPECT_EQ(viewer->Marked(), (TRowBlock{2, 3}));
}

TEST_F(FrmLogSelectionTest, LeavingADateFieldMarksTheRange) {
    // Setting the text alone marks nothing yet; the range is taken when a field is left. From the
    // 10th to the 16th are rows 3, 4 and 5.
    viewer->EdtDatumVon()->setText("10.11.1999");
    viewer->EdtDatumBis()->setText("16.11.1999");
    LeaveField(viewer->EdtDatumBis());
    EXPECT_EQ(viewer->Marked(), (TRowBlock{3, 5}));
    EXPECT_EQ(Field(*viewer, "EdtEintraege"), "3");

    // A range between two entries: nothing marked, the fields keep what was typed.
    viewer->EdtDatumVon()->setText("11.11.1999");
    viewer->EdtDatumBis()->setText("14.11.1999");
    LeaveField(viewer->EdtDatumVon(), Qt::MouseFocusReason);
    EXPECT_TRUE(SelectedRows(*viewer).empty());
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), "11.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtDatumBis"), "14.11.1999");
    EXPECT_EQ(Field(*viewer, "EdtEinheiten"), "");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FrmLogSelectionTest, InvalidDateShowsTheErrorAndKeepsTheMarking) {
    viewer->MarkRows({2, 3});
    // The shape is right but February has no 31st day, so this tests the calendar check and not
    // just the format.
    viewer->EdtDatumVon()->setText("31.02.1999");
    LeaveField(viewer->EdtDatumVon());
    EXPECT_EQ(messages.Texts(TKind::Error),
              (std::vector<std::string>{DateConversionError("31.02.1999")}));
    EXPECT_EQ(viewer->Marked(), (TRowBlock{2, 3}));
    EXPECT_EQ(SelectedRows(*viewer), (std::vector<int>{2, 3}));
}

TEST_F(FrmLogSelectionTest, SwitchingToAnotherWindowIsNoLeavingOfTheField) {
    viewer->MarkRows({2, 3});
    viewer->EdtDatumVon()->setText("31.02.1999");
    // The impossible date is the detector: if either reason were taken for leaving the field, an
    // error message would appear.
    LeaveField(viewer->EdtDatumVon(), Qt::ActiveWindowFocusReason);
    LeaveField(viewer->EdtDatumVon(), Qt::PopupFocusReason);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(viewer->Marked(), (TRowBlock{2, 3}));
}

TEST_F(FrmLogTest, PeriodMarkingPutsTheFirstMarkedRowOnTop) {
    std::vector<std::string> dates(60, "01.10.1999");
    dates.insert(dates.end(), 30, "17.11.1999");
    UseLog(LogWithEntriesOn(dates));
    const auto viewer = Open();
    viewer->show();
    Settle();
    // Row 61 can stand on top only if the 30 rows from there to the end fill at least a page. With
    // a taller grid the scroll range would end earlier and the check of TopRow() would fail for
    // the wrong reason.
    ASSERT_LT(viewer->GridLog()->VisibleRowCount(), 30);
    viewer->MnuMark()->findChild<QAction*>("Monat1")->trigger();
    EXPECT_EQ(viewer->Marked(), (TRowBlock{61, 90}));
    EXPECT_EQ(viewer->GridLog()->TopRow(), 61);

    viewer->MnuMark()->findChild<QAction*>("Alles1")->trigger();
    EXPECT_EQ(viewer->Marked(), (TRowBlock{1, 90}));
    EXPECT_EQ(viewer->GridLog()->TopRow(), 61) << "marking all does not scroll";
}

// ---- Log files ----

TEST_F(FrmLogTest, LogFileMenuShowsAnotherFileWithoutChangingTheFileInEffect) {
    // Both files are in place before the viewer opens; with a second one to choose the button is
    // enabled, with a single file it is not.
    test::WriteBytes(LogFile("ZWEI"), LogWithEntriesOn({"01.10.1999", "02.10.1999", "03.10.1999"}));
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    ASSERT_TRUE(viewer->BtnChangeLog()->isEnabled());

    std::vector<std::string> captions;
    for (const QAction* action : viewer->MnuLogFiles()->actions()) {
        captions.push_back(action->text().toStdString());
        EXPECT_FALSE(action->isCheckable());
    }
    // Stops the test if the list differs, as the next step takes the second action by its
    // position.
    ASSERT_EQ(captions, (std::vector<std::string>{"KOSTOLUX", "ZWEI"}));

    viewer->MnuLogFiles()->actions().at(1)->trigger();
    EXPECT_EQ(viewer->ViewedLogFile(), LogFile("ZWEI"));
    EXPECT_EQ(viewer->windowTitle().toStdString(), "Logdatei anzeigen / ZWEI.LOG");
    EXPECT_EQ(viewer->Model()->rowCount(), 4);
    EXPECT_EQ(viewer->Marked(), (TRowBlock{1, 3}));
    EXPECT_EQ(Field(*viewer, "EdtDatumVon"), "01.10.1999");
    // Viewing is separate from logging: the log object still names the file it had before.
    EXPECT_EQ(log.LogFileName(), LogFile("KOSTOLUX").string());
}

TEST_F(FrmLogTest, SingleLogFileLeavesLogdateiDisabled) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    EXPECT_FALSE(viewer->BtnChangeLog()->isEnabled());
}

TEST_F(FrmLogTest, FileThatCannotBeReadClosesTheViewer) {
    test::WriteBytes(LogFile("ZWEI"), LogWithEntriesOn({"01.10.1999"}));
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    viewer->show();
    Settle();
    // Removed after opening, so the failure happens on switching and not on loading. The viewer
    // must not stay open with the former file's rows under the new choice.
    std::filesystem::remove(LogFile("ZWEI"));
    viewer->ViewLogFileClick("ZWEI");
    EXPECT_EQ(messages.Texts(TKind::Error), (std::vector<std::string>{LogReadError}));
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(viewer->result(), QDialog::Rejected);
}

// ---- Abbreviations ----

TEST_F(FrmLogTest, AbbreviationsWindowOpensOnceBesideTheViewer) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    viewer->BtnAbk()->click();
    viewer->BtnAbk()->click();
    // The second click has to reuse the window; the search among the viewer's children would find
    // a second one.
    ASSERT_EQ(viewer->findChildren<TFrmAbk*>().size(), 1);
    TFrmAbk* abk = viewer->FrmAbk();
    ASSERT_NE(abk, nullptr);
    EXPECT_TRUE(abk->isVisible());
    EXPECT_FALSE(abk->isModal());
    EXPECT_TRUE(abk->windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(abk->windowTitle().toStdString(), AbbreviationsCaption);
    std::string lines;
    for (const char* line : AbbreviationLines)
        lines += std::string(line) + "\n";
    // toPlainText() has no line break behind the last line, while the expected text has one after
    // each, hence the one added here.
    EXPECT_EQ(abk->Memo1()->toPlainText().toStdString() + "\n", lines);
    EXPECT_TRUE(abk->Memo1()->isReadOnly());

    abk->close();
    // Closing leads to a deferred deletion, which Settle() carries out. After that FrmAbk() must
    // be null and not a dangling pointer, so that the next click builds a new window.
    Settle();
    EXPECT_EQ(viewer->FrmAbk(), nullptr);
    viewer->BtnAbk()->click();
    EXPECT_NE(viewer->FrmAbk(), nullptr);
}

TEST_F(FrmLogTest, AbbreviationsWindowShowsAllSixteenLinesWithoutScrollBars) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    const auto viewer = Open();
    viewer->BtnAbk()->click();
    TFrmAbk* abk = viewer->FrmAbk();
    ASSERT_NE(abk, nullptr);
    Settle();
    QPlainTextEdit* memo = abk->Memo1();
    const std::string face = QFontInfo(memo->font()).family().toStdString();
    // Lower bounds and not exact sizes, since a wider or taller font may need a larger window.
    EXPECT_GE(abk->width(), 208);
    EXPECT_GE(abk->height(), 233);
    // Nothing left to scroll to.
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << face;
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << face;
    // The last line's bottom and the widest line's end inside the visible area.
    QTextCursor end(memo->document());
    // With the cursor at the end of the text, cursorRect() gives the place of the last line in
    // viewport coordinates, so it can be compared with the viewport's height directly.
    end.movePosition(QTextCursor::End);
    EXPECT_LE(memo->cursorRect(end).bottom(), memo->viewport()->height()) << face;
    const QFontMetrics metrics = memo->fontMetrics();
    for (const char* line : AbbreviationLines)
        EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(line)) +
                      2 * static_cast<int>(memo->document()->documentMargin()),
                  memo->viewport()->width())
            << line << " in " << face;
    EXPECT_TRUE(memo->geometry().bottom() < abk->height() &&
                memo->geometry().right() < abk->width());
}

// ---- Opening from the menu ----

TEST_F(FrmLogTest, MenuOpensTheLoadedViewerModally) {
    UseLog(LogWithEntriesOn({"15.11.1999", "16.11.1999"}));
    int runs = 0;
    // The callback stands in for running the dialog modally, so the test looks at the loaded
    // viewer without blocking in an event loop.
    MnuLogDateiClick(ViewerSetup(), nullptr, [&](QDialog& dialog) {
        ++runs;
        const auto* viewer = qobject_cast<TFrmLog*>(&dialog);
        EXPECT_NE(viewer, nullptr);
        // The check above does not end the function when it fails, and the ASSERT macros cannot be
        // used in a lambda that returns a value, so the null case is kept out by hand.
        if (viewer) {
            EXPECT_EQ(viewer->Model()->rowCount(), 3);
        }
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FrmLogTest, MenuRefusesWhileLoggingIsOff) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    log.DisableLogging();
    int runs = 0;
    // The callback counts its calls; a count of 0 shows that the refusal comes before any dialog
    // is run.
    MnuLogDateiClick(ViewerSetup(), nullptr, [&](QDialog&) { return ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.Texts(TKind::Error), (std::vector<std::string>{LogAccessDenied}));
}

TEST_F(FrmLogTest, MenuDoesNotRunAViewerWhoseFileCannotBeRead) {
    UseLog(LogWithEntriesOn({"15.11.1999"}));
    // Logging is still on here, unlike in the test above, so the menu gets as far as loading and
    // reports the read error instead of the denied access.
    std::filesystem::remove(LogFile("KOSTOLUX"));
    int runs = 0;
    MnuLogDateiClick(ViewerSetup(), nullptr, [&](QDialog&) { return ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.Texts(TKind::Error), (std::vector<std::string>{LogReadError}));
}

} // namespace
} // namespace kostolux
