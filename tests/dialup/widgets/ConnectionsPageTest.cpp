// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/ConnectionsPage.h"

#include "CounterFixture.h"
#include "FakeDialogs.h"
#include "FakeSecretStore.h"
#include "TempFolder.h"
#include "dialup/EntryList.h"
#include "dialup/Passwords.h"
#include "settings/ConfigStore.h"
#include "settings/IniFile.h"
#include "settings/widgets/FrmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;
using test::TMemorySecretStore;

// Drives the connections page of the options dialog through its real widgets and compares it with
// the profiles in the entry list. Profiles come from an INI text, edits go into the shown profile
// as they are made, and a password goes in when its field is left or the profiles are saved. The
// first fixture loads and saves the page directly; the second puts the configuration store between
// file and dialog, to test enabling, Cancel and OK. The file chooser is a hook that records
// requests and returns a scripted answer.
constexpr int ConnectionsTab = 3;

// The dialog's settings as the configuration store reads and writes them.
class TOptionsControls final : public IControlStore {
public:
    explicit TOptionsControls(TFrmOptions& options) : options_(options) {}
    bool Checked(TCtl ctl) const override { return options_.Checked(ctl); }
    void SetChecked(TCtl ctl, bool checked) override { options_.SetChecked(ctl, checked); }
    std::string Text(TCtl ctl) const override { return options_.Text(ctl); }
    void SetText(TCtl ctl, const std::string& text) override { options_.SetText(ctl, text); }
    int ItemIndex(TCtl ctl) const override { return options_.ItemIndex(ctl); }
    void SetItemIndex(TCtl ctl, int index) override { options_.SetItemIndex(ctl, index); }
    bool Enabled(TCtl ctl) const override { return options_.Enabled(ctl); }
    // Window position and stay-on-top play no part in these tests, so they are fixed or ignored
    // instead of passed to the dialog.
    int WindowLeft() const override { return 0; }
    int WindowTop() const override { return 0; }
    void SetWindowPos(int, int) override {}
    void SetDisplayStayOnTop(bool) override {}

private:
    // Not owned; the fixture keeps the dialog alive for as long as the store uses this adapter.
    TFrmOptions& options_;
};

// Keys 0 to 4 are user name, password, zone, lead time and log file; key 1 is left out here. From
// key 5 on, a program takes five keys: file, start moment, window mode, closing mark and
// parameters, so the second one begins at key 10. Arcor has just a user name and takes defaults
// for the rest.
const std::string TwoPrograms = "[T-Online]\r\n0=anna\r\n2=12\r\n3=7\r\n4=monat\r\n"
                                "5=/usr/bin/mail\r\n6=1\r\n7=2\r\n8=1\r\n9=-x\r\n"
                                "10=/usr/bin/news\r\n11=0\r\n12=1\r\n13=0\r\n14=\r\n"
                                "[Arcor]\r\n0=bert\r\n";

class ConnectionsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOptionsHooks hooks;
        // Stands in for the file dialog. It reads chosen at the time of the call, so a test can
        // change the answer between two clicks; an empty optional is a cancelled dialog.
        hooks.chooseFile = [this](QWidget*, const TFileRequest& request) {
            requests.push_back(request);
            return chosen;
        };
        dlg = std::make_unique<TFrmOptions>(messages, sound, shell, std::move(hooks));
        // What a load of a fresh INI file gives, so that OK has valid values to close with.
        dlg->SetText(TCtl::EdtCPTag, "1");
        dlg->SetText(TCtl::EdtCPEinheiten, "400");
        dlg->SetText(TCtl::EdtRedial, "30");
        dlg->SetChecked(TCtl::ChkAutomatik, true);
        entries.SetEntries({"T-Online", "Arcor"});
        page = new TConnectionsPage(*dlg, entries, passwords);
        page->SetLogFileChoices({"(Kontextmenü)", "Monat", "Jahr"});
    }
    // Ends the dialog while the fakes, the entries and the password protection it works with still
    // exist.
    void TearDown() override { dlg.reset(); }

    fs::path IniPath() const { return folder.Path() / "kostolux.INI"; }
    void Load(const std::string& ini) {
        test::WriteBytes(IniPath(), ini);
        // The INI object lives just for this statement, so the page has to take over what it needs
        // during the call.
        page->LoadProfiles(TIniFile(IniPath()));
    }
    void Open() {
        dlg->show();
        dlg->activateWindow();
        // Focus changes reach widgets only in an active window, and the tests that type or leave a
        // field depend on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        W<QTabWidget>("PageControl")->setCurrentIndex(ConnectionsTab);
        Settle();
    }
    static void Settle() {
        // Several rounds, because handling one event may post another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    template <class T> T* W(const char* name) const {
        auto* widget = dlg->findChild<T*>(QString::fromLatin1(name));
        // Names the missing widget in the test output, which a bare null pointer would not.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    std::string Text(const char* edit) const { return W<QLineEdit>(edit)->text().toStdString(); }
    QStringList Programs() const {
        QStringList shown;
        auto* list = W<QListWidget>("LbxPrograms");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        return shown;
    }
    int SelectedProgram() const {
        auto* list = W<QListWidget>("LbxPrograms");
        // Goes by the selection and not by the current row, because clearing the selection of a
        // list leaves its current row in place.
        return list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().first());
    }
    bool DetailsEnabled() const {
        // The two values agree only if the widgets are uniformly on or uniformly off, so a single
        // one out of step fails the check below.
        bool all = true;
        bool any = false;
        for (const char* name : {"RadDial", "RadConnected", "LblRadConnected", "RadWindowNormal",
                                 "RadWindowMin", "RadWindowMax", "EdtParameter", "LblParameter",
                                 "ChkCloseApps", "LblWindow", "LblZeitpunkt"}) {
            const bool on = W<QWidget>(name)->isEnabled();
            all = all && on;
            any = any || on;
        }
        EXPECT_EQ(all, any) << "the details are switched together";
        return all;
    }
    const TConnectionProfile& Profile(int entry) const { return entries.Profile(entry); }
    std::string ExecutableFile(const std::string& name) const {
        const fs::path file = folder.Path() / name;
        test::WriteBytes(file, "#!/bin/sh\n");
        fs::permissions(file, fs::perms::owner_all);
        return file.string();
    }

    // The order of the members matters: the protection is built on the secret store and the
    // entries on the protection, so each has to be declared after what it uses.
    test::TTempFolder folder;
    test::TFakeMessages messages;
    test::TScriptedSound sound;
    test::TFakeShell shell;
    std::vector<TFileRequest> requests;
    std::optional<std::string> chosen;
    TMemorySecretStore secrets;
    TPasswordProtection passwords{secrets};
    TEntryList entries{passwords};
    std::unique_ptr<TFrmOptions> dlg;
    TConnectionsPage* page = nullptr;
};

// ------------------------------------------------------------------ showing

TEST_F(ConnectionsPageTest, OpeningShowsTheFirstEntryAndItsFirstProgram) {
    Load(TwoPrograms);
    Open();
    EXPECT_EQ(W<QComboBox>("CbxConnections")->currentText(), "T-Online");
    EXPECT_EQ(W<QComboBox>("CbxConnections")->count(), 2);
    EXPECT_EQ(Text("EdtUserId"), "anna");
    // Key 2 holds 12, which is the index of this item in the list.
    EXPECT_EQ(W<QComboBox>("CbxTarif")->currentText(), "01910x T-Online");
    // The field shows two places, with "_" for the one not filled.
    EXPECT_EQ(W<QLineEdit>("EdtVorlaufZeit")->displayText(), "7_");
    EXPECT_EQ(W<QComboBox>("CbxLogdatei")->currentText(), "Monat"); // case ignored
    EXPECT_EQ(Programs(), (QStringList{"/usr/bin/mail", "/usr/bin/news"}));
    EXPECT_EQ(SelectedProgram(), 0);
    EXPECT_TRUE(W<QRadioButton>("RadConnected")->isChecked());
    EXPECT_TRUE(W<QRadioButton>("RadWindowMax")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("ChkCloseApps")->isChecked());
    EXPECT_EQ(Text("EdtParameter"), "-x");
    EXPECT_TRUE(DetailsEnabled());
    EXPECT_EQ(W<QLineEdit>("EdtPassword")->echoMode(), QLineEdit::Password);

    // The news program has 0, 1 and 0: start at dialling, minimised, not closed.
    W<QListWidget>("LbxPrograms")->setCurrentRow(1);
    EXPECT_TRUE(W<QRadioButton>("RadDial")->isChecked());
    EXPECT_TRUE(W<QRadioButton>("RadWindowMin")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("ChkCloseApps")->isChecked());
    EXPECT_EQ(Text("EdtParameter"), "");

    W<QComboBox>("CbxConnections")->setCurrentIndex(1);
    EXPECT_EQ(Text("EdtUserId"), "bert");
    // Arcor's section has no key 2, so the zone falls back to index 0.
    EXPECT_EQ(W<QComboBox>("CbxTarif")->currentIndex(), 0);
    EXPECT_TRUE(Programs().isEmpty());
    EXPECT_FALSE(W<QToolButton>("BtnDelete")->isEnabled());
    EXPECT_FALSE(DetailsEnabled());
}

