// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ChargeCounter.h"
#include "core/ConnectionMonitor.h"
#include "core/CounterPorts.h"
#include "core/DeferredDialUp.h"
#include "core/DialUp.h"
#include "core/Dialogs.h"
#include "core/Processes.h"
#include "core/RuleSetChoice.h"
#include "core/SecretStore.h"
#include "core/SystemClock.h"
#include "dialup/AutoHangUp.h"
#include "dialup/Dialer.h"
#include "log/ConnectionLog.h"
#include "platform/Shell.h"
#include "platform/WindowTitles.h"
#include "settings/ConfigStore.h"
#include "settings/CostLimitOptions.h"
#include "settings/ProgramFolder.h"

#include <QObject>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QTimer;

namespace kostolux {

class TControlCounterSettings;
class TFrmMain;
class TFrmOptions;
class TOptionsHolder;
class TFrmTarif;
class TMainControls;
class TQtMessages;
class TTitleBarDisplay;
class TTrayIcon;
class TNameHistoryPrompt;
class TConnectionsPage;
class TDialUpControl;
class TEntryList;
class TPasswordProtection;
class TControlRedialSettings;
class TRedialDialogPrompt;
class TPasswordDialogPrompt;
class TMinutesInputBox;
class TProgramMessages;
class TCostLimitPage;
class TCostLimitGuard;
class TMenuController;
class THangUpTimer;

// The desktop services the program uses; tests hand in fakes.
struct TDesktopServices final {
    std::unique_ptr<IClock> clock;
    std::unique_ptr<ISound> sound;
    std::unique_ptr<IShell> shell;
    std::unique_ptr<IWindowTitles> windowTitles;
    std::unique_ptr<IMessages> messages; // null: message boxes on the screen
    std::function<bool()> trayAvailable; // null: ask the desktop
    std::unique_ptr<IDialUp> dialUp;     // null: as KOSTOLUX_DFUE says
    std::unique_ptr<ISecretStore> secrets;
    std::unique_ptr<IProcessStarter> processes;
};

// The real ones of this desktop.
TDesktopServices DesktopServices();

// Owns the display window and everything that lives as long: settings, counter, log,
// tray icon, the tick. Start-up and shutdown run in the fixed order of the program.
class TKostolux final : public QObject, public IMainWindow {
    Q_OBJECT
public:
    TKostolux(TProgramPaths paths, std::vector<std::string> arguments,
              TDesktopServices services = DesktopServices());
    ~TKostolux() override;

    // Runs the start-up; false when the program must end at once (unreadable settings). The
    // dial-up service and the "/V:" dial follow once the display has been drawn, at the
    // latest with the first tick.
    bool StartUp();
    bool StartUpComplete() const { return startUpComplete_; }
    // The orderly end: settings saved, a running count's line completed. Runs once.
    void Shutdown();
    // A termination signal: open boxes are closed, and the program ends as above, during
    // the start-up as soon as that is through. Failures are told without waiting.
    void EndOnSignal();
    bool ShutDownDone() const { return shutDown_; }

    TFrmMain& FrmMain() const { return *frmMain_; }
    // Made when first asked for.
    TFrmOptions& FrmOptions() const;
    TFrmTarif& FrmTarif();
    TChargeCounter& Counter() const { return *counter_; }
    TTrayIcon& TrayIcon() const { return *trayIcon_; }

    // Menu handlers of the display window.
    void MnuMinimierenClick();
    void MnuKonfigurierenClick();
    void MnuTarifbersichtClick();
    void MnuBilanzoClick();
    void OpenHelpDocument(const std::string& fileName);
    // closed runs with the dialog's result before the display takes its style back.
    int ShowModalFromMenu(QDialog& dialog, const std::function<void(int)>& closed = {});
    bool FormCloseQuery();

    // IMainWindow
    bool IsMinimised() const override;
    void RestoreFromMinimised() override;
    bool WindowHidden() const override { return windowHidden_; }
    void ToggleHidden() override;
    void ShowInTitleBar(const std::string& text) override;
    void RestoreTitleBar() override;
    void CloseMainWindow() override;

