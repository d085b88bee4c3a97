// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window on a fixture log: opened from the viewer's button, its table and chart
// from one computation, the estimate, the comparison page, the export and its settings.
#include "log/widgets/FrmStatistik.h"

#include "StatisticsFixture.h"
#include "ViewerRig.h"
#include "WholeTexts.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace kostolux {
namespace {

using test::LineText;
using test::TLine;
using test::TViewerRig;
using TKind = test::TFakeMessages::TKind;

// Entries from December 1998 to November 1999 (13 months, August empty), one service number,
// a damaged line.
std::string FixtureLog() {
    // One entry of 3 units at 0,12 each, so December 1998 adds 0,36.
    std::string body = LineText(test::EntryAt("15.12.1998", "20:00:00", "00:10:00", 3, "0,36"));
    // "08" is left out on purpose: the table must still give August a row of zeros between July
    // and September.
    const char* const months[] = {"01", "02", "03", "04", "05", "06", "07", "09", "10"};
    int units = 1;
    // Units rise by one per listed month and 12000 amount units are 0,12, so January costs 0,12,
    // July 0,84, September 0,96 and October 1,08; the nine months add up to 5,40.
    for (const char* m : months) {
        body += LineText(test::EntryAt(std::string("10.") + m + ".1999", "22:00:00", "00:04:00",
                                       units, FormatAmountUnits(units * 12000)));
        ++units;
    }
    // Starts a minute before midnight and runs into the 2nd. The day table expects its whole
    // amount on the 1st, the day it started.
    body += LineText(test::EntryAt("01.11.1999", "23:59:00", "00:10:00", 3, "0,36"));
    // The name is written as the single byte FC for the u umlaut, while the table and the export
    // are expected to give it in UTF-8. The escape ends at the "l" because that is no hex digit; a
    // letter from a to f there would be swallowed by it.
    body +=
        LineText(test::EntryAt("02.11.1999", "10:00:00", "00:30:00", 20, "2,40", 'C', "M\xFCller"));
    body +=
        LineText(test::EntryAt("16.11.1999", "11:00:00", "00:20:00", 40, "4,80", 'S', "Hotline"));
    body += "Di. 16.11.1999 12:00:00 12:10:00 00:1x:00 C V   7   0,84 kaputt\r\n";
    return test::LogHeaderLine + body;
}

std::string Text(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
}

// Runs the event loop until the condition holds, for at most a minute.
bool Await(const std::function<bool()>& condition) {
    // The condition is tested before each round of events, so one that already holds returns
    // without processing any. The last test after the loop decides the result, so a condition met
    // just as the time runs out still counts.
    QDeadlineTimer deadline(60000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// The click goes to the tab bar, not to the tab widget, because tabRect gives its position in the
// bar's own coordinates.
void ClickTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Chooses the item by keyboard, as a user would.
void Choose(QComboBox* box, int index) {
    // Home selects the first item, so the steps down start from 0 whatever was chosen before;
    // index 2 is Home and two presses of Down. The final check catches an index beyond the list,
    // but its ASSERT leaves only this function: the calling test goes on.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), index);
}

// Each test gets a fresh rig, and with it its own log, settings and recorded messages. Tests reach
// the window either through the viewer, with FromViewer, or directly, with StatisticsSetup.
class FrmStatistikTest : public ::testing::Test, protected TViewerRig {
protected:
    // The viewer on the fixture, its statistics button clicked; `look` runs while the window is
    // open.
    void FromViewer(const std::function<void(TFrmStatistik&)>& look) {
        // The log has to be in place before the viewer is built and loads it.
        UseLog(FixtureLog());
        TLogViewerSetup setup = ViewerSetup();
        bool shown = false;
        // The viewer calls this hook from within the button's click, so the captured locals are
        // still alive and `shown` can be checked right after it. An ASSERT failing inside `look`
        // leaves only `look`. The cast throws if the dialog is of another type.
        setup.showStatistics = [&](QDialog& dialog) {
            shown = true;
            auto& window = dynamic_cast<TFrmStatistik&>(dialog);
            window.show();
            look(window);
            return 0;
        };
        TFrmLog viewer(setup);
        ASSERT_TRUE(viewer.FormShow());
        viewer.show();
        QTest::mouseClick(viewer.BtnStatistik(), Qt::LeftButton);
        EXPECT_TRUE(shown);
    }

    // For tests that need no viewer. Without one there are no marked entries, so the window offers
    // a single scope. The billing day "15" gives the period from the 15th to the 14th of the next
    // month.
    TStatisticsSetup StatisticsSetup() {
        return TStatisticsSetup{.messages = messages,
                                .clock = clock,
                                .iniFile = IniFile(),
                                .logFile = LogFile("KOSTOLUX"),
                                .billingDayText = "15"};
    }
};

TEST_F(FrmStatistikTest, TableAndChartShowTheSameMonthsFromTheViewersButton) {
    FromViewer([](TFrmStatistik& window) {
        // No row was marked by hand, yet the scope of marked entries covers the whole log here, as
        // the twelve months below show.
        EXPECT_EQ(window.CbxUmfang()->currentText().toStdString(), "Markierte Einträge");
        const QTableWidget* grid = window.GridStatistik();
        // December 1998 to November 1999 and the total line.
        ASSERT_EQ(grid->rowCount(), 13);
        EXPECT_EQ(Text(grid, 0, 0), "Dezember 1998");
        EXPECT_EQ(Text(grid, 8, 0), "August 1999");
        EXPECT_EQ(Text(grid, 8, 1), "0");
        EXPECT_EQ(Text(grid, 8, 4), "0,00");
        EXPECT_EQ(Text(grid, 11, 0), "November 1999");
        // The three readable November entries: 10, 30 and 20 minutes make one hour, and 0,36 +
        // 2,40 + 4,80 make 7,56. The damaged line adds nothing.
        EXPECT_EQ(Text(grid, 11, 1), "3");
        EXPECT_EQ(Text(grid, 11, 2), "01:00:00");
        EXPECT_EQ(Text(grid, 11, 4), "7,56");
        EXPECT_EQ(Text(grid, 12, 0), "Summe");
        // December's 0,36, the 5,40 of January to October and November's 7,56.
        EXPECT_EQ(Text(grid, 12, 4), "13,32");
        EXPECT_EQ(window.LblHinweis()->text().toStdString(),
                  "1 Zeile nicht lesbar und nicht gezählt: Zeile 15");

        // The last 12 months: December 1998 to November 1999; each bar is its table row's
        // amount.
        const TStatisticsChart& chart = window.ChartStatistik()->Chart();
        // An ASSERT, because front, back and the indexing below need the bars to exist.
        ASSERT_EQ(chart.bars.size(), 12u);
        EXPECT_EQ(chart.bars.front().label, "12.98");
        EXPECT_EQ(chart.bars.back().label, "11.99");
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(chart.bars[static_cast<std::size_t>(i)].value, Text(grid, i, 4)) << i;
        // Drawing coordinates grow downwards, so the tallest bar is the one with the smallest top.
        // November's 7,56 is far above October's 1,08, the next largest.
        const auto highest =
            std::min_element(chart.bars.begin(), chart.bars.end(),
                             [](const auto& a, const auto& b) { return a.top < b.top; });
        EXPECT_EQ(highest->label, "11.99");
    });
}

TEST_F(FrmStatistikTest, DaysOfTheChosenMonthConnectionsAndZonesByKeyboard) {
    FromViewer([](TFrmStatistik& window) {
        Choose(window.CbxGruppierung(), 1);
        EXPECT_TRUE(window.CbxMonat()->isEnabled());
        // The newest month is preselected when the days are chosen.
        EXPECT_EQ(window.CbxMonat()->currentText().toStdString(), "November 1999");
        const QTableWidget* grid = window.GridStatistik();
        // 30 days and the total line; the chart below has 30 bars because the total gets none.
        ASSERT_EQ(grid->rowCount(), 31);
        EXPECT_EQ(Text(grid, 0, 0), "Mo. 01.11.1999");
        EXPECT_EQ(Text(grid, 0, 4), "0,36");
        EXPECT_EQ(Text(grid, 2, 4), "0,00");
        EXPECT_EQ(window.ChartStatistik()->Chart().bars.size(), 30u);
        EXPECT_EQ(window.ChartStatistik()->Chart().bars[1].value, "2,40");

        // The first item is the oldest month, December 1998: 31 days and the total make 32 rows,
        // and the 15th is in row 14.
        Choose(window.CbxMonat(), 0);
        EXPECT_EQ(grid->rowCount(), 32);
        EXPECT_EQ(Text(grid, 14, 0), "Di. 15.12.1998");
        EXPECT_EQ(Text(grid, 14, 4), "0,36");

        Choose(window.CbxGruppierung(), 2);
        // The choice of month applies to the days alone, so it is disabled for the other
        // groupings.
        EXPECT_FALSE(window.CbxMonat()->isEnabled());
        // Three names in alphabetical order, not by amount, and the total line.
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(Text(grid, 0, 0), "Hotline");
        EXPECT_EQ(Text(grid, 1, 0), "Müller");
        EXPECT_EQ(Text(grid, 2, 0), "Provider");

        Choose(window.CbxGruppierung(), 3);
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(Text(grid, 0, 0), "C City");
        EXPECT_EQ(Text(grid, 1, 0), "S Servicenummern");
        EXPECT_EQ(Text(grid, 1, 4), "4,80");
    });
}

// At the window's first size, each choice box shows its longest item whole, also when the
// months change after the window is shown: "September 1999" with its year.
TEST_F(FrmStatistikTest, ChoiceBoxesShowTheirWholeItems) {
    UseLog(FixtureLog());
    TLogViewerSetup setup = ViewerSetup();
    bool shown = false;
    // The return type is int, so only EXPECT can be used here: a failing ASSERT would need a void
    // function.
    setup.showStatistics = [&](QDialog& dialog) -> int {
        shown = true;
        auto& window = dynamic_cast<TFrmStatistik&>(dialog);
        window.show();
        Choose(window.CbxGruppierung(), 1);
        EXPECT_EQ(window.CbxMonat()->count(), 1); // only May is marked
        // Leaving the marked entries for the wider scope refills the month box while the window is
        // open. That is the case under test, as the box was first filled with one short item.
        Choose(window.CbxUmfang(), 1);
        // Lets pending layout work finish before widths are measured. The size check that follows
        // makes sure the items fit without the window having grown.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.size(), QSize(TFrmStatistik::InitialWidth, TFrmStatistik::InitialHeight));
        for (const QComboBox* box :
             {window.CbxUmfang(), window.CbxGruppierung(), window.CbxMonat()}) {
            EXPECT_GT(box->count(), 1) << box->objectName().toStdString();
            for (int i = 0; i < box->count(); ++i)
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)),
                          test::ComboRoom(*box))
                    << test::Described(*box) << " \"" << box->itemText(i).toStdString() << "\"";
        }
        return 0;
    };
    TFrmLog viewer(setup);
    ASSERT_TRUE(viewer.FormShow());
    viewer.show();
    // Row 6 is May, as December 1998 is in row 1. The mark has to be set before the click, which
    // hands it on to the statistics window.
    viewer.MarkRows(TRowBlock{6, 6});
    QTest::mouseClick(viewer.BtnStatistik(), Qt::LeftButton);
    EXPECT_TRUE(shown);
}

