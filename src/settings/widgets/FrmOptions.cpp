// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/FrmOptions.h"

#include "core/CounterPorts.h"
#include "core/Dialogs.h"
#include "core/Numbers.h"
#include "settings/widgets/DialogFont.h"
#include "settings/widgets/InfoPage.h"
#include "settings/widgets/OptionFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <utility>

namespace kostolux {

namespace {

// Builds the options dialog in code and guards what is typed into it. The Build methods create the
// pages and enter the setting controls in controls_ under their TCtl, and the setters and getters
// reach them through that map. Leaving a masked field runs from eventFilter over leaveTimer_ to
// RunPendingLeave and LeaveField, and a refusal ends in ReturnFocus. entered_, leaving_ and
// checking_ hold the state of that path. OK repeats the checks in LeaveForOk and only then carries
// out the confirmed resets.
constexpr const char* InvalidInput = "Ungültiger Eingabewert. Benutzen Sie die ESC-Taste, um die "
                                     "Änderungen rückgängig zu machen.";
constexpr const char* StartDayRange = "Wert muß zwischen\r\n1 und 31 liegen!";
constexpr const char* AllowanceRange = "Wert muß zwischen\r\n1 und 800 liegen!";
constexpr const char* AskResetCityPlus =
    "Soll die Anzahl verbrauchter CityPlus-\rEinheiten auf 0 gesetzt werden?";
constexpr const char* AskResetTOnline =
    "Sollen die verbrauchten T-Online-\rFreiminuten auf 0 gesetzt werden?";

constexpr int FixedWidth = 332;
constexpr int FixedHeight = 453;
// Must equal the position of the dial-up page in the constructor's addTab calls: Info 0, Allgemein
// 1, Signale 2, DFÜ 3. A page inserted before it would make SetConnectionsPageEnabled switch the
// wrong tab.
constexpr int ConnectionsPage = 3;

// The parent owns the panel, as it does the widgets made by the helpers below.
QFrame* LoweredPanel(const char* name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// Returns its argument, so that a layout can be created and adjusted in one expression. Top and
// bottom get one pixel less than the sides: margin 6 gives 6 left and right, 5 above and below. A
// caller that wants another spacing must set it afterwards.
template <class Layout> Layout* Tight(Layout* layout, int margin = 4) {
    layout->setContentsMargins(margin, margin - 1, margin, margin - 1);
    layout->setSpacing(3);
    return layout;
}

QLabel* NewLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The five tabs' texts in one line each take nearly all of the dialog's width: a text with
// hyphens is shown in two lines, broken after the hyphen nearest its middle, so that every
// tab stands whole in one row. The tab's text itself stays as it is.
QString InTwoLines(const QString& text) {
    // Stays -1 while no usable hyphen is found, and the text is then returned unchanged.
    qsizetype best = -1;
    // A hyphen at the very end does not count, since it would leave an empty second line. Twice
    // the length of the first line is compared with the whole length, which avoids halves.
    // "&DFÜ-Netzwerk-Verbindungen" has 26 characters and hyphens at 4 and 13: |26 - 10| = 16 loses
    // to |26 - 28| = 2, so the break comes after "Netzwerk-". On a tie the earlier hyphen stays.
    for (qsizetype at = text.indexOf(u'-'); at >= 0 && at + 1 < text.size();
         at = text.indexOf(u'-', at + 1))
        if (best < 0 ||
            std::abs(text.size() - 2 * (at + 1)) < std::abs(text.size() - 2 * (best + 1)))
            best = at;
    return best < 0 ? text : text.left(best + 1) + u'\n' + text.mid(best + 1);
}

// Both overrides have to use InTwoLines: the one reserves the room for the broken text, the other
// draws it. With only one of them changed, text and tab would not fit each other.
class TTwoLineTabBar final : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        const QString text = tabText(index);
        const QSize oneLine = fontMetrics().size(Qt::TextShowMnemonic, text);
        const QSize shown = fontMetrics().size(Qt::TextShowMnemonic, InTwoLines(text));
        // The base hint counts the text in one line. Adding the difference swaps only the text's
        // share and keeps padding and borders: the width shrinks, the height grows by the second
        // line. For a text without a hyphen the difference is zero.
        return QTabBar::tabSizeHint(index) + (shown - oneLine);
    }
    void initStyleOption(QStyleOptionTab* option, int index) const override {
        QTabBar::initStyleOption(option, index);
        // Changes only the copy that is drawn. tabText still returns the unbroken caption, which
        // tabSizeHint measures.
        option->text = InTwoLines(option->text);
    }
};

// A class of its own is needed because setTabBar is protected in QTabWidget.
class TPageControl final : public QTabWidget {
public:
    explicit TPageControl(QWidget* parent) : QTabWidget(parent) {
        // Has to happen before the first addTab; Qt requires the bar to be replaced while there
        // are no tabs yet.
        setTabBar(new TTwoLineTabBar(this));
    }
};

// Text that yields no whole number counts as 0. That lies below the lowest value CheckRange
// accepts, so an empty field is refused there without a test of its own.
int WholeNumber(const std::string& text) {
    return ParseWholeNumber(text).value_or(0);
}

} // namespace

