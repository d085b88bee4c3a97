// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/FrmStatistik.h"

#include "core/BillingPeriod.h"
#include "log/LogExport.h"
#include "log/LogMarking.h"
#include "log/LogSummary.h"
#include "settings/IniFile.h"
#include "settings/widgets/DialogFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace kostolux {

namespace {

// Shows the statistics window for one log document and writes its entries as CSV. FormShow reads
// all records, and the choice of entries then fills scope_, from which the month list, the table,
// the chart, the tariff comparison and the export are made. The estimates use all records of the
// log instead. The comparison runs on a worker thread that reads scope_ without a lock, so that
// thread is stopped before scope_ changes. Its result comes back to the window's thread as a
// queued call, with a run number by which results of stopped runs are dropped.
constexpr int ChartTitleHeight = 18;
constexpr int ChartMinimumHeight = 150;
// Index of the comparison tab. It has to match the order of the addTab calls in the constructor,
// where the statistics page is 0.
constexpr int ComparisonPage = 1;
// The progress bar has this fixed range, and ShowProgress scales the 64-bit counters of a run down
// to it.
constexpr int ProgressSteps = 1000;

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on early returns too, and copying is forbidden because a copy would restore a second
// time.
class TWaitCursor final {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The new item has no owner until setItem hands it to a table. Its flags leave out editing but
// keep selection.
QTableWidgetItem* Cell(const std::string& text, bool number) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QTableWidget* Table(const char* name, QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(false);
    return table;
}

// Adds a sign to positive amounts only. Zero and negative amounts are passed on as
// FormatAmountUnits writes them.
std::string SignedAmount(std::int64_t amount) {
    std::string text = amount > 0 ? "+" : "";
    text += FormatAmountUnits(amount);
    return text;
}

// The rows count from 0 and are shown counting from 1: {0, 4} gives "2 Zeilen nicht lesbar und
// nicht gezählt: Zeile 1, 5". After ten numbers the list ends in " ...", while the count in front
// still covers all rows.
std::string RowList(const std::vector<int>& rows) {
    std::string text = std::to_string(rows.size()) + (rows.size() == 1 ? " Zeile" : " Zeilen") +
                       " nicht lesbar und nicht gezählt: Zeile";
    const std::size_t shown = std::min<std::size_t>(rows.size(), 10);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i ? ", " : " ") + std::to_string(rows[i] + 1);
    if (shown < rows.size())
        text += " ...";
    return text;
}

// Fills in the first "%s" only. A text without the placeholder comes back unchanged.
std::string Replace(std::string text, const std::string& value) {
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

// ---- Chart ----

TStatisticsChartView::TStatisticsChartView(QWidget* parent) : QWidget(parent) {
    setObjectName("ChartStatistik");
    setMinimumHeight(ChartMinimumHeight);
    setAutoFillBackground(true);
}

// Keeps the pointer and makes no copy, so the statistics must outlive their use here. The bars are
// computed at this moment, so after a change to the statistics this has to be called again; a
// repaint alone would draw the old bars.
void TStatisticsChartView::SetSource(const TStatistics* stats, TStatisticsGrouping grouping) {
    stats_ = stats;
    grouping_ = grouping;
    Layout();
    update();
}

// Bar positions are pixels for one widget size, so each new size needs a new layout.
void TStatisticsChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Layout();
}

// The chart gets the height below the title line: a view 150 high leaves 132. A view lower than
// the title gives 0 instead of a negative height, and without a source the chart is empty.
void TStatisticsChartView::Layout() {
    chart_ = stats_ ? ComputeStatisticsChart(*stats_, grouping_, width(),
                                             std::max(0, height() - ChartTitleHeight))
                    : TStatisticsChart{};
}

void TStatisticsChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, width(), ChartTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     Q(chart_.title));
    // Layout computed the bars for the area below the title, so the origin moves down by the same
    // height. Everything drawn after this uses chart coordinates.
    painter.translate(0, ChartTitleHeight);
    const QColor bar(0, 0, 128); // the tariff overview's navy
    for (const TStatisticsBar& b : chart_.bars) {
        const int width = b.right - b.left;
        // A group without height gets no rectangle but can still get its label.
        if (b.bottom > b.top)
            painter.fillRect(QRect(b.left, b.top, width, b.bottom - b.top), bar);
        const QString value = Q(b.value);
        // A text that does not fit its bar's width is left out rather than overlapping.
        if (b.amount > 0 && metrics.horizontalAdvance(value) <= width + ChartBarGap)
            painter.drawText(QRect(b.left, b.top - ChartValueHeight, width, ChartValueHeight),
                             Qt::AlignHCenter | Qt::AlignBottom, value);
        const QString label = Q(b.label);
        if (metrics.horizontalAdvance(label) <= width + ChartBarGap)
            painter.drawText(QRect(b.left, b.bottom, width, ChartLabelHeight),
                             Qt::AlignHCenter | Qt::AlignVCenter, label);
    }
    // The base line is drawn last so that it lies over the bars' lower edges. It leaves
    // ChartLabelHeight below it for the labels.
    painter.setPen(palette().color(QPalette::Mid));
    const int base = chart_.height - ChartLabelHeight;
    painter.drawLine(0, base, width(), base);
}

