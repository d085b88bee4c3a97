// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes: German buttons whether or not Qt's translations are there,
// answered with their mnemonics by real key presses from inside the box's own loop.
#include "ui/QtMessages.h"

#include "log/LogDeletion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kostolux {
namespace {

struct TSeenBox {
    std::vector<std::string> buttons;
    std::string text;
};

// Reads the box that opens next, then presses key on it: a button's mnemonic letter, which a
// message box takes without Alt too.
void AnswerNextBox(TSeenBox& seen, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTimer::singleShot(0, [&seen, key, modifiers] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box open";
            return;
        }
        seen.text = box->text().toStdString();
        for (QAbstractButton* button : box->buttons())
            seen.buttons.push_back(button->text().toStdString());
        QTest::keyClick(box, key, modifiers);
        // A key that answers nothing must not leave the test waiting.
        QTimer::singleShot(2000, box, [box] {
            ADD_FAILURE() << "the key did not answer the box";
            box->reject();
        });
    });
}

class QtMessagesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Without Qt's translations the boxes must be German all the same.
        if (!GetParam())
            for (QTranslator* translator :
                 QCoreApplication::instance()->findChildren<QTranslator*>())
                QCoreApplication::removeTranslator(translator);
    }
    void TearDown() override {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>())
            QCoreApplication::installTranslator(translator);
    }
    TQtMessages messages;
};

TEST_P(QtMessagesTest, QuestionsAskWithJaAndNein) {
    const char* questions[] = {"Der Gebührenzähler läuft noch.\rProgramm wirklich beenden?",
                               DeleteQuestion,
                               "Soll die Anzahl verbrauchter CityPlus-\rEinheiten auf 0 gesetzt "
                               "werden?",
                               "Sollen die verbrauchten T-Online-\rFreiminuten auf 0 gesetzt "
                               "werden?"};
    for (const char* question : questions) {
        TSeenBox yes;
        AnswerNextBox(yes, Qt::Key_J, Qt::NoModifier);
        EXPECT_TRUE(messages.Confirm(question)) << question;
        EXPECT_EQ(yes.buttons, (std::vector<std::string>{"&Ja", "&Nein"})) << question;

        TSeenBox no;
        AnswerNextBox(no, Qt::Key_N, Qt::NoModifier);
        EXPECT_FALSE(messages.Confirm(question)) << question;
        EXPECT_EQ(no.buttons, (std::vector<std::string>{"&Ja", "&Nein"})) << question;
    }
}

TEST_P(QtMessagesTest, NoticesCloseWithOk) {
    TSeenBox error;
    AnswerNextBox(error, Qt::Key_Return, Qt::NoModifier);
    messages.Error("Fehler beim Anlegen der Logdatei!");
    EXPECT_EQ(error.buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(error.text, "Fehler beim Anlegen der Logdatei!");

    TSeenBox information;
    AnswerNextBox(information, Qt::Key_Return, Qt::NoModifier);
    messages.Information("Zeile eins\rZeile zwei");
    EXPECT_EQ(information.buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(information.text, "Zeile eins\nZeile zwei");
}

INSTANTIATE_TEST_SUITE_P(Translations, QtMessagesTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "WithQtTranslations" : "WithoutQtTranslations";
});

} // namespace
} // namespace kostolux