TEST_F(ConnectionsPageTest, ZoneChoiceHasTheFourteenZonesAndThenTheRuleSet) {
    auto* zone = W<QComboBox>("CbxTarif");
    // Indexes 0 to 13 are zones, counting "(Kontextmenü)" as the first; index 14 is the rule set
    // item.
    ASSERT_EQ(zone->count(), 15);
    EXPECT_EQ(zone->itemText(0), "(Kontextmenü)");
    EXPECT_EQ(zone->itemText(7), "01901x/2x/3x/5x");
    EXPECT_EQ(zone->itemText(11), "CityPlus");
    EXPECT_EQ(zone->itemText(13), "01910x T-Online + CityPlus");
    EXPECT_EQ(zone->itemText(14), "Regelsatz...");
}

TEST_F(ConnectionsPageTest, AnEntrysRuleSetIsShownInsteadOfItsZone) {
    // UTF-8 with its byte-order mark, as an INI file holding such a name is written.
    Load("\xEF\xBB\xBF[T-Online]\r\n2=2\r\nRegelsatz=Ночь.rst\r\n[Arcor]\r\n2=14\r\n");
    Open();
    auto* zone = W<QComboBox>("CbxTarif");
    // The section also has zone 2, but the rule set takes precedence in the display.
    EXPECT_EQ(zone->currentIndex(), 14);
    EXPECT_EQ(zone->currentText(), "Regelsatz: Ночь.rst");
    // Zone 14 is no zone; the item behind the zones is the rule set's only.
    W<QComboBox>("CbxConnections")->setCurrentIndex(1);
    EXPECT_EQ(zone->currentIndex(), -1);
    EXPECT_EQ(zone->itemText(14), "Regelsatz...");
    W<QComboBox>("CbxConnections")->setCurrentIndex(0);
    EXPECT_EQ(zone->currentText(), "Regelsatz: Ночь.rst");
    // Showing a rule set selects the same item that asks for a file when the user picks it, so
    // showing an entry must not open the chooser.
    EXPECT_TRUE(requests.empty());
}

TEST_F(ConnectionsPageTest, TheRuleSetItemAsksForAFileAndABuiltInZoneDropsIt) {
    Load(TwoPrograms); // T-Online: zone 12
    Open();
    auto* zone = W<QComboBox>("CbxTarif");
    zone->setFocus();
    const std::string file = (folder.Path() / "Тарифы" / "Ночь и день.rst").string();
    chosen = file;
    // Moves from index 12 to 13, still a built-in zone, so nothing is asked. The next key press
    // reaches index 14.
    QTest::keyClick(zone, Qt::Key_Down);
    EXPECT_TRUE(requests.empty());
    QTest::keyClick(zone, Qt::Key_Down);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Regelsätze (*.rst)");
    EXPECT_FALSE(requests[0].executableOnly);
    EXPECT_EQ(Profile(0).RuleSetFile(), file);
    // The zone recorded is the one last passed through, 13, and not the 12 that was loaded.
    EXPECT_EQ(Profile(0).Field(pfZoneIndex), "13"); // the zone to go back to
    EXPECT_EQ(zone->currentIndex(), 14);
    EXPECT_EQ(zone->currentText(), "Regelsatz: Ночь и день.rst");
    EXPECT_EQ(Profile(1).RuleSetFile(), "");

    // A built-in zone drops it; a cancelled choice changes nothing.
    chosen.reset();
    // Up goes from 14 to 13 and drops the file. Down asks again, and the cancelled choice puts the
    // display back on 13.
    QTest::keyClick(zone, Qt::Key_Up);
    QTest::keyClick(zone, Qt::Key_Down);
    ASSERT_EQ(requests.size(), 2u);
    // The file was dropped one step before, so there is nothing to propose.
    EXPECT_EQ(requests[1].proposed, "");
    EXPECT_EQ(Profile(0).RuleSetFile(), "");
    EXPECT_EQ(zone->currentText(), "01910x T-Online + CityPlus");
    EXPECT_EQ(zone->itemText(14), "Regelsatz...");
    EXPECT_EQ(Profile(0).Field(pfZoneIndex), "13");

    chosen = file;
    QTest::keyClick(zone, Qt::Key_Down);
    chosen.reset();
    // Setting the index from code is not a choice by the user, so unlike the Up key above it
    // leaves the rule set in the profile. The next Down therefore proposes that file, and
    // cancelling keeps it.
    zone->setCurrentIndex(13);
    QTest::keyClick(zone, Qt::Key_Down); // proposes the file, cancelled: kept
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[3].proposed, file);
    EXPECT_EQ(Profile(0).RuleSetFile(), file);
    EXPECT_EQ(zone->currentText(), "Regelsatz: Ночь и день.rst");
}

