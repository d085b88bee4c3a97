// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/FrmLog.h"

#include "core/BillingPeriod.h"
#include "log/LogOutput.h"
#include "log/LogViewerRules.h"
#include "log/widgets/FrmAbk.h"
#include "log/widgets/FrmStatistik.h"
#include "log/widgets/LogGrid.h"
#include "log/widgets/LogTableModel.h"
#include "platform/OnDemand.h"
#include "resources/DesignFonts.h"
#include "settings/IniFile.h"
#include "settings/widgets/DialogFont.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace kostolux {

namespace {

// Builds the log viewer dialog and connects its grid, summary fields, menus and buttons to the
// functions that load, mark, sum, delete, print and copy log rows. The constructor lays out the
// window; FormShow must then load the file before the dialog is shown, as MnuLogDateiClick does.
// The model holds the document, and marked_ holds the block of rows that summary, deletion,
// printing, clipboard and statistics work on. Marking by program goes through MarkRows and marking
// in the grid through UpdateSummary; both set marked_ and refresh the fields. A reload replaces
// the document and marks its entries anew.
constexpr int Margin = 4;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 25;
constexpr int FieldHeight = 20;
constexpr int AllowanceFieldWidth = 40;
// The grid's width in the window as first laid out: what the design widths are scaled to.
constexpr int InitialGridWidth = TFrmLog::InitialWidth - TFrmLog::ButtonColumnWidth - 3 * Margin;
// Qt's mask: '0' an optional digit; '_' shows a position not filled in.
constexpr const char* DateMask = "00.00.0000;_";

// The size is passed along because a string_view need not end in a null character.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A font set in points reports -1 as its pixel size; QFontInfo then tells the size of the font
// really used.
int FontPixelHeight(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// A masked field's text as the program reads it: positions not filled in are blanks.
std::string FieldText(const QLineEdit* edit) {
    // An untouched date field displays "__.__.____" and is read as blanks around the two dots.
    // displayText is used since text() would leave out the blanks of the mask.
    QString text = edit->displayText();
    if (!edit->inputMask().isEmpty())
        text.replace(u'_', u' ');
    return text.toStdString();
}

// Leaves an unchanged field alone, so that its cursor and selection survive a refresh of the
// summary.
void SetField(QLineEdit* edit, const std::string& text) {
    if (FieldText(edit) != text)
        edit->setText(Q(text));
}

// Click focus keeps the field out of the Tab order but still lets its text be selected and copied.
// The button colour as background marks it as not editable.
QLineEdit* ReadOnlyField(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedHeight(FieldHeight);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

QLabel* FieldLabel(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// The wait cursor while the file is read or rewritten; back before any message box.
class TWaitCursor final {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Restore(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    void Restore() {
        if (active_)
            QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

} // namespace

// The order matters: the grid and the fields exist before the menus and the stored geometry touch
// them, and the window is centred last, when its size is final. No file is read for the grid here;
// that is left to FormShow.
TFrmLog::TFrmLog(TLogViewerSetup setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      setup_(std::move(setup)), model_(new TLogTableModel(this)), grid_(new TLogGrid(this)) {
    setObjectName("FrmLog");
    setFont(DialogFont());
    setSizeGripEnabled(true);
    setMinimumSize(LogViewerMinWidth, LogViewerMinHeight);
    resize(InitialWidth, InitialHeight);

    grid_->setModel(model_);
    const std::array<int, LogColumnCount> widths = ScaledColumnWidths(InitialGridWidth);
    // The name column, the last, takes what the others leave (TLogGrid), however little.
    for (int column = 0; column < LogColumnCount - 1; ++column)
        grid_->horizontalHeader()->resizeSection(column, widths[static_cast<size_t>(column)]);
    // The design width of this column is not applied.
    grid_->horizontalHeader()->resizeSection(LogColumnCount - 1, 0);
    grid_->SetRowHeight(GridRowHeight(setup_.gridHeightText, FontPixelHeight(grid_->font())));
    connect(grid_, &TLogGrid::Released, this, &TFrmLog::UpdateSummary);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(Margin, Margin, Margin, Margin);
    layout->setSpacing(Margin);
    layout->addWidget(grid_, 0, 0);
    layout->addWidget(BuildButtonColumn(), 0, 1);
    layout->addWidget(BuildSummary(), 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);

    // Decided once at construction: a count running at that moment blocks deletion for as long as
    // this dialog lives.
    btnLoesch_->setEnabled(!setup_.countRunning);
    BuildMarkMenu();
    LoadGeometry();
    BuildLogFileMenu();
    viewedLogFile_ = setup_.log.LogFileName();

    // Centred on the parent's screen, or on the primary one without a parent. availableGeometry
    // leaves out the taskbar and the like.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrmLog::~TFrmLog() {
    // The child widgets are still alive in the destructor's body, so the grid can be asked for its
    // column widths.
    SaveGeometry();
}

// The menus behind two of the buttons are built later; the handlers read their pointers only when
// clicked.
QWidget* TFrmLog::BuildButtonColumn() {
    auto* column = new QWidget(this);
    column->setFixedWidth(ButtonColumnWidth);
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins((ButtonColumnWidth - ButtonWidth) / 2, 0, 0, 0);
    buttons->setSpacing(Margin);
    const auto add = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromUtf8(caption), column);
        button->setObjectName(name);
        button->setFixedSize(ButtonWidth, ButtonHeight);
        // In a dialog a push button is auto-default unless told otherwise and would take over the
        // Enter key when focused. This way Enter stays with OK.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    btnOK_ = add("BtnOK", "OK");
    btnOK_->setDefault(true);
    btnChangeLog_ = add("BtnChangeLog", "Logda&tei");
    btnAbk_ = add("BtnAbk", "&Abkürzungen...");
    btnMark_ = add("BtnMark", "&Markieren");
    btnLoesch_ = add("BtnLoesch", "&Löschen");
    btnDrucken_ = add("BtnDrucken", "&Drucken");
    btnClipBrd_ = add("BtnClipBrd", "Z&w. Ablage");
    btnStatistik_ = add("BtnStatistik", "&Statistik...");
    buttons->addStretch(1);

    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnChangeLog_, &QPushButton::clicked, this, [this] {
        mnuLogFiles_->popup(btnChangeLog_->mapToGlobal(QPoint(Margin, btnChangeLog_->height())));
    });
    connect(btnAbk_, &QPushButton::clicked, this, &TFrmLog::BtnAbkClick);
    connect(btnMark_, &QPushButton::clicked, this,
            [this] { mnuMark_->popup(btnMark_->mapToGlobal(QPoint(Margin, btnMark_->height()))); });
    connect(btnLoesch_, &QPushButton::clicked, this, &TFrmLog::BtnLoeschClick);
    connect(btnDrucken_, &QPushButton::clicked, this, &TFrmLog::BtnDruckenClick);
    connect(btnClipBrd_, &QPushButton::clicked, this, &TFrmLog::BtnClipBrdClick);
    connect(btnStatistik_, &QPushButton::clicked, this, &TFrmLog::BtnStatistikClick);
    return column;
}

// Creates the fields that SummaryFields reads and FormShow fills, so it must run before the first
// load.
QWidget* TFrmLog::BuildSummary() {
    auto* box = new QGroupBox(QStringLiteral("Zusammenfassung"), this);
    box->setObjectName("GroupBox1");
    box->setFixedHeight(SummaryHeight);

    const auto dateField = [box](const char* name) {
        auto* edit = new QLineEdit(box);
        edit->setObjectName(name);
        edit->setInputMask(QString::fromLatin1(DateMask));
        edit->setFixedHeight(FieldHeight);
        return edit;
    };
    edtDatumVon_ = dateField("EdtDatumVon");
    edtDatumBis_ = dateField("EdtDatumBis");
    // Leaving a date field is noticed in eventFilter, which starts the marking.
    edtDatumVon_->installEventFilter(this);
    edtDatumBis_->installEventFilter(this);
    edtDauer_ = ReadOnlyField("EdtDauer", box);
    edtEinheiten_ = ReadOnlyField("EdtEinheiten", box);
    edtDM_ = ReadOnlyField("EdtDM", box);
    edtEintraege_ = ReadOnlyField("EdtEintraege", box);
    edtDDauer_ = ReadOnlyField("EdtDDauer", box);
    edtDEinheiten_ = ReadOnlyField("EdtDEinheiten", box);
    edtDDM_ = ReadOnlyField("EdtDDM", box);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(2);
    fields->addWidget(FieldLabel("Von", box), 0, 0);
    fields->addWidget(edtDatumVon_, 0, 1);
    fields->addWidget(FieldLabel("Bis", box), 0, 2);
    fields->addWidget(edtDatumBis_, 0, 3);
    fields->addWidget(FieldLabel("Einträge sel.", box), 0, 4);
    fields->addWidget(edtEintraege_, 0, 5);
    fields->addWidget(FieldLabel("Dauer", box), 1, 0);
    fields->addWidget(edtDauer_, 1, 1);
    fields->addWidget(FieldLabel("GE", box), 1, 2);
    fields->addWidget(edtEinheiten_, 1, 3);
    fields->addWidget(FieldLabel("DM", box), 1, 4);
    fields->addWidget(edtDM_, 1, 5);
    fields->addWidget(FieldLabel("Durchschnitt", box), 2, 0);
    fields->addWidget(edtDDauer_, 2, 1);
    fields->addWidget(edtDEinheiten_, 2, 3);
    fields->addWidget(edtDDM_, 2, 5);
    for (int column : {1, 3, 5})
        fields->setColumnStretch(column, 1);

    // Builds one sentence with two fields in it. The pointers come in by reference because the
    // members are assigned here.
    const auto allowanceLine = [box](QLineEdit*& used, const char* usedName, QLineEdit*& of,
                                     const char* ofName, const char* closing) {
        used = ReadOnlyField(usedName, box);
        of = ReadOnlyField(ofName, box);
        used->setFixedWidth(AllowanceFieldWidth);
        of->setFixedWidth(AllowanceFieldWidth);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(FieldLabel("Im akt. Abrechnungszeitraum wurden ", box));
        line->addWidget(used);
        line->addWidget(FieldLabel("von", box));
        line->addWidget(of);
        line->addWidget(FieldLabel(closing, box));
        line->addStretch(1);
        return line;
    };

    auto* content = new QVBoxLayout(box);
    content->setContentsMargins(6, 2, 6, 4);
    content->setSpacing(2);
    content->addLayout(fields);
    content->addLayout(allowanceLine(edtCPVerbraucht_, "EdtCPVerbraucht", edtCPEinheiten_,
                                     "EdtCPEinheiten", "CityPlus-Einheiten verbraucht."));
    content->addLayout(allowanceLine(edtTOnlineVerbr_, "EdtTOnlineVerbr", edit2_, "Edit2",
                                     "T-Online-Freiminuten verbraucht."));
    return box;
}

// Apart from the last entry, which only shows a note, the entries lead to MarkPeriod.
void TFrmLog::BuildMarkMenu() {
    mnuMark_ = new QMenu(this);
    mnuMark_->setObjectName("MnuMark");
    const auto add = [this](const char* name, const char* caption, auto handler) {
        QAction* action = mnuMark_->addAction(QString::fromUtf8(caption));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
    };
    add("Alles1", "&Alles", [this] { MarkPeriod(TMarkPeriod::All); });
    add("Monat1", "&Monat", [this] { MarkPeriod(TMarkPeriod::Month); });
    add("AbrZeitraum1", "Abr.-&Zeitraum", [this] { MarkPeriod(TMarkPeriod::BillingPeriod); });
    add("LfdWoche1", "Lfd. &Woche", [this] { MarkPeriod(TMarkPeriod::Week); });
    add("Heute1", "&Heute", [this] { MarkPeriod(TMarkPeriod::Today); });
    add("Weitere1", "&Weitere", [this] { BtnBilanzoClick(); });
}

// Needs the button column, since it also enables or disables the button that opens this menu. With
// a single log file there is nothing to choose.
void TFrmLog::BuildLogFileMenu() {
    mnuLogFiles_ = new QMenu(this);
    mnuLogFiles_->setObjectName("MnuLogFiles");
    const std::vector<std::string>& names = setup_.log.LogFileList();
    for (const std::string& name : names) {
        QAction* action = mnuLogFiles_->addAction(Q(name));
        // The name is copied into the handler, which outlives the loop and does not depend on the
        // list staying as it is.
        connect(action, &QAction::triggered, this, [this, name] { ViewLogFileClick(name); });
    }
    btnChangeLog_->setEnabled(names.size() > 1);
}

// Present sizes serve as defaults, so a missing key changes nothing. Qt keeps the window from
// going below the minimum size set before. The last column is not read, as it takes the space left
// over.
void TFrmLog::LoadGeometry() {
    if (!setup_.log.LogEnabled())
        return;
    const TIniFile ini(setup_.iniFile, TIniFile::TAccess::Once);
    resize(ini.ReadInteger(LogGeometrySection, LogWidthKey, width()),
           ini.ReadInteger(LogGeometrySection, LogHeightKey, height()));
    QHeaderView* columns = grid_->horizontalHeader();
    for (int column = 0; column < LogColumnCount - 1; ++column)
        columns->resizeSection(
            column, std::max(0, ini.ReadInteger(LogGeometrySection, LogColumnWidthKey(column),
                                                columns->sectionSize(column))));
}

// Runs from the destructor, hence also when loading failed and the window was never shown. The
// last column is written too, although LoadGeometry does not read it.
void TFrmLog::SaveGeometry() {
    if (!setup_.log.LogEnabled())
        return;
    TIniFile ini(setup_.iniFile, TIniFile::TAccess::Once);
    // A settings file that cannot be written costs only the window's size.
    ini.WriteInteger(LogGeometrySection, LogWidthKey, width());
    ini.WriteInteger(LogGeometrySection, LogHeightKey, height());
    const QHeaderView* columns = grid_->horizontalHeader();
    for (int column = 0; column < LogColumnCount; ++column)
        ini.WriteInteger(LogGeometrySection, LogColumnWidthKey(column),
                         columns->sectionSize(column));
    (void)ini.Commit();
}

// Call before showing the dialog, and do not show it on false: there is no document then, and the
// error has already been reported.
bool TFrmLog::FormShow() {
    if (!LoadLog())
        return false;
    const TAllowanceFields allowance =
        AllowanceFields(setup_.cityPlusUsed, setup_.cityPlusAllowance, setup_.tOnlineUsed);
    edtCPVerbraucht_->setText(Q(allowance.cpVerbraucht));
    edtCPEinheiten_->setText(Q(allowance.cpEinheiten));
    edtTOnlineVerbr_->setText(Q(allowance.tOnlineVerbr));
    edit2_->setText(Q(allowance.edit2));
    return true;
}

// Reads viewedLogFile_ afresh, for the first showing, for another file and after a deletion. The
// former marking is lost, as the entries are all marked again; a caller that wants to keep it must
// save marked_ first.
bool TFrmLog::LoadLog() {
    TWaitCursor wait;
    setWindowTitle(Q(LogViewerCaption(viewedLogFile_)));
    TLogLoadResult loaded = LoadLogDocument(viewedLogFile_);
    if (!loaded.document) {
        wait.Restore();
        setup_.messages.Error(loaded.error);
        // Before the first showing there is no dialog to close, and the false result is enough. A
        // visible viewer closes, so it does not stay open with rows that no longer match its
        // caption.
        if (isVisible())
            reject();
        return false;
    }
    // The document must be in the model before the calls below, since they read it from there.
    model_->SetDocument(std::move(*loaded.document));
    grid_->HideHeaderRow();
    grid_->WidenColumnsFor(ColumnShapes(Document()));
    MarkRows(AllEntries(Document()));
    ScrollAfterLoad();
    return true;
}

// Requires a loaded document; handlers that could run without one test model_->Document() first.
// The reference must not be kept across LoadLog.
const TLogDocument& TFrmLog::Document() const {
    return *model_->Document();
}

void TFrmLog::ScrollAfterLoad() {
    // The number of visible rows is known only once the window is laid out.
    if (!isVisible()) {
        scrollPending_ = true;
        return;
    }
    scrollPending_ = false;
    const int top = TopRowAfterLoad(Document().RowCount(), grid_->VisibleRowCount());
    // Row 0 means that the header is the only row, so there is nothing to scroll to.
    if (top > 0)
        grid_->SetTopRow(top);
}

void TFrmLog::ApplyTopRow(std::optional<int> row) {
    if (row)
        grid_->SetTopRow(*row);
}

void TFrmLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base class has handled the event by now; the scrolling put off by LoadLog is made up
    // for.
    if (scrollPending_ && model_->Document())
        ScrollAfterLoad();
}

// Marks by program: sets marked_, shows the block in the grid and fills the summary from it. Rows
// of the model and of the document carry the same numbers, so the block is used without
// conversion.
void TFrmLog::MarkRows(TRowBlock block) {
    marked_ = block;
    const TLogDocument& doc = Document();
    QItemSelectionModel* selection = grid_->selectionModel();
    if (const std::optional<TRowBlock> rows = MarkedRows(doc, block)) {
        // The current row moves with the block but must not scroll the view: where the
        // view goes is decided by the caller.
        const bool autoScroll = grid_->hasAutoScroll();
        grid_->setAutoScroll(false);
        // NoUpdate moves the current row without touching the selection, which is replaced as a
        // whole below.
        selection->setCurrentIndex(model_->index(rows->last, 0), QItemSelectionModel::NoUpdate);
        grid_->setAutoScroll(autoScroll);
        selection->select(QItemSelection(model_->index(rows->first, 0),
                                         model_->index(rows->last, LogColumnCount - 1)),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selection->clearSelection();
    }
    // The present texts are read first because the summary of an empty block leaves the dates
    // alone; they must come through unchanged.
    TSummaryFields fields = SummaryFields();
    // Qualified, as the member function of the same name hides the free one.
    ApplySummary(kostolux::UpdateSummary(doc, block), fields);
    ShowSummaryFields(fields);
}

// The smallest block that holds all selected ranges: 3 to 5 and 9 to 10 give 3 to 10.
TRowBlock TFrmLog::SelectedBlock() const {
    const QItemSelection selection = grid_->selectionModel()->selection();
    if (selection.isEmpty())
        return NothingMarked(Document());
    int first = selection.front().top();
    int last = selection.front().bottom();
    for (const QItemSelectionRange& range : selection) {
        first = std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    return TRowBlock{first, last};
}

// The way back from the grid: once the grid signals Released, its selection becomes marked_. The
// selection itself is left as it is, unlike in MarkRows.
void TFrmLog::UpdateSummary() {
    if (!model_->Document())
        return;
    marked_ = SelectedBlock();
    TSummaryFields fields = SummaryFields();
    ApplySummary(kostolux::UpdateSummary(Document(), marked_), fields);
    ShowSummaryFields(fields);
}

TSummaryFields TFrmLog::SummaryFields() const {
    TSummaryFields fields;
    fields.datumVon = FieldText(edtDatumVon_);
    fields.datumBis = FieldText(edtDatumBis_);
    fields.dauer = FieldText(edtDauer_);
    fields.einheiten = FieldText(edtEinheiten_);
    fields.dm = FieldText(edtDM_);
    fields.eintraege = FieldText(edtEintraege_);
    fields.dDauer = FieldText(edtDDauer_);
    fields.dEinheiten = FieldText(edtDEinheiten_);
    fields.dDM = FieldText(edtDDM_);
    return fields;
}

void TFrmLog::ShowSummaryFields(const TSummaryFields& fields) {
    SetField(edtDatumVon_, fields.datumVon);
    SetField(edtDatumBis_, fields.datumBis);
    SetField(edtDauer_, fields.dauer);
    SetField(edtEinheiten_, fields.einheiten);
    SetField(edtDM_, fields.dm);
    SetField(edtEintraege_, fields.eintraege);
    SetField(edtDDauer_, fields.dDauer);
    SetField(edtDEinheiten_, fields.dEinheiten);
    SetField(edtDDM_, fields.dDM);
}

// Asks the clock at each call, so a viewer left open over midnight marks by the new day.
TDate TFrmLog::Today() const {
    return DecodeDate(setup_.clock.Now());
}

// Takes the range from the two date fields. On an error the earlier marking and summary stay, so
// the user can correct the input.
void TFrmLog::MarkDateRange() {
    if (!model_->Document())
        return;
    const TDateRangeMarking marking = kostolux::MarkDateRange(
        Document(), FieldText(edtDatumVon_), FieldText(edtDatumBis_), Today().year);
    if (marking.Failed()) {
        setup_.messages.Error(marking.error);
        return;
    }
    MarkRows(marking.block);
    // Comes after MarkRows, which deliberately leaves the view where it was.
    ApplyTopRow(TopRowAfterDateMarking(Document(), marking.block, grid_->VisibleRowCount()));
}

// Works out the period from today and the billing day, then marks its rows like MarkDateRange. For
// the whole log the view is not moved.
void TFrmLog::MarkPeriod(TMarkPeriod period) {
    if (!model_->Document())
        return;
    const TPeriodMarking marking = kostolux::MarkPeriod(Document(), period, Today(),
                                                        BillingDayFromText(setup_.billingDayText));
    // Written before the marking, because MarkRows replaces the dates by those of the first and
    // last marked row. Only when no row is marked do the period's own dates remain to be seen.
    // They are also shown when the marking then fails.
    if (marking.von)
        SetField(edtDatumVon_, *marking.von);
    if (marking.bis)
        SetField(edtDatumBis_, *marking.bis);
    if (marking.marking.Failed()) {
        setup_.messages.Error(marking.marking.error);
        return;
    }
    MarkRows(marking.marking.block);
    if (period != TMarkPeriod::All)
        ApplyTopRow(
            TopRowAfterPeriodMarking(Document(), marking.marking.block, grid_->VisibleRowCount()));
}

void TFrmLog::BtnBilanzoClick() {
    setup_.messages.Information(BilanzoNote);
}

void TFrmLog::ViewLogFileClick(const std::string& baseName) {
    // The menu offers names without folder and extension; both are added here. LoadLog reports a
    // failure itself.
    viewedLogFile_ = setup_.log.ProgramFolder() / (baseName + ".LOG");
    LoadLog();
}

// Deletes the marked block from the file after a confirmation. The grid is not edited directly:
// after a success the file is read again.
void TFrmLog::BtnLoeschClick() {
    if (!model_->Document() || !Document().HasEntries())
        return;
    if (!setup_.messages.Confirm(DeleteQuestion))
        return;
    TDeleteResult result;
    {
        // The block ends the wait cursor before the message boxes below.
        TWaitCursor wait;
        result = DeleteMarkedRows(Document(), marked_, setup_.deleteHook);
    }
    switch (result.outcome) {
    case TDeleteOutcome::Deleted:
        LoadLog();
        break;
    case TDeleteOutcome::NoEntries:
        break;
    case TDeleteOutcome::FileChanged: {
        // The grid shows the file as it is now; the block stays for a second try.
        const TRowBlock kept = marked_;
        // LoadLog marks all entries and overwrites marked_, which is why the block was put aside.
        if (LoadLog())
            MarkRows(kept);
        setup_.messages.Error(result.message);
        break;
    }
    case TDeleteOutcome::RowsFailed:
        // No reload here: document and marking stay as they were.
        setup_.messages.Error(result.message);
        break;
    case TDeleteOutcome::LogFailed:
        setup_.messages.Error(result.message);
        // The log is no longer usable, so logging is switched off before the viewer closes.
        setup_.log.DisableLogging();
        reject();
        break;
    }
}

// The printing code is looked up by name at run time. The cast is valid only while TPrintLogEntry
// matches the function's real signature.
void TFrmLog::BtnDruckenClick() {
    if (!model_->Document() || !Document().HasEntries())
        return;
    const auto print =
        reinterpret_cast<TPrintLogEntry>(OnDemandSymbol(PrintModule, PrintLogEntryName));
    // Without the module only printing is refused; the viewer goes on working.
    if (print == nullptr) {
        setup_.messages.Error(PrintUnavailableText);
        return;
    }
    const TSummaryFields fields = SummaryFields();
    // The layout is left to a callback because the page height is known only to the printing side.
    // It refers to local variables, so it must not be called after this function has returned.
    print(this, &setup_.choosePrinter, DesignFont(TDesignFace::TimesNewRoman),
          [&](int pageHeight) { return PrintLayout(Document(), marked_, pageHeight, fields); });
}

void TFrmLog::BtnClipBrdClick() {
    if (!model_->Document())
        return;
    QGuiApplication::clipboard()->setText(Q(ClipboardText(Document(), marked_)));
}

// A second click while the window is there opens no other one. TFrmAbk deletes itself when closed.
void TFrmLog::BtnAbkClick() {
    if (frmAbk_)
        return;
    frmAbk_ = new TFrmAbk(this);
    frmAbk_->show();
}

void TFrmLog::BtnStatistikClick() {
    if (!model_->Document())
        return;
    // The setup holds a pointer to the model's document, not a copy, and must not be used past the
    // next LoadLog. The marked block is handed over as it is now.
    ShowStatistics(TStatisticsSetup{.messages = setup_.messages,
                                    .clock = setup_.clock,
                                    .iniFile = setup_.iniFile,
                                    .logFile = viewedLogFile_,
                                    .document = &Document(),
                                    .marked = marked_,
                                    .billingDayText = setup_.billingDayText,
                                    .comparison = setup_.tariffOptions},
                   this, setup_.showStatistics);
}

// OK, Cancel and the close box all end here. Hiding the dialog takes the focus from a date field;
// the flag keeps eventFilter from marking, and perhaps showing an error, while closing. It is
// reset afterwards, since a QDialog can be shown again.
void TFrmLog::done(int result) {
    closing_ = true;
    QDialog::done(result);
    closing_ = false;
}

bool TFrmLog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == edtDatumVon_ || watched == edtDatumBis_) && event->type() == QEvent::FocusOut &&
        !closing_) {
        // Leaving the field for another control of the viewer, not for another window (a
        // message box of the marking itself, a menu).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            MarkDateRange();
    }
    // The event is passed on in either case, so the field still does its own work on losing the
    // focus.
    return QDialog::eventFilter(watched, event);
}

// Entry point of the viewer. A showModal function, when given, runs the dialog in place of exec;
// the dialog's result is ignored either way. The viewer lives on the stack, and its end stores the
// window geometry.
void MnuLogDateiClick(const TLogViewerSetup& setup, QWidget* parent,
                      const std::function<int(QDialog&)>& showModal) {
    if (!setup.log.LogEnabled()) {
        setup.messages.Error(LogAccessDenied);
        return;
    }
    TFrmLog viewer(setup, parent);
    if (!viewer.FormShow())
        return;
    if (showModal)
        showModal(viewer);
    else
        viewer.exec();
}

} // namespace kostolux
