// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"

#include "platform/WindowFrame.h"
#include "platform/WindowSystem.h"
#include "resources/BuiltInImages.h"
#include "resources/DesignFonts.h"
#include "ui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace kostolux {

namespace {

// Shows cost, units, online time and countdown in a small frameless window, and lets the user drag
// it, open its menu or have it jump away from the pointer. The constructor builds the labels,
// sunken frames and button on one panel and installs the window as their event filter, so mouse
// input on any of them ends in eventFilter. Counting logic stays outside: it sets texts and states
// through the setters and hears of clicks, double-clicks and closing through the callbacks, which
// may be empty. Anything that depends on the window's position calls SyncPlace first, because Qt's
// record of it can differ from the screen.
constexpr int DesignLeft = 336;
constexpr int DesignTop = 338;
constexpr int FullWidth = 200;
constexpr int NarrowWidth = 171;
constexpr int Height = 49;
// The room the start/stop button takes. FullWidth less this is NarrowWidth (200 - 29 = 171), so
// the three must change together.
constexpr int ButtonShift = 29;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Going back from red takes the application's text colour, not the colour the label had before, so
// a colour of its own would be lost.
void SetTextColour(QLabel* label, bool red) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     red ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    label->setPalette(palette);
}

// The character height a display field was laid out with; its font may be drawn smaller.
constexpr const char* DesignPixelSize = "designPixelSize";
// If the text fits at no size down to this one, it is drawn at this size and may still be cut off.
constexpr int SmallestPixelSize = 6;

// Labels that size themselves carry no design size; the property then reads as 0 and they are left
// alone.
void FitFieldText(QLabel* field) {
    QFont font = field->font();
    const int design = field->property(DesignPixelSize).toInt();
    if (design <= 0)
        return;
    // The fields are as wide as their figures in the face they were laid out with; a wider
    // face would cut digits off, which is worse than smaller ones.
    const QRect room = field->contentsRect();
    // The search starts at the design size each time, not at the current one, so a field that
    // shrank for a long text grows again for a short one.
    for (int size = design; size >= SmallestPixelSize; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(field->text()) <= room.width() &&
            metrics.tightBoundingRect(field->text()).height() <= room.height())
            break;
    }
    if (font != field->font())
        field->setFont(font);
}

} // namespace

// Mirrors the display across the screen: the gap at its right becomes its new left edge. On a
// screen 1024 wide, left 336 and width 200 give 488, provided none of the checks below steps in.
int JumpTarget(int screenWidth, int left, int width, int x) {
    // x is taken in the coordinates of the control under the pointer, so over a label the
    // test sees the pointer further left than it is; that is how the display has always
    // jumped.
    int target = screenWidth - left - width;
    // Near the middle the mirrored place can still lie under the pointer. With screen 1024, left
    // 412 and width 200 the target is 412 again; for x = 50 the pointer counts as 462, inside 412
    // to 612, so the display goes to the left edge instead.
    if (target < left + x && left + x < target + width)
        target = 0;
    // A display reaching past the right edge mirrors to a negative place: left 900 and width 200
    // on 1024 give -76, which becomes 0.
    if (target < 0)
        target = 0;
    // This happens when the display lies wholly beyond the left edge: left -300 and width 200 on
    // 1024 give 1124, which is brought back to 824.
    if (target > screenWidth)
        target = screenWidth - width;
    return target;
}

