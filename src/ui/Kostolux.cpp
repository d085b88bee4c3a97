// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Kostolux.h"

#include "core/BillingPeriod.h"
#include "core/MemoryPorts.h"
#include "core/Numbers.h"
#include "dialup/CostLimitGuard.h"
#include "dialup/DialUpControl.h"
#include "dialup/EntryList.h"
#include "dialup/Passwords.h"
#include "dialup/Redial.h"
#include "dialup/widgets/ConnectionsPage.h"
#include "dialup/widgets/FrmPsw.h"
#include "dialup/widgets/FrmQryName.h"
#include "dialup/widgets/FrmRedial.h"
#include "dialup/widgets/MinutesInputBox.h"
#include "log/widgets/FrmLog.h"
#include "log/widgets/FrmNewFile.h"
#include "log/widgets/FrmStatistik.h"
#include "platform/DialUpFactory.h"
#include "platform/ProcessStarter.h"
#include "platform/SecretServiceStore.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/WindowTitles.h"
#include "settings/ControlSettings.h"
#include "settings/IniFile.h"
#include "settings/widgets/CostLimitPage.h"
#include "settings/widgets/FrmOptions.h"
#include "settings/widgets/OptionsHolder.h"
#include "ui/FrmMain.h"
#include "ui/FrmTarif.h"
#include "ui/HangUpTimer.h"
#include "ui/MainControls.h"
#include "ui/MenuController.h"
#include "ui/PopupMenu.h"
#include "ui/ProgramMessages.h"
#include "ui/QtMessages.h"
#include "ui/TariffChart.h"
#include "ui/TitleBarDisplay.h"
#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

