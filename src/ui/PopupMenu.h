// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Controls.h"

#include <QObject>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace kostolux {

// The program's only menu, MnuPopUp, reached by a right-click on the display or the tray
// icon. It holds the zone and offer check items that are settings of their own.
class TPopupMenu final : public QObject {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent);

    QMenu* Menu() const { return menu_; }

    QAction* MnuManuellStarten() const { return mnuManuellStarten_; }
    QAction* MnuAutoHang() const { return mnuAutoHang_; }
    QAction* MnuTarifbersicht() const { return mnuTarifbersicht_; }
    QMenu* MnuLogDateien() const { return mnuLogDateien_; }
    QAction* MnuBilanzo() const { return mnuBilanzo_; }
    QAction* MnuNewLog() const { return mnuNewLog_; }
    QAction* MnuLogDatei() const { return mnuLogDatei_; }
    QAction* MnuStatistik() const { return mnuStatistik_; }
    QAction* MnuKonfigurieren() const { return mnuKonfigurieren_; }
    QAction* MnuAnleitung() const { return mnuAnleitung_; }
    QAction* MnuFAQ() const { return mnuFAQ_; }
    QAction* MnuWhatsNew() const { return mnuWhatsNew_; }
    QAction* MnuMinimieren() const { return mnuMinimieren_; }
    QAction* MnuBeenden() const { return mnuBeenden_; }
    // The separator above which the dial submenu or the hang-up item is inserted.
    QAction* TopAction() const;

    // Zone items, MnuService, MnuSonder and the three offers.
    bool IsMenuCtl(TCtl ctl) const;
    QAction* Item(TCtl ctl) const;
    bool Checked(TCtl ctl) const;
    // Checking a zone radio item unchecks the others of its group: {City, Regional,
    // Deutschland, service submenu} and the service submenu's own items.
    void SetChecked(TCtl ctl, bool checked);

    // Handlers of the zone items and of the offer items.
    void MnuCityZoneClick(TCtl clicked);
    void MnuMondscheinClick(TCtl clicked);

    // Disabled while a count runs.
    void SetCountItemsEnabled(bool enabled);

    // The submenu of the user's rule sets: the built-in tariff first, then one radio item per
    // file; hidden while there is none. chosen: the checked file, empty for the built-in.
    void SetRuleSets(const std::vector<std::string>& files, const std::string& chosen);
    QMenu* MnuRegelsaetze() const { return mnuRegelsaetze_; }
    // A rule set (empty: the built-in tariff) was chosen by a click.
    std::function<void(const std::string& file)> onRuleSetChosen;
    // The submenu is about to open: the time to look for new files.
    std::function<void()> onRuleSetsShown;

private:
    void MarkOffersSubmenu(bool marked);
    QAction* AddZoneItem(QMenu* menu, TCtl ctl, const char* caption);
    QAction* AddOfferItem(QMenu* menu, TCtl ctl, const char* caption);

    QMenu* menu_;
    QAction* mnuManuellStarten_ = nullptr;
    QAction* mnuAutoHang_ = nullptr;
    QAction* mnuTarifbersicht_ = nullptr;
    QMenu* mnuLogDateien_ = nullptr;
    QAction* mnuBilanzo_ = nullptr;
    QAction* mnuNewLog_ = nullptr;
    QAction* mnuLogDatei_ = nullptr;
    QAction* mnuStatistik_ = nullptr;
    QMenu* mnuService_ = nullptr;
    QMenu* mnuSonder_ = nullptr;
    QMenu* mnuRegelsaetze_ = nullptr;
    QActionGroup* ruleSetGroup_ = nullptr;
    QAction* mnuKonfigurieren_ = nullptr;
    QAction* mnuAnleitung_ = nullptr;
    QAction* mnuFAQ_ = nullptr;
    QAction* mnuWhatsNew_ = nullptr;
    QAction* mnuMinimieren_ = nullptr;
    QAction* mnuBeenden_ = nullptr;
    std::array<QAction*, 11> zoneItems_{};
    QAction* mnuCityWeekend_ = nullptr;
    QAction* mnuCityPlus_ = nullptr;
    QAction* mnuBuendelung_ = nullptr;
};

} // namespace kostolux