TFrmMain::TFrmMain(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FrmMain");
    setWindowTitle("Kostolux Pro");
    setGeometry(DesignLeft, DesignTop, FullWidth, Height);
    setFixedSize(FullWidth, Height);

    pnlMain_ = new QFrame(this);
    pnlMain_->setObjectName("PnlMain");
    pnlMain_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlMain_->setLineWidth(1);
    pnlMain_->setGeometry(0, 0, FullWidth, Height);
    pnlMain_->setToolTip(QString::fromUtf8("Linksklick Verschieben / Rechtsklick Menü"));
    pnlMain_->setMouseTracking(true);
    pnlMain_->installEventFilter(this);

    btnStartStop_ = new QToolButton(pnlMain_);
    btnStartStop_->setObjectName("BtnStartStop");
    btnStartStop_->setGeometry(4, 4, 25, 25);
    // A checkable button flips its state before clicked is emitted, so StartStopDown already gives
    // the new state inside onStartStopClicked.
    btnStartStop_->setCheckable(true);
    btnStartStop_->setAutoRaise(true);
    QIcon glyph;
    const auto add = [&glyph](TBuiltInImage image, QIcon::Mode mode, QIcon::State state) {
        glyph.addPixmap(QPixmap::fromImage(BuiltInImage(image)), mode, state);
    };
    // Off and On are the button's unchecked and checked states: the start picture shows while it
    // is up, the stop picture while it is down.
    add(TBuiltInImage::StartGlyph, QIcon::Normal, QIcon::Off);
    add(TBuiltInImage::StartDisabledGlyph, QIcon::Disabled, QIcon::Off);
    add(TBuiltInImage::StopGlyph, QIcon::Normal, QIcon::On);
    add(TBuiltInImage::StopDisabledGlyph, QIcon::Disabled, QIcon::On);
    btnStartStop_->setIcon(glyph);
    btnStartStop_->setIconSize(QSize(18, 18));
    btnStartStop_->setToolTip("manuell Starten");
    // The button takes Space as a click; with Ctrl held, Space is the menu's key.
    btnStartStop_->installEventFilter(this);
    connect(btnStartStop_, &QToolButton::clicked, this, [this] {
        if (onStartStopClicked)
            onStartStopClicked();
    });

    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Whatever goes into shifted_ moves left when the button is hidden. The button itself and the
    // product label, which sits below it at the left edge, stay out of the list.
    shifted_ << AddBevel("Bevel1", {33, 4, 56, 30}, "Kosten");
    shifted_ << AddLabel("Label1", "DM", 11, false, Qt::AlignLeft, {35, 1, 0, 0}, {}, true);
    lblBetrag_ = AddLabel("LblBetrag", "0,00", 20, true, right, {35, 11, 51, 21}, "Kosten", false);
    shifted_ << lblBetrag_;
    shifted_ << AddBevel("Bevel4", {91, 4, 38, 30}, QString::fromUtf8("Gebühreneinheiten"));
    shifted_ << AddLabel("Label2", "Einh.", 11, false, Qt::AlignLeft, {93, 1, 0, 0}, {}, true);
    lblEinheiten_ = AddLabel("LblEinheiten", "0", 20, true, right, {94, 11, 33, 21},
                             QString::fromUtf8("Gebühreneinheiten"), false);
    shifted_ << lblEinheiten_;
    shifted_ << AddBevel("Bevel2", {131, 4, 66, 20}, {});
    lblZeit_ =
        AddLabel("LblZeit", "00:00:00", 16, false, right, {133, 5, 62, 18}, "Onlinezeit", false);
    shifted_ << lblZeit_;
    lblProduct_ =
        AddLabel("LblProduct", "Kostolux Pro", 11, false, Qt::AlignLeft, {4, 34, 0, 0}, {}, true);
    lblTarif2_ =
        AddLabel("LblTarif2", "Tarif", 11, false, Qt::AlignLeft, {118, 34, 0, 0}, {}, true);
    // The Zone caption and value share their place with the Tarif pair, so one pair has to be
    // hidden; LblZone2DblClick swaps them.
    lblZone2_ = AddLabel("LblZone2", "Zone", 11, false, Qt::AlignLeft, {116, 34, 0, 0}, {}, true);
    lblZone2_->hide();
    shifted_ << lblTarif2_ << lblZone2_;
    shifted_ << AddBevel("Bevel5", {141, 26, 19, 20}, {});
    lblTarif_ = AddLabel("LblTarif", "", 16, false, Qt::AlignCenter, {144, 27, 14, 18}, {}, false);
    lblZone_ = AddLabel("LblZone", "", 16, false, Qt::AlignCenter, {144, 27, 14, 18}, {}, false);
    lblZone_->hide();
    shifted_ << lblTarif_ << lblZone_;
    shifted_ << AddBevel("Bevel3", {162, 26, 35, 20}, {});
    lblCountDown_ = AddLabel("LblCountDown", "0:00", 16, false, right, {164, 27, 31, 18},
                             "Zeit bis zum Ende der Gebühreneinheit", false);
    shifted_ << lblCountDown_;

    popup_ = new TPopupMenu(this);
    // The menu is opened from the mouse press in eventFilter, so Qt's own context menu handling is
    // switched off here.
    setContextMenuPolicy(Qt::NoContextMenu);
}

