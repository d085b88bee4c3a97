// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Dialogs.h"

#include <QObject>
#include <deque>
#include <functional>
#include <string>

namespace kostolux {

// The program's boxes, so that none of them holds the tick or the end up.
//
// A box asked for while the tick is under way is shown once the tick has returned: its
// event loop would otherwise run inside the tick, which then stands still. At an end that
// nobody waits at (a termination signal), a failure goes to the standard error output and
// to a box of its own process.
class TProgramMessages final : public QObject, public IMessages {
public:
    TProgramMessages(IMessages& boxes, std::function<bool()> deferNow, QObject* parent = nullptr);

    void Error(const std::string& text) override;
    void Information(const std::string& text) override;
    bool Confirm(const std::string& text) override { return boxes_.Confirm(text); }

    // A message whose source makes its earlier ones void (the cost limit's levels): it takes
    // the place of one not yet shown, and one still open is closed for it.
    void InformationOf(const std::string& source, const std::string& text);
    // Closes the box open now; set where the boxes are windows that can be closed.
    std::function<void()> closeShown;

    void SetEndingUnattended(bool ending) { endingUnattended_ = ending; }
    // Boxes not yet shown.
    std::size_t Pending() const { return pending_.size(); }

private:
    struct TBox {
        bool information;
        std::string text;
        std::string source; // empty: none
    };
    void Show(const TBox& box);
    void ShowPending();

    IMessages& boxes_;
    std::function<bool()> deferNow_;
    std::deque<TBox> pending_;
    bool showing_ = false;
    std::string shownSource_;
    bool endingUnattended_ = false;
};

// Shows an error box in a process of its own, which the program's end does not take along;
// nothing where there is no desktop to show it on.
void ShowDetachedErrorBox(const std::string& text);

} // namespace kostolux
