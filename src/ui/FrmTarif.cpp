// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmTarif.h"

#include "ui/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

namespace kostolux {

namespace {

// Shows what a call costs over the day as a bar chart, for a zone, day type, unit and line chosen
// in the dialog. A change in any of these controls ends in ChkZoneChange, which requests a repaint
// and selects the period labels. Painting then reads the controls and the clock afresh and
// computes the whole chart, so no chart is kept that could go stale. Zone entries from
// TariffZoneCount on stand for rule set files; the chosen one is loaded once and held until
// another is chosen or the dialog opens again. Opening the dialog resets most controls from the
// sources.
constexpr int ClientWidth = 527;
constexpr int ClientHeight = 376;
constexpr int BevelLeft = 20;
constexpr int BevelTop = 104;
// One pixel inside the bevel, so that its frame stays visible around the chart.
constexpr int PaintBoxLeft = BevelLeft + 1;
constexpr int PaintBoxHeight = 194;
// With the values above the hours stand at 302 and the two rows of period names at 318 and 334,
// within the client height of 376.
constexpr int HourLabelTop = BevelTop + PaintBoxHeight + 4;
// Period names are wider than the early segments: alternate rows keep them apart.
constexpr std::array<int, 2> PeriodLabelTops = {HourLabelTop + 16, HourLabelTop + 32};
// The hour labels mark the real end of the day, not the bar scale's 482.
constexpr std::array<int, ChartSegmentCount + 1> HourPositions = {0,   40,  100, 180,
                                                                  240, 360, 420, 480};
// Each text belongs to the position with the same index above, at twenty units to the hour: 09:00
// is at 180 and 24:00 at 480. Both arrays must be changed together.
constexpr std::array<const char*, ChartSegmentCount + 1> HourTexts = {
    "00:00", "02:00", "05:00", "09:00", "12:00", "18:00", "21:00", "24:00"};
// Segments whose label has a Regional/Deutschland alternative, in the order of the alternatives.
constexpr std::array<int, 4> DayPeriodSegments = {0, 3, 4, 6};

// The paint box: it draws nothing itself and leaves that to the dialog.
class TPaintBox final : public QWidget {
public:
    // The background is filled by Qt before each paint, so the drawing function need not erase the
    // previous chart.
    TPaintBox(std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent), paint_(std::move(paint)) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

// A string_view need not end in a zero byte, so the length is passed along.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ColourOf(TChartColour colour, const QPalette& palette) {
    switch (colour) {
    case TChartColour::Black:
        return QColor(0, 0, 0);
    case TChartColour::White:
        return QColor(255, 255, 255);
    case TChartColour::Red:
        return QColor(255, 0, 0);
    case TChartColour::Blue:
        return QColor(0, 0, 255);
    case TChartColour::Navy:
        return QColor(0, 0, 128);
    case TChartColour::Yellow:
        return QColor(255, 255, 0);
    case TChartColour::Face:
        break;
    }
    // Face is the dialog's own background and follows the palette, unlike the fixed colours above.
    // A value outside the enumeration ends here too.
    return palette.color(QPalette::Window);
}

// The box is measured with the painter's current font, so the caller must set the font first.
// Filling it keeps the text readable on top of a bar or the marker line; TextDontClip lets glyphs
// reach slightly beyond it.
void DrawChartText(QPainter& painter, const TChartText& text, const QPalette& palette) {
    const QString s = QString::fromStdString(text.text);
    const QFontMetrics metrics(painter.font());
    const QRect box(text.x, text.y, metrics.horizontalAdvance(s), metrics.height());
    painter.fillRect(box, ColourOf(text.background, palette));
    painter.setPen(ColourOf(text.colour, palette));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
}

void DrawChart(QPainter& painter, const TTariffChart& chart, const QPalette& palette) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TChartBar& bar : chart.bars) {
        // A bar without width or height is not filled, but its label is still drawn.
        if (bar.right > bar.left && bar.bottom > bar.top)
            painter.fillRect(QRect(bar.left, bar.top, bar.right - bar.left, bar.Height()),
                             ColourOf(bar.colour, palette));
        DrawChartText(painter, bar.label, palette);
    }
    painter.setPen(QColor(0, 0, 0));
    // The marker comes after the bars so that they do not cover it. It runs from row 0 to height -
    // 1, the last row of the chart.
    painter.drawLine(chart.marker.x, 0, chart.marker.x, chart.height - 1);
    DrawChartText(painter, chart.marker.label, palette);
}