// ---- Window ----

TFrmStatistik::TFrmStatistik(TStatisticsSetup setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      setup_(std::move(setup)) {
    setObjectName("FrmStatistik");
    setFont(DialogFont());
    setSizeGripEnabled(true);
    resize(InitialWidth, InitialHeight);

    cbxUmfang_ = new QComboBox(this);
    cbxUmfang_->setObjectName("CbxUmfang");
    cbxGruppierung_ = new QComboBox(this);
    cbxGruppierung_->setObjectName("CbxGruppierung");
    // The order must be that of TStatisticsGrouping: Grouping casts the index to it, Recompute
    // picks the column title by it, and the settings file stores it.
    for (const char* item : {"je Monat", "je Tag", "je Verbindung", "je Zone"})
        cbxGruppierung_->addItem(QString::fromUtf8(item));
    cbxMonat_ = new QComboBox(this);
    cbxMonat_->setObjectName("CbxMonat");
    // Its months change with the entries chosen, after the window is shown.
    cbxMonat_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* choices = new QHBoxLayout;
    // The buddy makes the mnemonic in the label's text move the focus to the combo box beside it.
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    choices->addWidget(label("&Einträge:", cbxUmfang_));
    choices->addWidget(cbxUmfang_);
    choices->addSpacing(8);
    choices->addWidget(label("&Gruppierung:", cbxGruppierung_));
    choices->addWidget(cbxGruppierung_);
    choices->addSpacing(8);
    choices->addWidget(label("M&onat:", cbxMonat_));
    choices->addWidget(cbxMonat_);
    choices->addStretch(1);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("TabStatistik");
    tabs_->addTab(BuildStatisticsPage(), QStringLiteral("&Statistik"));
    tabs_->addTab(BuildComparisonPage(), QStringLiteral("&Tarifvergleich"));

    chkKomma_ = new QCheckBox(QStringLiteral("&Komma als Trennzeichen"), this);
    chkKomma_->setObjectName("ChkKomma");
    chkDezimalpunkt_ = new QCheckBox(QStringLiteral("&Punkt als Dezimaltrennzeichen"), this);
    chkDezimalpunkt_->setObjectName("ChkDezimalpunkt");
    btnExport_ = new QPushButton(QStringLiteral("E&xportieren..."), this);
    btnExport_->setObjectName("BtnExport");
    // Without autoDefault this button does not take over the Enter key when it has the focus, so
    // Enter stays with "Schließen".
    btnExport_->setAutoDefault(false);
    btnSchliessen_ = new QPushButton(QString::fromUtf8("Schließen"), this);
    btnSchliessen_->setObjectName("BtnSchliessen");
    btnSchliessen_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkKomma_);
    buttons->addWidget(chkDezimalpunkt_);
    buttons->addStretch(1);
    buttons->addWidget(btnExport_);
    buttons->addWidget(btnSchliessen_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(choices);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    // Comes after the layout, because the minimum size is taken from it, and before the
    // connections, because a stored grouping would otherwise start Recompute before FormShow has
    // read a document.
    LoadSettings();
    connect(cbxUmfang_, &QComboBox::currentIndexChanged, this, &TFrmStatistik::ScopeChanged);
    connect(cbxGruppierung_, &QComboBox::currentIndexChanged, this, &TFrmStatistik::Recompute);
    connect(cbxMonat_, &QComboBox::currentIndexChanged, this, &TFrmStatistik::Recompute);
    // The comparison is counted only when its page is first opened. A finished result is kept, so
    // going back to the tab does not count again until ScopeChanged has dropped it.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == ComparisonPage && !comparison_ && !Comparing())
            ShowComparison();
    });
    connect(btnExport_, &QPushButton::clicked, this, &TFrmStatistik::BtnExportClick);
    connect(btnSchliessen_, &QPushButton::clicked, this, &QDialog::accept);

    // Centres the window at its restored size. On an available area of 1920 x 1040 a window of 600
    // x 400 goes to 659 + 1 = 660 from the left and 320 from the top.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Runs while the child widgets still exist, which SaveSettings needs to read the size and the
