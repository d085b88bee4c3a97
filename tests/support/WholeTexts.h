// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text of a laid-out page stands whole: labels, boxes and buttons are at least as large
// as their text needs, edit fields and combo boxes show their whole text, and nothing reaches
// beyond the page. Checked in the machine's fonts, whatever face stands in for the design's.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>

namespace kostolux::test {

inline std::string Described(const QWidget& w) {
    return (w.objectName().isEmpty() ? std::string(w.metaObject()->className())
                                     : w.objectName().toStdString()) +
           " in " + QFontInfo(w.font()).family().toStdString();
}

inline QString ShownText(QString text) {
    // A mnemonic's ampersand is not drawn; a doubled one is drawn once.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

// Room for the text inside an edit field, as QLineEdit draws it (2 pixels at each side).
inline int LineEditRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    return contents.width() - margins.left() - margins.right() - 4;
}

inline int ComboRoom(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.rect = combo.rect();
    // The label is drawn a pixel in from each side of the edit field.
    return combo.style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
               .width() -
           2;
}

// Checks the visible widgets of page; context names the case in the messages.
inline void ExpectWholeTexts(const QWidget& page, const std::string& context) {
    for (const QWidget* w : page.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&page) || w->isWindow())
            continue;
        const std::string what = context + ": " + Described(*w);
        const QRect onPage(w->mapTo(&page, QPoint(0, 0)), w->size());
        EXPECT_TRUE(page.rect().contains(onPage))
            << what << " at " << onPage.x() << "," << onPage.y() << " " << onPage.width() << "x"
            << onPage.height() << " beyond the page's " << page.width() << "x" << page.height();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << what << " \"" << label->text().toStdString() << "\"";
            } else {
                EXPECT_GE(label->width(), label->minimumSizeHint().width())
                    << what << " \"" << label->text().toStdString() << "\"";
                EXPECT_GE(label->height(), label->minimumSizeHint().height()) << what;
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // Spin boxes and combo boxes are judged as a whole below.
            if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
                qobject_cast<const QComboBox*>(w->parentWidget()))
                continue;
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->displayText()),
                      LineEditRoom(*edit))
                << what << " \"" << edit->displayText().toStdString() << "\"";
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)),
                          ComboRoom(*combo))
                    << what << " \"" << combo->itemText(i).toStdString() << "\"";
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            EXPECT_GE(spin->width(), spin->minimumSizeHint().width()) << what;
        } else if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
            EXPECT_LE(tool->fontMetrics().horizontalAdvance(ShownText(tool->text())), tool->width())
                << what;
        } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
                   qobject_cast<const QPushButton*>(w)) {
            const auto* button = static_cast<const QAbstractButton*>(w);
            EXPECT_GE(button->width(), button->sizeHint().width())
                << what << " \"" << button->text().toStdString() << "\"";
            // The height a box asks for holds room for a focus frame; whole is the line of text.
            EXPECT_GE(button->height(), button->fontMetrics().height()) << what;
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            EXPECT_GE(group->width(), group->minimumSizeHint().width()) << what;
        }
    }
}

} // namespace kostolux::test