// Today is 17.11.1999 and the billing day the 15th.
TEST_F(FrmStatistikTest, TheEstimateShowsItsBasis) {
    UseLog(FixtureLog());
    TFrmStatistik window(StatisticsSetup());
    ASSERT_TRUE(window.FormShow());
    EXPECT_EQ(window.CbxUmfang()->count(), 1);
    // 7,56 / 17 * 30 = 13,341, shown as 13,34. Today counts as a full day.
    EXPECT_EQ(window.LblMonat()->text().toStdString(),
              "Laufender Monat November 1999: bisher 7,56 DM in 3 Einträgen, hochgerechnet "
              "13,34 DM (nach 17 von 30 Tagen)");
    // Only the entry of the 16th falls into the period; those of the 1st and 2nd lie before it.
    // The 15th to the 17th are 3 days, so 4,80 / 3 * 30 = 48,00.
    EXPECT_EQ(window.LblZeitraum()->text().toStdString(),
              "Abrechnungszeitraum 15.11.1999 bis 14.12.1999: bisher 4,80 DM in 1 Eintrag, "
              "hochgerechnet 48,00 DM (nach 3 von 30 Tagen)");
}

TEST_F(FrmStatistikTest, TheComparisonPageRepricesWhenItIsOpened) {
    FromViewer([](TFrmStatistik& window) {
        EXPECT_FALSE(window.Comparison());
        ClickTab(window.TabStatistik(), 1);
        // The result reaches the window through the event loop, so the test has to keep events
        // running until it is there.
        ASSERT_TRUE(Await([&] { return window.Comparison().has_value(); }));
        EXPECT_FALSE(window.Comparing());
        EXPECT_FALSE(window.PrgVergleich()->isVisible());
        const QTableWidget* grid = window.GridVergleich();
        EXPECT_EQ(Text(grid, 0, 0), "Wie protokolliert");
        // 13,32 from the table plus the damaged line's 0,84: its amount can still be read and
        // counts as logged, though its duration can't be used.
        EXPECT_EQ(Text(grid, 0, 1), "14,16");
        EXPECT_EQ(grid->rowCount(), static_cast<int>(window.Comparison()->lines.size()) + 1);
        for (std::size_t i = 0; i < window.Comparison()->lines.size(); ++i)
            EXPECT_EQ(Text(grid, static_cast<int>(i) + 1, 1),
                      FormatAmountUnits(window.Comparison()->lines[i].amount));
        const QListWidget* list = window.LstNichtBerechnet();
        // The service number and the damaged line can't be re-priced. The checks below compare
        // only the start of each text, as rfind with position 0 finds a match nowhere else.
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text().toStdString().rfind("16.11.1999 11:00:00 (Zeile 14): "
                                                            "Servicenummer",
                                                            0),
                  0u);
        EXPECT_EQ(list->item(1)->text().toStdString().rfind("16.11.1999 12:00:00 (Zeile 15): "
                                                            "Zeile beschädigt",
                                                            0),
                  0u);
    });
}