struct TSectionCase {
    const char* name;
    std::string ini;
    QString userId;
    QStringList programs;
};

// Lets GoogleTest print the case name for a parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const TSectionCase& c) {
    return out << c.name;
}

class PageSectionTest : public ConnectionsPageTest,
                        public ::testing::WithParamInterface<TSectionCase> {};

TEST_P(PageSectionTest, ShowsWhatTheSectionHolds) {
    Load(GetParam().ini);
    Open();
    EXPECT_EQ(W<QLineEdit>("EdtUserId")->text(), GetParam().userId);
    EXPECT_EQ(Programs(), GetParam().programs);
    // The delete button and the details follow one condition: whether the entry has a program at
    // all.
    const bool some = !GetParam().programs.isEmpty();
    EXPECT_EQ(W<QToolButton>("BtnDelete")->isEnabled(), some);
    EXPECT_EQ(DetailsEnabled(), some);
}

// One program in keys 5 to 9, with nothing at key 10, where the next would begin.
const std::string MailKeys = "5=/usr/bin/mail\r\n6=0\r\n7=0\r\n8=0\r\n9=\r\n";

// The program list ends where the next block has no file name, and also at "~": in that case a
// complete looking block follows from key 11 on and must not appear. A section found under
// different case counts as the entry's own, and an entry without a section shows empty fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageSectionTest,
    ::testing::Values(
        TSectionCase{"NoSection", "[Arcor]\r\n0=bert\r\n", "", {}},
        TSectionCase{
            "Key10Missing", "[T-Online]\r\n0=anna\r\n" + MailKeys, "anna", {"/usr/bin/mail"}},
        TSectionCase{"TildeAt10",
                     "[T-Online]\r\n" + MailKeys +
                         "10=~\r\n11=/usr/bin/b\r\n12=0\r\n13=0\r\n14=0\r\n15=\r\n",
                     "",
                     {"/usr/bin/mail"}},
        TSectionCase{
            "OtherCase", "[t-ONLINE]\r\n0=carl\r\n" + MailKeys, "carl", {"/usr/bin/mail"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionsPageTest, MissingSectionShowsTheDefaults) {
    Load("");
    Open();
    // Five values and no programs: user name, password, zone, lead time and log file.
    EXPECT_EQ(Profile(0).Lines(), (std::vector<std::string>{"", "", "0", "0", "(Kontextmenü)"}));
    EXPECT_EQ(W<QComboBox>("CbxTarif")->currentText(), "(Kontextmenü)");
    EXPECT_EQ(W<QComboBox>("CbxLogdatei")->currentText(), "(Kontextmenü)");
    EXPECT_EQ(W<QLineEdit>("EdtVorlaufZeit")->displayText(), "0_");
}

TEST_F(ConnectionsPageTest, LogFileChoicesAreRebuiltAndAnUnknownFileShowsNone) {
    Load(TwoPrograms);
    Open();
    // "monat" is not among the new choices, so nothing is selected, but the profile must keep its
    // value. Otherwise rebuilding the list would lose a setting the user never touched.
    page->SetLogFileChoices({"(Kontextmenü)", "Jahr"});
    auto* log = W<QComboBox>("CbxLogdatei");
    EXPECT_EQ(log->count(), 2);
    EXPECT_EQ(log->currentIndex(), -1);
    EXPECT_EQ(Profile(0).Field(pfLogFile), "monat");
    // The value is found again without regard to case, and the profile keeps its own spelling.
    page->SetLogFileChoices({"(Kontextmenü)", "MONAT"});
    EXPECT_EQ(log->currentText(), "MONAT");
    EXPECT_EQ(Profile(0).Field(pfLogFile), "monat");
}

// ------------------------------------------------------------------ committing

TEST_F(ConnectionsPageTest, EditsGoIntoTheShownProfileAtOnce) {
    Load(TwoPrograms);
    Open();
    auto* user = W<QLineEdit>("EdtUserId");
    user->clear();
    QTest::keyClicks(user, "Joerg");
    auto* zone = W<QComboBox>("CbxTarif");
    zone->setFocus();
    QTest::keyClick(zone, Qt::Key_Up); // from "01910x T-Online" to "CityPlus"
    auto* lead = W<QLineEdit>("EdtVorlaufZeit");
    lead->setFocus();
    // The typed digits replace the 7 instead of being added to it.
    lead->selectAll();
    QTest::keyClicks(lead, "42");
    auto* log = W<QComboBox>("CbxLogdatei");
    log->setFocus();
    QTest::keyClick(log, Qt::Key_Down); // "Jahr"
    EXPECT_EQ(Profile(0).Field(pfUserId), "Joerg");
    EXPECT_EQ(Profile(0).Field(pfZoneIndex), "11");
    EXPECT_EQ(Profile(0).Field(pfLeadTime), "42");
    EXPECT_EQ(Profile(0).Field(pfLogFile), "Jahr");

    // The clicks below have to reach this second program; the checks on the first one catch a
    // write to the wrong row.
    W<QListWidget>("LbxPrograms")->setCurrentRow(1);
    W<QRadioButton>("RadConnected")->click();
    W<QRadioButton>("RadWindowMax")->click();
    W<QCheckBox>("ChkCloseApps")->click();
    QTest::keyClicks(W<QLineEdit>("EdtParameter"), "--quiet");
    // The buttons are stored as numbers in text form: "1" for after login and "2" for maximised.
    EXPECT_EQ(Profile(0).Program(1).StartMoment, "1");
    EXPECT_EQ(Profile(0).Program(1).WindowMode, "2");
    EXPECT_EQ(Profile(0).Program(1).CloseAtEnd, "1");
    EXPECT_EQ(Profile(0).Program(1).Parameters, "--quiet");
    // The first program is untouched.
    EXPECT_EQ(Profile(0).Program(0).Parameters, "-x");
    EXPECT_EQ(Profile(0).Program(0).WindowMode, "2");

    // Another entry: its own values, the first keeps its edits.
    W<QComboBox>("CbxConnections")->setCurrentIndex(1);
    // The digit is added to the name loaded, "bert", which gives "bert2".
    QTest::keyClicks(W<QLineEdit>("EdtUserId"), "2");
    EXPECT_EQ(Profile(1).Field(pfUserId), "bert2");
    EXPECT_EQ(Profile(0).Field(pfUserId), "Joerg");
}

TEST_F(ConnectionsPageTest, ClicksWithoutASelectedProgramWriteNothing) {
    Load(TwoPrograms);
    Open();
    const auto before = Profile(0).Lines();
    // The row stays current without being selected, so this also checks that the page writes by
    // selection.
    W<QListWidget>("LbxPrograms")->clearSelection();
    W<QRadioButton>("RadDial")->click();
    W<QRadioButton>("RadWindowNormal")->click();
    W<QCheckBox>("ChkCloseApps")->click();
    QTest::keyClicks(W<QLineEdit>("EdtParameter"), "x");
    W<QToolButton>("BtnDelete")->click();
    EXPECT_EQ(Profile(0).Lines(), before);
}

TEST_F(ConnectionsPageTest, PasswordIsStoredProtectedWhenTheFieldIsLeft) {
    Load(TwoPrograms);
    Open();
    auto* field = W<QLineEdit>("EdtPassword");
    field->setFocus();
    QTest::keyClicks(field, "geheim");
    // Unlike the other fields, the password is not written with each key; the profile is still
    // empty while the field has the focus.
    EXPECT_EQ(Profile(0).Field(pfPassword), "");
    // Moving the focus away is what stores the password.
    W<QLineEdit>("EdtUserId")->setFocus();
    Settle();
    const std::string stored = Profile(0).Field(pfPassword);
    // The profile holds the protected form; the plain text comes back only through RevealPassword.
    EXPECT_TRUE(IsProtectedPassword(stored)) << stored;
    EXPECT_EQ(entries.RevealPassword(0), "geheim");
    EXPECT_TRUE(field->placeholderText().isEmpty());

    // Shown again (revealed) after another entry was shown.
    W<QComboBox>("CbxConnections")->setCurrentIndex(1);
    EXPECT_EQ(field->text(), "");
    W<QComboBox>("CbxConnections")->setCurrentIndex(0);
    EXPECT_EQ(field->text(), "geheim");
}

TEST_F(ConnectionsPageTest, PasswordTypedBeforeOkIsSavedAndTheFieldEmptiedOnClosing) {
    Load(TwoPrograms);
    Open();
    auto* field = W<QLineEdit>("EdtPassword");
    field->setFocus();
    QTest::keyClicks(field, "geheim");
    TIniFile ini(IniPath());
    // The focus is still in the field, so saving itself has to take over the password that has not
    // been stored yet.
    ASSERT_TRUE(page->SaveProfiles(ini));
    // Key "1" is the password of the section.
    EXPECT_TRUE(IsProtectedPassword(ini.ReadString("T-Online", "1", "")));
    EXPECT_EQ(test::ReadBytes(IniPath()).find("geheim"), std::string::npos);
    dlg->hide();
    // Emptying the field on closing must not count as an edit: the stored password is still there
    // afterwards.
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(entries.RevealPassword(0), "geheim");
}

TEST_F(ConnectionsPageTest, WithoutKeyringNoPasswordIsStoredAndTheFieldSaysSo) {
    // Set before the page loads and opens, since the placeholder is expected as soon as the page
    // is shown.
    secrets.mode = TMemorySecretStore::TMode::Absent;
    Load(TwoPrograms);
    Open();
    auto* field = W<QLineEdit>("EdtPassword");
    EXPECT_EQ(field->placeholderText().toStdString(), NoKeyringPlaceholder);
    field->setFocus();
    QTest::keyClicks(field, "geheim");
    W<QLineEdit>("EdtUserId")->setFocus();
    Settle();
    EXPECT_EQ(Profile(0).Field(pfPassword), "");
    // The rejected text is removed, which also brings the placeholder back into view, as a line
    // edit shows it only while empty.
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->placeholderText().toStdString(), NoKeyringPlaceholder);
}

// ------------------------------------------------------------------ programs

TEST_F(ConnectionsPageTest, AddedProgramIsAppendedSelectedAndShown) {
    Load(TwoPrograms);
    Open();
    chosen = ExecutableFile("tool");
    W<QToolButton>("BtnAdd")->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Programm wählen");
    EXPECT_EQ(Profile(0).ProgramCount(), 3);
    EXPECT_EQ(Profile(0).Program(2).FileName, *chosen);
    // The last line is the new program's parameters, so its block of five is complete even though
    // the text is empty.
    EXPECT_EQ(Profile(0).Lines().back(), "");
    EXPECT_EQ(SelectedProgram(), 2);
    // A new program starts at dialling, in a normal window and without the closing mark.
    EXPECT_TRUE(W<QRadioButton>("RadDial")->isChecked());
    EXPECT_TRUE(W<QRadioButton>("RadWindowNormal")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("ChkCloseApps")->isChecked());
    EXPECT_EQ(Text("EdtParameter"), "");

    // The next choice starts at the file chosen last.
    chosen.reset();
    W<QToolButton>("BtnAdd")->click();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].proposed, Profile(0).Program(2).FileName);
    // The second choice was cancelled, so the count stays at three.
    EXPECT_EQ(Profile(0).ProgramCount(), 3);
}

