// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainControls.h"

#include "platform/WindowSystem.h"
#include "settings/widgets/OptionsHolder.h"
#include "ui/FrmMain.h"
#include "ui/PopupMenu.h"

#include <QAction>

namespace kostolux {

// Routes each control of the settings to whoever holds it: the popup menu for its own check items,
// two callbacks for RadDarstellung, the options holder for the rest. Nothing is cached here except
// the display's last set position, which begins as the window's position at construction. The
// callbacks arrive later through SetTariffOverview, so the index methods must cope with their
// absence.
TMainControls::TMainControls(TFrmMain& main, TOptionsHolder& options)
    : main_(main), options_(options), placed_(main.pos()) {}

bool TMainControls::Checked(TCtl ctl) const {
    if (main_.PopupMenu().IsMenuCtl(ctl))
        return main_.PopupMenu().Checked(ctl);
    return options_.Checked(ctl);
}

void TMainControls::SetChecked(TCtl ctl, bool checked) {
    if (main_.PopupMenu().IsMenuCtl(ctl))
        main_.PopupMenu().SetChecked(ctl, checked);
    else
        options_.SetChecked(ctl, checked);
}

std::string TMainControls::Text(TCtl ctl) const {
    return options_.Text(ctl);
}

void TMainControls::SetText(TCtl ctl, const std::string& text) {
    options_.SetText(ctl, text);
}

int TMainControls::ItemIndex(TCtl ctl) const {
    // Without a callback the answer is -1, and the options holder is not asked.
    if (ctl == TCtl::RadDarstellung)
        return displayKind_ ? displayKind_() : -1;
    return options_.ItemIndex(ctl);
}

void TMainControls::SetItemIndex(TCtl ctl, int index) {
    if (ctl == TCtl::RadDarstellung) {
        // An index set before the callback exists is dropped, not kept for later.
        if (setDisplayKind_)
            setDisplayKind_(index);
    } else
        options_.SetItemIndex(ctl, index);
}

bool TMainControls::Enabled(TCtl ctl) const {
    if (main_.PopupMenu().IsMenuCtl(ctl))
        return main_.PopupMenu().Item(ctl)->isEnabled();
    return options_.Enabled(ctl);
}

// Where the compositor places the display (Wayland), the program never learns the place; the
// saved one stays as it was rather than turning into 0, 0.
int TMainControls::WindowLeft() const {
    return CanPlaceOwnWindows() ? main_.Place().x() : placed_.x();
}

int TMainControls::WindowTop() const {
    return CanPlaceOwnWindows() ? main_.Place().y() : placed_.y();
}

void TMainControls::SetWindowPos(int left, int top) {
    // Remembered as well as applied: where the program cannot place windows, after
    // SetWindowPos(40, 60) WindowLeft still gives 40.
    placed_ = QPoint(left, top);
    main_.move(left, top);
}

void TMainControls::SetDisplayStayOnTop(bool onTop) {
    main_.SetStayOnTop(onTop);
}

} // namespace kostolux
