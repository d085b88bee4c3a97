// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/widgets/FrmAbk.h"

#include "log/LogViewerRules.h"
#include "resources/DesignFonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kostolux {

namespace {

constexpr int ClientWidth = 208;
constexpr int ClientHeight = 233;
constexpr int MemoWidth = 191;
constexpr int MemoHeight = 215;
constexpr int MemoPoints = 10;

} // namespace

TFrmAbk::TFrmAbk(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("FrmAbk");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(AbbreviationsCaption));

    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Sixteen short lines: the window is made to hold them all, never to scroll.
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = DesignFont(TDesignFace::Courier);
    font.setPointSize(MemoPoints);
    memo1_->setFont(font);
    QPalette palette = memo1_->palette();
    palette.setColor(QPalette::Text, Qt::black);
    memo1_->setPalette(palette);
    QStringList lines;
    for (const char* line : AbbreviationLines)
        lines << QString::fromUtf8(line);
    memo1_->setPlainText(lines.join(u'\n'));

    FitToLines();

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().topLeft());
}

void TFrmAbk::FitToLines() {
    // The design size holds the lines in the face it was drawn with; where the machine's face
    // is taller or wider, the window grows so that every line stays in view. Measured on the
    // screen the window goes to, whose resolution the font's size depends on.
    const QFontMetrics metrics = memo1_->fontMetrics();
    int widest = 0;
    int height = 0;
    const auto* layout =
        qobject_cast<QPlainTextDocumentLayout*>(memo1_->document()->documentLayout());
    for (QTextBlock block = memo1_->document()->begin(); block.isValid(); block = block.next()) {
        widest = std::max(widest, metrics.horizontalAdvance(block.text()));
        // A line is as high as the layout makes it, which may round up the font's height.
        if (layout)
            layout->ensureBlockLayout(block);
        height += std::max(metrics.lineSpacing(),
                           static_cast<int>(std::ceil(block.layout()->boundingRect().height())));
    }
    const int border = 2 * memo1_->frameWidth() +
                       2 * static_cast<int>(std::ceil(memo1_->document()->documentMargin()));
    const int memoWidth = std::max(MemoWidth, widest + border + memo1_->cursorWidth() + 1);
    // The view counts a line as visible only with a pixel to spare below it.
    const int memoHeight = std::max(MemoHeight, height + border + 2);
    memo1_->setGeometry((ClientWidth - MemoWidth) / 2, (ClientHeight - MemoHeight) / 2, memoWidth,
                        memoHeight);
    setFixedSize(memoWidth + ClientWidth - MemoWidth, memoHeight + ClientHeight - MemoHeight);
}

void TFrmAbk::showEvent(QShowEvent* event) {
    FitToLines();
    QWidget::showEvent(event);
}

} // namespace kostolux