TEST_F(ConnectionsPageTest, RemovingKeepsThePositionOrMovesToTheNewLast) {
    Load(TwoPrograms);
    Open();
    chosen = ExecutableFile("third");
    W<QToolButton>("BtnAdd")->click();
    // Of mail, news and third, row 1 is news. Removing it moves third up to row 1, which stays
    // selected. Removing that leaves no row 1, so the selection goes to row 0.
    W<QListWidget>("LbxPrograms")->setCurrentRow(1);
    W<QToolButton>("BtnDelete")->click();
    EXPECT_EQ(Programs(), (QStringList{"/usr/bin/mail", QString::fromStdString(*chosen)}));
    EXPECT_EQ(SelectedProgram(), 1);
    EXPECT_EQ(Profile(0).Program(1).FileName, *chosen);
    W<QToolButton>("BtnDelete")->click();
    EXPECT_EQ(Programs(), QStringList{"/usr/bin/mail"});
    EXPECT_EQ(SelectedProgram(), 0);
    EXPECT_TRUE(W<QRadioButton>("RadConnected")->isChecked()); // mail's own values
}

TEST_F(ConnectionsPageTest, RemovingTheOnlyProgramLeavesNothingSelectedAndDisabled) {
    Load("[T-Online]\r\n" + MailKeys);
    Open();
    ASSERT_TRUE(W<QToolButton>("BtnDelete")->isEnabled());
    W<QToolButton>("BtnDelete")->click();
    EXPECT_TRUE(Programs().isEmpty());
    EXPECT_EQ(SelectedProgram(), -1);
    // The connection's own five values remain; the program's five are gone.
    EXPECT_EQ(Profile(0).Lines().size(), 5u);
    EXPECT_FALSE(W<QToolButton>("BtnDelete")->isEnabled());
    EXPECT_FALSE(DetailsEnabled());
    // Adding has to stay possible, as it is the way out of an empty list.
    EXPECT_TRUE(W<QToolButton>("BtnAdd")->isEnabled());
}

