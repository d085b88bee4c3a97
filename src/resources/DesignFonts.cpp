// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/DesignFonts.h"

#include <QFontDatabase>

namespace kostolux {

namespace {

// A family that several foundries make is listed as "Family [Foundry]".
QStringList InstalledFamilies() {
    QStringList families = QFontDatabase::families();
    for (QString& family : families)
        if (const qsizetype foundry = family.indexOf(QLatin1String(" ["));
            foundry > 0 && family.endsWith(QLatin1Char(']')))
            family.truncate(foundry);
    return families;
}

} // namespace

QStringList DesignFamilies(TDesignFace face) {
    switch (face) {
    case TDesignFace::Arial:
        return {"Arial", "Liberation Sans", "Arimo"};
    case TDesignFace::MsSansSerif:
        // The condensed DejaVu comes closest in width where no Arial-wide face exists.
        return {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                "Arimo",         "DejaVu Sans Condensed"};
    case TDesignFace::TimesNewRoman:
        return {"Times New Roman", "Liberation Serif", "Tinos"};
    case TDesignFace::Courier:
        return {"Courier", "Courier New", "Liberation Mono", "Cousine"};
    }
    return {};
}

QFont DesignFont(TDesignFace face) {
    // The first family present is chosen here rather than left to the matcher, which may
    // take the system's substitute for the first name before it looks at the second.
    // Looked up in the list of installed families: QFontDatabase::hasFamily asks the
    // matcher once for every absent name, which made up most of the start-up.
    QFont font;
    const QStringList families = DesignFamilies(face);
    font.setFamilies(families);
    const QStringList installed = InstalledFamilies();
    for (const QString& family : families)
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamily(family);
            break;
        }
    switch (face) {
    case TDesignFace::Arial:
    case TDesignFace::MsSansSerif:
        font.setStyleHint(QFont::SansSerif);
        break;
    case TDesignFace::TimesNewRoman:
        font.setStyleHint(QFont::Serif);
        break;
    case TDesignFace::Courier:
        font.setStyleHint(QFont::TypeWriter);
        break;
    }
    return font;
}

} // namespace kostolux