// Pages first, values last: the setters look controls up in controls_ and do nothing for one that
// is not entered yet, and the handlers use several controls without a null check.
TFrmOptions::TFrmOptions(IMessages& messages, ISound& sound, IShell& shell, TOptionsHooks hooks,
                         QWidget* parent)
    : QDialog(parent), messages_(messages), sound_(sound), shell_(shell), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("FrmOptions"));
    setWindowTitle(QStringLiteral("Info/Optionen"));
    setFont(DialogFont());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 4);
    column->setSpacing(5);
    pages_ = new TPageControl(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    pages_->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 5px; margin-right: 1px; border: 1px solid palette(mid);"
        " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
        " background: palette(button); }"
        "QTabBar::tab:selected { background: palette(window); }"
        "QTabBar::tab:!selected { margin-top: 2px; }"
        "QTabBar::tab:disabled { color: palette(mid); }"));
    // Keeps the captions whole, so that InTwoLines gets the full text to break and not a shortened
    // one.
    pages_->setElideMode(Qt::ElideNone);
    QWidget* info = CreateInfoPage(shell_, pages_);
    info->setObjectName(QStringLiteral("TabInfo"));
    pages_->addTab(info, QStringLiteral("&Info"));
    pages_->addTab(BuildCommonPage(), QStringLiteral("&Allgemein"));
    pages_->addTab(BuildSoundPage(), QStringLiteral("&Signale"));
    pages_->addTab(BuildConnectionsPage(), QStringLiteral("&DFÜ-Netzwerk-Verbindungen"));
    // The page stays closed until SetConnectionsPageEnabled opens it. Disabling the tab also
    // disables the page widget and thereby its children, which is why Enabled does not ask
    // isEnabled.
    pages_->setTabEnabled(ConnectionsPage, false);
    pages_->setCurrentIndex(0);
    column->addWidget(pages_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk_ = new QPushButton(QStringLiteral("OK"), this);
    btnOk_->setObjectName(QStringLiteral("BtnOK"));
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnCancel_->setObjectName(QStringLiteral("BtnCancel"));
    // A push button in a dialog is auto-default and would become the default button while it has
    // the focus. This leaves that role with OK.
    btnCancel_->setAutoDefault(false);
    // Clicking them leaves the focus in the field, so that OK checks the field itself and
    // Cancel closes without checking what it is going to throw away.
    btnOk_->setFocusPolicy(Qt::TabFocus);
    btnCancel_->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    column->addLayout(buttons);
    // accept is overridden below and checks the fields first. reject is inherited and comes back
    // to this class only through done.
    connect(btnOk_, &QPushButton::clicked, this, &TFrmOptions::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &TFrmOptions::reject);

    setFixedSize(FixedWidth, FixedHeight);

    // One check for each leave. RunPendingLeave starts the timer again itself while a mouse button
    // is held down.
    leaveTimer_.setSingleShot(true);
    connect(&leaveTimer_, &QTimer::timeout, this, &TFrmOptions::RunPendingLeave);

    // Design values, in force until the settings are loaded.
    SetText(TCtl::EdtWarnZeit, "15");
    SetChecked(TCtl::RadAnalog, true);
    // 0 is below the lowest allowed value of this field and the next, so OK refuses them until
    // real values are set.
    SetText(TCtl::EdtCPTag, "0");
    SetText(TCtl::EdtCPEinheiten, "0");
    ChkWindowDisplayClick();
    // Brings the dependent controls in line with the unchecked box. It also calls the
    // monitoringChanged hook, if there is one, so the hook runs while the dialog is still being
    // constructed.
    ChkAutomatikClick();
    for (auto& row : rows_)
        CbxSoundChange(row);
}

TFrmOptions::~TFrmOptions() = default;

// ---------------------------------------------------------------- building

QCheckBox* TFrmOptions::NewCheck(TCtl ctl, const char* name, const QString& caption,
                                 QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    // The map only refers to the widget, its parent owns it. Each TCtl may be used for one
    // control; a second would replace the first here, and the setters would no longer reach it.
    controls_[ctl] = box;
    return box;
}

QRadioButton* TFrmOptions::NewRadio(TCtl ctl, const char* name, const QString& caption,
                                    QWidget* parent) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(QString::fromLatin1(name));
    controls_[ctl] = radio;
    return radio;
}

// Three things make a field a masked one: the input mask, this dialog as event filter and the
// entry in masked_. Without the filter leaving it would go unnoticed; without the entry
// eventFilter would pass its events on and the setting would not be converted through the mask.
QLineEdit* TFrmOptions::NewMaskedEdit(TCtl ctl, const char* name, TFieldMask mask, int width,
                                      QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setInputMask(QString::fromLatin1(mask.inputMask));
    // The width is given in characters: 3 reserves the width of "000" plus 12 pixels for frame and
    // margins.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(width, u'0')) + 12);
    edit->installEventFilter(this);
    masked_.push_back({ctl, edit, mask});
    controls_[ctl] = edit;
    return edit;
}

// The buttons start without an icon. setVisible adds the icons at the first showing; the two reset
// buttons get the text "0" instead.
QToolButton* TFrmOptions::NewToolButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setFixedSize(20, 20);
    return button;
}

