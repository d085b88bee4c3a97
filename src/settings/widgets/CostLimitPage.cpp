// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/CostLimitPage.h"

#include "settings/widgets/FrmOptions.h"
#include "settings/widgets/OptionFields.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>

namespace kostolux {

namespace {

// No mnemonics on this page: the dialog's tabs own Alt+A, D, I and S, and a second holder of a
// letter would turn the tab's key into a choice between the two.
constexpr std::array<const char*, 3> PeriodCaptions{"Abrechnungszeitraum", "Kalendermonat", "Tag"};

// The spin boxes take their ranges from these four bounds and AsShown clamps to the same ones. A
// bound typed in separately at either place would let AsShown promise a number the page does not
// give back.
constexpr int WarnPercentLowest = 1;
constexpr int WarnPercentHighest = 99;
constexpr int LeadLowest = 3;
constexpr int LeadHighest = 30;

// Hands back the pointer with its own type, so that a control can be created, named and stored in
// one expression.
template <class T> T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Wide enough for sample in the field's font, as QLineEdit measures its own size hint.
int FieldWidthFor(const QLineEdit& edit, const QString& sample) {
    constexpr int TextSideMargins = 2 * 2; // QLineEdit's own margin at each side of the text
    QStyleOptionFrame option;
    option.initFrom(&edit);
    // initFrom fills in only what all style options share; the frame width has to be set by hand,
    // or the style would work out the size for a field without its frame.
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QMargins text = edit.textMargins();
    const QMargins contents = edit.contentsMargins();
    const int width = edit.fontMetrics().horizontalAdvance(sample) + TextSideMargins + text.left() +
                      text.right() + contents.left() + contents.right();
    // The style adds frame and padding to the bare text width. The height goes in only because a
    // full size is asked for.
    return edit.style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, edit.sizeHint().height()),
                           &edit)
        .width();
}

// Where a check box's caption begins, for a line that continues it.
int IndentOfCaption(const QWidget& box) {
    // The widget is only asked for its style, so a group box serves as well as a check box.
    return box.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box) +
           box.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box);
}

} // namespace