// Enough long entries that re-pricing them takes a good while, on any machine.
std::string LargeLog(int entries) {
    std::string body;
    body.reserve(static_cast<std::size_t>(entries) * 70);
    for (int i = 0; i < entries; ++i) {
        char date[16];
        // Days stop at 28 so that each date exists in February too. Entry 27 is 28.01., entry 28
        // is 01.02., and after 336 entries the dates start again.
        std::snprintf(date, sizeof date, "%02d.%02d.1999", 1 + i % 28, 1 + i / 28 % 12);
        body += LineText(test::EntryAt(date, "08:00:00", "03:00:00", 120, "14,40"));
    }
    return test::LogHeaderLine + body;
}

TEST_F(FrmStatistikTest, TheComparisonCountsWhileTheTickGoesOnAndCanBeCancelled) {
    UseLog(LargeLog(30000));
    TFrmStatistik window(StatisticsSetup());
    ASSERT_TRUE(window.FormShow());
    window.show();
    // A timer like the display's tick, only faster; it notes whether the comparison was
    // counting when it fired.
    QTimer tick;
    tick.setInterval(50);
    int ticksWhileComparing = 0;
    // Comparing gives a bool, so each firing adds 1 while the count runs and 0 otherwise.
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileComparing += window.Comparing(); });
    tick.start();

    ClickTab(window.TabStatistik(), 1);
    ASSERT_TRUE(window.Comparing());
    EXPECT_TRUE(window.PrgVergleich()->isVisible());
    EXPECT_TRUE(window.BtnAbbrechen()->isVisible());
    // Waits for the first progress so that the cancel hits a run under way. A run that has already
    // ended also stops the wait, and the checks below then fail at once instead of after a minute.
    ASSERT_TRUE(Await([&] { return window.PrgVergleich()->value() > 0 || !window.Comparing(); }));
    QTest::mouseClick(window.BtnAbbrechen(), Qt::LeftButton);
    EXPECT_FALSE(window.Comparing());
    EXPECT_FALSE(window.Comparison());
    EXPECT_FALSE(window.PrgVergleich()->isVisible());
    EXPECT_EQ(window.LblVergleich()->text().toStdString(), "Der Tarifvergleich wurde abgebrochen.");
    ASSERT_TRUE(window.BtnBerechnen()->isVisible());
    // Nothing of the cancelled run turns up later.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(window.Comparison());

    QTest::mouseClick(window.BtnBerechnen(), Qt::LeftButton);
    EXPECT_TRUE(window.Comparing());
    ASSERT_TRUE(Await([&] { return window.Comparison().has_value(); }));
    // The second run starts from the beginning and covers every entry; a leftover of the cancelled
    // one would show in this number.
    EXPECT_EQ(window.Comparison()->repriced, 30000);
    EXPECT_EQ(window.GridVergleich()->rowCount(),
              static_cast<int>(window.Comparison()->lines.size()) + 1);
    // The timer can only fire if the window's thread gets back to its event loop, so one tick is
    // enough to show that counting doesn't block it.
    EXPECT_GE(ticksWhileComparing, 1);
}

