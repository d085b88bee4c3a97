// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CounterPorts.h"

#include <QFrame>
#include <QPoint>
#include <functional>

class QLabel;
class QToolButton;

namespace kostolux {

class TPopupMenu;

// Where the jumping display goes when the pointer reaches it: mirrored at the screen's
// vertical centre line, to the left edge when the mirrored place is under the pointer.
// x is the pointer's position in the coordinates of the control under it.
int JumpTarget(int screenWidth, int left, int width, int x);

// The floating display: a borderless, always-on-top window of 200 x 49 pixels with the
// cost, units, online time, tariff or zone letter and the countdown of the current unit.
class TFrmMain final : public QFrame, public IDisplayView {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    TPopupMenu& PopupMenu() const { return *popup_; }
    QToolButton* BtnStartStop() const { return btnStartStop_; }
    QLabel* Field(const char* objectName) const;

    // IDisplayView
    void SetLabel(TLabel label, const std::string& text) override;
    std::string Label(TLabel label) const override;
    void SetLabelHint(TLabel label, const std::string& hint) override;
    void SetCountDownRed(bool red) override;
    bool CountDownRed() const override { return countDownRed_; }
    void SetProductRed(bool red) override;
    bool ProductRed() const override { return productRed_; }
    void SetTrayIcon(TTrayState icon) override;
    void SetTrayTooltip(const std::string& text) override;
    bool StartStopDown() const override;
    void SetStartStopDown(bool down) override;
    void SetStartStopHint(const std::string& hint) override;
    void SetManualItemCaption(const std::string& caption) override;
    void SetStartStopEnabled(bool enabled) override;
    bool StartStopEnabled() const override;
    void SetManualItemEnabled(bool enabled) override;
    void SetCountMenusEnabled(bool enabled, bool manualCount) override;
    void SetCurrencyCaption(const std::string& text) override;

    // The start/stop button hidden (171 pixels) or shown (200 pixels). Relative moves:
    // call only on a real change of "Manuellen Start/Stop-Knopf ausblenden".
    void ChkAusblendenClick(bool checked);
    // Switches between the tariff letter and the zone letter.
    void LblZone2DblClick();
    void SetJumpEnabled(std::function<bool()> jump) { jumpEnabled_ = std::move(jump); }
    // The window's style: always on top or normal.
    void SetStayOnTop(bool onTop);
    bool StayOnTop() const;

    // Where the window shows the menu for Ctrl+Space.
    QPoint KeyboardMenuPoint() const;
    // The window's place as the user sees it (QWidget::pos()), Qt's record of it put right
    // first where the window system shows the window elsewhere.
    QPoint Place();

    // Wiring to the owner.
    std::function<void(TTrayState)> onTrayIcon;
    std::function<void(const std::string&)> onTrayTooltip;
    std::function<void(bool manual)> onDialMenuEnabled; // enabling after a count
    std::function<void()> onDoubleClick;                // toggles ChkAusblenden
    std::function<bool()> onCloseQuery;                 // true: the close goes ahead
    std::function<void()> onStartStopClicked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* AddLabel(const char* name, const QString& text, int pixelSize, bool bold,
                     Qt::Alignment alignment, QRect geometry, const QString& hint, bool autoSize);
    QFrame* AddBevel(const char* name, QRect geometry, const QString& hint);
    QLabel* LabelOf(TLabel label) const;
    void JumpAway(QWidget* control, QPoint local);
    void SyncPlace();
    // Ctrl+Space, whichever of the window's controls has the focus; true when it was that.
    bool MenuKey(const QEvent* event);

    QFrame* pnlMain_;
    QToolButton* btnStartStop_;
    QLabel* lblBetrag_;
    QLabel* lblEinheiten_;
    QLabel* lblZeit_;
    QLabel* lblProduct_;
    QLabel* lblTarif2_;
    QLabel* lblZone2_;
    QLabel* lblTarif_;
    QLabel* lblZone_;
    QLabel* lblCountDown_;
    QList<QWidget*> shifted_;
    TPopupMenu* popup_;
    bool countDownRed_ = false;
    bool productRed_ = false;
    bool dragging_ = false;
    QPoint dragOrigin_;
    std::function<bool()> jumpEnabled_;
};

} // namespace kostolux
