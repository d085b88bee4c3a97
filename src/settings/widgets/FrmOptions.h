// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Controls.h"
#include "settings/widgets/FileChooser.h"
#include "settings/widgets/MaskedText.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace kostolux {

class IMessages;
class IShell;
class ISound;

// What the dialog does outside itself.
struct TOptionsHooks final {
    std::function<void()> resetCityPlus; // used CityPlus units := 0 (at OK)
    std::function<void()> resetTOnline;  // used T-Online free minutes := 0 (at OK)
    // ChkAusblendenClick: the display shows or hides its start/stop button.
    std::function<void(bool hidden)> startStopHiddenChanged;
    // ChkAutomatikClick, for what lives outside the dialog (the "Verbinden" submenu).
    std::function<void(bool on)> monitoringChanged;
    TFileChooser chooseFile; // empty: the desktop's file dialog
};

// "Info/Optionen": the pages Info, Allgemein, Signale and DFÜ-Netzwerk-Verbindungen. Its
// controls hold the general settings for the whole run; the program reads and writes them
// through the IControlStore-like methods below.
class TFrmOptions final : public QDialog {
public:
    TFrmOptions(IMessages& messages, ISound& sound, IShell& shell, TOptionsHooks hooks,
                QWidget* parent = nullptr);
    ~TFrmOptions() override;
    // Replaces the hooks: those that reach objects created after the dialog are handed in
    // once these exist (the dialog's own set-up runs its handlers before).
    void SetHooks(TOptionsHooks hooks) { hooks_ = std::move(hooks); }

    // The option controls (ChkImmerVorne ... ChkShowError) as settings; other TCtl values
    // read as false / "" / -1 / disabled and are ignored when set. Setting runs the
    // control's handler as a click would.
    bool Checked(TCtl ctl) const;
    void SetChecked(TCtl ctl, bool checked);
    std::string Text(TCtl ctl) const; // SettingText for masked fields
    void SetText(TCtl ctl, const std::string& text);
    int ItemIndex(TCtl ctl) const;
    void SetItemIndex(TCtl ctl, int index);
    // The control's own enabled state, whatever its page is.
    bool Enabled(TCtl ctl) const;
    // The text of an edit field as the setting holds it (what the input mask keeps).
    std::string SettingText(TCtl ctl) const;

    // The widget holding a setting; nullptr for controls of other windows.
    QWidget* Control(TCtl ctl) const;

    // The page "&DFÜ-Netzwerk-Verbindungen" is usable once a dial-up entry exists.
    void SetConnectionsPageEnabled(bool enabled);
    // false when the dial-up service cannot list entries at all: monitoring stays off.
    void SetDialUpAvailable(bool available);
    // Room below the general dial-up options for the connection profiles.
    QWidget* ConnectionsArea() const { return connectionsArea_; }
    // A page of a feature of its own, behind the others; the dialog owns it.
    void AddPage(QWidget* page, const QString& caption);
    // A control usable only while "DFÜ-Netzwerk-Aktivität überwachen" is checked.
    void AddMonitoringControl(QWidget* control);
    // "Programm wählen", shared with the profile page (which proposes LastProgram()); only
    // an executable file is taken.
    std::optional<std::string> ChooseProgram(const std::string& proposed);
    const std::string& LastProgram() const { return lastProgram_; }
    // The hooks' chooser, else the desktop's file dialog.
    std::optional<std::string> ChooseFile(const TFileRequest& request);

    void accept() override;
    void done(int result) override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TSignalRow final {
        int number = 0; // 1 unit end, 2 login, 3 amount, 4 online time, 5 connection end
        QFrame* panel = nullptr;
        QLabel* label = nullptr;
        QComboBox* kind = nullptr;
        QLineEdit* file = nullptr;
        QToolButton* choose = nullptr;
        QToolButton* play = nullptr;
        bool monitored = false; // rows of the dial-up monitoring
        const char* failText = "";
    };
    struct TMaskedEdit final {
        TCtl ctl;
        QLineEdit* edit;
        TFieldMask mask;
    };

    QWidget* BuildCommonPage();
    QWidget* BuildSoundPage();
    QWidget* BuildConnectionsPage();
    QFrame* BuildSignalRow(TSignalRow& row, QWidget* trigger);
    QCheckBox* NewCheck(TCtl ctl, const char* name, const QString& caption, QWidget* parent);
    QRadioButton* NewRadio(TCtl ctl, const char* name, const QString& caption, QWidget* parent);
    QLineEdit* NewMaskedEdit(TCtl ctl, const char* name, TFieldMask mask, int width,
                             QWidget* parent);
    QToolButton* NewToolButton(const QString& name, const QString& hint, QWidget* parent);
    template <class T> T* Find(TCtl ctl) const;
    const TMaskedEdit* Masked(const QObject* edit) const;

    // Handlers
    void FormShow();
    void ChkWindowDisplayClick();
    void ChkAutomatikClick();
    void ChkRedialClick();
    void CbxSoundChange(TSignalRow& row);
    void BtnSoundClick(TSignalRow& row);
    void BtnPlayClick(const TSignalRow& row);
    void BtnResetCPClick();
    void BtnResetTOnlineClick();
    void BtnBilanzoClick();
    void BtnOKClick();

    // Leaving a masked field: the mask's check, then the field's own (EdtCPTagExit,
    // EdtCPEinheitenExit). false: the field must keep the focus.
    void EnterField(QLineEdit* edit);
    bool LeaveField(QLineEdit* edit);
    void RunPendingLeave();
    bool CheckRange(TCtl ctl, int highest, const char* message);
    void ReturnFocus(QLineEdit* edit);
    bool LeaveForOk();

    IMessages& messages_;
    ISound& sound_;
    IShell& shell_;
    TOptionsHooks hooks_;

    QTabWidget* pages_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QWidget* connectionsArea_ = nullptr;
    QButtonGroup* titleFormat_ = nullptr;
    QButtonGroup* lineType_ = nullptr;
    std::unordered_map<TCtl, QWidget*> controls_;
    std::vector<TMaskedEdit> masked_;
    std::vector<QWidget*> monitoringControls_;
    std::array<TSignalRow, 5> rows_{}; // by signal number - 1
    bool iconsSet_ = false;
    std::string lastProgram_;

    bool pendingResetCityPlus_ = false;
    bool pendingResetTOnline_ = false;
    int startDayOnEnter_ = 0;

    QLineEdit* entered_ = nullptr; // the masked field the focus is in, until it is left
    QString enteredDisplay_;       // what it showed on entering (Esc brings it back)
    QLineEdit* leaving_ = nullptr; // left, not yet checked
    bool checking_ = false;
    QTimer leaveTimer_;
};

} // namespace kostolux
