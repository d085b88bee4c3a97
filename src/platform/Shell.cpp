// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <array>
#include <fstream>
#include <unistd.h>

namespace kostolux {

namespace {

// A scheme of two letters or more, so that "C:..." stays a file name.
bool HasUrlScheme(const std::string& target) {
    const auto colon = target.find(':');
    // A colon at index 0 or 1 is refused: "C:\a.txt" has it at 1 and fails, "mailto:x" has it at 6
    // and goes on to the character check.
    if (colon == std::string::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(target[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !((i > 0) && (digit || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

class TDesktopShell final : public IShell {
public:
    bool Open(const std::string& target) override {
        if (target.empty())
            return false;
        const QString text = QString::fromStdString(target);
        const QFileInfo info(text);
        if (info.exists()) {
            // Asked before the desktop handler, which would otherwise get programs too. The
            // program starts without arguments, in its own folder.
            if (IsProgramFile(target))
                return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
            return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
        }
        if (HasUrlScheme(target))
            return OpenUrl(QUrl(text));
        if (target.rfind("www.", 0) == 0)
            return OpenUrl(QUrl(QStringLiteral("http://") + text));
        return false;
    }

private:
    static bool OpenUrl(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }
};

} // namespace

bool IsProgramFile(const std::string& fileName) {
    const QFileInfo info(QString::fromStdString(fileName));
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    if (!info.isFile() || ::access(path.constData(), X_OK) != 0)
        return false;
    std::ifstream file(path.constData(), std::ios::binary);
    std::array<char, 4> head{};
    // Two bytes settle the "#!" case, so a script of just those two bytes still counts; an empty
    // or one-byte file ends here as no program.
    if (!file.read(head.data(), 2))
        return false;
    if (head[0] == '#' && head[1] == '!')
        return true;
    // Reads on from the third byte, so a file of two or three bytes without "#!" fails the read
    // and is no program.
    return file.read(head.data() + 2, 2) && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' &&
           head[3] == 'F';
}

std::unique_ptr<IShell> CreateDesktopShell() {
    return std::make_unique<TDesktopShell>();
}

} // namespace kostolux
