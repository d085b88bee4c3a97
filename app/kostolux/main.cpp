// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontSetUp.h"
#include "platform/RuntimeFolder.h"
#include "platform/SingleInstance.h"
#include "platform/WindowSystem.h"
#include "resources/Resources.h"
#include "resources/Translations.h"
#include "settings/ProgramFolder.h"
#include "ui/Kostolux.h"
#include "ui/QtMessages.h"

#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(SignalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the program the way "Beenden" does once it is confirmed, without
// waiting for anyone: open boxes are closed, failures told without holding the end.
void RouteTerminationSignals(kostolux::TKostolux& program, QObject* parent) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [&program] {
        char byte;
        [[maybe_unused]] const auto got = read(SignalPipe[0], &byte, 1);
        program.EndOnSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool HasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--version")) {
        std::printf("Kostolux Pro %s\n", KOSTOLUX_VERSION);
        return 0;
    }
    if (HasArgument(argc, argv, "--help")) {
        std::printf("Aufruf: kostolux [/L:LOGDATEI] [/I:INIDATEI] [/V:VERBINDUNG]\n"
                    "  /L:  Logdatei im Programmordner (Endung .LOG)\n"
                    "  /I:  Inidatei im Programmordner (Endung .INI)\n"
                    "  /V:  DFÜ-Verbindung, die nach dem Start gewählt wird\n"
                    "  --version, --help\n");
        return 0;
    }
    // The box of a failure at an end that did not wait for it: a process of its own.
    if (argc == 3 && std::strcmp(argv[1], "--fehlermeldung") == 0) {
        const kostolux::TPrivateRuntimeFolder runtime;
        kostolux::ChooseWindowSystem();
        QApplication app(argc, argv);
        QApplication::setApplicationName("Kostolux Pro");
        kostolux::InstallGermanQtTranslations(app);
        kostolux::InitResources();
        kostolux::TQtMessages(nullptr).Error(argv[2]);
        return 0;
    }
    // A second copy ends at once, before it reads or writes anything.
    const kostolux::TSingleInstance guard("Kostolux Pro");
    if (!guard.Acquired()) {
        std::fprintf(stderr, "Kostolux Pro läuft bereits (eine Kopie je Benutzer, auch auf einem "
                             "anderen Bildschirm); diese Kopie endet.\n");
        return 0;
    }
    if (!guard.Locked())
        std::fprintf(stderr, "Kostolux Pro: Kein eigener, privater Ordner für die Sperre gegen "
                             "eine zweite Kopie; das Programm läuft ohne sie.\n");

    // After the guard, which looks for the lock of another copy in the session's own folder.
    const kostolux::TPrivateRuntimeFolder runtime;
    kostolux::ChooseWindowSystem();
    kostolux::TFontSetUpAhead fonts;
    QApplication app(argc, argv);
    fonts.Wait();
    QApplication::setApplicationName("Kostolux Pro");
    QApplication::setDesktopFileName("kostolux");
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    kostolux::InstallGermanQtTranslations(app);
    kostolux::InitResources();

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const auto paths =
        kostolux::ResolveProgramFolder(QCoreApplication::applicationFilePath().toStdString());
    kostolux::TKostolux program(paths, arguments);
    RouteTerminationSignals(program, &app);
    // The end of the desktop session takes the same path.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&program](QSessionManager&) { program.EndOnSignal(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [&program] { program.Shutdown(); });
    if (!program.StartUp())
        return 1;
    // A termination signal during a box of the start-up (the crash notice of the log) has
    // already ended the program orderly; its quit came before the loop ran.
    if (program.ShutDownDone())
        return 0;
    return app.exec();
}
