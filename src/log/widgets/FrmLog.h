// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"
#include "core/Dialogs.h"
#include "log/ConnectionLog.h"
#include "log/LogDeletion.h"
#include "log/LogDocument.h"
#include "log/LogMarking.h"
#include "log/LogSummary.h"
#include "log/TariffComparison.h"
#include "log/widgets/FrmAbk.h"
#include "log/widgets/LogPrinting.h"

#include <QDialog>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kostolux {

class TLogGrid;
class TLogTableModel;

// "&Drucken" when the printing module or the toolkit's print support cannot be loaded.
inline constexpr const char* PrintUnavailableText =
    "Drucken ist nicht möglich: Die Druckunterstützung des Programms (libkostolux-print.so oder "
    "Qt Print Support) fehlt oder kann nicht geladen werden.";

// What the log viewer takes from the program when it opens.
struct TLogViewerSetup final {
    TConnectionLog& log;             // the file in effect, the other log files, LogEnabled
    IMessages& messages;             // every message box of the viewer
    const IClock& clock;             // today, for the marking menu
    std::filesystem::path iniFile{}; // window geometry, section "Fenster"
    bool countRunning = false;       // a count ran when the viewer opened: no deleting
    std::string billingDayText{};    // EdtCPTag
    std::string gridHeightText{};    // EdtGridHeight
    int cityPlusAllowance = 0;
    int cityPlusUsed = 0;
    int tOnlineUsed = 0;
    TChoosePrinter choosePrinter{};      // empty: the print dialog
    TDeleteStepHook deleteHook{};        // empty in the program; tests make steps fail
    TComparisonSettings tariffOptions{}; // for the statistics' tariff comparison
    // Runs the statistics window; empty: exec. Tests look at the window instead.
    std::function<int(QDialog&)> showStatistics{};
};

// "Logdatei anzeigen": one log file in a ten-column grid with the summary of the marked
// entries, and the actions on them.
class TFrmLog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int InitialWidth = 518;
    static constexpr int InitialHeight = 447;
    static constexpr int ButtonColumnWidth = 98;
    static constexpr int SummaryHeight = 143;

    explicit TFrmLog(TLogViewerSetup setup, QWidget* parent = nullptr);
    ~TFrmLog() override;

    // Reads the viewed file and fills the allowance lines, once before the viewer is shown.
    // False when the file could not be read: the message was shown, the viewer must not run.
    bool FormShow();
    // Reads the viewed file into the grid and marks all entries. On failure the message is
    // shown and a visible viewer closes.
    bool LoadLog();
    // Makes the block the marked one and shows its summary.
    void MarkRows(TRowBlock block);
    // The summary of what the user selected in the grid.
    void UpdateSummary();
    // EdtDatumVonExit: marks the entries between the two date fields.
    void MarkDateRange();
    void MarkPeriod(TMarkPeriod period);
    void BtnBilanzoClick();
    void ViewLogFileClick(const std::string& baseName);
    void BtnLoeschClick();
    void BtnDruckenClick();
    void BtnClipBrdClick();
    void BtnAbkClick();
    void BtnStatistikClick();

    // The loaded document; FormShow must have succeeded.
    const TLogDocument& Document() const;
    TRowBlock Marked() const { return marked_; }
    // The texts the summary fields show now.
    TSummaryFields SummaryFields() const;
    const std::filesystem::path& ViewedLogFile() const { return viewedLogFile_; }

    TLogTableModel* Model() const { return model_; }
    TLogGrid* GridLog() const { return grid_; }
    QMenu* MnuMark() const { return mnuMark_; }
    QMenu* MnuLogFiles() const { return mnuLogFiles_; }
    TFrmAbk* FrmAbk() const { return frmAbk_; }
    QPushButton* BtnOK() const { return btnOK_; }
    QPushButton* BtnChangeLog() const { return btnChangeLog_; }
    QPushButton* BtnAbk() const { return btnAbk_; }
    QPushButton* BtnMark() const { return btnMark_; }
    QPushButton* BtnLoesch() const { return btnLoesch_; }
    QPushButton* BtnDrucken() const { return btnDrucken_; }
    QPushButton* BtnClipBrd() const { return btnClipBrd_; }
    QPushButton* BtnStatistik() const { return btnStatistik_; }
    QLineEdit* EdtDatumVon() const { return edtDatumVon_; }
    QLineEdit* EdtDatumBis() const { return edtDatumBis_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildButtonColumn();
    QWidget* BuildSummary();
    void BuildMarkMenu();
    void BuildLogFileMenu();
    void LoadGeometry();
    void SaveGeometry();
    void ShowSummaryFields(const TSummaryFields& fields);
    void ScrollAfterLoad();
    void ApplyTopRow(std::optional<int> row);
    TRowBlock SelectedBlock() const;
    TDate Today() const;

    TLogViewerSetup setup_;
    std::filesystem::path viewedLogFile_;
    TRowBlock marked_;
    bool scrollPending_ = false;
    bool closing_ = false;

    TLogTableModel* model_;
    TLogGrid* grid_;
    QMenu* mnuMark_ = nullptr;
    QMenu* mnuLogFiles_ = nullptr;
    QPointer<TFrmAbk> frmAbk_;

    QPushButton* btnOK_ = nullptr;
    QPushButton* btnChangeLog_ = nullptr;
    QPushButton* btnAbk_ = nullptr;
    QPushButton* btnMark_ = nullptr;
    QPushButton* btnLoesch_ = nullptr;
    QPushButton* btnDrucken_ = nullptr;
    QPushButton* btnClipBrd_ = nullptr;
    QPushButton* btnStatistik_ = nullptr;

    QLineEdit* edtDatumVon_ = nullptr;
    QLineEdit* edtDatumBis_ = nullptr;
    QLineEdit* edtDauer_ = nullptr;
    QLineEdit* edtEinheiten_ = nullptr;
    QLineEdit* edtDM_ = nullptr;
    QLineEdit* edtEintraege_ = nullptr;
    QLineEdit* edtDDauer_ = nullptr;
    QLineEdit* edtDEinheiten_ = nullptr;
    QLineEdit* edtDDM_ = nullptr;
    QLineEdit* edtCPVerbraucht_ = nullptr;
    QLineEdit* edtCPEinheiten_ = nullptr;
    QLineEdit* edtTOnlineVerbr_ = nullptr;
    QLineEdit* edit2_ = nullptr;
};

// "&Logdatei anzeigen...": "Zugriff nicht möglich!" while logging is off; otherwise the viewer
// is created (owned by parent), read, run through showModal (the display window's
// ShowModalFromMenu; empty: exec) and freed when it has closed. A file that cannot be read
// shows its message and the viewer does not open.
void MnuLogDateiClick(const TLogViewerSetup& setup, QWidget* parent,
                      const std::function<int(QDialog&)>& showModal = {});

} // namespace kostolux
