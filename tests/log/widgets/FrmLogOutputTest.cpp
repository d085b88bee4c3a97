// SPDX-License-Identifier: GPL-3.0-or-later
// "&Drucken" and "Z&w. Ablage": the printed pages read back from a PDF, the copies as separate
// jobs, and the clipboard text.
#include "ScopedEnvironment.h"
#include "ViewerRig.h"
#include "log/widgets/LogPrinting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace kostolux {
namespace {

using test::EntryText;
using test::LogHeaderLine;
using test::TFixtureEntry;
using test::TViewerRig;

// 1/300 inch in PDF points.
constexpr double PointsPerUnit = 72.0 / PrintUnitsPerInch;
// Where a glyph's box starts differs from the text's box by its side bearing and by the
// font's ascent as the PDF reader sees it.
constexpr double Tolerance = 2.0;

// A word's box in PDF points, with y growing downwards from the top of the page. The field right
// is the box's right edge and comes last, after the text, which matters for the brace
// initialisation in ReadPdfWords.
struct TWord {
    double x;
    double y;
    std::string text;
    double right = 0;
};
using TPdfPage = std::vector<TWord>;

std::string Unescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The ampersand is decoded last: "&amp;lt;" must end as "&lt;", and would become "<" if
    // "&amp;" were replaced first. Every replacement is shorter than its entity, so the inner loop
    // comes to an end.
    for (const auto& [entity, plain] : entities)
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, std::strlen(entity), plain);
    return text;
}

// The words of each page with the top left corner of their boxes, as pdftotext finds them.
std::vector<TPdfPage> ReadPdfWords(const std::filesystem::path& pdf, std::string* title) {
    // The word list is written beside the PDF, which puts it in the test's temporary folder. A
    // later call for a PDF in the same folder overwrites it.
    const std::filesystem::path html = pdf.parent_path() / "words.html";
    const std::string command = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
    // If pdftotext is missing or fails, the result has no pages, and the callers' checks on the
    // page count report it.
    if (std::system(command.c_str()) != 0)
        return {};
    const std::string text = test::ReadBytes(html);
    if (title) {
        std::smatch m;
        if (std::regex_search(text, m, std::regex("<title>([^<]*)</title>")))
            *title = Unescape(m[1]);
    }
    std::vector<TPdfPage> pages;
    // One pattern finds page starts and words in document order. The groups are xMin, yMin, xMax
    // and the text; a page tag matches none of them, which is how the loop tells the two apart.
    const std::regex token(
        R"re(<page [^>]*>|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            // A word belongs to the page tag seen last. The third group, xMax, goes to the end of
            // the initialiser because right is the last field.
            if (!pages.empty())
                pages.back().push_back(
                    TWord{std::stod(m[1]), std::stod(m[2]), Unescape(m[4]), std::stod(m[3])});
        } else {
            pages.emplace_back();
        }
    }
    return pages;
}

// A printer to a PDF file on A4 with the printable area the whole page.
void ToPdf(QPrinter& printer, const std::filesystem::path& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // With the full page as the printable area, positions count from the paper's edge, as they do
    // in the PDF. The printed file and the reference printer both go through this function, so
    // both lay out for the same page height.
    printer.setFullPage(true);
}

// Records every painter begun on it, one per print job, with the copies it was told.
class TJobCountingPrinter final : public QPrinter {
public:
    // The counts live outside the printer, because the viewer receives the printer and may destroy
    // it before the test looks. The vector must therefore outlive the printer.
    explicit TJobCountingPrinter(std::vector<int>& jobCopies)
        : QPrinter(QPrinter::HighResolution), jobCopies_(jobCopies) {}

    // A painter asks for the engine once as it begins.
    QPaintEngine* paintEngine() const override {
        // The method is const, but the vector is only referred to, so it can still be extended
        // here. The copy count is taken at this moment, which shows what was set before the
        // painter began.
        jobCopies_.push_back(copyCount());
        return QPrinter::paintEngine();
    }

private:
    std::vector<int>& jobCopies_;
};