    TDialUpControl& DialUpControl() const { return *dialUpControl_; }
    TEntryList& EntryList() const { return *entryList_; }

private:
    // The start-up, in this order.
    void CreateDisplay();
    void CreateDialogs();
    void CreateEntryList();
    void CreateLog();
    void CreateDialUpControl();
    void CreateCounter();
    void WireDisplay();
    void WireMenu();
    void ReadCommandLine();
    bool LoadSettings();
    void OpenLog();
    void LoadRuleSetMenu();
    void GiveRuleSetSources(TFrmTarif& overview);
    void ShowDisplay();
    void StartTick();
    void FinishOnceDrawn();
    // Then, from the event loop:
    void FinishStartUp(bool fromTick = false);
    void ConnectDialUp();
    void ListDialUpEntries();
    void DialAtStart();

    // The slot of Timer1.
    void Timer1Timer();
    void StartStopClick(bool fromMenuItem);
    static void CloseModalWindows();
    void UpdateDialSubmenu();
    void HideToTray(bool askedByUser);
    std::string HelpDocumentPath(const std::string& fileName) const;
    // The cost limit and the hang-up at the unit end, after each tick of the counter.
    void CostLimitTick();
    // The cost limit's settings, from its page once the options dialog is made.
    TCostLimitOptions CostLimitOptions() const;
    void SetCostLimitOptions(const TCostLimitOptions& options);
    std::array<std::string, 3> CostLimitUsage();
    std::vector<std::filesystem::path> CostLimitLogFiles() const;

    TProgramPaths paths_;
    std::vector<std::string> arguments_;
    std::unique_ptr<IClock> clockOwner_;
    const IClock& clock_;
    std::unique_ptr<ISound> sound_;
    std::unique_ptr<IShell> shell_;
    std::unique_ptr<IWindowTitles> windowTitles_;
    std::unique_ptr<IMessages> messages_;
    std::unique_ptr<TProgramMessages> boxes_; // what the counter, log and dial-up report
    std::function<bool()> trayAvailable_;
    std::unique_ptr<TFrmMain> frmMain_;
    std::unique_ptr<TOptionsHolder> options_;
    TFrmTarif* frmTarif_ = nullptr; // made when first shown
    int tariffDisplayKind_ = 0;     // until then
    std::unique_ptr<TMainControls> controls_;
    std::unique_ptr<TControlCounterSettings> settings_;
    // The menus and the hang-up timer outlive the log and the dial-up control that use them.
    TConnectionsPage* connectionsPage_ = nullptr;
    std::unique_ptr<TMenuController> menus_;
    std::unique_ptr<THangUpTimer> hangUpTimer_;
    std::unique_ptr<TNameHistoryPrompt> namePrompt_;
    std::unique_ptr<TConnectionLog> log_;
    std::unique_ptr<IDialUp> dialUpService_; // handed in; else made when connected
    std::unique_ptr<TDeferredDialUp> dialUp_;
    std::unique_ptr<ISecretStore> secrets_;
    std::unique_ptr<IProcessStarter> processes_;
    std::unique_ptr<TPasswordProtection> passwords_;
    std::unique_ptr<TEntryList> entryList_;
    std::unique_ptr<TControlRedialSettings> redialSettings_;
    std::unique_ptr<TRedialDialogPrompt> redialPrompt_;
    std::unique_ptr<TPasswordDialogPrompt> passwordPrompt_;
    std::unique_ptr<TMinutesInputBox> minutesInput_;
    TMonitorFlags monitorFlags_;
    std::unique_ptr<TDialUpControl> dialUpControl_;
    std::unique_ptr<IDialUpActions> monitorActions_;
    std::unique_ptr<TConnectionMonitor> monitor_;
    // The rule set of the zone menu, kept in an INI section of its own at once.
    static constexpr const char* RuleSetSection = "Regelsätze";
    static constexpr const char* RuleSetChosenKey = "Kontextmenü";
    std::unique_ptr<TRuleSetChoice> ruleSetChoice_;
    std::unique_ptr<TChargeCounter> counter_;
    std::unique_ptr<TConfigStore> config_;
    std::unique_ptr<TTitleBarDisplay> titleBar_;
    TCostLimitPage* costLimitPage_ = nullptr; // with the options dialog
    TCostLimitOptions costLimitOptions_;      // until then
    std::optional<std::vector<std::string>> profileLogChoices_;
    std::unique_ptr<TCostLimitGuard> costLimit_;
    std::string costLimitStatus_; // "Limit: ..." for the tray tooltip
    std::string unreadableLimitTold_;
    TTrayIcon* trayIcon_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool windowHidden_ = false;
    bool started_ = false;
    bool startUpComplete_ = false;
    bool shutDown_ = false;
    bool endRequested_ = false;
    bool endingUnattended_ = false;
    int tickDepth_ = 0;
};

} // namespace kostolux
