# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: CPack's DEB generator over the install rules (tools/package). Only a
# tree configured with KOSTOLUX_DEB_PACKAGE=ON and the prefix /usr installs what Debian
# wants on top: compressed manual pages, the copyright file and the Debian changelog.
set(KOSTOLUX_DEB_RELEASE 1)
set(KOSTOLUX_DEB_MAINTAINER
    "Die Entwickler von Kostolux Pro <maintainers@users.noreply.c-seed-d3291074.example>")

if(KOSTOLUX_DEB_PACKAGE)
    if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        message(FATAL_ERROR "KOSTOLUX_DEB_PACKAGE needs CMAKE_INSTALL_PREFIX=/usr: the manual "
                            "pages name the installed paths")
    endif()
    set(kostolux_deb_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
    # The entry's date is the newest release's in the metainfo, so that the package comes out
    # the same whenever it is built.
    file(STRINGS ${PROJECT_SOURCE_DIR}/src/resources/desktop/org.kostolux.pro.metainfo.xml
         kostolux_release REGEX "<release " LIMIT_COUNT 1)
    string(REGEX MATCH "date=\"([0-9-]+)\"" kostolux_release "${kostolux_release}")
    execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_1} 12:00:00"
                    OUTPUT_VARIABLE KOSTOLUX_DEB_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    set(kostolux_deb_out ${PROJECT_BINARY_DIR}/deb)
    configure_file(packaging/deb/changelog.in ${kostolux_deb_out}/changelog.Debian @ONLY)
    execute_process(COMMAND gzip -9nf ${kostolux_deb_out}/changelog.Debian
                    COMMAND_ERROR_IS_FATAL ANY)
    install(FILES packaging/deb/copyright ${kostolux_deb_out}/changelog.Debian.gz
            DESTINATION ${kostolux_deb_doc_dir})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_CONTACT ${KOSTOLUX_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KOSTOLUX_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KOSTOLUX_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The libraries the programs link, found by dpkg-shlibdeps... The keyring's and the sound's
# libraries are loaded only when first used, from the program's modules in
# lib/<arch>/kostolux: dpkg-shlibdeps reads those modules too, so libsecret and libcanberra
# stay in Depends without being named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...and what they need without linking it. The display's 200 x 49 pixels and the dialogs
# are laid out for fonts with the metrics of Arial and Times: other fonts cut texts off.
# Without Qt's German translations the standard buttons of every box would be English.
# Qt opens the help documents with xdg-open outside of KDE and GNOME.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-translations-l10n, xdg-utils")
# A password stored for a dial-up entry goes into the user's keyring; without one it is asked
# for at every dial, so the program works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "network-manager")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "charge unit counter for dial-up Internet connections")
# CPack puts the summary on the first line: the text is the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kostolux Pro counts the telephone charge units (Gebühreneinheiten) and the cost
in DM of dial-up connections live, by the German tariffs of 1999 and 2000, in a
small always-on-top window. It warns before a unit runs out, logs one line per
connection and comes with a log viewer, a tariff chart, dial-up control over
NetworkManager and the command line calculator kostolux-rechner.

Kostolux Pro zählt die Gebühreneinheiten und Kosten in DM von Wählverbindungen
ins Internet live nach den Tarifen von 1999 und 2000, in einem kleinen Fenster
über allen anderen. Es warnt vor dem Ende einer Einheit, schreibt eine Zeile je
Verbindung ins Log und bringt eine Auswertung, eine Tarifübersicht, die
Steuerung der Wählverbindungen über NetworkManager und den Rechner
kostolux-rechner für die Befehlszeile mit.")
include(CPack)
