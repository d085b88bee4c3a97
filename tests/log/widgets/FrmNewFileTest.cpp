// SPDX-License-Identifier: GPL-3.0-or-later
// The new log file dialog and "Neue Logdatei &erstellen...".
#include "log/widgets/FrmNewFile.h"

#include "ViewerRig.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace kostolux {
namespace {

using test::TViewerRig;

// Checks the dialog by itself first, then the menu action MnuNewLogClick, whose last argument is a
// callback run in place of showing the dialog. The callback gets the finished dialog, fills the
// name field and returns the result code the action goes by. The fixture starts each menu test
// from a log holding just the header line and records the calls to the tray callback. From there
// the tests compare the log name in effect and the files on disk.
TEST(FrmNewFileTest, OnlyDigitsAndLettersCanBeTyped) {
    TFrmNewFile dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Neue Logdatei erstellen");
    EXPECT_TRUE(dialog.BtnOK()->isDefault());
    EXPECT_EQ(dialog.BtnCancel()->text().toStdString(), "&Abbrechen");

    // Typed as a keyboard would: umlauts carry their text, not an ASCII key.
    for (const QChar ch : QString::fromUtf8("Neu 2.ü/x\\-_Ö"))
        QTest::sendKeyEvent(QTest::Click, dialog.EdtName(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    // Space, dot, slashes, hyphen and underscore are dropped, and so are ü and Ö: just ASCII
    // letters and digits get through.
    EXPECT_EQ(dialog.Name(), "Neu2x");
    QTest::keyClick(dialog.EdtName(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.Name(), "Neu2");
    // Editing keys without text still work.
    QTest::keyClick(dialog.EdtName(), Qt::Key_Home);
    // Home has put the cursor before the N, so Delete takes that letter and "Neu2" becomes "eu2".
    QTest::keyClick(dialog.EdtName(), Qt::Key_Delete);
    EXPECT_EQ(dialog.Name(), "eu2");
}

class MnuNewLogTest : public ::testing::Test, protected TViewerRig {
protected:
    void SetUp() override { UseLog(test::LogHeaderLine); }
    // The returned function holds `this`, so it must not outlive the fixture.
    std::function<void(bool)> Tray() {
        return [this](bool detach) { trayCalls.push_back(detach); };
    }
    std::vector<bool> trayCalls;
};

TEST_F(MnuNewLogTest, OkWithANameMakesItTheLogFileInEffect) {
    MnuNewLogClick(log, nullptr, Tray(), [this](TFrmNewFile& dialog) {
        // Checked inside the callback because the second call, with false, comes once the callback
        // has returned.
        EXPECT_EQ(trayCalls, (std::vector<bool>{true})) << "the tray menu is off meanwhile";
        dialog.EdtName()->setText("Monat12");
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(trayCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.LogFileName(), LogFile("Monat12").string());
    EXPECT_EQ(test::ReadBytes(LogFile("Monat12")), test::LogHeaderLine);
    EXPECT_EQ(menu.CheckedItem(), "Monat12");
}

TEST_F(MnuNewLogTest, ReturnInTheFieldClosesWithOk) {
    MnuNewLogClick(log, nullptr, Tray(), [](TFrmNewFile& dialog) {
        // exec() blocks, so the keys are queued beforehand and arrive when its event loop starts.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QTest::keyClicks(dialog.EdtName(), "Zwei");
            QTest::keyClick(dialog.EdtName(), Qt::Key_Return);
        });
        return dialog.exec();
    });
    EXPECT_EQ(log.LogFileName(), LogFile("Zwei").string());
    EXPECT_TRUE(std::filesystem::exists(LogFile("Zwei")));
}

struct TNoNewFileCase {
    const char* what;
    int result;
    const char* name;
};
// GoogleTest finds this overload by argument type and prints the case's description instead of its
// raw bytes.
void PrintTo(const TNoNewFileCase& c, std::ostream* os) {
    *os << c.what;
}

class MnuNewLogUnchangedTest : public MnuNewLogTest,
                               public ::testing::WithParamInterface<TNoNewFileCase> {};

TEST_P(MnuNewLogUnchangedTest, LeavesTheLogFileInEffect) {
    const std::string before = log.LogFileName();
    MnuNewLogClick(log, nullptr, Tray(), [](TFrmNewFile& dialog) {
        dialog.EdtName()->setText(QString::fromUtf8(GetParam().name));
        return GetParam().result;
    });
    // The tray menu comes back after a refused name or a cancel too.
    EXPECT_EQ(trayCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.LogFileName(), before);
    // The one entry is the log from SetUp; a file created by mistake would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MnuNewLogUnchangedTest,
                         ::testing::Values(TNoNewFileCase{"cancelled", QDialog::Rejected, "Neu"},
                                           TNoNewFileCase{"empty name", QDialog::Accepted, ""},
                                           TNoNewFileCase{"no file name in it", QDialog::Accepted,
                                                          ".."}));

} // namespace
} // namespace kostolux