// Builds both group boxes, hands the page to the dialog and then watches the dialog for its show
// event. UpdateEnabled comes last because it reaches through every row as well as unitToEnd_ and
// lead_, which must exist by then.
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
    // Parts of the object names, in the order of PeriodCaptions. The same index picks the row, the
    // entry in periods and the text from usage, so the orders must change together.
    const QStringList keys{QStringLiteral("Zeitraum"), QStringLiteral("Monat"),
                           QStringLiteral("Tag")};
    // Up to six digits, then if wanted a comma or dot with at most two decimals: "1234,5" passes,
    // "12,345" does not. Empty text matches too. MarkUnreadable judges a field by this same
    // validator.
    auto* amountValidator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,6}([,.]\\d{0,2})?")), this);
    auto* unitsValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), this);
    // The used amount goes on a line of its own below its period, under the box's caption:
    // beside the fields it would leave them too little of the dialog's width.
    const int captionIndent = IndentOfCaption(*limits);
    for (int i = 0; i < 3; ++i) {
        TRow& r = rows_[i];
        r.on = Named(new QCheckBox(QString::fromUtf8(PeriodCaptions[i]), limits),
                     QStringLiteral("ChkLimit") + keys[i]);
        r.dm = Named(new QLineEdit(limits),
                     QStringLiteral("EdtLimit") + keys[i] + QStringLiteral("DM"));
        r.dm->setValidator(amountValidator);
        // This sets the width only, not a limit: "123456,78" may still be typed and scrolls in the
        // field.
        r.dm->setFixedWidth(FieldWidthFor(*r.dm, QStringLiteral("9999,99")));
        r.units = Named(new QLineEdit(limits),
                        QStringLiteral("EdtLimit") + keys[i] + QStringLiteral("Einheiten"));
        r.units->setValidator(unitsValidator);
        r.units->setFixedWidth(FieldWidthFor(*r.units, QStringLiteral("99999")));
        r.used = Named(new QLabel(limits),
                       QStringLiteral("LblLimit") + keys[i] + QStringLiteral("Verbraucht"));
        auto* usedLine = new QHBoxLayout;
        usedLine->setContentsMargins(captionIndent, 0, 0, 0);
        usedLine->setSpacing(4);
        usedLine->addWidget(new QLabel(QStringLiteral("verbraucht:"), limits));
        usedLine->addWidget(r.used, 1);
        // Row 0 holds the headings and each period takes two rows: for i = 1 the fields stand in
        // row 3 and the used amount in row 4.
        grid->addWidget(r.on, 2 * i + 1, 0);
        grid->addWidget(r.dm, 2 * i + 1, 1);
        grid->addWidget(r.units, 2 * i + 1, 2);
        grid->addLayout(usedLine, 2 * i + 2, 0, 1, 4);
        connect(r.on, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
        // textChanged also reports text set by the program, so values from SetOptions are marked
        // as well as typed ones. The pointer is captured by value because the loop variable is
        // gone when the signal comes.
        for (QLineEdit* field : {r.dm, r.units})
            connect(field, &QLineEdit::textChanged, this, [field] { MarkUnreadable(*field); });
    }
    // The empty fourth column takes the spare width, which keeps the fields next to their
    // captions.
    grid->setColumnStretch(3, 1);
    auto* warnRow = new QHBoxLayout;
    warnRow->setSpacing(4);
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
    // The last period (i = 2) ends in row 2 * 2 + 2 = 6, so 7 is the first free row. Another
    // period would push this row and the next one down.
    grid->addLayout(warnRow, 7, 0, 1, 4);
    hangUp_ = Named(new QCheckBox(QStringLiteral("Bei Erreichen auflegen"), limits),
                    QStringLiteral("ChkLimitAuflegen"));
    grid->addWidget(hangUp_, 8, 0, 1, 4);
    column->addWidget(limits);

    auto* unitEnd = Named(new QGroupBox(QStringLiteral("Automatisches Auflegen"), page),
                          QStringLiteral("GrpEinheitenende"));
    auto* unitLines = new QVBoxLayout(unitEnd);
    unitLines->setSpacing(2);
    unitToEnd_ = Named(new QCheckBox(QStringLiteral("Einheit ausnutzen: auflegen"), unitEnd),
                       QStringLiteral("ChkEinheitAusnutzen"));
    unitLines->addWidget(unitToEnd_);
    lead_ = Named(new QSpinBox(unitEnd), QStringLiteral("EdtVorlauf"));
    lead_->setRange(LeadLowest, LeadHighest);
    lead_->setValue(3);
    lead_->setSuffix(QStringLiteral(" s"));
    // The seconds go on under the box's caption, which they complete.
    auto* unitRow = new QHBoxLayout;
    unitRow->setContentsMargins(IndentOfCaption(*unitEnd), 0, 0, 0);
    unitRow->setSpacing(4);
    unitRow->addWidget(lead_);
    unitRow->addWidget(new QLabel(QStringLiteral("vor dem Ende der Einheit"), unitEnd));
    unitRow->addStretch(1);
    unitLines->addLayout(unitRow);
    connect(unitToEnd_, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    column->addWidget(unitEnd);
    column->addStretch(1);

    options.AddPage(page, QStringLiteral("&Kostenlimit"));
    // The filter sits on the dialog, not on the page: the used amounts are fetched when the dialog
    // appears, not when the user changes tabs.
    options.installEventFilter(this);
    // The boxes start unchecked and no toggled signal has come yet, so the fields would otherwise
    // stay enabled.
    UpdateEnabled();
}

// Texts are given back as they stand, also those of periods switched off and those marked
// unreadable, so neither is lost between SetOptions and here.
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

// setText does not ask the validator, so an unreadable text is shown rather than dropped. The spin
// boxes pull numbers into their range: a warnPercent of 150 becomes 99.
void TCostLimitPage::SetOptions(const TCostLimitOptions& o) {
    for (int i = 0; i < 3; ++i) {
        rows_[i].on->setChecked(o.periods[i].on);
        rows_[i].dm->setText(QString::fromStdString(o.periods[i].dm));
        rows_[i].units->setText(QString::fromStdString(o.periods[i].units));
        // textChanged stays silent when the text is the same as before, so the mark is settled
        // here without relying on it.
        MarkUnreadable(*rows_[i].dm);
        MarkUnreadable(*rows_[i].units);
    }
    warnPercent_->setValue(o.warnPercent);
    hangUp_->setChecked(o.hangUp);
    unitToEnd_->setChecked(o.useUnitToEnd);
    lead_->setValue(o.leadSeconds);
    // toggled likewise comes only when a box really changes.
    UpdateEnabled();
}

// A value from the file that no typing could give (letters, a sign, "DM"): the limit does
// not hold until it is put right.
void TCostLimitPage::MarkUnreadable(QLineEdit& field) {
    // An empty field is no error. With the validators above "abc" or "-5" turns the amount red,
    // "12,50" does not.
    const bool unreadable = !field.text().isEmpty() && !field.hasAcceptableInput();
    // The property remembers the present state; on a new field it is unset and reads as false.
    // Leaving early spares setting the style sheet anew at every key press.
    if (field.property(UnreadableProperty).toBool() == unreadable)
        return;
    field.setProperty(UnreadableProperty, unreadable);
    field.setToolTip(unreadable ? QStringLiteral("Unlesbarer Wert: diese Grenze gilt nicht.")
                                : QString());
    field.setStyleSheet(unreadable ? QStringLiteral("QLineEdit { color: red; }") : QString());
}

// Works out without any widget what the page would make of the options, so it has to follow each
// change to SetOptions, Options or the ranges.
TCostLimitOptions TCostLimitPage::AsShown(TCostLimitOptions options) {
    for (TPeriodLimitOptions& period : options.periods) {
        // Cut first, trimmed second: leading blanks count towards EditMaxLength, so the other
        // order could keep more of the text.
        for (std::string* text : {&period.dm, &period.units})
            *text = QString::fromStdString(*text).left(EditMaxLength).trimmed().toStdString();
    }
    options.warnPercent = std::clamp(options.warnPercent, WarnPercentLowest, WarnPercentHighest);
    options.leadSeconds = std::clamp(options.leadSeconds, LeadLowest, LeadHighest);
    return options;
}

// Without a usage function the labels stay as they are. Otherwise it is asked anew at each call,
// as nothing is kept here.
void TCostLimitPage::ShowUsage() {
    if (!usage)
        return;
    const std::array<std::string, 3> used = usage();
    for (int i = 0; i < 3; ++i)
        rows_[i].used->setText(QString::fromStdString(used[i]));
}

// Only looks on: the base class's false lets the dialog handle its show event as usual.
bool TCostLimitPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        ShowUsage();
    return QObject::eventFilter(watched, event);
}

// Disabled fields keep their text, so switching a limit off and on again brings its amounts back.
// The warning level and hangUp_ do not depend on any box.
void TCostLimitPage::UpdateEnabled() {
    for (TRow& r : rows_) {
        r.dm->setEnabled(r.on->isChecked());
        r.units->setEnabled(r.on->isChecked());
    }
    lead_->setEnabled(unitToEnd_->isChecked());
}

} // namespace kostolux