// The page is created without a parent; addTab in the constructor hands it to the page control.
// The same holds for the other two pages built here.
QWidget* TFrmOptions::BuildCommonPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabCommon"));
    auto* column = Tight(new QVBoxLayout(page));

    // Display options
    auto* common = LoweredPanel("PnlCommon", page);
    common->setFixedHeight(127);
    auto* grid = Tight(new QGridLayout(common), 6);
    // Takes back the spacing set by Tight, because seven rows have to share the fixed height of
    // 127 pixels.
    grid->setVerticalSpacing(0);
    grid->addWidget(NewCheck(TCtl::ChkImmerVorne, "ChkImmerVorne",
                             QStringLiteral("Immer im Vordergrund"), common),
                    0, 0, 1, 2);
    grid->addWidget(
        NewCheck(TCtl::ChkMinimiert, "ChkMinimiert", QStringLiteral("Minimiert Starten"), common),
        1, 0, 1, 2);
    grid->addWidget(NewCheck(TCtl::ChkAusblenden, "ChkAusblenden",
                             QStringLiteral("Manuellen Start/Stop-Knopf ausblenden"), common),
                    2, 0, 1, 2);
    grid->addWidget(
        NewCheck(TCtl::ChkJump, "ChkJump", QStringLiteral("\"springendes\" Fenster"), common), 3, 0,
        1, 2);
    grid->addWidget(NewCheck(TCtl::ChkRequestName, "ChkRequestName",
                             QStringLiteral("Verbindungsname für manuelle Verbindungen"), common),
                    4, 0, 1, 2);
    grid->addWidget(NewCheck(TCtl::ChkWindowDisplay, "ChkWindowDisplay",
                             QStringLiteral("Anzeige in Titelleiste"), common),
                    5, 0);
    auto* shortForm =
        NewRadio(TCtl::RadTitleShort, "RadTitleShort", QStringLiteral("DM/Zeit"), common);
    auto* longForm = NewRadio(TCtl::RadTitleLong, "RadTitleLong",
                              QStringLiteral("Einheiten/DM/Zeit/Restzeit"), common);
    grid->addWidget(shortForm, 5, 1);
    grid->addWidget(longForm, 6, 1);
    grid->setColumnStretch(1, 1);
    // The groups do more than keep one radio button checked: SetChecked finds them through group()
    // and suspends their exclusivity when a checked radio button has to be cleared.
    titleFormat_ = new QButtonGroup(this);
    titleFormat_->addButton(shortForm);
    titleFormat_->addButton(longForm);
    column->addWidget(common);

    // Billing period and CityPlus
    auto* cityPlus = LoweredPanel("PnlCP", page);
    auto* cp = Tight(new QGridLayout(cityPlus), 6);
    cp->addWidget(NewLabel(QStringLiteral("Abrechnungs- bzw. CityPlus-Zeitraum ab"), cityPlus), 0,
                  0, 1, 3);
    auto* startDay = NewMaskedEdit(TCtl::EdtCPTag, "EdtCPTag", StartDayMask, 3, cityPlus);
    cp->addWidget(startDay, 1, 0);
    cp->addWidget(NewLabel(QStringLiteral("jedes Monats."), cityPlus), 1, 1);
    auto* resetCp =
        NewToolButton(QStringLiteral("BtnResetCP"),
                      QStringLiteral("Verbrauchte CityPlus-Einheiten auf 0 setzen"), cityPlus);
    resetCp->setText(QStringLiteral("0"));
    cp->addWidget(resetCp, 1, 2, Qt::AlignRight);
    cp->addWidget(NewMaskedEdit(TCtl::EdtCPEinheiten, "EdtCPEinheiten", AllowanceMask, 3, cityPlus),
                  2, 0);
    cp->addWidget(NewLabel(QStringLiteral("CityPlus-Einheiten verwenden."), cityPlus), 2, 1);
    auto* resetTOnline =
        NewToolButton(QStringLiteral("BtnResetTOnline"),
                      QStringLiteral("Verbrauchte T-Online-Freiminuten auf 0 setzen"), cityPlus);
    resetTOnline->setText(QStringLiteral("0"));
    cp->addWidget(resetTOnline, 2, 2, Qt::AlignRight);
    cp->setColumnStretch(1, 1);
    connect(resetCp, &QToolButton::clicked, this, &TFrmOptions::BtnResetCPClick);
    connect(resetTOnline, &QToolButton::clicked, this, &TFrmOptions::BtnResetTOnlineClick);
    column->addWidget(cityPlus);

    // Line type
    auto* isdn = LoweredPanel("PnlISDN", page);
    auto* line = Tight(new QHBoxLayout(isdn), 6);
    line->addWidget(NewLabel(QStringLiteral("Anschlußart"), isdn));
    auto* analog = NewRadio(TCtl::RadAnalog, "RadAnalog", QStringLiteral("Analog"), isdn);
    auto* digital = NewRadio(TCtl::RadISDN, "RadISDN", QStringLiteral("ISDN"), isdn);
    line->addSpacing(8);
    line->addWidget(analog);
    line->addWidget(digital);
    line->addStretch(1);
    lineType_ = new QButtonGroup(this);
    lineType_->addButton(analog);
    lineType_->addButton(digital);
    column->addWidget(isdn);

    // Analysis program
    auto* bilanzo = LoweredPanel("PnlBilanzo", page);
    auto* program = Tight(new QGridLayout(bilanzo), 6);
    program->addWidget(NewLabel(QStringLiteral("Pfad zum OnlineBilanzo"), bilanzo), 0, 0, 1, 2);
    auto* path = new QLineEdit(bilanzo);
    path->setObjectName(QStringLiteral("EdtBilanzo"));
    // A plain field, entered in controls_ but not in masked_: it has no input mask, is not checked
    // on leaving, and SettingText returns its text as it stands.
    controls_[TCtl::EdtBilanzo] = path;
    program->addWidget(path, 1, 0);
    auto* find =
        NewToolButton(QStringLiteral("BtnBilanzo"), QStringLiteral("Bilanzo suchen"), bilanzo);
    program->addWidget(find, 1, 1);
    connect(find, &QToolButton::clicked, this, &TFrmOptions::BtnBilanzoClick);
    column->addWidget(bilanzo);

    // Log table
    auto* gridPanel = LoweredPanel("PnlGrid", page);
    auto* rows = Tight(new QGridLayout(gridPanel), 6);
    rows->addWidget(NewLabel(QStringLiteral("Zeilenhöhe Logdateitabelle"), gridPanel), 0, 0);
    rows->addWidget(
        NewMaskedEdit(TCtl::EdtGridHeight, "EdtGridHeight", GridHeightMask, 2, gridPanel), 0, 1);
    rows->addWidget(
        NewLabel(QStringLiteral("(nur für fehlerhafte Grafiktreiber festlegen)"), gridPanel), 1, 0,
        1, 3);
    rows->setColumnStretch(2, 1);
    column->addWidget(gridPanel);
    column->addStretch(1);

    // Connected only now that both title radio buttons are entered in controls_; the handler uses
    // them without a null check.
    connect(qobject_cast<QCheckBox*>(controls_[TCtl::ChkWindowDisplay]), &QCheckBox::toggled, this,
            &TFrmOptions::ChkWindowDisplayClick);
    // Qt reports only real changes, which is exactly when the display must rearrange.
    connect(qobject_cast<QCheckBox*>(controls_[TCtl::ChkAusblenden]), &QCheckBox::toggled, this,
            [this](bool hidden) {
                // A hook may be left empty, so it is tested before each call, here and in the
                // other handlers.
                if (hooks_.startStopHiddenChanged)
                    hooks_.startStopHiddenChanged(hidden);
            });
    return page;
}