// choices.
TFrmStatistik::~TFrmStatistik() {
    // The counting threads read scope_.
    StopComparison();
    SaveSettings();
}

QWidget* TFrmStatistik::BuildStatisticsPage() {
    auto* page = new QWidget(this);
    gridStatistik_ = Table("GridStatistik", page);
    chart_ = new TStatisticsChartView(page);
    lblHinweis_ = new QLabel(page);
    lblHinweis_->setObjectName("LblHinweis");
    lblHinweis_->setWordWrap(true);
    auto* estimate = new QGroupBox(QStringLiteral("Hochrechnung (ganze Logdatei)"), page);
    estimate->setObjectName("GrpHochrechnung");
    lblMonat_ = new QLabel(estimate);
    lblMonat_->setObjectName("LblMonat");
    lblZeitraum_ = new QLabel(estimate);
    lblZeitraum_->setObjectName("LblZeitraum");
    for (QLabel* l : {lblMonat_, lblZeitraum_}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* estimateLayout = new QVBoxLayout(estimate);
    estimateLayout->addWidget(lblMonat_);
    estimateLayout->addWidget(lblZeitraum_);
    auto* layout = new QVBoxLayout(page);
    // The table and the chart share the spare height 3 to 2. The hint and the estimates have no
    // stretch and keep to the height they need.
    layout->addWidget(gridStatistik_, 3);
    layout->addWidget(chart_, 2);
    layout->addWidget(lblHinweis_);
    layout->addWidget(estimate);
    return page;
}

QWidget* TFrmStatistik::BuildComparisonPage() {
    auto* page = new QWidget(this);
    lblVergleich_ = new QLabel(page);
    lblVergleich_->setObjectName("LblVergleich");
    lblVergleich_->setWordWrap(true);
    gridVergleich_ = Table("GridVergleich", page);
    gridVergleich_->setColumnCount(3);
    gridVergleich_->setHorizontalHeaderLabels(
        {QStringLiteral("Tarif"), QStringLiteral("DM"), QStringLiteral("Unterschied")});
    gridVergleich_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstNichtBerechnet_ = new QListWidget(page);
    lstNichtBerechnet_->setObjectName("LstNichtBerechnet");
    prgVergleich_ = new QProgressBar(page);
    prgVergleich_->setObjectName("PrgVergleich");
    prgVergleich_->setRange(0, ProgressSteps);
    btnAbbrechen_ = new QPushButton(QStringLiteral("&Abbrechen"), page);
    btnAbbrechen_->setObjectName("BtnAbbrechen");
    btnAbbrechen_->setAutoDefault(false);
    btnBerechnen_ = new QPushButton(QStringLiteral("&Neu berechnen"), page);
    btnBerechnen_->setObjectName("BtnBerechnen");
    btnBerechnen_->setAutoDefault(false);
    auto* progress = new QHBoxLayout;
    progress->addWidget(prgVergleich_, 1);
    progress->addWidget(btnAbbrechen_);
    progress->addWidget(btnBerechnen_);
    // Hidden until a run needs them: ShowComparison shows the bar and the cancel button,
    // BtnAbbrechenClick the button to count again.
    for (QWidget* w : {static_cast<QWidget*>(prgVergleich_), static_cast<QWidget*>(btnAbbrechen_),
                       static_cast<QWidget*>(btnBerechnen_)})
        w->hide();
    // The worker only updates counters and does not touch the widgets. This timer reads them on
    // the window's thread ten times a second while a run is on.
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, &TFrmStatistik::ShowProgress);
    connect(btnAbbrechen_, &QPushButton::clicked, this, &TFrmStatistik::BtnAbbrechenClick);
    connect(btnBerechnen_, &QPushButton::clicked, this, &TFrmStatistik::ShowComparison);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lblVergleich_);
    layout->addLayout(progress);
    layout->addWidget(gridVergleich_, 3);
    layout->addWidget(new QLabel(QStringLiteral("Nicht neu berechnet, mit dem protokollierten "
                                                "Betrag gezählt:"),
                                 page));
    layout->addWidget(lstNichtBerechnet_, 1);
    return page;
}

