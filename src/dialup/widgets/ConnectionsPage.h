// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The connection profiles on the options dialog's page "&DFÜ-Netzwerk-Verbindungen", below
// the general dial-up options the dialog has itself.
//
// Edits go into the profile of the entry shown at once: the text fields at each change
// (the dialog's OK and Cancel leave the focus where it is, so leaving a field cannot be
// relied on), the password when its field is left, when another entry is shown, when the
// dialog closes and before the profiles are saved, so that the keyring is not asked at
// every keystroke. The password is revealed only while the dialog is shown; its field is
// emptied when the dialog closes.

#include "dialup/EntryList.h"
#include "dialup/Passwords.h"
#include "settings/widgets/MaskedText.h"

#include <QObject>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;
class QWidget;

namespace kostolux {

class TFrmOptions;
class TIniFile;

inline constexpr const char* NoKeyringPlaceholder =
    "kein Schlüsselbund – Passwort wird bei jedem Wählen erfragt";

class TConnectionsPage final : public QObject {
public:
    // Fills options.ConnectionsArea(), which owns the page.
    TConnectionsPage(TFrmOptions& options, TEntryList& entries, TPasswordProtection& passwords);

    // After the entry list was built at start-up: the entry chooser lists the entries, the
    // page is enabled when there is one.
    void EntriesChanged();

    // For TConfigStore::SetProfileHooks: the entries' sections read and written, the page
    // kept in step.
    void LoadProfiles(const TIniFile& ini);
    bool SaveProfiles(TIniFile& ini);

    // CbxLogdatei's items: "(Kontextmenü)" and the log files' base names.
    void SetLogFileChoices(const std::vector<std::string>& choices);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(QWidget* area);
    bool Monitoring() const;
    TConnectionProfile* ShownProfile();

    // Handlers
    void FormShow();
    void FormHide();
    void CbxConnectionsChange();
    void ShowProfile();
    void LbxProgramsClick();
    void ShowProgram(int index);
    void EdtUserIdExit();
    void CbxPasswordExit();
    void CbxTarifExit();
    void EdtVorlaufZeitExit();
    void CbxLogdateiExit();
    void EdtParameterExit();
    void RadDialClick();
    void RadWindowNormalClick();
    void ChkCloseAppsClick();
    void BtnAddClick();
    void BtnDeleteClick();
    void UpdateProgramControls();
    void EnableProgramControls(bool enabled);
    // The zone, or the entry's rule set when it has one.
    void ShowZone(const TConnectionProfile& profile);
    void SelectLogFile(const std::string& logFile);
    int SelectedProgram() const;

    TFrmOptions& options_;
    TEntryList& entries_;
    TPasswordProtection& passwords_;
    int shownEntry_ = -1;
    bool passwordEdited_ = false;

    QComboBox* cbxConnections_ = nullptr;
    QLineEdit* edtUserId_ = nullptr;
    QLineEdit* edtPassword_ = nullptr;
    QComboBox* cbxTarif_ = nullptr;
    QComboBox* cbxLogdatei_ = nullptr;
    QLineEdit* edtVorlaufZeit_ = nullptr;
    QListWidget* lbxPrograms_ = nullptr;
    QToolButton* btnAdd_ = nullptr;
    QToolButton* btnDelete_ = nullptr;
    QLabel* lblParameter_ = nullptr;
    QLineEdit* edtParameter_ = nullptr;
    QLabel* lblWindow_ = nullptr;
    QRadioButton* radWindowNormal_ = nullptr;
    QRadioButton* radWindowMin_ = nullptr;
    QRadioButton* radWindowMax_ = nullptr;
    QLabel* lblZeitpunkt_ = nullptr;
    QRadioButton* radDial_ = nullptr;
    QRadioButton* radConnected_ = nullptr;
    QLabel* lblRadConnected_ = nullptr;
    QCheckBox* chkCloseApps_ = nullptr;
    QButtonGroup* windowMode_ = nullptr;
    QButtonGroup* startMoment_ = nullptr;
};

} // namespace kostolux