// ------------------------------------------------------------------ enabling

class ConfiguredPageTest : public ConnectionsPageTest {
protected:
    void SetUp() override {
        ConnectionsPageTest::SetUp();
        controls = std::make_unique<TOptionsControls>(*dlg);
        store = std::make_unique<TConfigStore>(*controls, rig.counter, rig.log, storeMessages,
                                               rig.clock, ProgramPathsIn(folder.Path()));
        // Done before any load, with no arguments.
        store->ParseCommandLine({});
        // The store calls these with its own INI object, so profiles and general settings are read
        // from and written to one file together.
        store->SetProfileHooks([this](TIniFile& ini) { page->LoadProfiles(ini); },
                               [this](TIniFile& ini) { return page->SaveProfiles(ini); });
    }
    void TearDown() override {
        // The store goes first: it works on the dialog through the controls, and its hooks use the
        // page.
        store.reset();
        ConnectionsPageTest::TearDown();
    }
    void LoadSettings(const std::string& konfiguration) {
        // TwoPrograms begins with its own section header, so the settings text must end with a
        // line break and may be empty.
        test::WriteBytes(IniPath(), "[Konfiguration]\r\n" + konfiguration + TwoPrograms);
        ASSERT_TRUE(store->Load(false));
    }

    test::TCounterRig rig;
    test::TFakeMessages storeMessages;
    std::unique_ptr<TOptionsControls> controls;
    std::unique_ptr<TConfigStore> store;
};