// Closing the window while it counts waits for nothing but the threads' current entries.
TEST_F(FrmStatistikTest, AWindowClosedWhileComparingStopsItsCounting) {
    UseLog(LargeLog(30000));
    {
        // The inner block destroys the window while its count is still running. The events
        // processed afterwards would reach a dead window if any were still addressed to it.
        TFrmStatistik window(StatisticsSetup());
        ASSERT_TRUE(window.FormShow());
        window.show();
        ClickTab(window.TabStatistik(), 1);
        ASSERT_TRUE(window.Comparing());
    }
    // Whatever was posted for the window is dropped with it.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST_F(FrmStatistikTest, ExportAsksBeforeReplacingAndReportsAFailure) {
    UseLog(FixtureLog());
    std::filesystem::path chosen = temp.Path() / "Verbindungen";
    TStatisticsSetup setup = StatisticsSetup();
    // Captures `chosen` by reference, so each later assignment changes what the next export click
    // is given.
    setup.chooseExportFile = [&](QWidget*) { return chosen; };
    {
        TFrmStatistik window(setup);
        ASSERT_TRUE(window.FormShow());
        window.show();
        QTest::mouseClick(window.ChkDezimalpunkt(), Qt::LeftButton);
        QTest::mouseClick(window.BtnExport(), Qt::LeftButton);
        // The chosen name had no extension; ".csv" was added. The file is new, so no question is
        // expected.
        const std::string csv = test::ReadBytes(temp.Path() / "Verbindungen.csv");
        EXPECT_EQ(csv.rfind("\xEF\xBB\xBFWochentag;Datum;", 0), 0u);
        EXPECT_NE(csv.find(";2.40;Müller\r\n"), std::string::npos);
        EXPECT_TRUE(messages.shown.empty());

        chosen = temp.Path() / "Verbindungen.csv";
        // The answer to the next question: false declines, and the file must keep the "alt"
        // written before the click.
        messages.answers = {false};
        test::WriteBytes(chosen, "alt");
        QTest::mouseClick(window.BtnExport(), Qt::LeftButton);
        EXPECT_EQ(messages.Texts(TKind::Confirm),
                  std::vector<std::string>{
                      "Die Datei \"Verbindungen.csv\" ist schon vorhanden.\rSoll sie ersetzt "
                      "werden?"});
        EXPECT_EQ(test::ReadBytes(chosen), "alt");
        messages.answers = {true};
        QTest::mouseClick(window.BtnExport(), Qt::LeftButton);
        EXPECT_NE(test::ReadBytes(chosen), "alt");

        // The folder doesn't exist, so the file can't be created. No question comes first, only
        // the error.
        chosen = temp.Path() / "fehlt" / "x.csv";
        QTest::mouseClick(window.BtnExport(), Qt::LeftButton);
        EXPECT_EQ(messages.Texts(TKind::Error),
                  std::vector<std::string>{"Die Datei konnte nicht geschrieben werden!"});
        Choose(window.CbxGruppierung(), 2);
        window.resize(700, 560);
    }
    // The window's size and choices are kept in their own section and come back.
    const TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadInteger("Statistik", "Width", 0), 700);
    EXPECT_EQ(ini.ReadInteger("Statistik", "Height", 0), 560);
    EXPECT_EQ(ini.ReadInteger("Statistik", "Gruppierung", -1), 2);
    EXPECT_TRUE(ini.ReadBool("Statistik", "ExportDezimalpunkt", false));
    TFrmStatistik again(setup);
    ASSERT_TRUE(again.FormShow());
    EXPECT_EQ(again.size(), QSize(700, 560));
    EXPECT_EQ(again.Grouping(), TStatisticsGrouping::Connection);
    // The decimal point and the comma exclude each other, so restoring one has to clear the other.
    EXPECT_TRUE(again.ChkDezimalpunkt()->isChecked());
    EXPECT_FALSE(again.ChkKomma()->isChecked());
}

TEST_F(FrmStatistikTest, AnUnreadableLogShowsTheViewersMessage) {
    TStatisticsSetup setup = StatisticsSetup();
    setup.logFile = temp.Path() / "fehlt.LOG";
    bool shown = false;
    // The log is read before the window is shown: on a failure the hook isn't called and only the
    // error message appears.
    ShowStatistics(setup, nullptr, [&](QDialog&) {
        shown = true;
        return 0;
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages.Texts(TKind::Error),
              std::vector<std::string>{"Fehler beim Lesen der Logdatei!"});
}

} // namespace
} // namespace kostolux
