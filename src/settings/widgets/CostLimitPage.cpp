// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/CostLimitPage.h"

#include "settings/widgets/FrmOptions.h"
#include "settings/widgets/OptionFields.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace kostolux {

namespace {

// No mnemonics on this page: the dialog's tabs own Alt+A, D, I and S, and a second holder of a
// letter would turn the tab's key into a choice between the two.
constexpr std::array<const char*, 3> PeriodCaptions{"Abrechnungszeitraum", "Kalendermonat", "Tag"};

constexpr int WarnPercentLowest = 1;
constexpr int WarnPercentHighest = 99;
constexpr int LeadLowest = 3;
constexpr int LeadHighest = 30;

template <class T> T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

} // namespace

TCostLimitPage::TCostLimitPage(TFrmOptions& options) : QObject(&options) {
    setObjectName(QStringLiteral("CostLimitPage"));
    // Created inside the dialog, so that its controls come last in its focus chain.
    auto* page = Named(new QWidget(&options), QStringLiteral("TabKostenlimit"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    auto* limits =
        Named(new QGroupBox(QStringLiteral("Kostenlimit"), page), QStringLiteral("GrpKostenlimit"));
    auto* grid = new QGridLayout(limits);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("DM"), limits), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Einheiten"), limits), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("verbraucht"), limits), 0, 3);
    const QStringList keys{QStringLiteral("Zeitraum"), QStringLiteral("Monat"),
                           QStringLiteral("Tag")};
    auto* amountValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,6}([,.]\\d{0,2})?")), this);
    auto* unitsValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), this);
    for (int i = 0; i < 3; ++i) {
        TRow& r = rows_[i];
        r.on = Named(new QCheckBox(QString::fromUtf8(PeriodCaptions[i]), limits),
                     QStringLiteral("ChkLimit") + keys[i]);
        r.dm = Named(new QLineEdit(limits),
                     QStringLiteral("EdtLimit") + keys[i] + QStringLiteral("DM"));
        r.dm->setValidator(amountValidator);
        r.dm->setMaximumWidth(70);
        r.units = Named(new QLineEdit(limits),
                        QStringLiteral("EdtLimit") + keys[i] + QStringLiteral("Einheiten"));
        r.units->setValidator(unitsValidator);
        r.units->setMaximumWidth(60);
        r.used = Named(new QLabel(limits),
                       QStringLiteral("LblLimit") + keys[i] + QStringLiteral("Verbraucht"));
        grid->addWidget(r.on, i + 1, 0);
        grid->addWidget(r.dm, i + 1, 1);
        grid->addWidget(r.units, i + 1, 2);
        grid->addWidget(r.used, i + 1, 3);
        connect(r.on, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
        for (QLineEdit* field : {r.dm, r.units})
            connect(field, &QLineEdit::textChanged, this, [field] { MarkUnreadable(*field); });
    }
    grid->setColumnStretch(3, 1);
    auto* warnRow = new QHBoxLayout;
    auto* warnLabel = new QLabel(QStringLiteral("Warnen ab"), limits);
    warnPercent_ = Named(new QSpinBox(limits), QStringLiteral("EdtLimitWarnstufe"));
    warnPercent_->setRange(WarnPercentLowest, WarnPercentHighest);
    warnPercent_->setSuffix(QStringLiteral(" %"));
    warnPercent_->setValue(80);
    warnLabel->setBuddy(warnPercent_);
    warnRow->addWidget(warnLabel);
    warnRow->addWidget(warnPercent_);
    warnRow->addWidget(new QLabel(QStringLiteral("des Limits"), limits));
    warnRow->addStretch(1);
    grid->addLayout(warnRow, 4, 0, 1, 4);
    hangUp_ = Named(new QCheckBox(QStringLiteral("Bei Erreichen auflegen"), limits),
                    QStringLiteral("ChkLimitAuflegen"));
    grid->addWidget(hangUp_, 5, 0, 1, 4);
    column->addWidget(limits);

    auto* unitEnd = Named(new QGroupBox(QStringLiteral("Automatisches Auflegen"), page),
                          QStringLiteral("GrpEinheitenende"));
    auto* unitRow = new QHBoxLayout(unitEnd);
    unitToEnd_ = Named(new QCheckBox(QStringLiteral("Einheit ausnutzen: auflegen"), unitEnd),
                       QStringLiteral("ChkEinheitAusnutzen"));
    lead_ = Named(new QSpinBox(unitEnd), QStringLiteral("EdtVorlauf"));
    lead_->setRange(LeadLowest, LeadHighest);
    lead_->setValue(3);
    lead_->setSuffix(QStringLiteral(" s"));
    unitRow->addWidget(unitToEnd_);
    unitRow->addWidget(lead_);
    unitRow->addWidget(new QLabel(QStringLiteral("vor dem Ende der Einheit"), unitEnd));
    unitRow->addStretch(1);
    connect(unitToEnd_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    column->addWidget(unitEnd);
    column->addStretch(1);

    options.AddPage(page, QStringLiteral("&Kostenlimit"));
    options.installEventFilter(this);
    UpdateEnabled();
}

TCostLimitOptions TCostLimitPage::Options() const {
    TCostLimitOptions o;
    for (int i = 0; i < 3; ++i) {
        o.periods[i].on = rows_[i].on->isChecked();
        o.periods[i].dm = rows_[i].dm->text().trimmed().toStdString();
        o.periods[i].units = rows_[i].units->text().trimmed().toStdString();
    }
    o.warnPercent = warnPercent_->value();
    o.hangUp = hangUp_->isChecked();
    o.useUnitToEnd = unitToEnd_->isChecked();
    o.leadSeconds = lead_->value();
    return o;
}

void TCostLimitPage::SetOptions(const TCostLimitOptions& o) {
    for (int i = 0; i < 3; ++i) {
        rows_[i].on->setChecked(o.periods[i].on);
        rows_[i].dm->setText(QString::fromStdString(o.periods[i].dm));
        rows_[i].units->setText(QString::fromStdString(o.periods[i].units));
        MarkUnreadable(*rows_[i].dm);
        MarkUnreadable(*rows_[i].units);
    }
    warnPercent_->setValue(o.warnPercent);
    hangUp_->setChecked(o.hangUp);
    unitToEnd_->setChecked(o.useUnitToEnd);
    lead_->setValue(o.leadSeconds);
    UpdateEnabled();
}

// A value from the file that no typing could give (letters, a sign, "DM"): the limit does
// not hold until it is put right.
void TCostLimitPage::MarkUnreadable(QLineEdit& field) {
    const bool unreadable = !field.text().isEmpty() && !field.hasAcceptableInput();
    if (field.property(UnreadableProperty).toBool() == unreadable)
        return;
    field.setProperty(UnreadableProperty, unreadable);
    field.setToolTip(unreadable ? QStringLiteral("Unlesbarer Wert: diese Grenze gilt nicht.")
                                : QString());
    field.setStyleSheet(unreadable ? QStringLiteral("QLineEdit { color: red; }") : QString());
}

TCostLimitOptions TCostLimitPage::AsShown(TCostLimitOptions options) {
    for (TPeriodLimitOptions& period : options.periods) {
        for (std::string* text : {&period.dm, &period.units})
            *text = QString::fromStdString(*text).left(EditMaxLength).trimmed().toStdString();
    }
    options.warnPercent = std::clamp(options.warnPercent, WarnPercentLowest, WarnPercentHighest);
    options.leadSeconds = std::clamp(options.leadSeconds, LeadLowest, LeadHighest);
    return options;
}

void TCostLimitPage::ShowUsage() {
    if (!usage)
        return;
    const std::array<std::string, 3> used = usage();
    for (int i = 0; i < 3; ++i)
        rows_[i].used->setText(QString::fromStdString(used[i]));
}

bool TCostLimitPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        ShowUsage();
    return QObject::eventFilter(watched, event);
}

void TCostLimitPage::UpdateEnabled() {
    for (TRow& r : rows_) {
        r.dm->setEnabled(r.on->isChecked());
        r.units->setEnabled(r.on->isChecked());
    }
    lead_->setEnabled(unitToEnd_->isChecked());
}

} // namespace kostolux