TEST_F(ConfiguredPageTest, WithoutMonitoringOnlyItsBoxIsUsable) {
    LoadSettings("Automatik=0\r\n");
    Open();
    ASSERT_FALSE(dlg->Checked(TCtl::ChkAutomatik));
    auto* tab = W<QWidget>("TabConnections");
    int checkedControls = 0;
    for (QWidget* w : tab->findChildren<QWidget*>()) {
        // Limited to kinds of widget the user reads or operates; frames and other containers may
        // stay enabled.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w) ||
                             qobject_cast<QLabel*>(w);
        // Widgets without a name are skipped, such as the inner parts of compound widgets.
        if (!control || w->objectName().isEmpty())
            continue;
        ++checkedControls;
        EXPECT_EQ(w->isEnabled(), w->objectName() == "ChkAutomatik")
            << w->objectName().toStdString();
    }
    // Keeps the loop from passing without having checked anything, for instance if the tab's
    // controls were no longer found.
    EXPECT_GE(checkedControls, 30);

    // Switched on, everything follows, the details with the program shown.
    W<QCheckBox>("ChkAutomatik")->click();
    EXPECT_TRUE(W<QComboBox>("CbxConnections")->isEnabled());
    EXPECT_TRUE(W<QToolButton>("BtnDelete")->isEnabled());
    EXPECT_TRUE(DetailsEnabled());
    // Switched off again, the delete button and details must follow although a program is still
    // selected.
    W<QCheckBox>("ChkAutomatik")->click();
    EXPECT_FALSE(W<QToolButton>("BtnDelete")->isEnabled());
    EXPECT_FALSE(DetailsEnabled());
}