// Expects number and panel of the row to be set already. The connections below keep a reference to
// the row, so it must stay at its address as long as its widgets live; the rows passed here are
// elements of rows_.
QFrame* TFrmOptions::BuildSignalRow(TSignalRow& row, QWidget* trigger) {
    const int i = row.number - 1;
    // Row 1 has no number in these object names: "EdtSound" for row 1, "EdtSound4" for row 4. The
    // combo box does carry it, as "CbxSound1".
    const QString suffix = row.number == 1 ? QString() : QString::number(row.number);
    auto* panel = row.panel;
    auto* lines = Tight(new QVBoxLayout(panel), 5);
    lines->addWidget(trigger);

    auto* choice = new QHBoxLayout;
    choice->setSpacing(3);
    row.kind = new QComboBox(panel);
    row.kind->setObjectName(QStringLiteral("CbxSound%1").arg(row.number));
    // The order is part of the setting: the index is what ItemIndex returns and what
    // CbxSoundChange compares with skSoundFile. The assertion below guards the number of entries,
    // not their order.
    row.kind->addItems({QStringLiteral("kein akustisches Signal"),
                        QStringLiteral("Windows Standardsignal"),
                        QStringLiteral("Sounddatei abspielen")});
    static_assert(SignalKindCount == 3);
    // Adding items to an empty combo box selects the first one. This restores "nothing chosen",
    // which lasts until SetItemIndex or the user picks an entry.
    row.kind->setCurrentIndex(-1);
    controls_[SignalKindCtl[i]] = row.kind;
    row.file = new QLineEdit(panel);
    row.file->setObjectName(QStringLiteral("EdtSound") + suffix);
    row.file->setFocusPolicy(Qt::ClickFocus); // skipped by Tab
    controls_[SignalFileCtl[i]] = row.file;
    row.choose = NewToolButton(QStringLiteral("BtnSound") + suffix,
                               QStringLiteral("Sounddatei wählen"), panel);
    row.play = NewToolButton(QStringLiteral("BtnPlay") + suffix,
                             QStringLiteral("Sounddatei testen"), panel);
    choice->addWidget(row.kind);
    choice->addWidget(row.file, 1);
    choice->addWidget(row.choose);
    choice->addWidget(row.play);
    lines->addLayout(choice);

    // Connected last, because CbxSoundChange uses the file field and both buttons, which did not
    // exist while the combo box was being filled.
    connect(row.kind, &QComboBox::currentIndexChanged, this, [this, &row] { CbxSoundChange(row); });
    connect(row.choose, &QToolButton::clicked, this, [this, &row] { BtnSoundClick(row); });
    connect(row.play, &QToolButton::clicked, this, [this, &row] { BtnPlayClick(row); });
    return panel;
}

QWidget* TFrmOptions::BuildSoundPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSound"));
    auto* column = Tight(new QVBoxLayout(page));

    // What differs from row to row. number is the signal's own number from 1 on and not its place
    // on the page; failText is shown when the test playback fails.
    struct TRowDesign {
        int number;
        const char* panel;
        const char* failText;
    };
    // In their order on the page: unit end, online time, amount, login, connection end.
    const TRowDesign designs[] = {{1, "PnlSound1", "Abspielfehler!"},
                                  {4, "PnlSound4", "Fehler beim Abspielen!"},
                                  {3, "PnlSound3", "Fehler beim Abspielen!"},
                                  {2, "PnlSound2", "Fehler beim Abspielen!"},
                                  {5, "Panel3", "Fehler beim Abspielen!"}};
    for (const auto& design : designs) {
        // The index comes from the number, not from the place: the second row on the page has
        // number 4 and is rows_[3], with SignalRowMonitored[3]. Code that uses rows_ directly
        // relies on this.
        TSignalRow& row = rows_[static_cast<std::size_t>(design.number - 1)];
        row.number = design.number;
        row.monitored = SignalRowMonitored[design.number - 1];
        row.failText = design.failText;
        row.panel = LoweredPanel(design.panel, page);

        auto* trigger = new QWidget(row.panel);
        auto* line = new QHBoxLayout(trigger);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        // Builds the line above the combo box, which names the event. Each branch has to set
        // row.label, since CbxSoundChange enables and disables it in monitored rows.
        switch (design.number) {
        case 1: {
            line->addWidget(
                NewMaskedEdit(TCtl::EdtWarnZeit, "EdtWarnZeit", WarnTimeMask, 2, trigger));
            row.label =
                NewLabel(QStringLiteral("Sek. vor Ende einer Gebühreneinheit rote Schrift und"),
                         trigger, "LblSound1");
            row.label->setWordWrap(true);
            line->addWidget(row.label, 1);
            break;
        }
        // Go by the masks and not by the names: EdtSoundDM takes the online time, with room for 8
        // characters, and EdtSoundTime in the next case takes the amount, with room for 5.
        case 4:
            row.label = NewLabel(QStringLiteral("Bei einer Onlinezeit von"), trigger, "LblSound4");
            line->addWidget(row.label);
            line->addWidget(
                NewMaskedEdit(TCtl::EdtSoundDM, "EdtSoundDM", OnlineTimeMask, 8, trigger));
            line->addStretch(1);
            break;
        case 3:
            row.label = NewLabel(QStringLiteral("Bei einem Betrag von"), trigger, "LblSound3");
            line->addWidget(row.label);
            line->addWidget(
                NewMaskedEdit(TCtl::EdtSoundTime, "EdtSoundTime", AmountMask, 5, trigger));
            line->addWidget(NewLabel(QStringLiteral("DM"), trigger));
            line->addStretch(1);
            break;
        case 2:
            row.label = NewLabel(QStringLiteral("Nach erfolgreicher Netzwerkanmeldung"), trigger,
                                 "LblSound2");
            line->addWidget(row.label);
            break;
        // Number 5, the only design without a case of its own.
        default:
            row.label = NewLabel(QStringLiteral("Nach Verbindungsende"), trigger, "LblSound5");
            line->addWidget(row.label);
            break;
        }
        // Comes after the switch, as BuildSignalRow needs the filled-in row and puts the finished
        // line on top of its panel.
        column->addWidget(BuildSignalRow(row, trigger));
    }
    column->addStretch(1);
    return page;
}

