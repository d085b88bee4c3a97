// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <mutex>

namespace kostolux {
namespace {

// Reads the catalogue at the first text Qt asks for. The display never asks for one; Qt's
// dialogs, buttons and context menus do, so most sessions never read it at all.
class TCatalogueOnFirstUse final : public QTranslator {
public:
    TCatalogueOnFirstUse(QString file, QObject* parent)
        : QTranslator(parent), file_(std::move(file)) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        // Qt asks from any thread that shows a text.
        std::call_once(loaded_, [this] {
            // A file gone since the start leaves Qt's texts as Qt has them.
            [[maybe_unused]] const bool found = catalogue_.load(file_);
        });
        return catalogue_.translate(context, sourceText, disambiguation, n);
    }
    // Not empty: the file was found when it was installed.
    bool isEmpty() const override { return false; }

private:
    const QString file_;
    mutable std::once_flag loaded_;
    mutable QTranslator catalogue_;
};

} // namespace

bool InstallGermanQtTranslations(QCoreApplication& app) {
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    if (!QFileInfo(file).isFile())
        return false;
    // German reads left to right. Said here, Qt does not ask the catalogue for the direction
    // when it is installed.
    if (qobject_cast<QGuiApplication*>(&app))
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return QCoreApplication::installTranslator(new TCatalogueOnFirstUse(file, &app));
}

} // namespace kostolux
