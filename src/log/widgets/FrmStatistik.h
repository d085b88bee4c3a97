// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "core/Dialogs.h"
#include "log/LogDocument.h"
#include "log/LogRecord.h"
#include "log/LogStatistics.h"
#include "log/StatisticsChart.h"
#include "log/TariffComparison.h"

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace kostolux {

// Settings of the statistics window, in a section of their own.
inline constexpr const char* StatisticsSection = "Statistik";
inline constexpr const char* StatisticsWidthKey = "Width";
inline constexpr const char* StatisticsHeightKey = "Height";
inline constexpr const char* StatisticsGroupingKey = "Gruppierung";
inline constexpr const char* StatisticsCommaKey = "ExportKomma";
inline constexpr const char* StatisticsPointKey = "ExportDezimalpunkt";

inline constexpr const char* ExportExistsQuestion =
    "Die Datei \"%s\" ist schon vorhanden.\rSoll sie ersetzt werden?";

// Chooses the file to export to; an empty path cancels.
using TChooseExportFile = std::function<std::filesystem::path(QWidget* parent)>;

struct TStatisticsSetup final {
    IMessages& messages;
    const IClock& clock;                  // today, for the estimate
    std::filesystem::path iniFile{};      // section "Statistik"
    std::filesystem::path logFile{};      // read when no document is lent
    const TLogDocument* document{};       // the viewer's document, lent for the window's life
    std::optional<TRowBlock> marked{};    // the viewer's marked entries
    std::string billingDayText{};         // EdtCPTag
    TComparisonSettings comparison{};     // the tariff options in effect
    TChooseExportFile chooseExportFile{}; // empty: the file dialog
};

// The bar chart, drawn from the chart data the window computed with its table.
class TStatisticsChartView final : public QWidget {
    Q_OBJECT
public:
    explicit TStatisticsChartView(QWidget* parent = nullptr);
    void SetSource(const TStatistics* stats, TStatisticsGrouping grouping);
    // The chart as last laid out for the widget's size.
    const TStatisticsChart& Chart() const { return chart_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    const TStatistics* stats_ = nullptr;
    TStatisticsGrouping grouping_ = TStatisticsGrouping::Month;
    TStatisticsChart chart_;
};

// "Statistik": duration, units and DM per month, day, connection or zone, with a bar chart, the
// estimate for the running month and billing period, the export and the tariff comparison. The
// comparison counts on threads of its own, so the window and the tick go on meanwhile; its page
// shows the progress and can cancel it.
class TFrmStatistik final : public QDialog {
    Q_OBJECT
public:
    static constexpr int InitialWidth = 640;
    static constexpr int InitialHeight = 520;

    explicit TFrmStatistik(TStatisticsSetup setup, QWidget* parent = nullptr);
    ~TFrmStatistik() override;

    // Reads the log when none was lent; false after the message was shown.
    bool FormShow();

    const TStatistics& Statistics() const { return stats_; }
    const std::optional<TTariffComparison>& Comparison() const { return comparison_; }
    // A comparison is being counted.
    bool Comparing() const { return worker_.joinable(); }
    TStatisticsGrouping Grouping() const;
    void BtnExportClick();

    QComboBox* CbxUmfang() const { return cbxUmfang_; }
    QComboBox* CbxGruppierung() const { return cbxGruppierung_; }
    QComboBox* CbxMonat() const { return cbxMonat_; }
    QTabWidget* TabStatistik() const { return tabs_; }
    QTableWidget* GridStatistik() const { return gridStatistik_; }
    QTableWidget* GridVergleich() const { return gridVergleich_; }
    QListWidget* LstNichtBerechnet() const { return lstNichtBerechnet_; }
    TStatisticsChartView* ChartStatistik() const { return chart_; }
    QLabel* LblMonat() const { return lblMonat_; }
    QLabel* LblZeitraum() const { return lblZeitraum_; }
    QLabel* LblHinweis() const { return lblHinweis_; }
    QLabel* LblVergleich() const { return lblVergleich_; }
    QProgressBar* PrgVergleich() const { return prgVergleich_; }
    QPushButton* BtnAbbrechen() const { return btnAbbrechen_; }
    QPushButton* BtnBerechnen() const { return btnBerechnen_; }
    QCheckBox* ChkKomma() const { return chkKomma_; }
    QCheckBox* ChkDezimalpunkt() const { return chkDezimalpunkt_; }
    QPushButton* BtnExport() const { return btnExport_; }
    QPushButton* BtnSchliessen() const { return btnSchliessen_; }

private:
    QWidget* BuildStatisticsPage();
    QWidget* BuildComparisonPage();
    void LoadSettings();
    void SaveSettings();
    const TLogDocument& Document() const;
    void ScopeChanged();
    void FillMonths();
    void Recompute();
    void ShowEstimate();
    void ShowComparison();
    void StopComparison();
    void BtnAbbrechenClick();
    void ComparisonDone(int run, std::optional<TTariffComparison> result);
    void ShowProgress();
    void FillComparison();
    std::optional<TDaySpan> ChosenMonth() const;

    TStatisticsSetup setup_;
    std::optional<TLogDocument> ownDocument_;
    std::vector<TLogRecord> scope_;      // the entries the tables are about
    std::vector<TLogRecord> allRecords_; // the whole log, for the estimate
    TStatistics stats_;
    std::optional<TTariffComparison> comparison_;
    std::unique_ptr<TComparisonRun> run_;
    int runNumber_ = 0; // results of an earlier run that arrive late are dropped
    std::jthread worker_;

    QComboBox* cbxUmfang_ = nullptr;
    QComboBox* cbxGruppierung_ = nullptr;
    QComboBox* cbxMonat_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* gridStatistik_ = nullptr;
    QTableWidget* gridVergleich_ = nullptr;
    QListWidget* lstNichtBerechnet_ = nullptr;
    TStatisticsChartView* chart_ = nullptr;
    QLabel* lblMonat_ = nullptr;
    QLabel* lblZeitraum_ = nullptr;
    QLabel* lblHinweis_ = nullptr;
    QLabel* lblVergleich_ = nullptr;
    QProgressBar* prgVergleich_ = nullptr;
    QPushButton* btnAbbrechen_ = nullptr;
    QPushButton* btnBerechnen_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QCheckBox* chkKomma_ = nullptr;
    QCheckBox* chkDezimalpunkt_ = nullptr;
    QPushButton* btnExport_ = nullptr;
    QPushButton* btnSchliessen_ = nullptr;
};

// Opens the statistics window modally (showModal: the display window's rule for dialogs from
// the menu; empty: exec). A log that cannot be read shows its message instead.
void ShowStatistics(TStatisticsSetup setup, QWidget* parent,
                    const std::function<int(QDialog&)>& showModal = {});

} // namespace kostolux
