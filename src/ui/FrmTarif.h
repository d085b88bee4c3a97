// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "ui/TariffChart.h"

#include <QDialog>
#include <QFont>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;

namespace kostolux {

class TRadioGroup;

// What the overview takes over from the popup menu and the options dialog when it opens.
// An empty function reads as City or unchecked.
struct TTariffOverviewSources final {
    std::function<TTariffZone()> checkedZone; // the zone item checked in the popup menu
    std::function<bool()> cityWeekend;        // "City&Weekend"
    std::function<bool()> cityPlus;           // "City&Plus"
    std::function<bool()> isdnLine;           // the options do not select "Analog"
};

inline TTariffOverviewSources SourcesFrom(const ICounterSettings& settings) {
    return {[&settings] { return settings.CheckedZone(); },
            [&settings] { return settings.CityWeekend(); },
            [&settings] { return settings.CityPlus(); }, [&settings] { return settings.Isdn(); }};
}

// "Tarifübersicht": one day of the tariff as a bar chart with the current time marked.
// Lives as long as the display window and is run modally from its menu.
class TFrmTarif final : public QDialog {
    Q_OBJECT

public:
    TFrmTarif(const IClock& clock, TTariffOverviewSources sources, QWidget* parent = nullptr);

    // Item index of "Darstellung" ("DarstArt"): -1 none, 0 "Sekunden/Einheit",
    // 1 "DM/Minute", 2 "DM/Stunde".
    int ItemIndex() const;
    void SetItemIndex(int index);

    void FormShow();
    void ChkZoneChange();
    void PBoxPaint(QPainter& painter);

    // The chart as the current controls, clock and paint-box size give it.
    TChartInput CurrentChartInput() const;
    TTariffChart CurrentChart() const;

    // The user's rule sets, offered in "Zone" behind the built-in zones; load gives nullptr
    // for a file it cannot read (and has said so).
    using TRuleSetLoader = std::function<std::shared_ptr<const TRuleSet>(const std::string&)>;
    void SetRuleSetSources(std::function<std::vector<std::string>()> files, TRuleSetLoader load);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void PlaceChart();

    const IClock& clock_;
    TTariffOverviewSources sources_;
    QFont chartFont_;

    QComboBox* chkZone_ = nullptr;
    TRadioGroup* radTarif_ = nullptr;
    TRadioGroup* radDarstellung_ = nullptr;
    TRadioGroup* radAnschluss_ = nullptr;
    QCheckBox* chkCityWeekend_ = nullptr;
    QCheckBox* chkCityPlus_ = nullptr;
    QFrame* bevel1_ = nullptr;
    QWidget* pBox_ = nullptr;
    QPushButton* btnOK_ = nullptr;

    std::array<QLabel*, ChartSegmentCount + 1> hourLabels_{};
    // Left to right: LblMond, LblNacht, Freizeit, LblVor, LblNach, Freizeit, LblMond2.
    std::array<QLabel*, ChartSegmentCount> periodLabels_{};
    // In place of LblMond, LblVor, LblNach, LblMond2 for Regional and Deutschland.
    std::array<QLabel*, 4> dayPeriodLabels_{};

    std::function<std::vector<std::string>()> ruleSetFiles_;
    TRuleSetLoader loadRuleSet_;
    std::string chartRuleSetFile_;
    std::shared_ptr<const TRuleSet> chartRuleSet_;
};

} // namespace kostolux
