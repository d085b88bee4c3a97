// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PopupMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <algorithm>

namespace kostolux {

namespace {

// Builds the popup menu, keeps its check marks consistent and reports the chosen rule set.
// Controls are found by TCtl: zones through their index in ZoneItems, where 0 to 2 are the
// top-level zones and 3 to 10 the service numbers, the others through the switch in Item. Marks
// change along two paths: a click on a zone or an offer goes through MnuCityZoneClick or
// MnuMondscheinClick, while SetChecked sets one control from outside. Checking an action from code
// does not emit triggered, so neither path sets off the click handlers again.
int ZoneIndexOf(TCtl ctl) {
    for (int i = 0; i < 11; ++i)
        if (ZoneItems[i] == ctl)
            return i;
    return -1;
}

} // namespace

TPopupMenu::TPopupMenu(QWidget* parent) : QObject(parent), menu_(new QMenu(parent)) {
    menu_->setObjectName("MnuPopUp");
    auto add = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        return a;
    };
    mnuManuellStarten_ = add(menu_, "MnuManuellStarten", "Manuell &Starten");
    mnuAutoHang_ = add(menu_, "MnuAutoHang", "&Automatisch Auflegen");
    // Stays hidden until TMenuController::SetAutoHangVisible shows it.
    mnuAutoHang_->setVisible(false);
    mnuTarifbersicht_ = add(menu_, "MnuTarifbersicht", "&Tarifübersicht...");
    mnuLogDateien_ = menu_->addMenu(QString::fromUtf8("Logdatei&verwaltung"));
    mnuLogDateien_->menuAction()->setObjectName("MnuLogDateien");
    mnuBilanzo_ = add(mnuLogDateien_, "MnuBilanzo", "Online&Bilanzo starten");
    mnuNewLog_ = add(mnuLogDateien_, "MnuNewLog", "Neue Logdatei &erstellen...");
    mnuLogDatei_ = add(menu_, "MnuLogDatei", "&Logdatei anzeigen...");
    mnuStatistik_ = add(menu_, "MnuStatistik", "Stat&istik...");
    menu_->addSeparator();

    AddZoneItem(menu_, TCtl::MnuCityZone, "&City");
    AddZoneItem(menu_, TCtl::MnuRegion50Zone, "&Regional");
    AddZoneItem(menu_, TCtl::MnuRegion200Zone, "&Deutschland");
    mnuService_ = menu_->addMenu(QString::fromUtf8("&Ser&vicenummern"));
    mnuService_->menuAction()->setObjectName("MnuService");
    // Checkable because the submenu's own entry is the fourth choice beside the three top-level
    // zones.
    mnuService_->menuAction()->setCheckable(true);
    AddZoneItem(mnuService_, TCtl::MnuWU82, "01802x");
    AddZoneItem(mnuService_, TCtl::MnuWU83, "01803x");
    AddZoneItem(mnuService_, TCtl::MnuWU85, "01805x");
    AddZoneItem(mnuService_, TCtl::MnuWU91, "01901x/2x/3x/5x");
    AddZoneItem(mnuService_, TCtl::MnuWU94, "01904x/6x");
    AddZoneItem(mnuService_, TCtl::MnuWU97, "01907x/9x");
    AddZoneItem(mnuService_, TCtl::MnuWU98, "01908x");
    AddZoneItem(mnuService_, TCtl::MnuTOnline, "01910x T-Online");

    mnuSonder_ = menu_->addMenu(QString::fromUtf8("Son&dertarife"));
    mnuSonder_->menuAction()->setObjectName("MnuSonder");
    mnuCityWeekend_ = AddOfferItem(mnuSonder_, TCtl::MnuCityWeekend, "City&Weekend");
    mnuCityPlus_ = AddOfferItem(mnuSonder_, TCtl::MnuCityPlus, "City&Plus");
    mnuBuendelung_ = AddOfferItem(mnuSonder_, TCtl::MnuBuendelung, "&ISDN-Kanalbündelung");
    mnuRegelsaetze_ = menu_->addMenu(QString::fromUtf8("Re&gelsätze"));
    mnuRegelsaetze_->menuAction()->setObjectName("MnuRegelsaetze");
    // SetRuleSets shows the entry once there is something to choose.
    mnuRegelsaetze_->menuAction()->setVisible(false);
    // aboutToShow comes before the submenu is drawn, so the receiver can still renew the list with
    // SetRuleSets.
    connect(mnuRegelsaetze_, &QMenu::aboutToShow, this, [this] {
        if (onRuleSetsShown)
            onRuleSetsShown();
    });
    menu_->addSeparator();

    mnuKonfigurieren_ = add(menu_, "MnuKonfigurieren", "&Optionen...");
    QMenu* help = menu_->addMenu(QString::fromUtf8("&Hilfe"));
    help->menuAction()->setObjectName("MnuHelp");
    mnuAnleitung_ = add(help, "MnuAnleitung", "&Anleitung...");
    mnuFAQ_ = add(help, "MnuFAQ", "&FAQ...");
    mnuWhatsNew_ = add(help, "MnuWhatsNew", "&What's new...");
    mnuMinimieren_ = add(menu_, "MnuMinimieren", "Mi&nimieren");
    mnuBeenden_ = add(menu_, "MnuBeenden", "&Beenden");