QLabel* MakeLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->adjustSize();
    return label;
}

void CentreLabelAt(QLabel* label, int centreX, int top) {
    // The size must match the current text and font before half of it is subtracted: a label 31
    // wide centred at 100 starts at 100 - 15 = 85.
    label->adjustSize();
    label->move(centreX - label->width() / 2, top);
}

} // namespace

TFrmTarif::TFrmTarif(const IClock& clock, TTariffOverviewSources sources, QWidget* parent)
    : QDialog(parent), clock_(clock), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("FrmTarif"));
    setWindowTitle(QStringLiteral("Tarifübersicht"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    setFixedSize(ClientWidth, ClientHeight);

    // The fixed layout is made for a small dialog font.
    QFont dialogFont = font();
    // Set before the controls are built, because labels are sized by their text and the fixed
    // rectangles leave little room for a larger font.
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    // Small and without smoothing, so that the value texts fit the bars as they were made for.
    chartFont_ = font();
    chartFont_.setPixelSize(11);
    chartFont_.setStyleStrategy(QFont::NoAntialias);

    // PlaceChart moves the labels and the paint box, so they must exist by then. The signals are
    // connected only at the end of BuildControls, after the defaults are set; the first
    // ChkZoneChange therefore has to be called by hand.
    BuildControls();
    PlaceChart();
    ChkZoneChange();
}

void TFrmTarif::BuildControls() {
    auto* grpZone = new QGroupBox(QStringLiteral("Zone"), this);
    grpZone->setObjectName(QStringLiteral("GrpZone"));
    grpZone->setGeometry(8, 4, 136, 46);
    chkZone_ = new QComboBox(grpZone);
    chkZone_->setObjectName(QStringLiteral("ChkZone"));
    // The index is cast to TTariffZone and compared with TariffZoneCount, so these entries must
    // keep the order and number of the enumeration. Rule sets are appended behind them by
    // FormShow.
    chkZone_->addItems({QStringLiteral("City"), QStringLiteral("Regional"),
                        QStringLiteral("Deutschland"), QStringLiteral("01802x"),
                        QStringLiteral("01803x"), QStringLiteral("01805x"),
                        QStringLiteral("01901x/2x/3x/5x"), QStringLiteral("01904x/6x"),
                        QStringLiteral("01907x/9x"), QStringLiteral("01908x"),
                        QStringLiteral("01910x (T-Online)")});
    auto* zoneLayout = new QVBoxLayout(grpZone);
    zoneLayout->setContentsMargins(6, 2, 6, 4);
    zoneLayout->addWidget(chkZone_);

    chkCityWeekend_ = new QCheckBox(QStringLiteral("CityWeekend-Tarif"), this);
    chkCityWeekend_->setObjectName(QStringLiteral("ChkCityWeekend"));
    chkCityWeekend_->setGeometry(12, 56, 132, 20);
    chkCityPlus_ = new QCheckBox(QStringLiteral("CityPlus-Tarif"), this);
    chkCityPlus_->setObjectName(QStringLiteral("ChkCityPlus"));
    chkCityPlus_->setGeometry(12, 78, 132, 20);

    radTarif_ = new TRadioGroup(QStringLiteral("Tarif"),
                                {QStringLiteral("Werktagstarif"), QStringLiteral("Wochenendtarif"),
                                 QStringLiteral("Feiertagstarif")},
                                this);
    radTarif_->setObjectName(QStringLiteral("RadTarif"));
    radTarif_->setGeometry(148, 4, 126, 94);
    // The selected index is cast to TChartDayType, so the three captions must stay in the order of
    // that enumeration. The same holds for the next group and TChartMode.
    radTarif_->SetItemIndex(static_cast<int>(TChartDayType::Werktag));

    radDarstellung_ = new TRadioGroup(QStringLiteral("Darstellung"),
                                      {QStringLiteral("Sekunden/Einheit"),
                                       QStringLiteral("DM/Minute"), QStringLiteral("DM/Stunde")},
                                      this);
    radDarstellung_->setObjectName(QStringLiteral("RadDarstellung"));
    radDarstellung_->setGeometry(278, 4, 144, 94);
    radDarstellung_->SetItemIndex(static_cast<int>(TChartMode::SecondsPerUnit));

    radAnschluss_ = new TRadioGroup(QStringLiteral("Anschlußart"),
                                    {QStringLiteral("Analog"), QStringLiteral("ISDN")}, this);
    radAnschluss_->setObjectName(QStringLiteral("RadAnschluss"));
    radAnschluss_->setGeometry(426, 4, 93, 64);
    // CurrentChartInput takes index 1 as ISDN and anything else as analog.
    radAnschluss_->SetItemIndex(0);

    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName(QStringLiteral("BtnOK"));
    btnOK_->setGeometry(426, 73, 93, 25);
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);

    bevel1_ = new QFrame(this);
    bevel1_->setObjectName(QStringLiteral("Bevel1"));
    bevel1_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    pBox_ = new TPaintBox([this](QPainter& painter) { PBoxPaint(painter); }, this);
    pBox_->setObjectName(QStringLiteral("PBox"));

    for (std::size_t i = 0; i < HourTexts.size(); ++i) {
        const QString text = QString::fromLatin1(HourTexts[i]);
        hourLabels_[i] = MakeLabel("", text, this);
        // Named after the hour, such as LblStd09, in place of the empty name given to MakeLabel.
        hourLabels_[i]->setObjectName(QStringLiteral("LblStd") + text.left(2));
    }
    const auto name = [](TTariffPeriod p, TTariffZone z) { return ToQString(PeriodName(p, z)); };
    // In the order of the chart's segments: entry k names the stretch between hour positions k and
    // k + 1, so the first is 00:00 to 02:00 and the last 21:00 to 24:00. PlaceChart and
    // ChkZoneChange rely on this.
    periodLabels_ = {MakeLabel("LblMond", name(tpMondschein, tzCity), this),
                     MakeLabel("LblNacht", name(tpNacht, tzCity), this),
                     MakeLabel("LblFrei", name(tpFreizeit, tzCity), this),
                     MakeLabel("LblVor", name(tpVormittag, tzCity), this),
                     MakeLabel("LblNach", name(tpNachmittag, tzCity), this),
                     MakeLabel("LblFrei2", name(tpFreizeit, tzCity), this),
                     MakeLabel("LblMond2", name(tpMondschein, tzCity), this)};
    // In the order of DayPeriodSegments: these replace the labels of segments 0, 3, 4 and 6, and
    // PlaceChart looks up their segment by the same index.
    dayPeriodLabels_ = {MakeLabel("LblFreizeit1", name(tpFreizeit, tzRegion50), this),
                        MakeLabel("LblTag1", name(tpVormittag, tzRegion50), this),
                        MakeLabel("LblTag2", name(tpVormittag, tzRegion50), this),
                        MakeLabel("LblFreizeit2", name(tpFreizeit, tzRegion50), this)};

    connect(chkZone_, &QComboBox::currentIndexChanged, this, [this] { ChkZoneChange(); });
    for (TRadioGroup* group : {radTarif_, radDarstellung_, radAnschluss_})
        connect(group, &TRadioGroup::ItemIndexChanged, this, [this] { ChkZoneChange(); });
    for (QCheckBox* box : {chkCityWeekend_, chkCityPlus_})
        connect(box, &QCheckBox::toggled, this, [this] { ChkZoneChange(); });
}