TEST_F(ConfiguredPageTest, RedialSwitchesTheIntervalAndTheErrorMessages) {
    LoadSettings("WahlWdh=1\r\n");
    Open();
    EXPECT_TRUE(W<QLineEdit>("EdtRedial")->isEnabled());
    // Error messages are not shown while redial is on, so their box is locked; the two settings
    // swap when redial is clicked off.
    EXPECT_FALSE(W<QCheckBox>("ChkShowError")->isEnabled());
    W<QCheckBox>("ChkRedial")->click();
    EXPECT_FALSE(W<QLineEdit>("EdtRedial")->isEnabled());
    EXPECT_TRUE(W<QCheckBox>("ChkShowError")->isEnabled());
}

TEST_F(ConfiguredPageTest, CancelRestoresTheStoredUserName) {
    LoadSettings("");
    Open();
    auto* user = W<QLineEdit>("EdtUserId");
    QTest::keyClicks(user, "-edited");
    W<QToolButton>("BtnDelete")->click();
    // The edit is already in the profile before any button is pressed, so Cancel alone cannot undo
    // it; the values come back with the load from the file below.
    ASSERT_EQ(Profile(0).Field(pfUserId), "anna-edited");
    W<QPushButton>("BtnCancel")->click();
    ASSERT_FALSE(dlg->isVisible());
    ASSERT_TRUE(store->Load(false));
    EXPECT_EQ(Profile(0).Field(pfUserId), "anna");
    // The program removed before Cancel is back as well.
    EXPECT_EQ(Profile(0).ProgramCount(), 2);
    Open();
    EXPECT_EQ(user->text(), "anna");
    EXPECT_EQ(Programs().size(), 2);
}

TEST_F(ConfiguredPageTest, OkSavesTheEditedProfile) {
    LoadSettings("");
    Open();
    QTest::keyClicks(W<QLineEdit>("EdtUserId"), "-neu");
    W<QPushButton>("BtnOK")->click();
    ASSERT_FALSE(dlg->isVisible());
    // The button closes the dialog; writing the file is a separate step that the test takes
    // itself.
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(TIniFile(IniPath()).ReadString("T-Online", "0", ""), "anna-neu");
    // Key 14 holds the second program's parameters. The default "missing" tells an absent key from
    // one written with an empty value, and the latter is required.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("T-Online", "14", "missing"), "");
}

TEST_F(ConfiguredPageTest, OkSavesTheChosenRuleSetAndABuiltInZoneRemovesIt) {
    LoadSettings("");
    Open();
    const std::string file = (folder.Path() / "Ночь.rst").string();
    chosen = file;
    auto* zone = W<QComboBox>("CbxTarif");
    zone->setFocus();
    // End jumps to the last item, the rule set, and so opens the chooser.
    QTest::keyClick(zone, Qt::Key_End);
    W<QPushButton>("BtnOK")->click();
    ASSERT_FALSE(dlg->isVisible());
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(TIniFile(IniPath()).ReadString("T-Online", "Regelsatz", ""), file);
    // The zone stays at 12, because End went from there straight to the rule set without passing
    // through 13.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("T-Online", "2", ""), "12");

    ASSERT_TRUE(store->Load(false));
    Open();
    EXPECT_EQ(zone->currentText(), "Regelsatz: Ночь.rst");
    zone->setFocus();
    // Home selects index 0, a built-in choice, so the rule set has to go.
    QTest::keyClick(zone, Qt::Key_Home);
    W<QPushButton>("BtnOK")->click();
    ASSERT_TRUE(store->Save());
    // Getting the default back shows that the key was removed and not just emptied.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("T-Online", "Regelsatz", "missing"), "missing");
    EXPECT_EQ(TIniFile(IniPath()).ReadString("T-Online", "2", ""), "0");
}

} // namespace
} // namespace kostolux