    // Radio items: drawn as such, and checking one unchecks the others of its group. All
    // may be unchecked, as after loading an unknown zone code.
    auto* topLevel = new QActionGroup(this);
    topLevel->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i <= 2; ++i)
        topLevel->addAction(zoneItems_[static_cast<std::size_t>(i)]);
    topLevel->addAction(mnuService_->menuAction());
    // A service number carries two marks: the submenu's entry in the first group and the number
    // itself in this one. Checking a top-level zone through SetChecked clears the entry but leaves
    // the number marked.
    auto* services = new QActionGroup(this);
    services->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 3; i < 11; ++i)
        services->addAction(zoneItems_[static_cast<std::size_t>(i)]);

    zoneItems_[0]->setChecked(true);
}

// The dial submenu or the hang-up item is inserted before this action, so it has to be the first
// of the fixed items and must stay in the menu.
QAction* TPopupMenu::TopAction() const {
    return mnuManuellStarten_;
}

// ctl must be one of ZoneItems: its index is used unchecked for names and zoneItems_. The names
// have to keep the order of ZoneItems, or an action gets the object name of another zone.
QAction* TPopupMenu::AddZoneItem(QMenu* menu, TCtl ctl, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setCheckable(true);
    const int index = ZoneIndexOf(ctl);
    static constexpr const char* names[] = {
        "MnuCityZone", "MnuRegion50Zone", "MnuRegion200Zone", "MnuWU82", "MnuWU83",   "MnuWU85",
        "MnuWU91",     "MnuWU94",         "MnuWU97",          "MnuWU98", "MnuTOnline"};
    a->setObjectName(names[index]);
    zoneItems_[static_cast<std::size_t>(index)] = a;
    // The click itself must not toggle: the handler decides the check marks.
    connect(a, &QAction::triggered, this, [this, a, ctl] {
        a->setChecked(!a->isChecked());
        MnuCityZoneClick(ctl);
    });
    return a;
}

// The offers are in no action group, so all three can be on together.
QAction* TPopupMenu::AddOfferItem(QMenu* menu, TCtl ctl, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setCheckable(true);
    static constexpr const char* names[] = {"MnuCityWeekend", "MnuCityPlus", "MnuBuendelung"};
    a->setObjectName(names[ctl == TCtl::MnuCityWeekend ? 0 : ctl == TCtl::MnuCityPlus ? 1 : 2]);
    connect(a, &QAction::triggered, this, [this, a, ctl] {
        // Takes back Qt's own toggle, since MnuMondscheinClick toggles too. An unchecked offer is
        // checked by the click, unchecked here and checked again there; without this line it would
        // end as it began.
        a->setChecked(!a->isChecked());
        MnuMondscheinClick(ctl);
    });
    return a;
}

bool TPopupMenu::IsMenuCtl(TCtl ctl) const {
    return Item(ctl) != nullptr;
}

// Null means that the control is not in this menu. IsMenuCtl rests on that, and through it
// TMainControls decides whether to ask the options dialog instead.
QAction* TPopupMenu::Item(TCtl ctl) const {
    const int zone = ZoneIndexOf(ctl);
    if (zone >= 0)
        return zoneItems_[static_cast<std::size_t>(zone)];
    switch (ctl) {
    case TCtl::MnuService:
        return mnuService_->menuAction();
    case TCtl::MnuSonder:
        return mnuSonder_->menuAction();
    case TCtl::MnuCityWeekend:
        return mnuCityWeekend_;
    case TCtl::MnuCityPlus:
        return mnuCityPlus_;
    case TCtl::MnuBuendelung:
        return mnuBuendelung_;
    default:
        return nullptr;
    }
}

bool TPopupMenu::Checked(TCtl ctl) const {
    const QAction* a = Item(ctl);
    return a && a->isChecked();
}

// Unchecking touches no other item, so a group can be left without a mark. Checking clears the
// rivals of the same group only: MnuWU83, index 4, clears 3 and 5 to 10, but neither marks the
// service entry nor clears a top-level zone. The caller has to set MnuService as well.
void TPopupMenu::SetChecked(TCtl ctl, bool checked) {
    QAction* a = Item(ctl);
    if (!a)
        return;
    // Changes the submenu's mark alone and leaves the offers as they are. In the same way, setting
    // an offer further down does not renew this mark.
    if (ctl == TCtl::MnuSonder) {
        MarkOffersSubmenu(checked);
        return;
    }
    a->setChecked(checked);
    if (!checked)
        return;
    const int zone = ZoneIndexOf(ctl);
    const bool topLevel = (zone >= 0 && zone <= 2) || ctl == TCtl::MnuService;
    const bool service = zone >= 3;
    if (topLevel) {
        for (int i = 0; i <= 2; ++i)
            if (zoneItems_[static_cast<std::size_t>(i)] != a)
                zoneItems_[static_cast<std::size_t>(i)]->setChecked(false);
        // The service entry shares the branch with zones 0 to 2 and must not clear the mark it has
        // just been given.
        if (ctl != TCtl::MnuService)
            mnuService_->menuAction()->setChecked(false);
    } else if (service) {
        for (int i = 3; i < 11; ++i)
            if (zoneItems_[static_cast<std::size_t>(i)] != a)
                zoneItems_[static_cast<std::size_t>(i)]->setChecked(false);
    }
}