void TFrmStatistik::LoadSettings() {
    // Without a settings file the size and choices set in the constructor stay.
    if (setup_.iniFile.empty())
        return;
    const TIniFile ini(setup_.iniFile);
    // A stored size below what the layout needs is raised to that minimum. The current size is the
    // default for a missing entry.
    resize(std::max(minimumSizeHint().width(),
                    ini.ReadInteger(StatisticsSection, StatisticsWidthKey, width())),
           std::max(minimumSizeHint().height(),
                    ini.ReadInteger(StatisticsSection, StatisticsHeightKey, height())));
    const int grouping = ini.ReadInteger(StatisticsSection, StatisticsGroupingKey, 0);
    // A stored index outside the list, such as -1 or 7 with four groupings, falls back to the
    // first one.
    cbxGruppierung_->setCurrentIndex(grouping >= 0 && grouping < cbxGruppierung_->count() ? grouping
                                                                                          : 0);
    chkKomma_->setChecked(ini.ReadBool(StatisticsSection, StatisticsCommaKey, false));
    chkDezimalpunkt_->setChecked(ini.ReadBool(StatisticsSection, StatisticsPointKey, false));
}

void TFrmStatistik::SaveSettings() {
    if (setup_.iniFile.empty())
        return;
    TIniFile ini(setup_.iniFile);
    // A settings file that cannot be written costs only these choices.
    ini.WriteInteger(StatisticsSection, StatisticsWidthKey, width());
    ini.WriteInteger(StatisticsSection, StatisticsHeightKey, height());
    ini.WriteInteger(StatisticsSection, StatisticsGroupingKey, cbxGruppierung_->currentIndex());
    ini.WriteBool(StatisticsSection, StatisticsCommaKey, chkKomma_->isChecked());
    ini.WriteBool(StatisticsSection, StatisticsPointKey, chkDezimalpunkt_->isChecked());
}

// A document given by the caller comes first. Otherwise FormShow must have succeeded, because only
// then does ownDocument_ hold one.
const TLogDocument& TFrmStatistik::Document() const {
    return setup_.document ? *setup_.document : *ownDocument_;
}

// Has to succeed before the window is run. On false the message has already been shown.
bool TFrmStatistik::FormShow() {
    TWaitCursor wait;
    if (!setup_.document) {
        TLogLoadResult loaded = LoadLogDocument(setup_.logFile);
        if (!loaded.document) {
            setup_.messages.Error(loaded.error);
            return false;
        }
        ownDocument_ = std::move(loaded.document);
    }
    const TLogDocument& doc = Document();
    setWindowTitle(QStringLiteral("Statistik / ") +
                   QString::fromStdString(doc.Path().filename().string()));
    allRecords_ = ReadLogRecords(doc, AllEntries(doc));
    // Clearing and filling the box would fire ScopeChanged for half-built lists. It is called once
    // by hand below when the list is complete.
    const QSignalBlocker block(cbxUmfang_);
    cbxUmfang_->clear();
    // The marked entries are offered only if the block holds any. Being added first, they are then
    // also the initial choice.
    if (setup_.marked && MarkedRows(doc, *setup_.marked))
        cbxUmfang_->addItem(QString::fromUtf8("Markierte Einträge"));
    cbxUmfang_->addItem(QStringLiteral("Ganze Logdatei"));
    ScopeChanged();
    // The estimates depend on the whole log and not on the chosen entries, so they are made once
    // here and not in ScopeChanged.
    ShowEstimate();
    return true;
}

TStatisticsGrouping TFrmStatistik::Grouping() const {
    // A combo box without a choice reports -1, which counts as the first grouping.
    return static_cast<TStatisticsGrouping>(std::max(0, cbxGruppierung_->currentIndex()));
}