TFrmMain::~TFrmMain() = default;

// With autoSize only the top left corner of geometry counts, which is why callers pass 0 for width
// and height. Otherwise the rectangle is fixed and the font adapts to it.
QLabel* TFrmMain::AddLabel(const char* name, const QString& text, int pixelSize, bool bold,
                           Qt::Alignment alignment, QRect geometry, const QString& hint,
                           bool autoSize) {
    auto* label = new QLabel(text, pnlMain_);
    label->setObjectName(name);
    QFont font = DesignFont(TDesignFace::Arial);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setToolTip(QString::fromUtf8(hint.toUtf8()));
    // Without tracking, Qt reports moves only while a button is held, and the jump in eventFilter
    // needs moves with none held.
    label->setMouseTracking(true);
    label->installEventFilter(this);
    if (autoSize) {
        label->move(geometry.topLeft());
        label->adjustSize();
    } else {
        label->setGeometry(geometry);
        // FitFieldText reads both the design size and the rectangle, so both must be set before it
        // is called.
        label->setProperty(DesignPixelSize, pixelSize);
        FitFieldText(label);
    }
    return label;
}

QFrame* TFrmMain::AddBevel(const char* name, QRect geometry, const QString& hint) {
    auto* bevel = new QFrame(pnlMain_);
    bevel->setObjectName(name);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(geometry);
    bevel->setToolTip(hint);
    bevel->setMouseTracking(true);
    bevel->installEventFilter(this);
    // Frames go beneath their siblings, so a frame cannot cover the labels drawn inside it,
    // whichever was made first.
    bevel->lower();
    return bevel;
}

// Gives nullptr when no label has this object name.
QLabel* TFrmMain::Field(const char* objectName) const {
    return findChild<QLabel*>(QString::fromLatin1(objectName));
}

QLabel* TFrmMain::LabelOf(TLabel label) const {
    switch (label) {
    case TLabel::Betrag:
        return lblBetrag_;
    case TLabel::Einheiten:
        return lblEinheiten_;
    case TLabel::Zeit:
        return lblZeit_;
    case TLabel::CountDown:
        return lblCountDown_;
    case TLabel::Tarif:
        return lblTarif_;
    case TLabel::Zone:
        return lblZone_;
    case TLabel::Product:
        return lblProduct_;
    }
    // Reached only by a value outside the enumeration; callers use the result unchecked, so it
    // must not be null.
    return lblProduct_;
}

void TFrmMain::SetLabel(TLabel label, const std::string& text) {
    QLabel* l = LabelOf(label);
    const QString t = Q(text);
    if (l->text() != t) {
        l->setText(t);
        // The product label has no fixed rectangle and takes the width of its text; the others
        // keep theirs and fit the font instead.
        if (label == TLabel::Product)
            l->adjustSize();
        else
            FitFieldText(l);
    }
}

std::string TFrmMain::Label(TLabel label) const {
    return LabelOf(label)->text().toStdString();
}

