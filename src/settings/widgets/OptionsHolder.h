// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The options as the program reads and writes them from start-up on, and the options dialog,
// which is made only when it is first needed: building its pages took a third of the time to
// the first window, and most runs never show it. Until then the values are held here with
// the dialog's own rules (masks, radio groups, combo ranges, enabled states, the handlers'
// hooks); once it is made, they are handed to it and it holds them.

#include "settings/Controls.h"
#include "settings/widgets/FrmOptions.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kostolux {

class TOptionsHolder final {
public:
    // makeDialog builds the dialog (owned by its Qt parent) with no hooks.
    explicit TOptionsHolder(std::function<TFrmOptions*()> makeDialog);
    ~TOptionsHolder();
    TOptionsHolder(const TOptionsHolder&) = delete;
    TOptionsHolder& operator=(const TOptionsHolder&) = delete;

    // The same meaning as the dialog's methods of these names.
    void SetHooks(TOptionsHooks hooks);
    bool Checked(TCtl ctl) const;
    void SetChecked(TCtl ctl, bool checked);
    std::string Text(TCtl ctl) const;
    void SetText(TCtl ctl, const std::string& text);
    int ItemIndex(TCtl ctl) const;
    void SetItemIndex(TCtl ctl, int index);
    bool Enabled(TCtl ctl) const;
    void SetConnectionsPageEnabled(bool enabled);
    void SetDialUpAvailable(bool available);

    // Makes the dialog if need be; then run the functions given to WhenMade, in order.
    TFrmOptions& Dialog();
    bool Made() const { return dialog_ != nullptr; }
    // For the pages that live in the dialog: run once it is made (at once if it is).
    void WhenMade(std::function<void(TFrmOptions&)> add);

private:
    struct TValue final {
        bool checked = false;
        std::string text;
        int index = -1;
    };
    const TValue& ValueOf(TCtl ctl) const;
    // What a field with the mask keeps of text (nullptr: of a field never set), as the
    // dialog's QLineEdit would.
    static std::string MaskedSetting(const TFieldMask& mask, const std::string* text);
    void MonitoringChanged();

    std::function<TFrmOptions*()> makeDialog_;
    TFrmOptions* dialog_ = nullptr;
    TOptionsHooks hooks_;
    std::vector<std::function<void(TFrmOptions&)>> whenMade_;
    std::unordered_map<TCtl, TValue> values_;
    bool dialUpAvailable_ = true;
    bool connectionsPageEnabled_ = false;
};

} // namespace kostolux
