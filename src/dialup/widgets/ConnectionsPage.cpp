// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/ConnectionsPage.h"

#include "core/Numbers.h"
#include "dialup/widgets/FrmPsw.h"
#include "settings/IniFile.h"
#include "settings/widgets/FrmOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <iterator>

namespace kostolux {

namespace {

// In a Qt input mask 9 demands a digit and 0 merely permits one, so both "5" and "42" fit; the
// character after the semicolon fills the empty places. The field, the loading and the storing of
// the lead time share this one mask, so a change here reaches all three.
constexpr TFieldMask LeadTimeMask{"90;_", false, false}; // "0" to "99"

// The position in this table is what a profile stores as its zone index: "City" is saved as "1",
// "CityPlus" as "11". Inserting or reordering items would give stored profiles another zone, so a
// new zone belongs at the end.
constexpr const char* ZoneChoices[] = {"(Kontextmenü)",   "City",
                                       "Regional",        "Deutschland",
                                       "01802x",          "01803x",
                                       "01805x",          "01901x/2x/3x/5x",
                                       "01904x/6x",       "01907x/9x",
                                       "01908x",          "CityPlus",
                                       "01910x T-Online", "01910x T-Online + CityPlus"};
// With the 14 zones above, stored indexes run from 0 to 13 and the chooser's item 14 is the rule
// set.
constexpr int ZoneCount = static_cast<int>(std::size(ZoneChoices));
// Behind the zones: the entry's own rule set, chosen from a file.
constexpr int RuleSetItem = ZoneCount;
// Shown while the entry has no rule set; ShowZone replaces it with the file's name and puts it
// back later.
constexpr const char* ChooseRuleSetText = "Regelsatz...";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Hands the widget back with its concrete type, so that it can be created, named and assigned in
// one expression.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* NewLabel(const QString& text, const char* name, QWidget* parent) {
    return Named(new QLabel(text, parent), name);
}

QFrame* LoweredPanel(const char* name, QWidget* parent) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// The top and bottom margins are one pixel smaller than those at the sides: 4 gives 4, 3, 4, 3.
// The margin must be at least 1 for none to become negative.
template <class Layout> Layout* Tight(Layout* layout, int margin) {
    layout->setContentsMargins(margin, margin - 1, margin, margin - 1);
    layout->setSpacing(2);
    return layout;
}

QToolButton* NewToolButton(const char* name, const QString& text, const QString& hint,
                           QWidget* parent) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(text);
    button->setToolTip(hint);
    button->setFixedSize(20, 20);
    return button;
}

} // namespace

// Build has to come first, since the event filters and all the calls after it use the widgets it
// creates. The filters tell the page when the dialog opens and closes, when the password field is
// left and when the label under a radio button is clicked. No profile is shown yet: unless the
// dialog is already visible, EntriesChanged only fills the chooser and FormShow does the rest.
TConnectionsPage::TConnectionsPage(TFrmOptions& options, TEntryList& entries,
                                   TPasswordProtection& passwords)
    : QObject(options.ConnectionsArea()), options_(options), entries_(entries),
      passwords_(passwords) {
    setObjectName(QStringLiteral("ConnectionsPage"));
    Build(options.ConnectionsArea());
    options_.installEventFilter(this);
    edtPassword_->installEventFilter(this);
    lblRadConnected_->installEventFilter(this);
    if (auto* monitoring = qobject_cast<QCheckBox*>(options_.Control(TCtl::ChkAutomatik)))
        connect(monitoring, &QCheckBox::toggled, this, [this] { UpdateProgramControls(); });
    // A single choice until the caller supplies the full list. No entry is shown at this moment,
    // so none is selected.
    SetLogFileChoices({ProfileLogFileFromMenu});
    UpdateProgramControls();
    EntriesChanged();
}

