// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/InfoPage.h"

#include "platform/Shell.h"
#include "resources/DesignFonts.h"
#include "resources/Resources.h"

#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <array>
#include <string_view>
#include <utility>

namespace kostolux {

namespace {

// Builds the info page as a column of framed blocks: title, analysis program and contact lines.
// CreateInfoPage makes the page and hands it down as parent, so Qt's parent-child ownership frees
// the blocks and labels with it. The shell reference travels on into each TLinkLabel, which uses
// it when a click is completed, so the shell must outlive the page.
constexpr int IconSize = 32;

// Who wrote the program; the author line is made from it.
constexpr std::array<std::string_view, 1> Authors = {"Kostolux-Team"};

// Joins the names with ", " and picks singular or plural by their count: the one entry gives
// "Autor: Kostolux-Team", two would give "Autoren: A, B". The size is passed along because a
// string_view need not end in a null character.
QString AuthorLine() {
    QString names;
    for (const auto name : Authors) {
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    return (Authors.size() == 1 ? QStringLiteral("Autor: ") : QStringLiteral("Autoren: ")) + names;
}

QLabel* IconLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(IconSize, IconSize);
    // The icon comes from the compiled-in resources; without them the place stays empty.
    const QString path = QString::fromLatin1(MainIconPath);
    if (QFile::exists(path)) {
        const QPixmap pixmap = QIcon(path).pixmap(IconSize, IconSize);
        if (!pixmap.isNull()) {
            label->setPixmap(pixmap);
            return label;
        }
    }
    // Reached for a missing file and for one that yields no picture. An explicit hide() lasts when
    // the page is shown later, and the box layout gives a hidden label no room.
    label->hide();
    return label;
}

QFrame* Framed(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

QWidget* TitleBlock(QWidget* parent) {
    auto* frame = Framed(parent);
    frame->setObjectName(QStringLiteral("PnlInfo"));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(IconLabel(frame), 0, Qt::AlignTop);
    // Made without a parent; addLayout below hands it to the row, where its stretch of 1 gives the
    // texts the spare width.
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("Kostolux Pro"), frame);
    name->setObjectName(QStringLiteral("LblProgramName"));
    QFont large = DesignFont(TDesignFace::TimesNewRoman);
    // A size in pixels does not change with the screen's DPI setting, as one in points would.
    large.setPixelSize(29);
    large.setBold(true);
    name->setFont(large);
    auto* version = new QLabel(QStringLiteral("Version 7.52"), frame);
    version->setObjectName(QStringLiteral("LblVersion"));
    texts->addWidget(name);
    texts->addWidget(version);
    row->addLayout(texts, 1);
    return frame;
}

QWidget* BilanzoBlock(QWidget* parent) {
    auto* frame = Framed(parent);
    frame->setObjectName(QStringLiteral("PnlOnlineBilanzo"));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(IconLabel(frame), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("OnlineBilanzo"), frame);
    name->setObjectName(QStringLiteral("LblOnlineBilanzo"));
    // A changed copy of the label's own font, so family and size stay as they were.
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setStyleSheet(QStringLiteral("color: red;"));
    auto* description =
        new QLabel(QStringLiteral("wertet Ihre Logdateien monatsweise aus."), frame);
    description->setObjectName(QStringLiteral("LblBilanzoInfo"));
    texts->addWidget(name);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    return frame;
}

} // namespace

TLinkLabel::TLinkLabel(const QString& text, std::string target, IShell& shell, QWidget* parent)
    : QLabel(text, parent), target_(std::move(target)), shell_(shell) {
    // The program's own hand, "CUR_HAND"; the system's pointing hand where it is missing.
    const QPixmap hand(QString::fromLatin1(HandCursorPath));
    // A pixmap that fails to load is null and raises no error, so this test alone picks the
    // fallback.
    if (hand.isNull())
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(QCursor(hand, HandCursorHotX, HandCursorHotY));
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setStyleSheet(QStringLiteral("color: blue;"));
}

// Acts on release, not on press: Qt sends the release to the label that got the press even when
// the pointer has left it, so the rect() test lets the user call off a click by dragging away.
void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The desktop's default browser or mail program; a failure goes unreported, as a
    // broken link on a web page would.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        shell_.Open(target_);
}

QWidget* CreateInfoPage(IShell& shell, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addWidget(TitleBlock(page));
    column->addSpacing(8);
    column->addWidget(BilanzoBlock(page));
    column->addSpacing(8);

    auto* contact = Framed(page);
    contact->setObjectName(QStringLiteral("PnlContact"));
    auto* lines = new QVBoxLayout(contact);
    auto* author = new QLabel(AuthorLine(), contact);
    author->setObjectName(QStringLiteral("LblAuthor"));
    lines->addWidget(author);
    struct TLink {
        const char* name;
        const char* text;
        const char* target;
    };
    const TLink links[] = {
        {"LblMail", "E-Mail: kostolux@example.org", "mailto:kostolux@example.org"},
        {"LblHomepage", "Homepage: example.org/kostolux", "https://example.org/kostolux"},
        {"LblBilanzoHomepage", "OnlineBilanzo: example.org/onlinebilanzo",
         "https://example.org/onlinebilanzo"},
    };
    for (const auto& link : links) {
        auto* label = new TLinkLabel(QString::fromUtf8(link.text), link.target, shell, contact);
        label->setObjectName(QString::fromLatin1(link.name));
        lines->addWidget(label);
    }
    column->addWidget(contact);
    // Takes up the spare height, so the blocks stay together at the top.
    column->addStretch(1);
    return page;
}

} // namespace kostolux