void TFrmStatistik::ScopeChanged() {
    // Must come first: the worker reads scope_, which is replaced below.
    StopComparison();
    // Index 0 means the marked entries only while both choices are in the list. With a single
    // choice, index 0 is the whole log.
    const bool marked = cbxUmfang_->currentIndex() == 0 && cbxUmfang_->count() == 2;
    scope_ = marked ? ReadLogRecords(Document(), *setup_.marked) : allRecords_;
    comparison_.reset();
    FillMonths();
    Recompute();
    // A visible comparison is counted again at once. Otherwise it waits until its tab is opened.
    if (tabs_->currentIndex() == ComparisonPage)
        ShowComparison();
}

void TFrmStatistik::FillMonths() {
    // Every month from the first to the last entry, the latest chosen.
    const TStatistics months = GroupRecords(scope_, TStatisticsGrouping::Month);
    // Every caller recomputes afterwards, so the changes to the list need not trigger it as well.
    const QSignalBlocker block(cbxMonat_);
    cbxMonat_->clear();
    // The label is what the user sees, the key is what ChosenMonth parses.
    for (const TStatisticsGroup& g : months.groups)
        cbxMonat_->addItem(Q(g.label), Q(g.key));
    // An empty list gives -1, which means no choice.
    cbxMonat_->setCurrentIndex(cbxMonat_->count() - 1);
}

// Turns a key made of month and year into the span of its days: "02.2000" gives 1 to 29 February.
// With an empty list the key is an empty text, the scan finds no numbers and there is no span.
std::optional<TDaySpan> TFrmStatistik::ChosenMonth() const {
    int month = 0, year = 0;
    const std::string key = cbxMonat_->currentData().toString().toStdString();
    if (std::sscanf(key.c_str(), "%d.%d", &month, &year) != 2 || !IsValidDate(year, month, 1))
        return std::nullopt;
    return TDaySpan{{year, month, 1}, {year, month, DaysInMonth(year, month)}};
}

void TFrmStatistik::Recompute() {
    const TStatisticsGrouping grouping = Grouping();
    cbxMonat_->setEnabled(grouping == TStatisticsGrouping::Day && cbxMonat_->count() > 0);
    std::optional<TDaySpan> span;
    if (grouping == TStatisticsGrouping::Day)
        span = ChosenMonth();
    // By day without a month the result is empty, because grouping without a span would cover
    // every day of scope_. For the other groupings the empty span is intended.
    stats_ = grouping == TStatisticsGrouping::Day && !span ? TStatistics{}
                                                           : GroupRecords(scope_, grouping, span);
    // GroupRecords was not called in this case, so the incomplete records are gathered here and
    // the hint below the chart still names them.
    if (grouping == TStatisticsGrouping::Day && !span)
        for (const TLogRecord& r : scope_)
            if (!r.Complete())
                stats_.unreadable.push_back(r.row);

    static const char* const Titles[] = {"Monat", "Tag", "Verbindung", "Zone"};
    gridStatistik_->clearContents();
    gridStatistik_->setColumnCount(5);
    gridStatistik_->setHorizontalHeaderLabels(
        {QString::fromUtf8(Titles[static_cast<int>(grouping)]), QString::fromUtf8("Einträge"),
         QStringLiteral("Dauer"), QStringLiteral("GE"), QStringLiteral("DM")});
    // One row more for the sum: three groups fill rows 0 to 2 and the sum stands in row 3.
    gridStatistik_->setRowCount(static_cast<int>(stats_.groups.size()) + 1);
    const auto fill = [this](int row, const std::string& label, const TGroupTotals& t) {
        gridStatistik_->setItem(row, 0, Cell(label, false));
        gridStatistik_->setItem(row, 1, Cell(std::to_string(t.entries), true));
        gridStatistik_->setItem(row, 2, Cell(FormatTotalDuration(t.seconds), true));
        gridStatistik_->setItem(row, 3, Cell(std::to_string(t.units), true));
        gridStatistik_->setItem(row, 4, Cell(FormatAmountUnits(t.amount), true));
    };
    int row = 0;
    for (const TStatisticsGroup& g : stats_.groups)
        fill(row++, g.label, g.totals);
    // After the loop row is the number of groups, which is the index of the last row.
    fill(row, "Summe", stats_.total);
    QFont bold = gridStatistik_->font();
    bold.setBold(true);
    for (int column = 0; column < 5; ++column)
        gridStatistik_->item(row, column)->setFont(bold);
    gridStatistik_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridStatistik_->resizeRowsToContents();
    // stats_ was overwritten in place, so the chart must lay out its bars again although the
    // pointer is the same.
    chart_->SetSource(&stats_, grouping);
    lblHinweis_->setText(stats_.unreadable.empty() ? QString() : Q(RowList(stats_.unreadable)));
    lblHinweis_->setVisible(!stats_.unreadable.empty());
}