// Creates the widgets first and connects their signals last, so that filling the choosers here
// reaches no handler. The widgets belong to their Qt parents; the members are plain pointers to
// them.
void TConnectionsPage::Build(QWidget* area) {
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    // The entry and its dialling and counting values
    auto* connections = LoweredPanel("PnlConnections", area);
    auto* grid = Tight(new QGridLayout(connections), 4);
    grid->setVerticalSpacing(0);
    auto* lblConnections = NewLabel(QStringLiteral("Verbindungen"), "LblConnections", connections);
    cbxConnections_ = Named(new QComboBox(connections), "CbxConnections");
    auto* chooser = new QHBoxLayout;
    chooser->setSpacing(4);
    chooser->addWidget(lblConnections);
    chooser->addWidget(cbxConnections_, 1);
    grid->addLayout(chooser, 0, 0, 1, 2);

    auto* lblUserId = NewLabel(QStringLiteral("Benutzerkennung"), "LblUserId", connections);
    auto* lblPassword = NewLabel(QStringLiteral("Passwort"), "LblPassword", connections);
    edtUserId_ = Named(new QLineEdit(connections), "EdtUserId");
    edtPassword_ = Named(new QLineEdit(connections), "EdtPassword");
    MaskWithHash(*edtPassword_);
    grid->addWidget(lblUserId, 1, 0);
    grid->addWidget(lblPassword, 1, 1);
    grid->addWidget(edtUserId_, 2, 0);
    grid->addWidget(edtPassword_, 2, 1);

    auto* lblTarif = NewLabel(QStringLiteral("Zone"), "LblTarif", connections);
    auto* lblLogdatei = NewLabel(QStringLiteral("Logdatei"), "LblLogdatei", connections);
    cbxTarif_ = Named(new QComboBox(connections), "CbxTarif");
    for (const char* item : ZoneChoices)
        cbxTarif_->addItem(QString::fromUtf8(item));
    cbxTarif_->addItem(QString::fromUtf8(ChooseRuleSetText));
    // Qt selects the first item added to an empty combo box; until a profile is shown no zone may
    // appear chosen.
    cbxTarif_->setCurrentIndex(-1);
    cbxLogdatei_ = Named(new QComboBox(connections), "CbxLogdatei");
    grid->addWidget(lblTarif, 3, 0);
    grid->addWidget(lblLogdatei, 3, 1);
    grid->addWidget(cbxTarif_, 4, 0);
    grid->addWidget(cbxLogdatei_, 4, 1);

    auto* lead = new QHBoxLayout;
    lead->setSpacing(4);
    auto* lblVorlaufZeit =
        NewLabel(QStringLiteral("DFÜ-Netzwerk-Vorlaufzeit"), "LblVorlaufZeit", connections);
    edtVorlaufZeit_ = Named(new QLineEdit(connections), "EdtVorlaufZeit");
    edtVorlaufZeit_->setInputMask(QString::fromLatin1(LeadTimeMask.inputMask));
    // Room for two digits plus 12 pixels for the frame and the margins.
    edtVorlaufZeit_->setFixedWidth(edtVorlaufZeit_->fontMetrics().horizontalAdvance("00") + 12);
    auto* lblSeconds = NewLabel(QStringLiteral("Sekunden"), "LblVorlaufSekunden", connections);
    lead->addWidget(lblVorlaufZeit);
    lead->addWidget(edtVorlaufZeit_);
    lead->addWidget(lblSeconds);
    lead->addStretch(1);
    grid->addLayout(lead, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(connections);

    // Programs started with the connection
    auto* programs = LoweredPanel("PnlPrograms", area);
    auto* lines = Tight(new QVBoxLayout(programs), 4);
    auto* lblPrograms =
        NewLabel(QStringLiteral("Automatisch zu startende Programme"), "LblPrograms", programs);
    lines->addWidget(lblPrograms);
    // Replaces the spacing of 2 that Tight has set.
    lines->setSpacing(1);
    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(3);
    lbxPrograms_ = Named(new QListWidget(programs), "LbxPrograms");
    lbxPrograms_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbxPrograms_->setMinimumHeight(36);
    listRow->addWidget(lbxPrograms_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    btnAdd_ = NewToolButton("BtnAdd", QStringLiteral("+"), QStringLiteral("Hinzufügen"), programs);
    btnDelete_ =
        NewToolButton("BtnDelete", QStringLiteral("–"), QStringLiteral("Entfernen"), programs);
    buttons->addWidget(btnAdd_);
    buttons->addWidget(btnDelete_);
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    lines->addLayout(listRow, 1);

    auto* parameters = new QHBoxLayout;
    parameters->setSpacing(4);
    lblParameter_ = NewLabel(QStringLiteral("Kommandozeilenparameter"), "LblParameter", programs);
    edtParameter_ = Named(new QLineEdit(programs), "EdtParameter");
    parameters->addWidget(lblParameter_);
    parameters->addWidget(edtParameter_, 1);
    lines->addLayout(parameters);

    auto* windowRow = new QHBoxLayout;
    windowRow->setSpacing(6);
    lblWindow_ = NewLabel(QStringLiteral("Fenstermodus"), "LblWindow", programs);
    radWindowNormal_ =
        Named(new QRadioButton(QStringLiteral("normal"), programs), "RadWindowNormal");
    radWindowMin_ = Named(new QRadioButton(QStringLiteral("minimiert"), programs), "RadWindowMin");
    radWindowMax_ = Named(new QRadioButton(QStringLiteral("maximiert"), programs), "RadWindowMax");
    // The ids are the values stored as the program's window mode: ShowProgram looks the button up
    // by the stored number and RadWindowNormalClick writes the checked id back. Both directions
    // break if an id changes.
    windowMode_ = new QButtonGroup(this);
    windowMode_->addButton(radWindowNormal_, 0);
    windowMode_->addButton(radWindowMin_, 1);
    windowMode_->addButton(radWindowMax_, 2);
    windowRow->addWidget(lblWindow_);
    windowRow->addWidget(radWindowNormal_);
    windowRow->addWidget(radWindowMin_);
    windowRow->addWidget(radWindowMax_);
    windowRow->addStretch(1);
    lines->addLayout(windowRow);

    auto* moment = LoweredPanel("PnlZeitpunkt", programs);
    auto* momentGrid = Tight(new QGridLayout(moment), 3);
    momentGrid->setVerticalSpacing(0);
    momentGrid->setHorizontalSpacing(6);
    lblZeitpunkt_ = NewLabel(QStringLiteral("Startzeitpunkt"), "LblZeitpunkt", moment);
    radDial_ = Named(new QRadioButton(QStringLiteral("beim Wählen"), moment), "RadDial");
    radConnected_ =
        Named(new QRadioButton(QStringLiteral("nach erfolgter"), moment), "RadConnected");
    lblRadConnected_ = NewLabel(QStringLiteral("Anmeldung"), "LblRadConnected", moment);
    // Under the button's caption, as its second line.
    const QStyle* style = radConnected_->style();
    // Starts the label where the button's own text starts. If the style has an indicator of 16
    // pixels and a spacing of 6, the indent is 22.
    lblRadConnected_->setIndent(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    // Here too the ids match the stored values: "0" starts the program at dialling, "1" after the
    // login.
    startMoment_ = new QButtonGroup(this);
    startMoment_->addButton(radDial_, 0);
    startMoment_->addButton(radConnected_, 1);
    momentGrid->addWidget(lblZeitpunkt_, 0, 0);
    momentGrid->addWidget(radDial_, 0, 1);
    momentGrid->addWidget(radConnected_, 0, 2);
    momentGrid->addWidget(lblRadConnected_, 1, 2);
    // Column 3 is empty and takes up the spare width, which keeps the buttons together on the
    // left.
    momentGrid->setColumnStretch(3, 1);
    lines->addWidget(moment);

    chkCloseApps_ =
        Named(new QCheckBox(QStringLiteral("Programm bei Verbindungsende schließen"), programs),
              "ChkCloseApps");
    lines->addWidget(chkCloseApps_);
    // The page is as high as the dialog allows: the buttons get the height of their text.
    for (QWidget* button :
         std::initializer_list<QWidget*>{radWindowNormal_, radWindowMin_, radWindowMax_, radDial_,
                                         radConnected_, chkCloseApps_})
        button->setFixedHeight(16);
    column->addWidget(programs, 1);

    // Everything but the program details and BtnDelete simply follows the monitoring
    // option; those two also need a program.
    for (QWidget* marked : std::initializer_list<QWidget*>{
             lblConnections, cbxConnections_, lblUserId, edtUserId_, lblPassword, edtPassword_,
             lblTarif, cbxTarif_, lblLogdatei, cbxLogdatei_, lblVorlaufZeit, edtVorlaufZeit_,
             lblSeconds, lblPrograms, lbxPrograms_, btnAdd_})
        options_.AddMonitoringControl(marked);

    // This signal also comes when code changes the index, so code that fills or resets the chooser
    // blocks it and calls ShowProfile itself where needed.
    connect(cbxConnections_, &QComboBox::currentIndexChanged, this,
            &TConnectionsPage::CbxConnectionsChange);
    // textEdited reports only the user's typing, not setText, so ShowProfile can fill the fields
    // without writing the values straight back into the profile.
    connect(edtUserId_, &QLineEdit::textEdited, this, &TConnectionsPage::EdtUserIdExit);
    // Only notes that there is something to store; CbxPasswordExit does the storing later.
    connect(edtPassword_, &QLineEdit::textEdited, this, [this] { passwordEdited_ = true; });
    // activated comes for the user's choices only, and also when the current item is picked again.
    // That lets the user choose another file while the rule set item is already selected.
    connect(cbxTarif_, &QComboBox::activated, this, &TConnectionsPage::CbxTarifExit);
    connect(edtVorlaufZeit_, &QLineEdit::textEdited, this, &TConnectionsPage::EdtVorlaufZeitExit);
    connect(cbxLogdatei_, &QComboBox::activated, this, &TConnectionsPage::CbxLogdateiExit);
    // Left unblocked by BtnAddClick and BtnDeleteClick, which rely on it to show the details of
    // the row they select.
    connect(lbxPrograms_, &QListWidget::currentRowChanged, this,
            &TConnectionsPage::LbxProgramsClick);
    connect(btnAdd_, &QToolButton::clicked, this, &TConnectionsPage::BtnAddClick);
    connect(btnDelete_, &QToolButton::clicked, this, &TConnectionsPage::BtnDeleteClick);
    connect(edtParameter_, &QLineEdit::textEdited, this, &TConnectionsPage::EdtParameterExit);
    // clicked is not sent by setChecked, so showing a program's values does not store them again.
    for (QRadioButton* radio : {radDial_, radConnected_})
        connect(radio, &QRadioButton::clicked, this, &TConnectionsPage::RadDialClick);
    for (QRadioButton* radio : {radWindowNormal_, radWindowMin_, radWindowMax_})
        connect(radio, &QRadioButton::clicked, this, &TConnectionsPage::RadWindowNormalClick);
    connect(chkCloseApps_, &QCheckBox::clicked, this, &TConnectionsPage::ChkCloseAppsClick);
}

// ---------------------------------------------------------------- outside calls

void TConnectionsPage::EntriesChanged() {
    {
        // Clearing and filling would otherwise report index changes and show profiles from a
        // half-built list.
        const QSignalBlocker quiet(cbxConnections_);
        cbxConnections_->clear();
        for (int i = 0; i < entries_.Count(); ++i)
            cbxConnections_->addItem(Q(entries_.EntryName(i)));
        // The chooser's index is the entry's index in the list; ShowProfile relies on both having
        // the same order.
        cbxConnections_->setCurrentIndex(entries_.Count() > 0 ? 0 : -1);
    }
    // The old index may now stand for another entry. A password typed but not yet stored is
    // dropped here, so that it cannot end up in the wrong profile.
    passwordEdited_ = false;
    shownEntry_ = -1;
    options_.SetConnectionsPageEnabled(entries_.Count() > 0);
    // While the dialog is hidden nothing is shown, which also keeps the password from being
    // revealed; FormShow catches up when it opens.
    if (options_.isVisible())
        ShowProfile();
}

void TConnectionsPage::LoadProfiles(const TIniFile& ini) {
    // The flag must be cleared before ShowProfile runs, because ShowProfile first stores a pending
    // password into the profile shown, which by now holds the loaded values.
    entries_.LoadProfiles(ini);
    // What was typed belongs to the profiles just replaced.
    passwordEdited_ = false;
    if (options_.isVisible())
        ShowProfile();
}

bool TConnectionsPage::SaveProfiles(TIniFile& ini) {
    // Saving can happen while the cursor is still in the password field, so the pending text has
    // to reach the profile before the profiles are written.
    if (passwordEdited_)
        CbxPasswordExit();
    return entries_.SaveProfiles(ini);
}

void TConnectionsPage::SetLogFileChoices(const std::vector<std::string>& choices) {
    {
        const QSignalBlocker quiet(cbxLogdatei_);
        cbxLogdatei_->clear();
        for (const std::string& choice : choices)
            cbxLogdatei_->addItem(Q(choice));
    }
    // The item is looked up again by name, since its position can differ in the new list. If the
    // name is missing, the chooser stays blank but the profile keeps its value.
    if (const TConnectionProfile* profile = ShownProfile())
        SelectLogFile(profile->Field(pfLogFile));
    else
        cbxLogdatei_->setCurrentIndex(-1);
}

// Apart from the click on the label, events are only observed and go on to their widgets.
// Spontaneous show and hide events come from the window system, for instance on minimising and
// restoring; ignoring them keeps the chosen entry and the password field as they are.
bool TConnectionsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &options_) {
        if (event->type() == QEvent::Show && !event->spontaneous())
            FormShow();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            FormHide();
    } else if (watched == edtPassword_ && event->type() == QEvent::FocusOut) {
        if (passwordEdited_)
            CbxPasswordExit();
    } else if (watched == lblRadConnected_ && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
               radConnected_->isEnabled()) {
        // The label is the second line of the button's caption.
        radConnected_->click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing

bool TConnectionsPage::Monitoring() const {
    return options_.Checked(TCtl::ChkAutomatik);
}

// Null when no entry is shown or the index no longer fits the list. The handlers ask for the
// profile anew and do nothing on null.
TConnectionProfile* TConnectionsPage::ShownProfile() {
    if (shownEntry_ < 0 || shownEntry_ >= entries_.Count())
        return nullptr;
    return &entries_.Profile(shownEntry_);
}

// A list can have a current row that is not selected, for instance after the user deselects it
// with Ctrl. That counts as no program, and the handlers then store nothing.
int TConnectionsPage::SelectedProgram() const {
    return lbxPrograms_->currentItem() != nullptr && lbxPrograms_->currentItem()->isSelected()
               ? lbxPrograms_->currentRow()
               : -1;
}

void TConnectionsPage::FormShow() {
    if (entries_.Count() == 0)
        return;
    {
        // If the index were already 0, no signal would come, and otherwise the profile would be
        // loaded twice; so the signal is blocked and ShowProfile called once. The dialog thus
        // opens with the first entry.
        const QSignalBlocker quiet(cbxConnections_);
        cbxConnections_->setCurrentIndex(0);
    }
    ShowProfile();
}

void TConnectionsPage::FormHide() {
    // Must precede the clearing, or an empty password would be stored in place of the typed one.
    if (passwordEdited_)
        CbxPasswordExit();
    // The password stays in the field's memory no longer than the dialog is open.
    edtPassword_->clear();
}

void TConnectionsPage::CbxConnectionsChange() {
    ShowProfile();
}

void TConnectionsPage::ShowProfile() {
    if (entries_.Count() == 0)
        return;
    // A password typed for the entry shown so far is its own.
    if (passwordEdited_)
        CbxPasswordExit();
    // Only now does the page move to the new entry: the password above had to be stored while
    // shownEntry_ still named the old one.
    shownEntry_ = cbxConnections_->currentIndex();
    const TConnectionProfile* profile = ShownProfile();
    if (profile == nullptr)
        return;

    edtUserId_->setText(Q(profile->Field(pfUserId)));
    edtPassword_->setText(Q(passwords_.RevealPassword(profile->Field(pfPassword))));
    // Qt shows the placeholder only in an empty field, so a revealed password hides it.
    edtPassword_->setPlaceholderText(
        passwords_.KeyringAvailable() ? QString() : QString::fromUtf8(NoKeyringPlaceholder));
    passwordEdited_ = false;
    ShowZone(*profile);
    edtVorlaufZeit_->setText(MaskInputFromSetting(LeadTimeMask, Q(profile->Field(pfLeadTime))));
    SelectLogFile(profile->Field(pfLogFile));

    {
        // Clearing and filling would report row changes for a list still being built. Row 0 is
        // therefore shown by a direct call once the list is complete.
        const QSignalBlocker quiet(lbxPrograms_);
        lbxPrograms_->clear();
        for (int k = 0; k < profile->ProgramCount(); ++k)
            lbxPrograms_->addItem(Q(profile->ProgramField(k, prFileName)));
        if (lbxPrograms_->count() > 0)
            lbxPrograms_->setCurrentRow(0);
    }
    if (lbxPrograms_->count() > 0)
        ShowProgram(0);
    // Comes last because it also covers the entry without programs, for which ShowProgram is not
    // called and the details must be disabled.
    UpdateProgramControls();
}

// A rule set takes precedence over the stored zone index, which may still hold a value behind it.
void TConnectionsPage::ShowZone(const TConnectionProfile& profile) {
    const std::string& ruleSet = profile.RuleSetFile();
    if (!ruleSet.empty()) {
        // Only the file name is shown: "regeln/abend.rst" becomes "Regelsatz: abend.rst". The cast
        // is needed because u8string yields char8_t characters in C++20, while QString takes the
        // bytes as char.
        const auto name = std::filesystem::path(ruleSet).filename().u8string();
        cbxTarif_->setItemText(RuleSetItem,
                               QStringLiteral("Regelsatz: ") +
                                   QString::fromUtf8(reinterpret_cast<const char*>(name.c_str()),
                                                     static_cast<qsizetype>(name.size())));
        cbxTarif_->setCurrentIndex(RuleSetItem);
        return;
    }
    cbxTarif_->setItemText(RuleSetItem, QString::fromUtf8(ChooseRuleSetText));
    // "11" selects "CityPlus"; "14", a negative number or text that is no number selects nothing.
    // The upper limit keeps a stored number from selecting the rule set item. The profile is not
    // changed by this.
    const auto zone = ParseWholeNumber(profile.Field(pfZoneIndex));
    cbxTarif_->setCurrentIndex(zone && *zone >= 0 && *zone < ZoneCount ? *zone : -1);
}

// Takes the first item whose name matches without regard to case; without a match the chooser is
// left blank.
void TConnectionsPage::SelectLogFile(const std::string& logFile) {
    int found = -1;
    for (int i = 0; i < cbxLogdatei_->count() && found < 0; ++i)
        if (SameNameNoCase(cbxLogdatei_->itemText(i).toStdString(), logFile))
            found = i;
    cbxLogdatei_->setCurrentIndex(found);
}

void TConnectionsPage::LbxProgramsClick() {
    // When no row is selected the details stay as they are.
    const int index = SelectedProgram();
    if (index >= 0)
        ShowProgram(index);
}

void TConnectionsPage::ShowProgram(int index) {
    const TConnectionProfile* profile = ShownProfile();
    if (profile == nullptr || index < 0 || index >= profile->ProgramCount())
        return;
    const TProgramEntry program = profile->Program(index);
    // A value no button stands for checks none of the group.
    const auto check = [](QButtonGroup* group, const std::string& value) {
        const auto id = ParseWholeNumber(value);
        QAbstractButton* button = id ? group->button(*id) : nullptr;
        if (button != nullptr) {
            button->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            // An exclusive group does not let its checked button be unchecked, so the rule is
            // lifted for that one step.
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    };
    check(startMoment_, program.StartMoment);
    check(windowMode_, program.WindowMode);
    // Any value other than "1" counts as not closing the program.
    chkCloseApps_->setChecked(program.CloseAtEnd == "1");
    edtParameter_->setText(Q(program.Parameters));
    // A program exists at this point, so the monitoring option alone decides.
    EnableProgramControls(Monitoring());
}

void TConnectionsPage::UpdateProgramControls() {
    const bool on = Monitoring() && lbxPrograms_->count() > 0;
    btnDelete_->setEnabled(on);
    EnableProgramControls(on);
}

void TConnectionsPage::EnableProgramControls(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             radDial_, radConnected_, lblRadConnected_, radWindowNormal_, radWindowMin_,
             radWindowMax_, edtParameter_, lblParameter_, chkCloseApps_, lblWindow_, lblZeitpunkt_})
        control->setEnabled(enabled);
}

// ---------------------------------------------------------------- committing

void TConnectionsPage::EdtUserIdExit() {
    if (TConnectionProfile* profile = ShownProfile())
        profile->SetField(pfUserId, edtUserId_->text().toStdString());
}

void TConnectionsPage::CbxPasswordExit() {
    passwordEdited_ = false;
    TConnectionProfile* profile = ShownProfile();
    if (profile == nullptr)
        return;
    // What goes into the profile is the result of ProtectPassword, not the typed text. An empty
    // result for an empty field just means no password; an empty result for typed text means that
    // it could not be kept.
    const std::string typed = edtPassword_->text().toStdString();
    const std::string stored = passwords_.ProtectPassword(typed);
    profile->SetField(pfPassword, stored);
    if (stored.empty() && !typed.empty()) {
        // Nothing could keep it: the empty field says it will be asked for.
        edtPassword_->clear();
        edtPassword_->setPlaceholderText(QString::fromUtf8(NoKeyringPlaceholder));
    }
}

void TConnectionsPage::CbxTarifExit() {
    TConnectionProfile* profile = ShownProfile();
    const int index = cbxTarif_->currentIndex();
    if (profile == nullptr || index < 0)
        return;
    if (index == RuleSetItem) {
        // The zone index stays as it is: the built-in zone the entry goes back to.
        TFileRequest request{"Regelsatz wählen", "Regelsätze (*.rst)", "rst",
                             profile->RuleSetFile(), false};
        // A cancelled dialog or an empty name leaves the profile's rule set unchanged.
        if (const auto chosen = options_.ChooseFile(request); chosen && !chosen->empty())
            profile->SetRuleSetFile(*chosen);
    } else {
        // The rule set has to go as well, or ShowZone would keep showing it instead of the zone
        // just chosen.
        profile->SetRuleSetFile("");
        profile->SetField(pfZoneIndex, std::to_string(index));
    }
    // Also needed after a cancelled file dialog: the user's click has already moved the chooser to
    // the rule set item, and this returns it to what the profile holds.
    ShowZone(*profile);
}

void TConnectionsPage::EdtVorlaufZeitExit() {
    if (TConnectionProfile* profile = ShownProfile())
        profile->SetField(
            pfLeadTime,
            SettingFromMaskDisplay(LeadTimeMask, edtVorlaufZeit_->displayText()).toStdString());
}

void TConnectionsPage::CbxLogdateiExit() {
    TConnectionProfile* profile = ShownProfile();
    // The name is stored rather than the position, because SetLogFileChoices can replace the list.
    if (profile != nullptr && cbxLogdatei_->currentIndex() >= 0)
        profile->SetField(pfLogFile, cbxLogdatei_->currentText().toStdString());
}

void TConnectionsPage::EdtParameterExit() {
    TConnectionProfile* profile = ShownProfile();
    const int index = SelectedProgram();
    if (profile != nullptr && index >= 0 && index < profile->ProgramCount())
        profile->SetProgramField(index, prParameters, edtParameter_->text().toStdString());
}

void TConnectionsPage::RadDialClick() {
    TConnectionProfile* profile = ShownProfile();
    const int index = SelectedProgram();
    // Both start buttons lead here, so the value is taken from the state of one of them.
    if (profile != nullptr && index >= 0 && index < profile->ProgramCount())
        profile->SetProgramField(index, prStartMoment, radConnected_->isChecked() ? "1" : "0");
}

void TConnectionsPage::RadWindowNormalClick() {
    TConnectionProfile* profile = ShownProfile();
    const int index = SelectedProgram();
    // The id is -1 when no button is checked, as after a stored value that no button stands for;
    // nothing is stored then. "minimiert" gives "1".
    const int mode = windowMode_->checkedId();
    if (profile != nullptr && index >= 0 && index < profile->ProgramCount() && mode >= 0)
        profile->SetProgramField(index, prWindowMode, std::to_string(mode));
}

void TConnectionsPage::ChkCloseAppsClick() {
    TConnectionProfile* profile = ShownProfile();
    const int index = SelectedProgram();
    if (profile != nullptr && index >= 0 && index < profile->ProgramCount())
        profile->SetProgramField(index, prCloseAtEnd, chkCloseApps_->isChecked() ? "1" : "0");
}

// ---------------------------------------------------------------- programs

void TConnectionsPage::BtnAddClick() {
    TConnectionProfile* profile = ShownProfile();
    if (profile == nullptr)
        return;
    const auto chosen = options_.ChooseProgram(options_.LastProgram());
    if (!chosen)
        return;
    // A new program starts at dialling, in a normal window, without parameters, and is not closed
    // when the connection ends.
    profile->AddProgram({*chosen, "0", "0", "0", ""});
    ShowProfile();
    // ShowProfile has rebuilt the list and selected row 0, so the selection is moved to the last
    // row afterwards; the row change then shows that program's details.
    const int last = lbxPrograms_->count() - 1;
    lbxPrograms_->setCurrentRow(last);
}

void TConnectionsPage::BtnDeleteClick() {
    TConnectionProfile* profile = ShownProfile();
    // Has to be read before ShowProfile, which resets the selection to the first row.
    const int index = SelectedProgram();
    if (profile == nullptr || index < 0)
        return;
    profile->RemoveProgram(index);
    ShowProfile();
    const int count = lbxPrograms_->count();
    // Selects the program that moved up into the gap, or the new last one. With three programs,
    // removing index 0 selects 0 again, while removing index 2 leaves two and selects min(2, 1) =
    // 1. After the last program is gone nothing is selected, and ShowProfile has already disabled
    // the details.
    if (count > 0)
        lbxPrograms_->setCurrentRow(std::min(index, count - 1));
}

} // namespace kostolux