// The paint box and its bevel follow the dialog's width; the labels follow the chart.
void TFrmTarif::PlaceChart() {
    // The width comes from the dialog's current width, and the same w goes into each ChartX call,
    // so the labels stay in line with the paint box.
    const int w = PaintBoxWidth(width(), PaintBoxLeft);
    bevel1_->setGeometry(BevelLeft, BevelTop, BevelWidth(width(), BevelLeft), PaintBoxHeight + 2);
    pBox_->setGeometry(PaintBoxLeft, BevelTop + 1, w, PaintBoxHeight);

    for (std::size_t i = 0; i < hourLabels_.size(); ++i)
        CentreLabelAt(hourLabels_[i], PaintBoxLeft + ChartX(HourPositions[i], w), HourLabelTop);
    // The middle between the two hour marks that bound the segment, in dialog coordinates; k + 1
    // is valid up to the last segment because there is one more position than segments.
    const auto segmentCentre = [w](int k) {
        return PaintBoxLeft + (ChartX(HourPositions[k], w) + ChartX(HourPositions[k + 1], w)) / 2;
    };
    for (int k = 0; k < ChartSegmentCount; ++k)
        CentreLabelAt(periodLabels_[k], segmentCentre(k), PeriodLabelTops[k % 2]);
    for (std::size_t i = 0; i < dayPeriodLabels_.size(); ++i) {
        const int k = DayPeriodSegments[i];
        // Segment and row are those of the label it stands in for, so the alternative appears in
        // the same place. Only one of the two is visible at a time.
        CentreLabelAt(dayPeriodLabels_[i], segmentCentre(k), PeriodLabelTops[k % 2]);
    }
}

