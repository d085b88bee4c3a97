// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrmAbk.h"

#include "LogViewerRules.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>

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
    setFixedSize(ClientWidth, ClientHeight);

    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setReadOnly(true);
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(MemoPoints);
    memo1_->setFont(font);
    QPalette palette = memo1_->palette();
    palette.setColor(QPalette::Text, Qt::black);
    memo1_->setPalette(palette);
    QStringList lines;
    for (const char* line : AbbreviationLines)
        lines << QString::fromUtf8(line);
    memo1_->setPlainText(lines.join(u'\n'));
    memo1_->setGeometry((ClientWidth - MemoWidth) / 2, (ClientHeight - MemoHeight) / 2, MemoWidth,
                        MemoHeight);

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().topLeft());
}

} // namespace kostolux