QWidget* TFrmOptions::BuildConnectionsPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabConnections"));
    auto* column = Tight(new QVBoxLayout(page), 3);

    auto* general = LoweredPanel("PnlAutomatik", page);
    auto* lines = Tight(new QVBoxLayout(general), 4);
    lines->setSpacing(1);
    auto* monitoring = NewCheck(TCtl::ChkAutomatik, "ChkAutomatik",
                                QStringLiteral("DFÜ-Netzwerk-Aktivität überwachen"), general);
    lines->addWidget(monitoring);
    auto* maxMin =
        NewCheck(TCtl::ChkAutoMaxMin, "ChkAutoMaxMin",
                 QStringLiteral("Fenster automatisch wiederherstellen und minimieren"), general);
    lines->addWidget(maxMin);
    auto* closeAtEnd = NewCheck(TCtl::ChkBeenden, "ChkBeenden",
                                QStringLiteral("Kostolux nach Verbindungsende schließen"), general);
    lines->addWidget(closeAtEnd);
    auto* redialLine = new QHBoxLayout;
    redialLine->setSpacing(4);
    auto* redial =
        NewCheck(TCtl::ChkRedial, "ChkRedial", QStringLiteral("Wahlwiederholung"), general);
    auto* interval = NewLabel(QStringLiteral("Intervall"), general, "LblRedial");
    auto* seconds = NewLabel(QStringLiteral("Sekunden"), general, "LblRedialSeconds");
    redialLine->addWidget(redial);
    redialLine->addSpacing(8);
    redialLine->addWidget(interval);
    redialLine->addWidget(NewMaskedEdit(TCtl::EdtRedial, "EdtRedial", RedialMask, 3, general));
    redialLine->addWidget(seconds);
    redialLine->addStretch(1);
    lines->addLayout(redialLine);
    lines->addWidget(NewCheck(TCtl::ChkShowError, "ChkShowError",
                              QStringLiteral("Fehlermeldungen anzeigen"), general));
    column->addWidget(general);

    connectionsArea_ = new QWidget(page);
    connectionsArea_->setObjectName(QStringLiteral("PnlConnectionProfiles"));
    column->addWidget(connectionsArea_, 1);

    // The controls that follow the monitoring box alone. The interval field and the box for error
    // messages are left out because they depend on the redial box as well; ChkRedialClick sets
    // them.
    monitoringControls_ = {maxMin, closeAtEnd, redial, interval, seconds};
    connect(monitoring, &QCheckBox::toggled, this, &TFrmOptions::ChkAutomatikClick);
    connect(redial, &QCheckBox::toggled, this, &TFrmOptions::ChkRedialClick);
    return page;
}

// ---------------------------------------------------------------- settings access

QWidget* TFrmOptions::Control(TCtl ctl) const {
    // nullptr for a control that was not entered.
    const auto found = controls_.find(ctl);
    return found == controls_.end() ? nullptr : found->second;
}

// Returns nullptr for an unknown control and also for one of another type. The getters turn that
// into false, an empty text or -1, and the setters do nothing.
template <class T> T* TFrmOptions::Find(TCtl ctl) const {
    return qobject_cast<T*>(Control(ctl));
}

// Takes any object, so that eventFilter can pass on what it watches; nullptr means it is not a
// masked field. The result points into masked_ and should not be kept across a call of
// NewMaskedEdit.
const TFrmOptions::TMaskedEdit* TFrmOptions::Masked(const QObject* edit) const {
    for (const auto& m : masked_)
        if (m.edit == edit)
            return &m;
    return nullptr;
}

bool TFrmOptions::Checked(TCtl ctl) const {
    const auto* button = Find<QAbstractButton>(ctl);
    return button != nullptr && button->isChecked();
}

// On a real change the handler of a box runs twice, once through toggled and once through the
// switch below. Both runs set the same states, but the monitoringChanged hook is then called twice
// too.
void TFrmOptions::SetChecked(TCtl ctl, bool checked) {
    auto* button = Find<QAbstractButton>(ctl);
    if (button == nullptr)
        return;
    // Check boxes have no group here and take the plain branch.
    QButtonGroup* group = button->group();
    if (!checked && group != nullptr && button->isChecked()) {
        // An exclusive group keeps its checked button; the settings may clear both.
        group->setExclusive(false);
        button->setChecked(false);
        group->setExclusive(true);
    } else {
        button->setChecked(checked);
    }
    // The click handlers run also when the state stays the same, as after a load.
    switch (ctl) {
    case TCtl::ChkWindowDisplay:
        ChkWindowDisplayClick();
        break;
    case TCtl::ChkAutomatik:
        ChkAutomatikClick();
        break;
    case TCtl::ChkRedial:
        ChkRedialClick();
        break;
    default:
        break;
    }
}

