// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramMessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace kostolux {

namespace {

// While the reason to wait lasts (a dialog of the tick is open), look again now and then
// rather than spin.
constexpr int RetryMs = 200;

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

// Keeps only a reference to boxes, which must therefore outlive this object; deferNow is called
// unchecked and must not be empty.
TProgramMessages::TProgramMessages(IMessages& boxes, std::function<bool()> deferNow,
                                   QObject* parent)
    : QObject(parent), boxes_(boxes), deferNow_(std::move(deferNow)) {}

void TProgramMessages::Error(const std::string& text) {
    Show({false, text, {}});
}

void TProgramMessages::Information(const std::string& text) {
    Show({true, text, {}});
}

void TProgramMessages::InformationOf(const std::string& source, const std::string& text) {
    // A box still waiting for the same source keeps its place in the queue and only gets the newer
    // text.
    for (TBox& waiting : pending_) {
        if (waiting.source == source) {
            waiting.text = text;
            return;
        }
    }
    if (showing_ && shownSource_ == source && closeShown && !endingUnattended_) {
        // Queued at the front before closing, so that the loop in ShowPending takes the new text
        // next, once the outdated box returns.
        pending_.push_front({true, text, source});
        closeShown();
        return;
    }
    Show({true, text, source});
}

void TProgramMessages::Show(const TBox& box) {
    // With nobody to answer, nothing is queued: the text goes to stderr, and an error also gets a
    // box in a process of its own.
    if (endingUnattended_) {
        std::fprintf(stderr, "kostolux: %s\n", OneLine(box.text).c_str());
        if (!box.information)
            ShowDetachedErrorBox(box.text);
        return;
    }
    // A failure that repeats while its first box waits (a line still listed with its error
    // at the next poll) is told once.
    const bool waiting = std::any_of(pending_.begin(), pending_.end(), [&](const TBox& b) {
        return b.information == box.information && b.text == box.text;
    });
    if (waiting)
        return;
    pending_.push_back(box);
    // The loop in ShowPending is still running further up the stack and will reach the new box.
    if (showing_)
        return;
    // Shown at once only if nothing waits ahead of it. With a second box queued, the timer started
    // for the first shows both in order.
    if (!deferNow_() && pending_.size() == 1) {
        ShowPending();
        return;
    }
    if (pending_.size() == 1)
        QTimer::singleShot(0, this, [this] { ShowPending(); });
}

void TProgramMessages::ShowPending() {
    if (showing_ || pending_.empty())
        return;
    // The boxes stay queued, and the question is put again every RetryMs until deferNow_ returns
    // false.
    if (deferNow_()) {
        QTimer::singleShot(RetryMs, this, [this] { ShowPending(); });
        return;
    }
    // One after the other, each answered before the next.
    showing_ = true;
    while (!pending_.empty()) {
        // A copy, since pop_front destroys the element and calls made while the box is open may
        // change the queue.
        const TBox box = pending_.front();
        pending_.pop_front();
        // The unattended end can begin while boxes still wait; Show then reports the remaining
        // ones without blocking.
        if (endingUnattended_) {
            showing_ = false;
            Show(box);
            showing_ = true;
            continue;
        }
        shownSource_ = box.source;
        if (box.information)
            boxes_.Information(box.text);
        else
            boxes_.Error(box.text);
        shownSource_.clear();
    }
    showing_ = false;
}

void ShowDetachedErrorBox(const std::string& text) {
    const QString platform = QGuiApplication::platformName();
    // On these platforms there is no screen to show a box on.
    if (platform.isEmpty() || platform == "offscreen" || platform == "minimal")
        return;
    // Detached, so the box can outlast this process and does not hold up its end.
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--fehlermeldung"), QString::fromStdString(text)});
}

} // namespace kostolux
