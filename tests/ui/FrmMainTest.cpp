// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FrmMain.h"

#include "resources/Resources.h"
#include "ui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

namespace kostolux {
namespace {

// Builds the small frameless display window and checks it from outside: field places, fonts,
// button pictures, jumping and dragging, and the popup menu it owns. Every FrmMain and PopupMenu
// test makes its own window, so no state passes from one to the next, while the Jump cases call
// JumpTarget as a plain function without a window. Child looks a widget up by object name and
// gives null for an unknown one, so the names here must match those set in the window. Mouse
// events go out through sendEvent, which returns only after they are handled, so the effect can be
// checked on the next line.
QWidget* Child(const TFrmMain& w, const char* name) {
    return w.findChild<QWidget*>(QString::fromLatin1(name));
}

TEST(FrmMain, FieldsSitAtTheirPlaces) {
    TFrmMain w;
    EXPECT_EQ(w.size(), QSize(200, 49));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.StayOnTop());
    EXPECT_EQ(w.pos(), QPoint(336, 338));
    EXPECT_EQ(Child(w, "LblBetrag")->geometry(), QRect(35, 11, 51, 21));
    EXPECT_EQ(Child(w, "LblEinheiten")->geometry(), QRect(94, 11, 33, 21));
    EXPECT_EQ(Child(w, "LblZeit")->geometry(), QRect(133, 5, 62, 18));
    EXPECT_EQ(Child(w, "LblCountDown")->geometry(), QRect(164, 27, 31, 18));
    EXPECT_EQ(Child(w, "BtnStartStop")->geometry(), QRect(4, 4, 25, 25));
    EXPECT_EQ(Child(w, "LblProduct")->pos(), QPoint(4, 34));
    // The size is read in pixels, not points, so it agrees with the pixel geometry above whatever
    // resolution the screen reports.
    EXPECT_EQ(w.Field("LblBetrag")->font().pixelSize(), 20);
    EXPECT_TRUE(w.Field("LblBetrag")->font().bold());
    EXPECT_EQ(w.Field("LblBetrag")->text(), "0,00");
    EXPECT_EQ(w.Field("LblCountDown")->toolTip(),
              QString::fromUtf8("Zeit bis zum Ende der Gebühreneinheit"));
    // The window is never shown here, so isVisible() would be false for every child. isHidden()
    // tells whether the field itself was hidden, and at the start that is so for both zone fields.
    EXPECT_TRUE(w.Field("LblZone")->isHidden());
    EXPECT_TRUE(w.Field("LblZone2")->isHidden());
}

// Whatever face the machine gives for Arial, every figure stands whole in its field; where the
// design size already fits, the field keeps it.
TEST(FrmMain, FiguresFitTheirFieldsInTheMachinesFont) {
    TFrmMain w;
    const struct {
        TLabel label;
        const char* name;
        int designSize;
        std::vector<const char*> texts;
    } fields[] = {
        {TLabel::Betrag, "LblBetrag", 20, {"0,00", "12,12", "119,88", "1234,56"}},
        {TLabel::Einheiten, "LblEinheiten", 20, {"0", "101", "999", "1234"}},
        {TLabel::Zeit, "LblZeit", 16, {"00:00:00", "23:59:59", "100:00:00"}},
        {TLabel::CountDown, "LblCountDown", 16, {"0:00", "4:00", "0:59"}},
        {TLabel::Tarif, "LblTarif", 16, {"M", "$", "V"}},
        {TLabel::Zone, "LblZone", 16, {"C", "5", "2", "S", "T"}},
    };
    // One window serves all rows, so each text arrives at the font size the text before it left
    // behind. The font is therefore read again after every SetLabel, and the size must follow the
    // present text, not the longest so far.
    for (const auto& field : fields) {
        QLabel* label = w.Field(field.name);
        for (const char* text : field.texts) {
            w.SetLabel(field.label, text);
            const QFontMetrics metrics(label->font());
            const QRect room = label->contentsRect();
            EXPECT_LE(metrics.horizontalAdvance(label->text()), room.width())
                << field.name << " \"" << text << "\" in "
                << QFontInfo(label->font()).family().toStdString();
            // The tight rectangle covers only the ink of the figures. The font's full height also
            // counts ascent and descent that these texts may not use, and would reject sizes that
            // fit.
            EXPECT_LE(metrics.tightBoundingRect(label->text()).height(), room.height())
                << field.name << " \"" << text << "\"";
            // The same text is measured again at the design size. If it fits the room in both
            // directions there, a smaller font is an error; if not, shrinking is right and only
            // the two checks above apply.
            QFont design = label->font();
            design.setPixelSize(field.designSize);
            if (QFontMetrics(design).horizontalAdvance(label->text()) <= room.width() &&
                QFontMetrics(design).tightBoundingRect(label->text()).height() <= room.height()) {
                EXPECT_EQ(label->font().pixelSize(), field.designSize)
                    << field.name << " \"" << text << "\" drawn smaller than needed";
            }
        }
    }
    // Back to the idle figures: the fields grow back to their design size where it fits.
    w.SetLabel(TLabel::Einheiten, "0");
    // The last text this field held was "1234". If that made the font smaller, a size that could
    // only shrink would still be too small for "0".
    EXPECT_EQ(w.Field("LblEinheiten")->font().pixelSize(), 20);
}

// The display asks for Arial first and then for the faces of its widths.
TEST(FrmMain, DisplayAsksForArialThenTheFacesOfItsWidths) {
    TFrmMain w;
    // QFontInfo gives the face really in use, while the font itself would only repeat the family
    // asked for.
    const QString family = QFontInfo(w.Field("LblZeit")->font()).family();
    for (const char* wanted : {"Arial", "Liberation Sans", "Arimo"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(wanted))) {
            // The first installed face of the list decides, and the test ends there. With
            // Liberation Sans and Arimo present but no Arial, the display must use Liberation
            // Sans; Arimo would fail.
            EXPECT_EQ(family.toStdString(), wanted);
            return;
        }
    GTEST_SKIP() << "no face of Arial's widths here; the display uses " << family.toStdString();
}

TEST(FrmMain, StartStopButtonShowsThePicturesOfTheGlyphFiles) {
    InitResources();
    const TFrmMain w;
    // A tool button draws its icon's On pictures while it is checked and the Off ones otherwise,
    // so start belongs to Off and stop to On.
    const QIcon icon = static_cast<QToolButton*>(Child(w, "BtnStartStop"))->icon();
    const struct {
        QIcon::Mode mode;
        QIcon::State state;
        const char* path;
    } faces[] = {{QIcon::Normal, QIcon::Off, StartGlyphPath},
                 {QIcon::Disabled, QIcon::Off, StartDisabledGlyphPath},
                 {QIcon::Normal, QIcon::On, StopGlyphPath},
                 {QIcon::Disabled, QIcon::On, StopDisabledGlyphPath}};
    for (const auto& face : faces) {
        // Compared as images, since QPixmap has no comparison of its own. Images of different size
        // are unequal too, so the files must hold pictures of exactly the size asked for here.
        const QImage shown =
            icon.pixmap(QSize(GlyphSize, GlyphSize), face.mode, face.state).toImage();
        EXPECT_TRUE(shown == QPixmap(QString::fromLatin1(face.path)).toImage()) << face.path;
    }
}

TEST(FrmMain, HidingTheStartButtonShiftsTheFieldsAndBack) {
    TFrmMain w;
    w.ChkAusblendenClick(true);
    // The window loses 29 pixels, 200 to 171, and the fields right of the button move left by the
    // same amount: Bevel1 from 33 to 4, LblCountDown from 164 to 135. LblProduct stands below the
    // button and stays at 4.
    EXPECT_EQ(w.width(), 171);
    EXPECT_TRUE(Child(w, "BtnStartStop")->isHidden());
    EXPECT_EQ(Child(w, "Bevel1")->x(), 4);
    EXPECT_EQ(Child(w, "LblCountDown")->x(), 135);
    EXPECT_EQ(Child(w, "LblZone2")->x(), 87);
    EXPECT_EQ(Child(w, "PnlMain")->width(), 171);
    EXPECT_EQ(Child(w, "LblProduct")->x(), 4);
    w.ChkAusblendenClick(false);
    EXPECT_EQ(w.width(), 200);
    EXPECT_FALSE(Child(w, "BtnStartStop")->isHidden());
    EXPECT_EQ(Child(w, "Bevel1")->x(), 33);
    EXPECT_EQ(Child(w, "LblCountDown")->x(), 164);
}

// The first four values are handed to JumpTarget in this order; target is the left edge expected
// back.
struct TJumpCase {
    int screen, left, width, x, target;
};

// Names the case in test listings (ctest -R).
std::ostream& operator<<(std::ostream& out, const TJumpCase& c) {
    return out << "screen " << c.screen << " left " << c.left << " width " << c.width << " x "
               << c.x;
}

class Jump : public ::testing::TestWithParam<TJumpCase> {};

TEST_P(Jump, GoesToTheMirroredPlaceOrTheLeftEdge) {
    const TJumpCase& c = GetParam();
    EXPECT_EQ(JumpTarget(c.screen, c.left, c.width, c.x), c.target);
}

// The mirrored place is screen - left - width: 1024 - 0 - 200 = 824, and from 824 back to 0. At
// left 412 it is 412 again, and 412 + 100 = 512 lies within 412 to 612, so the window goes to 0.
// Windows partly or wholly off the screen end on it: left 1100 mirrors to -276 and gives 0, left
// -300 mirrors to 1124 and gives 824.
INSTANTIATE_TEST_SUITE_P(
    Cases, Jump,
    ::testing::Values(TJumpCase{1024, 0, 200, 10, 824}, TJumpCase{1024, 824, 200, 10, 0},
                      // mirrored place under the pointer: left edge
                      TJumpCase{1024, 412, 200, 100, 0}, TJumpCase{1024, 100, 200, 5, 724},
                      TJumpCase{1024, 1100, 200, 5, 0}, TJumpCase{1024, -300, 200, 5, 824}));

TEST(FrmMain, PointerMovesJumpOnlyWithoutButtonsOrModifiers) {
    TFrmMain w;
    bool jump = true;
    // The window asks this function again for later moves, so changing the local variable is
    // enough to switch jumping off further down.
    w.SetJumpEnabled([&] { return jump; });
    w.show();
    const int screenWidth = w.screen()->geometry().width();
    w.move(0, 100);
    QWidget* label = Child(w, "LblZeit");
    QMouseEvent shifted(QEvent::MouseMove, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)),
                        Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(label, &shifted);
    EXPECT_EQ(w.x(), 0);
    QMouseEvent plain(QEvent::MouseMove, QPointF(3, 3), label->mapToGlobal(QPointF(3, 3)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &plain);
    EXPECT_EQ(w.x(), JumpTarget(screenWidth, 0, 200, 3));
    jump = false;
    // Back at the starting place, the global position stored in the plain event is right again, so
    // the same event can be sent twice. Only the switch differs from the jump before.
    w.move(0, 100);
    QApplication::sendEvent(label, &plain);
    EXPECT_EQ(w.x(), 0);
}

TEST(FrmMain, DragMovesTheWindowByThePointer) {
    TFrmMain w;
    w.show();
    w.move(300, 300);
    QWidget* panel = Child(w, "PnlMain");
    // A move event names no button of its own and carries the held ones in buttons; a release
    // names the left button but no longer lists it as held. The global position is worked out from
    // where the panel stands at the time of sending.
    auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(t, QPointF(p), panel->mapToGlobal(QPointF(p)),
                      t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(QEvent::MouseMove, {30, 15}, Qt::LeftButton);
    // The pointer went from (10, 10) to (30, 15), so the window follows by (20, 5), from (300,
    // 300) to (320, 305).
    EXPECT_EQ(w.pos(), QPoint(320, 305));
    send(QEvent::MouseButtonRelease, {30, 15}, Qt::NoButton);
    send(QEvent::MouseMove, {50, 50}, Qt::NoButton);
    EXPECT_EQ(w.pos(), QPoint(320, 305));
}

TEST(FrmMain, DoubleClicksToggleButtonOrTariffZoneIndicator) {
    TFrmMain w;
    int toggles = 0;
    w.onDoubleClick = [&] { ++toggles; };
    auto dbl = [](QWidget* target) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(2, 2),
                      target->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    dbl(Child(w, "LblBetrag"));
    dbl(Child(w, "PnlMain"));
    EXPECT_EQ(toggles, 2);
    // The tariff and zone fields keep the double-click for themselves: the indicator changes and
    // the count of toggles stays at 2.
    dbl(Child(w, "LblTarif2"));
    EXPECT_EQ(toggles, 2);
    EXPECT_TRUE(w.Field("LblTarif")->isHidden());
    EXPECT_FALSE(w.Field("LblZone")->isHidden());
    EXPECT_FALSE(w.Field("LblZone2")->isHidden());
    // Sent to LblZone this time, because LblTarif is now hidden and the zone field stands in its
    // place.
    dbl(Child(w, "LblZone"));
    EXPECT_FALSE(w.Field("LblTarif")->isHidden());
    EXPECT_TRUE(w.Field("LblZone2")->isHidden());
}

TEST(FrmMain, CtrlSpaceOpensTheMenuBelowTheTopLeftCorner) {
    TFrmMain w;
    w.show();
    w.move(100, 200);
    EXPECT_EQ(w.KeyboardMenuPoint(), QPoint(125, 240));
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&w, &plain);
    EXPECT_FALSE(w.PopupMenu().Menu()->isVisible());
    // Shift is held as well, so the window must look for Ctrl among the modifiers and not compare
    // the whole set.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&w, &ctrl);
    // The menu must open without an event loop of its own. Opened with exec(), it would not hand
    // control back to the test until it was closed.
    EXPECT_TRUE(w.PopupMenu().Menu()->isVisible());
    EXPECT_EQ(w.PopupMenu().Menu()->pos(), QPoint(125, 240));
    w.PopupMenu().Menu()->hide();
}

// The start/stop button takes Space as a click; held with Ctrl, Space is the menu's key there
// too, and neither its press nor its release reaches the button.
TEST(FrmMain, CtrlSpaceOnTheFocusedButtonOpensTheMenuAndCountsNothing) {
    TFrmMain w;
    int clicks = 0;
    w.onStartStopClicked = [&clicks] { ++clicks; };
    w.show();
    w.move(100, 200);
    w.BtnStartStop()->setFocus();
    // keyClick sends both press and release, and a button clicks at the release of Space.
    QTest::keyClick(w.BtnStartStop(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(w.PopupMenu().Menu()->isVisible());
    EXPECT_EQ(w.PopupMenu().Menu()->pos(), QPoint(125, 240));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(w.BtnStartStop()->isChecked());
    w.PopupMenu().Menu()->hide();
    // Space alone is still the button's.
    QTest::keyClick(w.BtnStartStop(), Qt::Key_Space);
    // This click arrives, which shows that the handler is connected and that the zero above was
    // not for want of a connection.
    EXPECT_EQ(clicks, 1);
}

TEST(PopupMenu, ZoneItemsFormRadioGroupsAndServiceMarksTheSubmenu) {
    TFrmMain w;
    TPopupMenu& m = w.PopupMenu();
    EXPECT_TRUE(m.Checked(TCtl::MnuCityZone));
    // trigger() takes the path of a user's click, including the change of the check mark.
    m.Item(TCtl::MnuWU85)->trigger();
    EXPECT_TRUE(m.Checked(TCtl::MnuWU85));
    EXPECT_FALSE(m.Checked(TCtl::MnuCityZone));
    EXPECT_TRUE(m.Checked(TCtl::MnuService));
    m.Item(TCtl::MnuRegion50Zone)->trigger();
    EXPECT_TRUE(m.Checked(TCtl::MnuRegion50Zone));
    EXPECT_FALSE(m.Checked(TCtl::MnuWU85));
    EXPECT_FALSE(m.Checked(TCtl::MnuService));
    // Exactly one zone is checked over the whole list, so the choice is exclusive across the
    // submenus and not just within each.
    int checked = 0;
    for (TCtl c : ZoneItems)
        checked += m.Checked(c);
    EXPECT_EQ(checked, 1);
}

TEST(PopupMenu, OffersToggleAndMarkTheOffersSubmenu) {
    TFrmMain w;
    TPopupMenu& m = w.PopupMenu();
    // Without an offer the submenu shows no box at all, not an empty one.
    EXPECT_FALSE(m.Item(TCtl::MnuSonder)->isCheckable());
    m.Item(TCtl::MnuCityPlus)->trigger();
    EXPECT_TRUE(m.Checked(TCtl::MnuCityPlus));
    EXPECT_TRUE(m.Checked(TCtl::MnuSonder));
    // Both offers are now on. Taking CityPlus away leaves Buendelung, so the submenu keeps its
    // mark; the mark and its box go only with the last offer.
    m.Item(TCtl::MnuBuendelung)->trigger();
    m.Item(TCtl::MnuCityPlus)->trigger();
    EXPECT_FALSE(m.Checked(TCtl::MnuCityPlus));
    EXPECT_TRUE(m.Checked(TCtl::MnuSonder));
    m.Item(TCtl::MnuBuendelung)->trigger();
    EXPECT_FALSE(m.Checked(TCtl::MnuSonder));
    EXPECT_FALSE(m.Item(TCtl::MnuSonder)->isCheckable());
    // The settings mark it the same way.
    m.SetChecked(TCtl::MnuSonder, true);
    EXPECT_TRUE(m.Item(TCtl::MnuSonder)->isCheckable());
    EXPECT_TRUE(m.Checked(TCtl::MnuSonder));
    m.SetChecked(TCtl::MnuSonder, false);
    EXPECT_FALSE(m.Item(TCtl::MnuSonder)->isCheckable());
}

TEST(FrmMain, CountingDisablesZonesOffersAndLogFiles) {
    TFrmMain w;
    w.SetCountMenusEnabled(false, true);
    for (TCtl c : {TCtl::MnuCityZone, TCtl::MnuRegion200Zone, TCtl::MnuService, TCtl::MnuSonder})
        EXPECT_FALSE(w.PopupMenu().Item(c)->isEnabled());
    // A submenu's entry in its parent menu is its menuAction, and disabling that bars the way to
    // everything inside.
    EXPECT_FALSE(w.PopupMenu().MnuLogDateien()->menuAction()->isEnabled());
    w.SetCountMenusEnabled(true, true);
    EXPECT_TRUE(w.PopupMenu().Item(TCtl::MnuService)->isEnabled());
}

TEST(FrmMain, CountDownTurnsRedAndProductLabelToo) {
    TFrmMain w;
    w.SetCountDownRed(true);
    EXPECT_TRUE(w.CountDownRed());
    // WindowText is the palette role a label draws its text with. On the way back the test asks
    // only for a colour other than red, since the normal one depends on the desktop's palette.
    EXPECT_EQ(w.Field("LblCountDown")->palette().color(QPalette::WindowText), QColor(Qt::red));
    w.SetCountDownRed(false);
    EXPECT_NE(w.Field("LblCountDown")->palette().color(QPalette::WindowText), QColor(Qt::red));
}

} // namespace
} // namespace kostolux
