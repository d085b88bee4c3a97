// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/widgets/FrmRedial.h"

#include "dialup/widgets/FieldDialog.h"
#include "settings/widgets/DialogFrame.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace kostolux {

// The widgets and the timer are children of the dialog, which deletes them with itself. The timer
// already runs when the constructor returns, while LblInfo stays empty until the first tick fills
// it a second later.
TFrmRedial::TFrmRedial(const std::string& errorText, int seconds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      countdown_(seconds) {
    setObjectName("FrmRedial");
    setWindowTitle("Fehler");
    setModal(true);
    UseFrameWithoutButtons(*this);

    auto* icon = new QLabel(this);
    icon->setObjectName("ImgError");
    // The icon's size comes from the style, so it matches the system's own message boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    memo1_->setFrameShape(QFrame::NoFrame);
    // Without focus the memo takes no keys, so Return and the arrow keys stay with the buttons.
    memo1_->setFocusPolicy(Qt::NoFocus);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both this and the style sheet are needed to let the dialog's background show through, so the
    // memo looks like a label.
    memo1_->viewport()->setAutoFillBackground(false);
    memo1_->setStyleSheet("QPlainTextEdit { background: transparent; }");
    const QFontMetrics metrics(memo1_->font());
    // Room for two lines of text plus the margin above and below: a line spacing of 16 and a
    // margin of 4 give 2 * 16 + 2 * 4 = 40 pixels.
    memo1_->setFixedHeight(2 * metrics.lineSpacing() +
                           2 * static_cast<int>(memo1_->document()->documentMargin()));
    memo1_->setMinimumWidth(280);
    memo1_->appendPlainText(QString::fromStdString(errorText));

    lblInfo_ = new QLabel(this);
    lblInfo_->setObjectName("LblInfo");
    lblInfo_->setWordWrap(true);

    btnRedial_ = new QPushButton("&Sofort wählen", this);
    btnRedial_->setObjectName("BtnRedial");
    btnRedial_->setDefault(true);
    btnCancel_ = new QPushButton("&Abbrechen", this);
    btnCancel_->setObjectName("BtnCancel");
    connect(btnRedial_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1);
    grid->addWidget(memo1_, 0, 1);
    grid->addWidget(lblInfo_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRedial_);
    buttons->addWidget(btnCancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);
    // The dialog keeps to its layout's size hint, so the user cannot resize it, and it follows
    // when the countdown text needs more room.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    btnRedial_->setFocus();

    // Runs from the dialog's creation, not from its showing.
    tmrRedial_ = new QTimer(this);
    tmrRedial_->setObjectName("TmrRedial");
    tmrRedial_->setInterval(1000);
    connect(tmrRedial_, &QTimer::timeout, this, &TFrmRedial::TmrRedialTimer);
    tmrRedial_->start();
}

void TFrmRedial::TmrRedialTimer() {
    // The tick comes before the text, so the label shows the count after this second.
    const bool runOut = countdown_.Tick();
    lblInfo_->setText(QString::fromStdString(countdown_.InfoText()));
    if (runOut) {
        // Closing only hides the dialog, and the timer would go on ticking as long as the object
        // lives.
        tmrRedial_->stop();
        accept();
    }
}

void TFrmRedial::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this);
}

// True for "Sofort wählen" and for a countdown that ran out, as both end in accept(); "Abbrechen"
// and Esc give false.
bool TRedialDialogPrompt::AskRedial(const std::string& errorText, int seconds) {
    TFrmRedial dialog(errorText, seconds, parent_);
    return exec(dialog) == QDialog::Accepted;
}

} // namespace kostolux