// Makes two lines from the same records: the calendar month of today, from its first to its last
// day, and the billing period that the billing day text gives for today. Both set the amount so
// far beside the projected one.
void TFrmStatistik::ShowEstimate() {
    const TDate today = DecodeDate(setup_.clock.Now());
    const auto line = [](const std::string& what, const TEstimate& e) {
        return what + ": bisher " + FormatAmountUnits(e.soFar.amount) + " DM in " +
               std::to_string(e.soFar.entries) +
               (e.soFar.entries == 1 ? " Eintrag" : " Einträgen") + ", hochgerechnet " +
               FormatAmountUnits(e.projected) + " DM (" + e.Basis() + ")";
    };
    const TEstimate month =
        EstimatePeriod(allRecords_, {today.year, today.month, 1},
                       {today.year, today.month, DaysInMonth(today.year, today.month)}, today);
    lblMonat_->setText(Q(line("Laufender Monat " + MonthName(today.year, today.month), month)));
    const TBillingPeriod period =
        CurrentBillingPeriod(today, BillingDayFromText(setup_.billingDayText));
    const TEstimate billing = EstimatePeriod(allRecords_, period.first, period.last, today);
    lblZeitraum_->setText(Q(line("Abrechnungszeitraum " + FormatFieldDate(period.first) + " bis " +
                                     FormatFieldDate(period.last),
                                 billing)));
}

void TFrmStatistik::ShowComparison() {
    // A running worker still uses the object in run_, so it must have ended before run_ is
    // replaced below.
    StopComparison();
    comparison_.reset();
    gridVergleich_->setRowCount(0);
    lstNichtBerechnet_->clear();
    lblVergleich_->setText(QStringLiteral("Der Tarifvergleich wird berechnet..."));
    // A new object for each run starts with its own counters and its own cancel flag, so nothing
    // of a cancelled run carries over.
    run_ = std::make_unique<TComparisonRun>();
    const int number = ++runNumber_;
    prgVergleich_->setValue(0);
    prgVergleich_->show();
    btnAbbrechen_->show();
    btnBerechnen_->hide();
    progressTimer_->start();
    // The settings are copied into the thread, but the run and scope_ are used in place. Both stay
    // valid because StopComparison joins the thread before either is replaced or destroyed.
    worker_ = std::jthread([this, number, run = run_.get(), settings = setup_.comparison] {
        // The shared pointer lets the queued function be copied without copying the comparison
        // itself.
        auto result = std::make_shared<std::optional<TTariffComparison>>(
            CompareTariffs(scope_, settings, *run));
        // Queued, so that ComparisonDone runs on the window's thread, where widgets may be
        // changed. Calls still waiting when the window is destroyed are discarded by Qt.
        QMetaObject::invokeMethod(
            this, [this, number, result] { ComparisonDone(number, std::move(*result)); },
            Qt::QueuedConnection);
    });
}

void TFrmStatistik::StopComparison() {
    // Nothing to stop before the first run or after a finished one, which ComparisonDone has
    // already joined.
    if (!worker_.joinable())
        return;
    // Set before the join, which would otherwise wait for the full count.
    run_->cancel = true;
    worker_.join();
    // The worker may have queued its result before it ended. If run 3 is stopped, the number
    // becomes 4 and the waiting result of run 3 no longer matches in ComparisonDone.
    ++runNumber_;
    progressTimer_->stop();
    prgVergleich_->hide();
    btnAbbrechen_->hide();
}

void TFrmStatistik::BtnAbbrechenClick() {
    StopComparison();
    lblVergleich_->setText(QStringLiteral("Der Tarifvergleich wurde abgebrochen."));
    btnBerechnen_->show();
}

// Until the run has set its total, the bar stays where it is and nothing is divided by zero.
// Multiplying comes before dividing to keep the fraction: 250 of 2000 gives 250 * 1000 / 2000 =
// 125 steps. The minimum keeps the bar within its range.
void TFrmStatistik::ShowProgress() {
    const std::int64_t total = run_ ? run_->total.load() : 0;
    if (total > 0)
        prgVergleich_->setValue(
            static_cast<int>(std::min(run_->done.load(), total) * ProgressSteps / total));
}