class FrmLogOutputTest : public ::testing::Test, protected TViewerRig {
protected:
    std::filesystem::path Pdf() const { return temp.Path() / "print.pdf"; }
    // Stands in for the printer dialog: each call counts as one dialog and hands out a new printer
    // to the same PDF. Call it before Open, as the tests here do, so that the viewer gets this
    // chooser.
    void PrintToPdf(int copies = 1) {
        choosePrinter = [this, copies](QWidget*) {
            ++dialogs;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            ToPdf(*printer, Pdf());
            printer->setCopyCount(copies);
            return printer;
        };
    }
    int dialogs = 0;
};

// pdftotext splits a text at its blanks, so only the first word can be expected at the text's own
// x. A text without a blank is returned whole, as find then gives npos.
std::string FirstWord(const std::string& text) {
    return text.substr(0, text.find(' '));
}

TEST_F(FrmLogOutputTest, PrintedTextsStandWhereTheLayoutPutsThem) {
    // Seventy entries are meant to overflow the first page; the check on the layout's size below
    // makes sure of it before the second page is read.
    std::vector<std::string> dates(70, "15.11.1999");
    UseLog(test::LogWithEntriesOn(dates));
    PrintToPdf();
    const auto viewer = Open();
    viewer->MarkRows({1, 70});
    viewer->BtnDrucken()->click();
    ASSERT_EQ(dialogs, 1);

    // This printer is never painted on. It only supplies the page height, so that PrintLayout
    // gives the same pages here as it gave for the printed file.
    QPrinter reference(QPrinter::HighResolution);
    ToPdf(reference, temp.Path() / "unused.pdf");
    const std::vector<TPrintPage> layout = PrintLayout(
        viewer->Document(), viewer->Marked(), PrintPageHeight(reference), viewer->SummaryFields());
    ASSERT_GE(layout.size(), 2u);

    std::string title;
    const std::vector<TPdfPage> pages = ReadPdfWords(Pdf(), &title);
    ASSERT_EQ(pages.size(), layout.size());
    EXPECT_EQ(title, PrintJobTitle);

    int checked = 0;
    for (std::size_t p = 0; p < layout.size(); ++p) {
        for (const TPrintText& text : layout[p].texts) {
            // A leading blank moves the first glyph; empty texts draw nothing.
            if (text.text.empty() || text.text.front() == ' ')
                continue;
            const std::string word = FirstWord(text.text);
            // The layout counts in units of 1/300 inch and the PDF in points of 1/72 inch, so a
            // text at x = 300 units is expected at 72 points.
            const double x = text.x * PointsPerUnit;
            const double y = text.y * PointsPerUnit;
            const bool found = std::any_of(pages[p].begin(), pages[p].end(), [&](const TWord& w) {
                return w.text == word && std::abs(w.x - x) < Tolerance &&
                       std::abs(w.y - y) < Tolerance;
            });
            EXPECT_TRUE(found) << "page " << p + 1 << ": \"" << word << "\" at " << x << ", " << y;
            ++checked;
        }
    }
    // Guards against a loop that checked next to nothing. Cells such as "  2" are skipped for
    // their leading blank, yet more than 490 texts must have been compared.
    EXPECT_GT(checked, 70 * 7);

    // The title and the column header on the first page only; the next page starts at the top.
    const auto has = [](const TPdfPage& page, const std::string& text) {
        return std::any_of(page.begin(), page.end(),
                           [&](const TWord& w) { return w.text == text; });
    };
    EXPECT_TRUE(has(pages[0], "Logdatei"));
    EXPECT_TRUE(has(pages[0], "WT:"));
    EXPECT_FALSE(has(pages[1], "Logdatei"));
    EXPECT_FALSE(has(pages[1], "WT:"));
    // The smallest y is the topmost line. Among words of equal height min_element keeps the first
    // in the list, which is expected to be the weekday of an entry and not a repeated column
    // header.
    const TWord top = *std::min_element(pages[1].begin(), pages[1].end(),
                                        [](const TWord& a, const TWord& b) { return a.y < b.y; });
    EXPECT_NEAR(top.y, PrintTopY * PointsPerUnit, Tolerance);
    EXPECT_EQ(top.text, "Mo.");
    EXPECT_TRUE(has(pages.back(), "Gesamt"));
    EXPECT_TRUE(has(pages.back(), "Durchschnitt:"));
}