std::string TFrmOptions::Text(TCtl ctl) const {
    return SettingText(ctl);
}

std::string TFrmOptions::SettingText(TCtl ctl) const {
    const auto* edit = Find<QLineEdit>(ctl);
    if (edit == nullptr)
        return {};
    // Uses displayText because text() drops the blanks of an input mask, and with them the
    // positions the conversion goes by.
    if (const auto* m = Masked(edit))
        return SettingFromMaskDisplay(m->mask, edit->displayText()).toStdString();
    return edit->text().toStdString();
}

void TFrmOptions::SetText(TCtl ctl, const std::string& text) {
    auto* edit = Find<QLineEdit>(ctl);
    if (edit == nullptr)
        return;
    const QString value = QString::fromStdString(text);
    const auto* m = Masked(edit);
    edit->setText(m != nullptr ? MaskInputFromSetting(m->mask, value) : value);
    // Without this, Esc would bring back the text from before the load, and leaving the start day
    // field would ask about resets although the user changed nothing.
    if (edit == entered_) {
        // A value set from outside is not the user's change.
        enteredDisplay_ = edit->displayText();
        if (ctl == TCtl::EdtCPTag)
            startDayOnEnter_ = WholeNumber(SettingText(TCtl::EdtCPTag));
    }
}

int TFrmOptions::ItemIndex(TCtl ctl) const {
    const auto* combo = Find<QComboBox>(ctl);
    return combo == nullptr ? -1 : combo->currentIndex();
}

void TFrmOptions::SetItemIndex(TCtl ctl, int index) {
    auto* combo = Find<QComboBox>(ctl);
    if (combo == nullptr)
        return;
    // An index outside the list selects nothing: with three entries 0 to 2 are taken, while 3 or
    // -5 becomes -1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    // Called directly as well, because the combo box sends no signal when the index stays the
    // same.
    for (auto& row : rows_)
        if (row.kind == combo)
            CbxSoundChange(row);
}

bool TFrmOptions::Enabled(TCtl ctl) const {
    const auto* widget = Control(ctl);
    // The attribute tells whether the control itself was switched off. isEnabled would also be
    // false when only a parent is disabled, as for everything on the closed connections page.
    return widget != nullptr && !widget->testAttribute(Qt::WA_ForceDisabled);
}

void TFrmOptions::SetConnectionsPageEnabled(bool enabled) {
    pages_->setTabEnabled(ConnectionsPage, enabled);
}

// Without dial-up the box is unchecked and then locked. When it becomes available again the box is
// only unlocked; its earlier state does not return.
void TFrmOptions::SetDialUpAvailable(bool available) {
    auto* monitoring = Find<QCheckBox>(TCtl::ChkAutomatik);
    if (!available)
        monitoring->setChecked(false);
    monitoring->setEnabled(available);
    // Needed when the box was unchecked already: then there is no toggled signal.
    ChkAutomatikClick();
}

// New pages go behind the existing ones, so ConnectionsPage keeps its value.
void TFrmOptions::AddPage(QWidget* page, const QString& caption) {
    pages_->addTab(page, caption);
    // Should a face still make the tabs wider than the bar, its scroll buttons take no
    // focus, so that Tab from a page's tab still reaches the page.
    for (QToolButton* scroll : pages_->tabBar()->findChildren<QToolButton*>())
        scroll->setFocusPolicy(Qt::NoFocus);
}

// The list does not own the control, which has to live as long as the dialog uses the list. Its
// state is set at once, since ChkAutomatikClick would reach it only at the next change.
void TFrmOptions::AddMonitoringControl(QWidget* control) {
    monitoringControls_.push_back(control);
    control->setEnabled(Checked(TCtl::ChkAutomatik));
}

std::optional<std::string> TFrmOptions::ChooseProgram(const std::string& proposed) {
    // Programs here have no ".exe"; what makes one is the permission to run it.
    TFileRequest request{"Programm wählen", "Programme (*)", "", proposed, true};
    auto chosen = ChooseFile(request);
    // Tested again here because a chooser put in through the hook need not keep to executableOnly.
    // The caller cannot tell a refused file from a cancelled dialog; lastProgram_ changes in
    // neither case.
    if (!chosen || !QFileInfo(QString::fromStdString(*chosen)).isExecutable())
        return std::nullopt;
    lastProgram_ = *chosen;
    return chosen;
}

// The sound files and the programs are both asked for through here, so one hook replaces the
// desktop dialog for both.
std::optional<std::string> TFrmOptions::ChooseFile(const TFileRequest& request) {
    return hooks_.chooseFile ? hooks_.chooseFile(this, request)
                             : ChooseWithFileDialog(this, request);
}

// ---------------------------------------------------------------- handlers

void TFrmOptions::FormShow() {
    // A confirmed reset counts only for the showing it was confirmed in.
    pendingResetCityPlus_ = false;
    pendingResetTOnline_ = false;
}

void TFrmOptions::ChkWindowDisplayClick() {
    // The radio buttons are only disabled and keep their choice for the next time the box is
    // checked.
    const bool on = Checked(TCtl::ChkWindowDisplay);
    Control(TCtl::RadTitleShort)->setEnabled(on);
    Control(TCtl::RadTitleLong)->setEnabled(on);
}

void TFrmOptions::ChkAutomatikClick() {
    const bool on = Checked(TCtl::ChkAutomatik);
    for (auto* control : monitoringControls_)
        control->setEnabled(on);
    // Indexes are one below the row numbers: rows_[1] is the login signal, rows_[4] the connection
    // end. The login row is switched off as a whole panel, the other only through its controls.
    rows_[1].panel->setEnabled(on);
    CbxSoundChange(rows_[1]);
    CbxSoundChange(rows_[4]);
    ChkRedialClick();
    // The hook comes last and so finds the controls in their final state.
    if (hooks_.monitoringChanged)
        hooks_.monitoringChanged(on);
}