// Works out all zone marks afresh, so a click on the zone already chosen leaves it chosen. After a
// click on MnuWU82 none of the zones 0 to 2 is checked, and the service entry gets its mark; after
// one on MnuCityZone it loses it. clicked must be a control that Item knows.
void TPopupMenu::MnuCityZoneClick(TCtl clicked) {
    for (QAction* a : zoneItems_)
        a->setChecked(false);
    Item(clicked)->setChecked(true);
    mnuService_->menuAction()->setChecked(
        !zoneItems_[0]->isChecked() && !zoneItems_[1]->isChecked() && !zoneItems_[2]->isChecked());
}

// Toggles the one offer, then derives the submenu's mark from all three: switching off
// City&Weekend while City&Plus is on keeps the mark.
void TPopupMenu::MnuMondscheinClick(TCtl clicked) {
    QAction* a = Item(clicked);
    a->setChecked(!a->isChecked());
    MarkOffersSubmenu(mnuCityWeekend_->isChecked() || mnuCityPlus_->isChecked() ||
                      mnuBuendelung_->isChecked());
}

void TPopupMenu::MarkOffersSubmenu(bool marked) {
    // A checkable item shows an empty box when unchecked; the submenu shows a mark only while
    // an offer is on, and nothing otherwise.
    QAction* sonder = mnuSonder_->menuAction();
    // Comes first, because Qt only lets a checkable action be checked.
    sonder->setCheckable(marked);
    sonder->setChecked(marked);
}

// Rebuilds the whole submenu. An empty chosen marks the built-in tariff, otherwise the file of
// that name is marked. The names are compared in full, with their ending, and onRuleSetChosen
// receives them in the same form.
void TPopupMenu::SetRuleSets(const std::vector<std::string>& files, const std::string& chosen) {
    mnuRegelsaetze_->clear();
    // The group belongs to this object and not to the submenu, so clear() does not remove it. A
    // new group is exclusive by default: one click moves the mark, and the marked item cannot be
    // clicked off.
    delete ruleSetGroup_;
    ruleSetGroup_ = new QActionGroup(this);
    const auto add = [this](const QString& caption, const std::string& file, bool checked) {
        QAction* a = mnuRegelsaetze_->addAction(caption);
        a->setCheckable(true);
        a->setChecked(checked);
        a->setData(QString::fromStdString(file));
        ruleSetGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, file] {
            if (onRuleSetChosen)
                onRuleSetChosen(file);
        });
    };
    // This item hands an empty file name to onRuleSetChosen, the same value that marks it here.
    add(QString::fromUtf8("&Eingebauter Tarif (Zone)"), {}, chosen.empty());
    mnuRegelsaetze_->addSeparator();
    std::vector<std::string> listed = files;
    // A chosen file that has gone keeps its item, so that the choice stays visible.
    if (!chosen.empty() && std::find(listed.begin(), listed.end(), chosen) == listed.end())
        listed.push_back(chosen);
    for (const std::string& file : listed) {
        QString caption = QString::fromStdString(file);
        // Cuts the last four characters without looking at them, so the names must come with their
        // ending. "A&B.rst" becomes "A&B", then "A&&B" for Qt, and is shown as "A&B".
        caption.chop(4); // ".rst"
        add(caption.replace(QLatin1Char('&'), QLatin1String("&&")), file, file == chosen);
    }
    // With no files the submenu still shows while a choice is set, so that the user can go back to
    // the built-in tariff.
    mnuRegelsaetze_->menuAction()->setVisible(!files.empty() || !chosen.empty());
}

// Acts on the entries of the main menu only. Items inside the submenus keep their own enabled
// state and are merely out of reach, so Item(ctl)->isEnabled() for a service number does not
// reflect this switch.
void TPopupMenu::SetCountItemsEnabled(bool enabled) {
    for (int i = 0; i <= 2; ++i)
        zoneItems_[static_cast<std::size_t>(i)]->setEnabled(enabled);
    mnuService_->menuAction()->setEnabled(enabled);
    mnuSonder_->menuAction()->setEnabled(enabled);
    mnuRegelsaetze_->menuAction()->setEnabled(enabled);
    mnuLogDateien_->menuAction()->setEnabled(enabled);
}

} // namespace kostolux