// The widest texts of every column, in whatever serif face the machine gives: each printed
// word ends before the next column begins.
TEST_F(FrmLogOutputTest, PrintedColumnsNeverRunIntoEachOther) {
    std::string log = LogHeaderLine;
    // Two entries with wide digits in every figure and a name of twenty capital W fill the columns
    // as far as they go.
    for (int units : {999, 888}) {
        TFixtureEntry entry;
        entry.units = units;
        entry.amount = "888,88";
        entry.date = "28.08.2000";
        entry.login = "23:58:08";
        entry.logout = "00:08:08";
        entry.duration = "08:10:00";
        entry.weekday = "Mi";
        entry.name = "WWWWWWWWWWWWWWWWWWWW";
        log += test::EntryLine(entry);
    }
    UseLog(log);
    PrintToPdf();
    const auto viewer = Open();
    // Nothing is marked by hand: loading has marked all entries, so both are printed.
    viewer->BtnDrucken()->click();
    ASSERT_EQ(dialogs, 1);
    const std::vector<TPdfPage> pages = ReadPdfWords(Pdf(), nullptr);
    ASSERT_EQ(pages.size(), 1u);

    QPrinter reference(QPrinter::HighResolution);
    ToPdf(reference, temp.Path() / "unused.pdf");
    const std::vector<TPrintPage> layout = PrintLayout(
        viewer->Document(), viewer->Marked(), PrintPageHeight(reference), viewer->SummaryFields());
    int bounded = 0;
    for (const TPrintText& text : layout[0].texts) {
        // The next text to the right on the same line.
        const TPrintText* next = nullptr;
        // Picks the nearest text to the right on the same line, that is, the smallest x beyond
        // this one. The last text of a line has none and is passed over, as is a text of blanks
        // alone, which leaves no word in the PDF.
        for (const TPrintText& other : layout[0].texts)
            if (other.y == text.y && other.x > text.x && (!next || other.x < next->x))
                next = &other;
        if (!next || text.text.find_first_not_of(' ') == std::string::npos)
            continue;
        // The left edge gives way by the tolerance because a glyph may start a little before its
        // text's box. The right limit gets no such allowance, as a word reaching the next column
        // is just what must not happen.
        const double left = text.x * PointsPerUnit - Tolerance;
        const double limit = next->x * PointsPerUnit;
        const double y = text.y * PointsPerUnit;
        for (const TWord& word : pages[0])
            if (std::abs(word.y - y) < Tolerance && word.x >= left && word.x < limit) {
                EXPECT_LT(word.right, limit) << "\"" << word.text << "\" of \"" << text.text
                                             << "\" runs into \"" << next->text << "\"";
                ++bounded;
            }
    }
    // Ten columns give nine texts with a neighbour on their right. The header line and two entries
    // make 27 of them, and the summary lines must bring the number above that.
    EXPECT_GT(bounded, 3 * 9);
}

TEST_F(FrmLogOutputTest, EachCopyIsAJobOfItsOwn) {
    UseLog(test::LogWithEntriesOn({"15.11.1999", "16.11.1999"}));
    std::vector<int> jobCopies;
    choosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<TJobCountingPrinter>(jobCopies);
        ToPdf(*printer, Pdf());
        // The user asks for three copies. The viewer must turn this into three painters, each
        // begun with the printer's own count set to one, or every job would multiply the copies
        // again.
        printer->setCopyCount(3);
        return std::unique_ptr<QPrinter>(std::move(printer));
    };
    const auto viewer = Open();
    viewer->BtnDrucken()->click();
    EXPECT_EQ(jobCopies, (std::vector<int>{1, 1, 1}));
    // The jobs all write to the same file, so what remains is the last one, with a single page.
    EXPECT_EQ(ReadPdfWords(Pdf(), nullptr).size(), 1u) << "a job holds one copy";
}