int TFrmTarif::ItemIndex() const {
    return radDarstellung_->ItemIndex();
}

void TFrmTarif::SetItemIndex(int index) {
    // An index beyond the last entry selects the last one: 7 becomes 2. Anything below -1 becomes
    // -1.
    radDarstellung_->SetItemIndex(std::clamp(index, -1, radDarstellung_->Count() - 1));
}

// The functions are only stored here. The list of files is read when the dialog is next shown, so
// call this before showing it.
void TFrmTarif::SetRuleSetSources(std::function<std::vector<std::string>()> files,
                                  TRuleSetLoader load) {
    ruleSetFiles_ = std::move(files);
    loadRuleSet_ = std::move(load);
}

TTariffChart TFrmTarif::CurrentChart() const {
    TChartInput in = CurrentChartInput();
    if (chkZone_->currentIndex() < TariffZoneCount)
        return ComputeTariffChart(in);
    // Either no loader was given or the chosen file gave no rule set.
    if (!chartRuleSet_) {
        in.mode = TChartMode::None; // the marker alone
        return ComputeTariffChart(in);
    }
    // A rule set is evaluated for a date, not just a kind of day, so one is derived from today's
    // date and the selected day type.
    return ComputeRuleSetChart(*chartRuleSet_,
                               RuleSetChartDay(DecodeDate(clock_.Now()), in.dayType), in);
}

void TFrmTarif::FormShow() {
    const TTariffZone zone = sources_.checkedZone ? sources_.checkedZone() : tzCity;
    // A built-in zone is selected before the old rule set entries are removed, so the current
    // entry is not among those taken away. A missing source or an invalid zone falls back to
    // tzCity.
    chkZone_->setCurrentIndex(IsValidZone(zone) ? zone : tzCity);
    // The folder is looked at again each time the overview opens.
    while (chkZone_->count() > TariffZoneCount)
        chkZone_->removeItem(TariffZoneCount);
    // Forgetting the name as well as the rule set makes ChkZoneChange load the file again, even if
    // the same one is chosen as last time.
    chartRuleSetFile_.clear();
    chartRuleSet_.reset();
    if (ruleSetFiles_) {
        for (const std::string& file : ruleSetFiles_()) {
            QString caption = QString::fromStdString(file);
            // The caption loses its last four characters, so abend.rst is listed as "Regelsatz
            // abend". The full name is kept as the item's data, from which it is loaded.
            caption.chop(4); // ".rst"
            chkZone_->addItem(QString::fromUtf8("Regelsatz ") + caption,
                              QString::fromStdString(file));
        }
    }

    // With nothing selected the index is -1, which is no day type; the first entry is taken
    // instead.
    const auto previous = static_cast<TChartDayType>(std::max(radTarif_->ItemIndex(), 0));
    const TChartDayType dayType = DayTypeForToday(DecodeDate(clock_.Now()), previous);
    radTarif_->SetItemIndex(static_cast<int>(dayType));

    chkCityWeekend_->setChecked(sources_.cityWeekend && sources_.cityWeekend());
    // CityPlus can be chosen only in the view by seconds per unit; in the other views
    // ChkZoneChange would clear it again at once.
    const bool secondsShown = ItemIndex() == static_cast<int>(TChartMode::SecondsPerUnit);
    chkCityPlus_->setChecked(secondsShown && sources_.cityPlus && sources_.cityPlus());

    const bool isdn = sources_.isdnLine && sources_.isdnLine();
    radAnschluss_->SetItemIndex(isdn ? 1 : 0);

    // A setter that changes nothing sends no signal, so the labels and the chart are brought up to
    // date here in any case.
    ChkZoneChange();
}