void TFrmMain::SetCurrencyCaption(const std::string& text) {
    if (QLabel* caption = findChild<QLabel*>("Label1")) {
        caption->setText(Q(text));
        caption->adjustSize();
    }
}

void TFrmMain::SetLabelHint(TLabel label, const std::string& hint) {
    LabelOf(label)->setToolTip(Q(hint));
}

void TFrmMain::SetCountDownRed(bool red) {
    if (red == countDownRed_)
        return;
    countDownRed_ = red;
    SetTextColour(lblCountDown_, red);
    // Paints at once instead of waiting for the event loop to come round.
    lblCountDown_->repaint();
}

void TFrmMain::SetProductRed(bool red) {
    productRed_ = red;
    SetTextColour(lblProduct_, red);
}

void TFrmMain::SetTrayIcon(TTrayState icon) {
    if (onTrayIcon)
        onTrayIcon(icon);
}

void TFrmMain::SetTrayTooltip(const std::string& text) {
    if (onTrayTooltip)
        onTrayTooltip(text);
}

bool TFrmMain::StartStopDown() const {
    return btnStartStop_->isChecked();
}

void TFrmMain::SetStartStopDown(bool down) {
    // setChecked does not emit clicked, so setting the state from the program does not call
    // onStartStopClicked.
    btnStartStop_->setChecked(down);
}

void TFrmMain::SetStartStopHint(const std::string& hint) {
    btnStartStop_->setToolTip(Q(hint));
}

void TFrmMain::SetManualItemCaption(const std::string& caption) {
    popup_->MnuManuellStarten()->setText(Q(caption));
}

void TFrmMain::SetStartStopEnabled(bool enabled) {
    btnStartStop_->setEnabled(enabled);
}

bool TFrmMain::StartStopEnabled() const {
    return btnStartStop_->isEnabled();
}

void TFrmMain::SetManualItemEnabled(bool enabled) {
    popup_->MnuManuellStarten()->setEnabled(enabled);
}

// The dial menu lives outside this window and follows only when manualCount is set; otherwise it
// keeps its state.
void TFrmMain::SetCountMenusEnabled(bool enabled, bool manualCount) {
    popup_->SetCountItemsEnabled(enabled);
    if (manualCount && onDialMenuEnabled)
        onDialMenuEnabled(enabled);
}

// Call this only when the setting changes: the moves are relative to the current places, starting
// from the full layout. Hiding takes LblBetrag from x 35 to 6 and showing brings it back to 35,
// but hiding twice would shift it by 58.
void TFrmMain::ChkAusblendenClick(bool checked) {
    const int d = checked ? -ButtonShift : ButtonShift;
    const int width = checked ? NarrowWidth : FullWidth;
    setFixedSize(width, Height);
    for (QWidget* w : shifted_)
        w->move(w->x() + d, w->y());
    pnlMain_->resize(pnlMain_->width() + d, pnlMain_->height());
    btnStartStop_->setVisible(!checked);
}

void TFrmMain::LblZone2DblClick() {
    // One pair is hidden from the start, so flipping all four labels always leaves the other pair
    // showing.
    for (QLabel* l : {lblTarif_, lblTarif2_, lblZone_, lblZone2_})
        l->setVisible(l->isHidden());
}