void TFrmStatistik::ComparisonDone(int number, std::optional<TTariffComparison> result) {
    if (number != runNumber_)
        return;
    // The worker has posted its result and is about to return, so this wait is short. It also
    // leaves worker_ not joinable, which tells StopComparison that no run is left.
    worker_.join();
    progressTimer_->stop();
    prgVergleich_->hide();
    btnAbbrechen_->hide();
    comparison_ = std::move(result);
    if (comparison_)
        FillComparison();
}

// Needs a result in comparison_. Row 0 holds the logged total as the reference, and line i of the
// comparison goes to row i + 1.
void TFrmStatistik::FillComparison() {
    const TTariffComparison& c = *comparison_;
    lblVergleich_->setText(Q(
        "Einträge: " + std::to_string(c.entries) + ", neu berechnet: " +
        std::to_string(c.repriced) + ", nicht neu berechnet: " + std::to_string(c.unpriced.size()) +
        ". Jeder Eintrag wurde mit seinem Datum, seiner Login-Zeit und seiner Dauer neu "
        "gezählt; die Grundpreise der Angebote sind nicht eingerechnet."));
    gridVergleich_->setRowCount(static_cast<int>(c.lines.size()) + 1);
    gridVergleich_->setItem(0, 0, Cell("Wie protokolliert", false));
    gridVergleich_->setItem(0, 1, Cell(FormatAmountUnits(c.logged), true));
    gridVergleich_->setItem(0, 2, Cell("", true));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const TComparisonLine& l = c.lines[i];
        const int row = static_cast<int>(i) + 1;
        gridVergleich_->setItem(
            row, 0, Cell(l.label + (l.current && i > 0 ? " (jetzt eingestellt)" : ""), false));
        gridVergleich_->setItem(row, 1, Cell(FormatAmountUnits(l.amount), true));
        gridVergleich_->setItem(row, 2, Cell(SignedAmount(l.difference), true));
    }
    gridVergleich_->resizeRowsToContents();
    lstNichtBerechnet_->clear();
    for (const TUnpricedEntry& u : c.unpriced)
        lstNichtBerechnet_->addItem(
            Q(u.what + ": " + u.reason + " (" + FormatAmountUnits(u.loggedAmount) + " DM)"));
}

void TFrmStatistik::BtnExportClick() {
    std::filesystem::path target;
    // A chooser from the setup replaces the file dialog.
    if (setup_.chooseExportFile) {
        target = setup_.chooseExportFile(this);
    } else {
        const QString folder = QString::fromStdString(Document().Path().parent_path().string());
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Exportieren"), folder,
                                              QStringLiteral("CSV-Dateien (*.csv)"), nullptr,
                                              QFileDialog::DontConfirmOverwrite)
                     .toStdString();
    }
    // A cancelled dialog gives an empty path.
    if (target.empty())
        return;
    // The extension is added before the check for an existing file, so typing "mai" asks about
    // "mai.csv". That is why the dialog's own overwrite question is turned off: it would be about
    // the name as typed.
    if (!target.has_extension())
        target += ".csv";
    std::error_code ec;
    // With the error code the check does not throw. If it fails, the file counts as not existing
    // and the export goes on to the writing.
    if (std::filesystem::exists(target, ec) &&
        !setup_.messages.Confirm(Replace(ExportExistsQuestion, target.filename().string())))
        return;
    TCsvOptions options;
    options.separator = chkKomma_->isChecked() ? ',' : ';';
    options.decimalPoint = chkDezimalpunkt_->isChecked();
    std::string error;
    {
        // The block ends before the message below, so the box appears with the normal cursor.
        TWaitCursor wait;
        // Exports all of the chosen entries. The grouping and the month affect only the table and
        // the chart.
        error = WriteExportFile(target, ExportRecordsCsv(Document(), scope_, options));
    }
    if (!error.empty())
        setup_.messages.Error(error);
}

// The window lives on the stack, so its destructor ends a running comparison and saves the
// settings before this returns, also when the log could not be read. The dialog's result is not
// used.
void ShowStatistics(TStatisticsSetup setup, QWidget* parent,
                    const std::function<int(QDialog&)>& showModal) {
    TFrmStatistik window(std::move(setup), parent);
    if (!window.FormShow())
        return;
    if (showModal)
        showModal(window);
    else
        window.exec();
}

} // namespace kostolux