void TFrmTarif::ChkZoneChange() {
    // This only requests a repaint. It takes place after control returns to the event loop, so the
    // chart already sees the rule set loaded further down.
    pBox_->update();

    const int mode = ItemIndex();
    chkCityPlus_->setEnabled(mode == static_cast<int>(TChartMode::SecondsPerUnit));
    // Clearing a checked box sends toggled and enters this method again. The inner call finds the
    // box unchecked, sends nothing more and returns, so this does not go on.
    if (mode == static_cast<int>(TChartMode::DmPerMinute) ||
        mode == static_cast<int>(TChartMode::DmPerHour))
        chkCityPlus_->setChecked(false);

    const int index = chkZone_->currentIndex();
    if (index >= TariffZoneCount) {
        // A rule set's stretches are its own, not the built-in periods.
        const std::string file = chkZone_->currentData().toString().toStdString();
        // Changes to other controls also come through here, and the comparison keeps them from
        // reading the file again. A failed load is remembered too: it is tried again after another
        // file has been chosen or the dialog reopened.
        if (file != chartRuleSetFile_) {
            chartRuleSetFile_ = file;
            chartRuleSet_ = loadRuleSet_ ? loadRuleSet_(file) : nullptr;
        }
        for (QLabel* label : periodLabels_)
            label->setVisible(false);
        for (QLabel* label : dayPeriodLabels_)
            label->setVisible(false);
        return;
    }
    // First all built-in labels are shown, since a rule set may have hidden them; then four of
    // them give way to their alternatives where the zone uses those.
    for (QLabel* label : periodLabels_)
        label->setVisible(true);
    const bool dayPeriods = UsesDayPeriodLabels(index);
    for (int segment : DayPeriodSegments)
        periodLabels_[segment]->setVisible(!dayPeriods);
    for (QLabel* label : dayPeriodLabels_)
        label->setVisible(dayPeriods);
}

// Called for each paint, so the time marker shows the time of that paint. The size is that of the
// paint box, which makes the chart's coordinates the painter's own.
TChartInput TFrmTarif::CurrentChartInput() const {
    TChartInput in;
    const int zone = chkZone_->currentIndex();
    in.zone = IsValidZone(zone) ? static_cast<TTariffZone>(zone) : tzCity; // a rule set: unused
    in.dayType = static_cast<TChartDayType>(std::max(radTarif_->ItemIndex(), 0));
    in.mode = static_cast<TChartMode>(ItemIndex());
    in.isdn = radAnschluss_->ItemIndex() == 1;
    in.cityWeekend = chkCityWeekend_->isChecked();
    in.cityPlus = chkCityPlus_->isChecked();
    in.width = pBox_->width();
    in.height = pBox_->height();
    const TTimeOfDay now = DecodeTime(clock_.Now());
    in.hour = now.hour;
    in.minute = now.minute;
    // Measured in the font the chart is drawn with, as the computation has no access to fonts and
    // needs the width to place the marker's text.
    in.markerLabelWidth = QFontMetrics(chartFont_).horizontalAdvance(QStringLiteral("00:00"));
    return in;
}

void TFrmTarif::PBoxPaint(QPainter& painter) {
    // The font must be set before drawing, because DrawChartText measures with it.
    painter.setFont(chartFont_);
    painter.setPen(QColor(0, 0, 0));
    DrawChart(painter, CurrentChart(), pBox_->palette());
}

void TFrmTarif::showEvent(QShowEvent* event) {
    // A spontaneous event comes from the window system, as when a minimised window is restored.
    // The user's position and choices are then kept; only a show from the program centres and
    // resets the dialog.
    if (!event->spontaneous()) {
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFrmTarif::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceChart();
}

} // namespace kostolux