namespace kostolux {

namespace {

// The tariff options in effect, where the statistics' comparison starts from.
TComparisonSettings TariffOptionsNow(const ICounterSettings& settings, int cityPlusAllowance,
                                     const std::string& billingDayText) {
    return TComparisonSettings{.cityWeekend = settings.CityWeekend(),
                               .cityPlus = settings.CityPlus(),
                               .isdn = settings.Isdn(),
                               .bundling = settings.Bundling(),
                               .cityPlusAllowance = cityPlusAllowance,
                               .billingDay = BillingDayFromText(billingDayText)};
}

// The monitor's dial-up actions, with a failure's handling taken out of the tick: its redial
// dialog or error box runs an event loop of its own, and the tick (which stops a count whose
// line has gone) must go on meanwhile.
class TFailureOutsideTheTick final : public IDialUpActions {
public:
    TFailureOutsideTheTick(IDialUpActions& actions, QObject& context, std::function<bool()> inTick)
        : actions_(actions), context_(context), inTick_(std::move(inTick)) {}
    void StartPrograms(const std::string& entryName, int moment) override {
        actions_.StartPrograms(entryName, moment);
    }
    void HangUp() override { actions_.HangUp(); }
    void HandleDialFailure(int errorCode) override {
        if (!inTick_()) {
            actions_.HandleDialFailure(errorCode);
            return;
        }
        QTimer::singleShot(0, &context_,
                           [this, errorCode] { actions_.HandleDialFailure(errorCode); });
    }
    void ShowHangUpMenu() override { actions_.ShowHangUpMenu(); }
    void ShowDialMenu() override { actions_.ShowDialMenu(); }

private:
    IDialUpActions& actions_;
    QObject& context_;
    std::function<bool()> inTick_;
};

// Calls then once the widget has been painted the first time, from inside that paint.
class TFirstPaint final : public QObject {
public:
    TFirstPaint(QWidget& widget, std::function<void()> then)
        : QObject(&widget), then_(std::move(then)) {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            watched->removeEventFilter(this);
            std::exchange(then_, nullptr)();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

TDesktopServices DesktopServices() {
    TDesktopServices services;
    services.clock = std::make_unique<TSystemClock>();
    services.sound = CreateDesktopSound();
    services.shell = CreateDesktopShell();
    services.windowTitles = CreateWindowTitles();
    return services;
}

TKostolux::TKostolux(TProgramPaths paths, std::vector<std::string> arguments,
                     TDesktopServices services)
    : paths_(std::move(paths)), arguments_(std::move(arguments)),
      clockOwner_(std::move(services.clock)), clock_(*clockOwner_),
      sound_(std::move(services.sound)), shell_(std::move(services.shell)),
      windowTitles_(std::move(services.windowTitles)), messages_(std::move(services.messages)),
      trayAvailable_(std::move(services.trayAvailable)), dialUpService_(std::move(services.dialUp)),
      secrets_(std::move(services.secrets)), processes_(std::move(services.processes)) {
    if (!trayAvailable_)
        trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

TKostolux::~TKostolux() {
    // The dialogs are children of the display; the tray icon and timer are our children.
}

bool TKostolux::StartUp() {
    CreateDisplay();
    CreateDialogs();
    CreateEntryList();
    CreateLog();
    CreateDialUpControl();
    CreateCounter();
    WireDisplay();
    WireMenu();
    ReadCommandLine();
    if (!LoadSettings())
        return false;
    OpenLog();
    LoadRuleSetMenu();
    ShowDisplay();
    StartTick();
    // A termination signal while a start-up box was open.
    if (endRequested_) {
        Shutdown();
        return true;
    }
    FinishOnceDrawn();
    return true;
}

void TKostolux::CreateDisplay() {
    frmMain_ = std::make_unique<TFrmMain>();
    TQtMessages* screenBoxes = nullptr;
    if (!messages_) {
        auto boxes = std::make_unique<TQtMessages>(frmMain_.get());
        screenBoxes = boxes.get();
        messages_ = std::move(boxes);
    }
    boxes_ = std::make_unique<TProgramMessages>(*messages_, [this] { return tickDepth_ > 0; });
    if (screenBoxes)
        boxes_->closeShown = [screenBoxes] { screenBoxes->CloseNewest(); };

    trayIcon_ = new TTrayIcon(frmMain_->PopupMenu().Menu(), this);
    trayIcon_->onClick = [this] {
        if (!windowHidden_) {
            frmMain_->raise();
            frmMain_->activateWindow();
        }
    };
    trayIcon_->onDblClick = [this] { MnuMinimierenClick(); };
    frmMain_->onTrayIcon = [this](TTrayState s) { trayIcon_->SetIcon(s); };
    frmMain_->onTrayTooltip = [this](const std::string& t) {
        trayIcon_->SetToolTip(costLimitStatus_.empty() ? t : t + "\n" + costLimitStatus_);
    };

    titleBar_ = std::make_unique<TTitleBarDisplay>(*windowTitles_, [](TWindowId id) {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->winId() == id)
                return true;
        return false;
    });
}

// The options (their dialog, owned by the display, made when first needed) and the tariff
// overview.
void TKostolux::CreateDialogs() {
    options_ = std::make_unique<TOptionsHolder>(
        [this] { return new TFrmOptions(*messages_, *sound_, *shell_, {}, frmMain_.get()); });
    // The hooks that reach the counter and the dial-up control follow once these exist.
    TOptionsHooks hooks;
    hooks.startStopHiddenChanged = [this](bool hidden) { frmMain_->ChkAusblendenClick(hidden); };
    options_->SetHooks(std::move(hooks));
    // The overview reads the menu and the line type through the same settings as the
    // counter; they exist once the controls do.
    controls_ = std::make_unique<TMainControls>(*frmMain_, *options_);
    settings_ = std::make_unique<TControlCounterSettings>(*controls_);
    tariffDisplayKind_ = static_cast<int>(TChartMode::SecondsPerUnit);
    controls_->SetTariffOverview(
        [this] { return frmTarif_ ? frmTarif_->ItemIndex() : tariffDisplayKind_; },
        [this](int kind) {
            if (frmTarif_)
                frmTarif_->SetItemIndex(kind);
            else
                tariffDisplayKind_ = std::clamp(kind, -1, static_cast<int>(TChartMode::DmPerHour));
        });
    options_->WhenMade([this](TFrmOptions& dialog) {
        costLimitPage_ = new TCostLimitPage(dialog);
        costLimitPage_->SetOptions(costLimitOptions_);
        costLimitPage_->usage = [this] { return CostLimitUsage(); };
    });
}

TFrmOptions& TKostolux::FrmOptions() const {
    return options_->Dialog();
}

TFrmTarif& TKostolux::FrmTarif() {
    if (!frmTarif_) {
        frmTarif_ = new TFrmTarif(clock_, SourcesFrom(*settings_), frmMain_.get());
        frmTarif_->SetItemIndex(tariffDisplayKind_);
        GiveRuleSetSources(*frmTarif_);
    }
    return *frmTarif_;
}

TCostLimitOptions TKostolux::CostLimitOptions() const {
    return costLimitPage_ ? costLimitPage_->Options() : costLimitOptions_;
}

void TKostolux::SetCostLimitOptions(const TCostLimitOptions& options) {
    if (costLimitPage_)
        costLimitPage_->SetOptions(options);
    else
        costLimitOptions_ = TCostLimitPage::AsShown(options);
}

std::array<std::string, 3> TKostolux::CostLimitUsage() {
    costLimit_->SetOptions(CostLimitOptions(), options_->Text(TCtl::EdtCPTag),
                           settings_->Signal(3));
    const std::array<TGroupTotals, 3> used = costLimit_->UsedNow();
    std::array<std::string, 3> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = FormatLimitAmount(used[i].amount) + " DM, " + std::to_string(used[i].units) +
                   " Einheiten";
    return texts;
}

// The dial-up entries with their profiles and passwords, and the page that edits them; the
// menus that list the log files and the entries.
void TKostolux::CreateEntryList() {
    dialUp_ = std::make_unique<TDeferredDialUp>([this] { ConnectDialUp(); });
    if (!secrets_)
        secrets_ = CreateSecretServiceStore();
    if (!processes_)
        processes_ = CreateProcessStarter(*shell_);
    passwords_ = std::make_unique<TPasswordProtection>(*secrets_);
    entryList_ = std::make_unique<TEntryList>(*passwords_);
    menus_ = std::make_unique<TMenuController>(frmMain_->PopupMenu());
    menus_->onProfileLogChoices = [this](const std::vector<std::string>& choices) {
        if (connectionsPage_)
            connectionsPage_->SetLogFileChoices(choices);
        profileLogChoices_ = choices;
    };
    options_->WhenMade([this](TFrmOptions& dialog) {
        connectionsPage_ = new TConnectionsPage(dialog, *entryList_, *passwords_);
        if (profileLogChoices_)
            connectionsPage_->SetLogFileChoices(*profileLogChoices_);
    });
}

void TKostolux::CreateLog() {
    // The history always lives in the INI file named after the program; a failed write of
    // it is reported like any failed write of that file.
    namePrompt_ =
        std::make_unique<TNameHistoryPrompt>(paths_.programPath.string() + ".INI", frmMain_.get(),
                                             [this] { boxes_->Error(IniWriteErrorText); });
    // At an end nobody waits at, the line is completed without asking for its name.
    namePrompt_->exec = [this](TFrmQryName& dialog) {
        return endingUnattended_ ? static_cast<int>(QDialog::Rejected) : dialog.exec();
    };
    log_ = std::make_unique<TConnectionLog>(
        paths_.folder, *boxes_, *sound_, *menus_, *namePrompt_,
        [this] { return options_->Checked(TCtl::ChkRequestName); });
    menus_->onLogFileChosen = [this](const std::string& base) { log_->LogFileItemClick(base); };
}

// Dialling, redialling and the automatic hang-up, with their dialogs.
void TKostolux::CreateDialUpControl() {
    redialSettings_ = std::make_unique<TControlRedialSettings>(*controls_);
    redialPrompt_ = std::make_unique<TRedialDialogPrompt>(frmMain_.get());
    redialPrompt_->exec = [this](TFrmRedial& dialog) {
        trayIcon_->DetachPopupMenu();
        const int result = dialog.exec();
        trayIcon_->AttachPopupMenu();
        return result;
    };
    passwordPrompt_ = std::make_unique<TPasswordDialogPrompt>(frmMain_.get());
    minutesInput_ = std::make_unique<TMinutesInputBox>(frmMain_.get());
    hangUpTimer_ = std::make_unique<THangUpTimer>(this);
    dialUpControl_ = std::make_unique<TDialUpControl>(
        TDialUpPorts{*dialUp_, *entryList_, *processes_, *passwordPrompt_, *menus_, *hangUpTimer_,
                     *minutesInput_, *redialSettings_, *redialPrompt_, *boxes_},
        monitorFlags_);
    connect(&hangUpTimer_->Timer(), &QTimer::timeout, this,
            [this] { dialUpControl_->AutoHangUp().TmrHangUpTimer(); });
    menus_->onDial = [this](const std::string& entry) {
        dialUpControl_->Dialer().DialConnection(entry);
    };
    menus_->onHangUp = [this] { dialUpControl_->Dialer().HangUpAndWatch(); };
}

// The monitor the counter polls, the counter, and the settings file that holds both.
void TKostolux::CreateCounter() {
    monitorActions_ = std::make_unique<TFailureOutsideTheTick>(*dialUpControl_, *this,
                                                               [this] { return tickDepth_ > 0; });
    monitor_ = std::make_unique<TConnectionMonitor>(
        TMonitorPorts{*dialUp_, *frmMain_, *this, *settings_, *sound_, *monitorActions_},
        monitorFlags_);
    counter_ = std::make_unique<TChargeCounter>(TCounterPorts{
        clock_, *settings_, *frmMain_, *this, *monitor_, *log_, *entryList_, *sound_});
    ruleSetChoice_ = std::make_unique<TRuleSetChoice>(
        [this](const std::string& entry) { return entryList_->RuleSetFileOf(entry); }, *boxes_,
        paths_.folder / RuleSetFolderName);
    counter_->SetRuleSetChoice(ruleSetChoice_.get());
    dialUpControl_->UnitEnd().SetCounter(*counter_);
    costLimit_ = std::make_unique<TCostLimitGuard>(
        TCostLimitGuardPorts{*counter_, clock_, *sound_, *boxes_, dialUpControl_->UnitEnd()},
        [this] { return CostLimitLogFiles(); });
    dialUpControl_->Dialer().SetDialGuard([this] { return costLimit_->ConfirmDial(); });
    config_ = std::make_unique<TConfigStore>(*controls_, *counter_, *log_, *boxes_, clock_, paths_);
    // The profiles' sections and the cost limit's, read and written with the others.
    config_->SetProfileHooks(
        [this](TIniFile& ini) {
            if (connectionsPage_)
                connectionsPage_->LoadProfiles(ini);
            else
                entryList_->LoadProfiles(ini);
            const TCostLimitOptions limits = ReadCostLimitOptions(ini);
            SetCostLimitOptions(limits);
            // Told once, not at every reading back of the same file.
            if (std::string unreadable = UnreadableLimitText(limits);
                unreadable != unreadableLimitTold_) {
                unreadableLimitTold_ = std::move(unreadable);
                if (!unreadableLimitTold_.empty())
                    boxes_->Error(unreadableLimitTold_);
            }
        },
        [this](TIniFile& ini) {
            const bool profilesSaved = connectionsPage_ ? connectionsPage_->SaveProfiles(ini)
                                                        : entryList_->SaveProfiles(ini);
            return profilesSaved && WriteCostLimitOptions(ini, CostLimitOptions());
        });

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(CounterTickMs);
    // A coarse timer would round the interval to whole seconds: the display would skip
    // and stall seconds.
    timer1_->setTimerType(Qt::PreciseTimer);
    // Queued, so that the timer's own slot returns at once: Qt fires no timer whose slot is
    // still inside the event loop of a dialog the tick opened, and the display would stand
    // still as long.
    connect(
        timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); }, Qt::QueuedConnection);
}

void TKostolux::WireDisplay() {
    TOptionsHooks hooks;
    hooks.resetCityPlus = [this] { counter_->SetCityPlusUsed(0); };
    hooks.resetTOnline = [this] { counter_->SetTOnlineUsed(0); };
    hooks.startStopHiddenChanged = [this](bool hidden) { frmMain_->ChkAusblendenClick(hidden); };
    hooks.monitoringChanged = [this](bool) { UpdateDialSubmenu(); };
    options_->SetHooks(std::move(hooks));

    frmMain_->onDialMenuEnabled = [this](bool) { UpdateDialSubmenu(); };
    frmMain_->SetJumpEnabled([this] { return options_->Checked(TCtl::ChkJump); });
    frmMain_->onDoubleClick = [this] {
        options_->SetChecked(TCtl::ChkAusblenden, !options_->Checked(TCtl::ChkAusblenden));
    };
    frmMain_->onStartStopClicked = [this] { StartStopClick(false); };
    frmMain_->onCloseQuery = [this] { return FormCloseQuery(); };
}

void TKostolux::ReadCommandLine() {
    config_->ParseCommandLine(arguments_);
}

// Today first: the load and the billing period compare with it.
bool TKostolux::LoadSettings() {
    const TDate today = DecodeDate(clock_.Now());
    counter_->SetProgramStartDate(today);
    if (!config_->Load(true))
        return false;
    counter_->RollOverBillingPeriod(config_->CityPlusDate(), today, options_->Text(TCtl::EdtCPTag));
    return true;
}

void TKostolux::OpenLog() {
    log_->OpenLogFile();
}

void TKostolux::ShowDisplay() {
    frmMain_->show();
    if (options_->Checked(TCtl::ChkMinimiert))
        HideToTray(false);
}

void TKostolux::StartTick() {
    timer1_->start();
    started_ = true;
}

// Reaching the dial-up service may wait on the system bus: the display is drawn first. Hidden
// in the tray, it is not drawn at all.
void TKostolux::FinishOnceDrawn() {
    const auto finish = [this] { QTimer::singleShot(0, this, [this] { FinishStartUp(); }); };
    if (windowHidden_)
        finish();
    else
        new TFirstPaint(*frmMain_, finish);
}

void TKostolux::FinishStartUp(bool fromTick) {
    if (startUpComplete_ || shutDown_)
        return;
    startUpComplete_ = true;
    ConnectDialUp();
    // Its password prompt and the limit's question must not hold the tick.
    if (fromTick)
        QTimer::singleShot(0, this, [this] {
            if (!shutDown_)
                DialAtStart();
        });
    else
        DialAtStart();
}

void TKostolux::ConnectDialUp() {
    if (dialUp_->Attached())
        return;
    dialUp_->Attach(dialUpService_ ? std::move(dialUpService_) : CreateDialUp());
    ListDialUpEntries();
}

// Without a dial-up service the monitoring option is switched off and disabled, and the
// program is a manual counter. The settings were read before the entries were known: their
// profiles follow here.
void TKostolux::ListDialUpEntries() {
    const TConnectionMenu entries = dialUpControl_->Dialer().BuildConnectionMenu();
    if (!entries.listed) {
        options_->SetDialUpAvailable(false);
        return;
    }
    entryList_->SetEntries(entries.entries);
    if (connectionsPage_)
        connectionsPage_->EntriesChanged();
    else
        options_->SetConnectionsPageEnabled(entryList_->Count() > 0);
    if (!entries.entries.empty()) {
        menus_->BuildDialMenu(entries.entries);
        options_->SetConnectionsPageEnabled(true);
        const TIniFile ini(config_->IniFileName(), TIniFile::TAccess::Once);
        if (connectionsPage_)
            connectionsPage_->LoadProfiles(ini);
        else
            entryList_->LoadProfiles(ini);
        UpdateDialSubmenu();
    }
}

void TKostolux::DialAtStart() {
    UpdateDialSubmenu();
    dialUpControl_->Dialer().StartUpDial(config_->StartEntryName());
}

void TKostolux::Timer1Timer() {
    // A display not drawn by now holds the service back no longer: the first tick needs it.
    if (!startUpComplete_)
        FinishStartUp(true);
    ++tickDepth_;
    counter_->Tick();
    dialUpControl_->Dialer().WatchHangUp();
    CostLimitTick();
    --tickDepth_;
}

// A count's start and stop open no box either: what they report follows once they are through.
void TKostolux::StartStopClick(bool fromMenuItem) {
    ++tickDepth_;
    counter_->BtnStartStopClick(fromMenuItem);
    --tickDepth_;
}

void TKostolux::CloseModalWindows() {
    // Each closed one returns from its own event loop once this handler has returned.
    for (int guard = 0; guard < 32; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

void TKostolux::EndOnSignal() {
    endingUnattended_ = true;
    boxes_->SetEndingUnattended(true);
    CloseModalWindows();
    if (!started_) {
        // The start-up goes on from its box and ends as soon as it is through.
        endRequested_ = true;
        return;
    }
    Shutdown();
}

void TKostolux::WireMenu() {
    TPopupMenu& menu = frmMain_->PopupMenu();
    connect(menu.MnuManuellStarten(), &QAction::triggered, this, [this] { StartStopClick(true); });
    connect(menu.MnuTarifbersicht(), &QAction::triggered, this,
            [this] { MnuTarifbersichtClick(); });
    connect(menu.MnuBilanzo(), &QAction::triggered, this, [this] { MnuBilanzoClick(); });
    connect(menu.MnuKonfigurieren(), &QAction::triggered, this,
            [this] { MnuKonfigurierenClick(); });
    connect(menu.MnuAnleitung(), &QAction::triggered, this,
            [this] { OpenHelpDocument(std::string(ProgramStem) + ".htm"); });
    connect(menu.MnuFAQ(), &QAction::triggered, this, [this] { OpenHelpDocument("faq.htm"); });
    connect(menu.MnuWhatsNew(), &QAction::triggered, this,
            [this] { OpenHelpDocument("whatsnew.htm"); });
    connect(menu.MnuMinimieren(), &QAction::triggered, this, [this] { MnuMinimierenClick(); });
    connect(menu.MnuBeenden(), &QAction::triggered, this, [this] { frmMain_->close(); });
    connect(menu.MnuAutoHang(), &QAction::triggered, this,
            [this] { dialUpControl_->AutoHangUp().MnuAutoHangClick(); });
    menu.MnuAutoHang()->setCheckable(true);
    connect(menu.MnuLogDatei(), &QAction::triggered, this, [this] {
        MnuLogDateiClick(
            TLogViewerSetup{.log = *log_,
                            .messages = *messages_,
                            .clock = clock_,
                            .iniFile = config_->IniFileName(),
                            .countRunning = counter_->Counting(),
                            .billingDayText = options_->Text(TCtl::EdtCPTag),
                            .gridHeightText = options_->Text(TCtl::EdtGridHeight),
                            .cityPlusAllowance = config_->CityPlusAllowance(),
                            .cityPlusUsed = counter_->CityPlusUsed(),
                            .tOnlineUsed = counter_->TOnlineUsed(),
                            .tariffOptions =
                                TariffOptionsNow(*settings_, config_->CityPlusAllowance(),
                                                 options_->Text(TCtl::EdtCPTag))},
            frmMain_.get(), [this](QDialog& dialog) { return ShowModalFromMenu(dialog); });
    });
    connect(menu.MnuStatistik(), &QAction::triggered, this, [this] {
        const std::string billingDay = options_->Text(TCtl::EdtCPTag);
        ShowStatistics(TStatisticsSetup{.messages = *messages_,
                                        .clock = clock_,
                                        .iniFile = config_->IniFileName(),
                                        .logFile = log_->LogFileName(),
                                        .billingDayText = billingDay,
                                        .comparison = TariffOptionsNow(
                                            *settings_, config_->CityPlusAllowance(), billingDay)},
                       frmMain_.get(),
                       [this](QDialog& dialog) { return ShowModalFromMenu(dialog); });
    });
    connect(menu.MnuNewLog(), &QAction::triggered, this, [this] {
        MnuNewLogClick(*log_, frmMain_.get(), [this](bool detach) {
            if (detach)
                trayIcon_->DetachPopupMenu();
            else
                trayIcon_->AttachPopupMenu();
        });
    });
}

bool TKostolux::FormCloseQuery() {
    // Quitting the application closes its windows once more; the end has been decided.
    if (shutDown_)
        return true;
    if (counter_->ClosingAfterEnd() || !frmMain_->ProductRed()) {
        Shutdown();
        return true;
    }
    if (!messages_->Confirm("Der Gebührenzähler läuft noch.\rProgramm wirklich beenden?"))
        return false;
    Shutdown();
    return true;
}

std::vector<std::filesystem::path> TKostolux::CostLimitLogFiles() const {
    // The log files the program keeps: those of its folder, the one in effect among them.
    std::vector<std::filesystem::path> files;
    for (const std::string& base : log_->LogFileList())
        files.emplace_back(log_->LogFilePathFor(base));
    const std::filesystem::path current(log_->LogFileName());
    if (std::find(files.begin(), files.end(), current) == files.end())
        files.push_back(current);
    return files;
}

void TKostolux::CostLimitTick() {
    // The settings are in force as soon as the page's controls change.
    costLimit_->SetOptions(CostLimitOptions(), options_->Text(TCtl::EdtCPTag),
                           settings_->Signal(3));
    if (const auto wait = dialUpControl_->UnitEnd().Tick())
        frmMain_->SetLabel(TLabel::CountDown, FormatCountDown(*wait));
    const TCostLimitMessages messages = costLimit_->TickMessages();
    const std::string status = costLimit_->StatusText();
    if (status != costLimitStatus_) {
        costLimitStatus_ = status;
        frmMain_->SetLabelHint(TLabel::Betrag, status);
    }
    // Called inside the tick: the program's boxes show them once the tick has returned.
    for (const std::string& text : messages.failures)
        boxes_->Information(text);
    // A later level makes an earlier one that is still unanswered void.
    for (const std::string& text : messages.levels)
        boxes_->InformationOf("Kostenlimit", text);
}

void TKostolux::Shutdown() {
    if (shutDown_ || !started_)
        return;
    shutDown_ = true;
    timer1_->stop();
    // The count's line first: a box about the settings must not hold it back.
    counter_->EndAtExit();
    config_->Save();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool TKostolux::IsMinimised() const {
    return frmMain_->isMinimized();
}

void TKostolux::RestoreFromMinimised() {
    frmMain_->showNormal();
}

void TKostolux::MnuMinimierenClick() {
    ToggleHidden();
}

void TKostolux::ToggleHidden() {
    HideToTray(true);
}

void TKostolux::HideToTray(bool askedByUser) {
    QAction* item = frmMain_->PopupMenu().MnuMinimieren();
    QMenu* menu = frmMain_->PopupMenu().Menu();
    if (windowHidden_) {
        frmMain_->show();
        frmMain_->raise();
        frmMain_->activateWindow();
        item->setText("Mi&nimieren");
    } else {
        // Without a notification area a hidden display could never be brought back.
        if (!trayAvailable_()) {
            if (askedByUser)
                boxes_->Error("Es gibt keinen Infobereich (System-Tray),\rin den das "
                              "Fenster ausgeblendet werden könnte.");
            return;
        }
        frmMain_->hide();
        item->setText("&Wiederherstellen");
    }
    windowHidden_ = !windowHidden_;
    menu->setDefaultAction(windowHidden_ ? item : nullptr);
}

int TKostolux::ShowModalFromMenu(QDialog& dialog, const std::function<void(int)>& closed) {
    if (!windowHidden_)
        frmMain_->SetStayOnTop(false);
    trayIcon_->DetachPopupMenu();
    const int result = dialog.exec();
    if (closed)
        closed(result);
    trayIcon_->AttachPopupMenu();
    if (!windowHidden_)
        frmMain_->SetStayOnTop(options_->Checked(TCtl::ChkImmerVorne));
    return result;
}

void TKostolux::MnuKonfigurierenClick() {
    // OK or Cancel settle "Immer im Vordergrund" before the display's style follows it: after
    // a Cancel the style is that of the saved setting, not of the discarded edit.
    ShowModalFromMenu(options_->Dialog(), [this](int result) {
        // Ended while the dialog was open (a termination signal closes it).
        if (shutDown_)
            return;
        if (result == QDialog::Accepted) {
            config_->Save();
            const bool automaticCount = counter_->Counting() && !counter_->ManualCount();
            if (!automaticCount) {
                frmMain_->BtnStartStop()->setEnabled(true);
                frmMain_->PopupMenu().MnuManuellStarten()->setEnabled(true);
            }
        } else if (!config_->Load(false)) {
            // An unreadable value ends the program, without writing the file back; a running
            // count's line is completed first.
            shutDown_ = true;
            if (timer1_)
                timer1_->stop();
            counter_->EndAtExit();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        }
    });
}

void TKostolux::MnuTarifbersichtClick() {
    ShowModalFromMenu(FrmTarif());
}

void TKostolux::MnuBilanzoClick() {
    const std::string path = options_->Text(TCtl::EdtBilanzo);
    if (!path.empty())
        shell_->Open(path);
}

std::string TKostolux::HelpDocumentPath(const std::string& fileName) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path own = paths_.folder / fileName;
    if (fs::exists(own, ec))
        return own.string();
    // An installed program keeps its documents with the other shared files.
    const fs::path exeDir = fs::path(QCoreApplication::applicationDirPath().toStdString());
    for (const fs::path& dir : {exeDir, exeDir / ".." / "share" / "kostolux" / "doc"}) {
        const fs::path candidate = dir / fileName;
        if (fs::exists(candidate, ec))
            return fs::weakly_canonical(candidate, ec).string();
    }
    return own.string();
}

void TKostolux::OpenHelpDocument(const std::string& fileName) {
    if (!shell_->Open(HelpDocumentPath(fileName)))
        messages_->Error("Das Dokument \"" + fileName +
                         "\" konnte nicht geöffnet werden.\rEs ist kein Programm zum Anzeigen "
                         "eingerichtet (Debian-Paket xdg-utils).");
}

void TKostolux::ShowInTitleBar(const std::string& text) {
    titleBar_->ShowInTitleBar(text);
}

void TKostolux::RestoreTitleBar() {
    titleBar_->RestoreTitleBar();
}

void TKostolux::CloseMainWindow() {
    frmMain_->close();
}

void TKostolux::UpdateDialSubmenu() {
    dialUpControl_->Dialer().UpdateDialSubmenuEnabled(
        options_->Checked(TCtl::ChkAutomatik), counter_->Counting() && counter_->ManualCount());
}

void TKostolux::LoadRuleSetMenu() {
    TPopupMenu& menu = frmMain_->PopupMenu();
    const TIniFile ini(config_->IniFileName());
    ruleSetChoice_->SetMenuRuleSet(ini.ReadString(RuleSetSection, RuleSetChosenKey, ""));
    const auto refresh = [this, &menu] {
        menu.SetRuleSets(RuleSetFilesIn(ruleSetChoice_->Folder()), ruleSetChoice_->MenuRuleSet());
    };
    refresh();
    menu.onRuleSetsShown = refresh;
    if (frmTarif_)
        GiveRuleSetSources(*frmTarif_);
    menu.onRuleSetChosen = [this](const std::string& file) {
        ruleSetChoice_->SetMenuRuleSet(file);
        TIniFile out(config_->IniFileName());
        if (!out.WriteString(RuleSetSection, RuleSetChosenKey, file))
            messages_->Error(IniWriteErrorText);
    };
}

void TKostolux::GiveRuleSetSources(TFrmTarif& overview) {
    overview.SetRuleSetSources(
        [this] { return RuleSetFilesIn(ruleSetChoice_->Folder()); },
        [this](const std::string& file) -> std::shared_ptr<const TRuleSet> {
            TRuleSetFile loaded = LoadRuleSetFile(ruleSetChoice_->Resolve(file).string());
            if (!loaded.ruleSet) {
                messages_->Error(loaded.error);
                return nullptr;
            }
            return std::make_shared<const TRuleSet>(std::move(*loaded.ruleSet));
        });
}

} // namespace kostolux