void TFrmMain::SetStayOnTop(bool onTop) {
    if (StayOnTop() == onTop)
        return;
    // A window made anew would be placed where Qt believes the old one was, which under a
    // framing window manager may still be 0, 0; the window that exists changes its state.
    if (QWindow* window = windowHandle()) {
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
        // The widget's own record follows without a new window.
        Qt::WindowFlags flags = windowFlags();
        flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
        overrideWindowFlags(flags);
        return;
    }
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

bool TFrmMain::StayOnTop() const {
    // Once the native window exists its flags decide, as SetStayOnTop changes that window
    // directly.
    if (const QWindow* window = windowHandle())
        return window->flags().testFlag(Qt::WindowStaysOnTopHint);
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

QPoint TFrmMain::KeyboardMenuPoint() const {
    // A point near the lower left of the display: at 336, 338 the menu opens at 361, 378.
    return QPoint(x() + 25, y() + 40);
}

// Brings Qt's idea of the position in line with where the window really is on the screen. Does
// nothing before the native window exists, where the program may not place its windows, or when
// the place cannot be found.
void TFrmMain::SyncPlace() {
    const QWindow* window = windowHandle();
    if (window == nullptr || !CanPlaceOwnWindows())
        return;
    if (const auto shown = FramePlaceOnScreen(*window); shown && *shown != pos())
        move(*shown);
}

QPoint TFrmMain::Place() {
    SyncPlace();
    return pos();
}

// True means the key is used up. The release of Ctrl+Space is taken as well as the press, so the
// start/stop button sees neither, but only the press opens the menu.
bool TFrmMain::MenuKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || !(key->modifiers() & Qt::ControlModifier))
        return false;
    if (event->type() == QEvent::KeyPress) {
        SyncPlace();
        popup_->Menu()->popup(KeyboardMenuPoint());
    }
    return true;
}

void TFrmMain::JumpAway(QWidget*, QPoint local) {
    const QScreen* s = screen();
    // Only the horizontal place changes. Without a screen to ask, a width of 1024 is assumed.
    move(JumpTarget(s ? s->geometry().width() : 1024, x(), width(), local.x()), y());
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // This comes before the button is let through below, because Ctrl+Space must be caught on the
    // button too.
    if (MenuKey(event))
        return true;
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control == btnStartStop_)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The drag moves from where Qt takes the display for, and the menu stays open only
        // where the button's release is seen on it: that must be where the user sees both.
        SyncPlace();
        if (me->button() == Qt::LeftButton) {
            // Where only the compositor may move windows, it drags the display for us.
            if (!CanPlaceOwnWindows() && windowHandle()) {
                // dragging_ stays false here, so the move events below do not try to move the
                // window as well.
                windowHandle()->startSystemMove();
                return true;
            }
            dragging_ = true;
            dragOrigin_ = me->position().toPoint();
        } else if (me->button() == Qt::RightButton) {
            popup_->Menu()->popup(me->globalPosition().toPoint());
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        // Holding Shift, Ctrl or Alt lets the pointer reach the display without driving it away. A
        // held button also prevents the jump, so it cannot disturb a drag.
        if (me->buttons() == Qt::NoButton &&
            !(me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
            jumpEnabled_ && jumpEnabled_())
            JumpAway(control, p);
        // Positions are relative to the pressed control, which travels with the window, so the
        // difference from the grab point is just the step still to go. Grabbed at 10, 5 and now at
        // 17, 5, the window moves 7 to the right and the pointer is back over 10, 5.
        if (dragging_)
            move(x() + p.x() - dragOrigin_.x(), y() + p.y() - dragOrigin_.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    // Qt sends the second press of a double-click as this event instead of a press, so it starts
    // no drag.
    case QEvent::MouseButtonDblClick: {
        // Two quick right-clicks are two menus, not a double-click on the display.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return true;
        if (control == lblTarif_ || control == lblTarif2_ || control == lblZone_ ||
            control == lblZone2_)
            LblZone2DblClick();
        else if (onDoubleClick)
            onDoubleClick();
        return true;
    }
    default:
        return QFrame::eventFilter(watched, event);
    }
}

// The window does not filter its own events, so keys that reach it directly are checked for the
// menu key here.
void TFrmMain::keyPressEvent(QKeyEvent* event) {
    if (MenuKey(event))
        return;
    QFrame::keyPressEvent(event);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Without a callback the window may close; a callback returning false keeps it open.
    if (onCloseQuery && !onCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace kostolux