void TFrmOptions::ChkRedialClick() {
    const bool on = Checked(TCtl::ChkAutomatik);
    const bool redial = Checked(TCtl::ChkRedial);
    // With monitoring on, exactly one of the two is usable: the interval when redial is checked,
    // the error messages when it is not. With monitoring off both are disabled, whatever the
    // redial box says.
    Control(TCtl::EdtRedial)->setEnabled(on && redial);
    Control(TCtl::ChkShowError)->setEnabled(on && !redial);
}

void TFrmOptions::CbxSoundChange(TSignalRow& row) {
    // A row that is not monitored is on regardless of the box. A monitored one goes off with it,
    // even if a sound file is chosen.
    const bool rowOn = !row.monitored || Checked(TCtl::ChkAutomatik);
    if (row.monitored) {
        row.label->setEnabled(rowOn);
        row.kind->setEnabled(rowOn);
    }
    // The path stays in the field when another kind is chosen; it just cannot be edited or played.
    const bool file = rowOn && row.kind->currentIndex() == skSoundFile;
    row.file->setEnabled(file);
    row.choose->setEnabled(file);
    row.play->setEnabled(file);
}

void TFrmOptions::BtnSoundClick(TSignalRow& row) {
    TFileRequest request{"Sounddatei auswählen", "Sounddateien (*.wav)", "wav",
                         row.file->text().toStdString(), false};
    if (const auto chosen = ChooseFile(request))
        row.file->setText(QString::fromStdString(*chosen));
}

void TFrmOptions::BtnPlayClick(const TSignalRow& row) {
    // Plays the path as it stands in the field, so that a file can be tried before OK.
    if (!sound_.PlayFileAsync(row.file->text().toStdString()))
        messages_.Error(row.failText);
}

void TFrmOptions::BtnResetCPClick() {
    // Notes only the wish; BtnOKClick carries it out. A "no" does not take back an earlier "yes"
    // of the same showing. LeaveField asks this too, after a changed start day.
    if (messages_.Confirm(AskResetCityPlus))
        pendingResetCityPlus_ = true;
}

void TFrmOptions::BtnResetTOnlineClick() {
    if (messages_.Confirm(AskResetTOnline))
        pendingResetTOnline_ = true;
}

void TFrmOptions::BtnBilanzoClick() {
    if (const auto chosen = ChooseProgram(SettingText(TCtl::EdtBilanzo)))
        SetText(TCtl::EdtBilanzo, *chosen);
}

void TFrmOptions::BtnOKClick() {
    // Reached from accept only after all checks have passed. The flags are cleared afterwards so
    // that a reset is not repeated.
    if (pendingResetCityPlus_ && hooks_.resetCityPlus)
        hooks_.resetCityPlus();
    if (pendingResetTOnline_ && hooks_.resetTOnline)
        hooks_.resetTOnline();
    pendingResetCityPlus_ = false;
    pendingResetTOnline_ = false;
}

// ---------------------------------------------------------------- leaving masked fields

void TFrmOptions::EnterField(QLineEdit* edit) {
    // The edit must be a masked field, as Masked is used without a null check. What is kept here
    // is the text Esc returns to and the start day LeaveField compares with.
    entered_ = edit;
    enteredDisplay_ = edit->displayText();
    if (Masked(edit)->ctl == TCtl::EdtCPTag) // EdtCPTagEnter
        startDayOnEnter_ = WholeNumber(SettingText(TCtl::EdtCPTag));
}

bool TFrmOptions::CheckRange(TCtl ctl, int highest, const char* message) {
    // With 31 as the highest value 1 and 31 pass, while 0 and 32 bring the message. A blank field
    // counts as 0 and is refused.
    const int value = WholeNumber(SettingText(ctl));
    if (value >= 1 && value <= highest)
        return true;
    messages_.Error(message);
    return false;
}

// True means the field may be left. It can open message boxes, so callers set checking_ first;
// otherwise the focus events caused by a box would be taken for further leaves.
bool TFrmOptions::LeaveField(QLineEdit* edit) {
    // A field switched off meanwhile cannot get the focus back.
    if (!edit->isEnabled())
        return true;
    if (!edit->hasAcceptableInput()) {
        messages_.Error(InvalidInput);
        return false;
    }
    switch (Masked(edit)->ctl) {
    case TCtl::EdtCPTag: // EdtCPTagExit
        if (!CheckRange(TCtl::EdtCPTag, 31, StartDayRange))
            return false;
        // A new start day shifts the period the used units are counted in, so both resets are
        // offered. Entered with 1 and left with 15 asks both questions; left with 1 again asks
        // none.
        if (WholeNumber(SettingText(TCtl::EdtCPTag)) != startDayOnEnter_) {
            BtnResetCPClick();
            BtnResetTOnlineClick();
        }
        return true;
    case TCtl::EdtCPEinheiten: // EdtCPEinheitenExit
        return CheckRange(TCtl::EdtCPEinheiten, 800, AllowanceRange);
    // For the other fields it is enough that the input mask is satisfied.
    default:
        return true;
    }
}

void TFrmOptions::RunPendingLeave() {
    // LeaveForOk and done may have taken over the pending leave already.
    if (leaving_ == nullptr)
        return;
    // The click that took the focus away ends first; a message box in the middle of it
    // would leave the clicked button half pressed.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // Looks again every 20 ms until the button is released; leaving_ stays set meanwhile.
        leaveTimer_.start(20);
        return;
    }
    // Cleared before the check, so that the field is no longer pending when a message box lets
    // other events run.
    QLineEdit* edit = std::exchange(leaving_, nullptr);
    checking_ = true;
    const bool left = LeaveField(edit);
    checking_ = false;
    if (!left) {
        ReturnFocus(edit);
        return;
    }
    entered_ = nullptr;
    // While a leave was pending, eventFilter ignored the FocusIn of the next field. Its entry is
    // made up for here; if the focus went to a button instead, no field counts as entered.
    if (auto* now = qobject_cast<QLineEdit*>(focusWidget()); now != nullptr && Masked(now))
        EnterField(now);
}