// Without entries the click ends before the printer is chosen, so the user sees no dialog either.
TEST_F(FrmLogOutputTest, NothingIsPrintedWithoutEntries) {
    UseLog(LogHeaderLine);
    PrintToPdf();
    const auto viewer = Open();
    viewer->BtnDrucken()->click();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

TEST_F(FrmLogOutputTest, CancelledDialogPrintsNothing) {
    UseLog(test::LogWithEntriesOn({"15.11.1999"}));
    choosePrinter = [this](QWidget*) {
        ++dialogs;
        // An empty pointer is how the chooser reports that the dialog was cancelled.
        return std::unique_ptr<QPrinter>();
    };
    const auto viewer = Open();
    viewer->BtnDrucken()->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
}

TEST_F(FrmLogOutputTest, ClipboardGetsTheHeaderAndTheMarkedRows) {
    TFixtureEntry first;
    TFixtureEntry second;
    second.date = "16.11.1999";
    TFixtureEntry unnamed;
    unnamed.date = "17.11.1999";
    unnamed.name = "";
    UseLog(LogHeaderLine + test::EntryLine(first) + test::EntryLine(second) +
           test::EntryLine(unnamed));
    const auto viewer = Open();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Row 1 stays unmarked and must not appear. The header line comes first although it is not
    // part of the block, every line ends in CR LF, and the entry without a name keeps a blank at
    // its end.
    viewer->MarkRows({2, 3});
    viewer->BtnClipBrd()->click();
    EXPECT_EQ(clipboard->text().toStdString(), std::string(LogHeader) + "\r\n" + EntryText(second) +
                                                   "\r\n" + EntryText(unnamed) + " \r\n");

    // With nothing marked the clipboard still receives the header line, replacing what the first
    // click put there.
    viewer->MarkRows(NothingMarked(viewer->Document()));
    viewer->BtnClipBrd()->click();
    EXPECT_EQ(clipboard->text().toStdString(), std::string(LogHeader) + "\r\n");
}

// Printing is a module loaded at the first print: without it the user is told in German, the
// viewer stays open and works on, and a print once the module is back goes through.
TEST_F(FrmLogOutputTest, WithoutThePrintingModuleDruckenSaysSoAndTheViewerWorksOn) {
    std::vector<std::string> dates(3, "15.11.1999");
    UseLog(test::LogWithEntriesOn(dates));
    PrintToPdf();
    const auto viewer = Open();
    viewer->MarkRows({1, 3});
    {
        // The variable points the module search at an empty folder until the block ends. The
        // folder is declared first, so it is removed only after the variable has been put back.
        test::TTempFolder noModules;
        const test::TScopedEnvironment hidden("KOSTOLUX_MODULE_DIR", noModules.Path().string());
        viewer->BtnDrucken()->click();
        EXPECT_EQ(messages.Texts(test::TFakeMessages::TKind::Error),
                  std::vector<std::string>{PrintUnavailableText});
        EXPECT_EQ(dialogs, 0) << "no printer chosen for a print that cannot happen";
        EXPECT_FALSE(std::filesystem::exists(Pdf()));

        viewer->BtnClipBrd()->click();
        // The header and three marked entries give four line ends, which shows that the clipboard
        // still works after the failed print.
        EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 4);
    }
    viewer->BtnDrucken()->click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(std::filesystem::exists(Pdf()));
    // The only message is still the one from the failed attempt; the successful print adds none.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

} // namespace
} // namespace kostolux