void TFrmOptions::ReturnFocus(QLineEdit* edit) {
    // Hides the focus events of the page change and of setFocus from eventFilter.
    checking_ = true;
    // The user may have changed to another tab by now, and a field on a hidden page cannot receive
    // the focus.
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->isAncestorOf(edit))
            pages_->setCurrentIndex(i);
    edit->setFocus(Qt::OtherFocusReason);
    checking_ = false;
    // A field that was refused on leaving is still the entered one and keeps its first text, so
    // Esc undoes the whole edit and not just the last attempt.
    if (entered_ != edit)
        EnterField(edit);
}

bool TFrmOptions::LeaveForOk() {
    // Takes over a leave that is still waiting, so that the same field is not checked a second
    // time by the timer.
    leaveTimer_.stop();
    QLineEdit* edit = std::exchange(leaving_, nullptr);
    if (edit == nullptr)
        edit = entered_; // closing takes the focus from the field it is in
    // Holds the first field that fails. The later checks are skipped once it is set, so the user
    // sees one message and the focus has one place to go.
    QLineEdit* refused = nullptr;
    checking_ = true;
    if (edit != nullptr) {
        // If this was the start day or the allowance, its range is tested again below, which
        // passes silently after a success here.
        if (LeaveField(edit))
            entered_ = nullptr;
        else
            refused = edit;
    }
    // OK checks start day and allowance wherever the focus is: Enter in another field (or
    // in one of them before it was left) must not save a value the billing period cannot
    // use.
    if (refused == nullptr && !CheckRange(TCtl::EdtCPTag, 31, StartDayRange))
        refused = Find<QLineEdit>(TCtl::EdtCPTag);
    if (refused == nullptr && !CheckRange(TCtl::EdtCPEinheiten, 800, AllowanceRange))
        refused = Find<QLineEdit>(TCtl::EdtCPEinheiten);
    checking_ = false;
    if (refused == nullptr)
        return true;
    ReturnFocus(refused);
    return false;
}

void TFrmOptions::accept() {
    if (!LeaveForOk())
        return; // the dialog stays open with the focus in the refused field
    BtnOKClick();
    QDialog::accept();
}

// QDialog ends both accept and reject here. The state is cleared before the dialog hides, so that
// the focus lost in hiding does not start a check on a closed dialog.
void TFrmOptions::done(int result) {
    leaveTimer_.stop();
    leaving_ = nullptr;
    entered_ = nullptr;
    QDialog::done(result);
}

// The style's icons come from the icon theme, a search that cost more than the rest of the
// dialog; the dialog is made at start-up but seldom shown.
void TFrmOptions::setVisible(bool visible) {
    if (visible && !iconsSet_) {
        // The icons are fetched once; later showings skip the search.
        iconsSet_ = true;
        const QIcon folder = style()->standardIcon(QStyle::SP_DirOpenIcon);
        const QIcon play = style()->standardIcon(QStyle::SP_MediaPlay);
        // Found by the object name given in BuildCommonPage and used without a null check, so both
        // places must keep the same name.
        findChild<QToolButton*>(QStringLiteral("BtnBilanzo"))->setIcon(folder);
        for (const TSignalRow& row : rows_) {
            row.choose->setIcon(folder);
            row.play->setIcon(play);
        }
    }
    // Follows the icons, so that they are in place at the first painting.
    QDialog::setVisible(visible);
}

void TFrmOptions::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Then the confirmed resets and the place the user gave the window are kept.
    if (!event->spontaneous()) {
        FormShow();
        if (const QScreen* shown = screen()) {
            // The frame includes the title bar, and the available area leaves out the desktop's
            // panels, so the window is centred as the user sees it.
            QRect frame = frameGeometry();
            frame.moveCenter(shown->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

bool TFrmOptions::eventFilter(QObject* watched, QEvent* event) {
    const TMaskedEdit* m = Masked(watched);
    if (m == nullptr)
        return QDialog::eventFilter(watched, event);
    QLineEdit* edit = m->edit;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Coming back to the field that is still entered keeps its first text. During a pending
        // leave the entry waits for RunPendingLeave.
        if (!checking_ && leaving_ == nullptr && edit != entered_)
            EnterField(edit);
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A message box or a popup takes the focus only for a while: the field is not left.
        if (checking_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (edit == entered_ && leaving_ == nullptr) {
            leaving_ = edit;
            // Zero delay lets the focus change finish before a message box can open. Tab from the
            // start day to the allowance gives FocusOut, an ignored FocusIn, then the check of the
            // start day and only after it the entry of the allowance.
            leaveTimer_.start(0);
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && edit == entered_ &&
            edit->displayText() != enteredDisplay_) {
            // The first Esc takes back the edit, the next one cancels the dialog.
            edit->setText(enteredDisplay_);
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            // A blank leaves an optional digit out (" 1:00:00"); elsewhere it is refused.
            const int at =
                edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            if (IsOptionalPosition(m->mask, at)) {
                // Positions in the shown text match those of the mask, so the character can be
                // replaced in place. Of a selection only the first position is blanked.
                QString shown = edit->displayText();
                shown[at] = MaskBlank;
                edit->setText(shown);
                // setText moves the cursor, so it is put behind the blank, where typing would have
                // left it.
                edit->setCursorPosition(at + 1);
            }
            // Consumed in either case, so the field does not see the blank where it is refused.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kostolux
