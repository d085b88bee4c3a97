// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/OptionsHolder.h"

#include "core/CounterPorts.h"
#include "settings/widgets/OptionFields.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kostolux {

namespace {

// Keeps the option values until the options dialog is needed, then lets the dialog hold them.
// Before that, the accessors work on values_, use OptionFields to tell which kind of access fits a
// control, and call the hooks as the controls would. Dialog() makes the dialog, copies the values
// into it, hands over the hooks and runs the additions queued by WhenMade. Once dialog_ is set,
// the accessors forward to it.
const TOptionField* FieldOf(TCtl ctl) {
    const auto found = std::find_if(OptionFields.begin(), OptionFields.end(),
                                    [ctl](const TOptionField& f) { return f.ctl == ctl; });
    return found == OptionFields.end() ? nullptr : &*found;
}

// Accepts the nullptr that FieldOf gives for an unknown control, so callers need no check of their
// own; IsEdit does the same.
bool IsButton(const TOptionField* field) {
    return field != nullptr &&
           (field->kind == TOptionKind::Check || field->kind == TOptionKind::Radio);
}

bool IsEdit(const TOptionField* field) {
    return field != nullptr &&
           (field->kind == TOptionKind::Edit || field->kind == TOptionKind::MaskedEdit);
}

} // namespace

TOptionsHolder::TOptionsHolder(std::function<TFrmOptions*()> makeDialog)
    : makeDialog_(std::move(makeDialog)) {
    // Creates an entry for each option; no hooks are set yet, so the design values below are
    // stored without telling anyone.
    for (const TOptionField& field : OptionFields) {
        TValue& value = values_[field.ctl];
        if (field.kind == TOptionKind::MaskedEdit)
            value.text = MaskedSetting(*field.mask, nullptr);
    }
    // The dialog's design values.
    SetText(TCtl::EdtWarnZeit, "15");
    SetChecked(TCtl::RadAnalog, true);
    SetText(TCtl::EdtCPTag, "0");
    SetText(TCtl::EdtCPEinheiten, "0");
}

TOptionsHolder::~TOptionsHolder() = default;

// Returns a shared default for a missing control, so that reading never adds an entry to the map.
const TOptionsHolder::TValue& TOptionsHolder::ValueOf(TCtl ctl) const {
    static const TValue none;
    const auto found = values_.find(ctl);
    return found == values_.end() ? none : found->second;
}

// Sends the text through the mask and back, so the stored value is what the field would have kept:
// "0500" becomes "05,00" under AmountMask, and "4x0" becomes "40" under AllowanceMask. Without a
// text the result is empty.
std::string TOptionsHolder::MaskedSetting(const TFieldMask& mask, const std::string* text) {
    const QString input =
        text != nullptr ? MaskInputFromSetting(mask, QString::fromStdString(*text)) : QString();
    return SettingFromMaskDisplay(mask, MaskDisplayAfterSetText(mask, input)).toStdString();
}

// Reads the stored state, so callers must update ChkAutomatik first. The test is needed because
// calling an empty std::function throws.
void TOptionsHolder::MonitoringChanged() {
    if (hooks_.monitoringChanged)
        hooks_.monitoringChanged(Checked(TCtl::ChkAutomatik));
}

void TOptionsHolder::SetHooks(TOptionsHooks hooks) {
    // The dialog gets its copy before the move below empties the parameter.
    if (dialog_)
        dialog_->SetHooks(hooks);
    hooks_ = std::move(hooks);
}

bool TOptionsHolder::Checked(TCtl ctl) const {
    if (dialog_)
        return dialog_->Checked(ctl);
    return IsButton(FieldOf(ctl)) && ValueOf(ctl).checked;
}

void TOptionsHolder::SetChecked(TCtl ctl, bool checked) {
    if (dialog_) {
        dialog_->SetChecked(ctl, checked);
        return;
    }
    const TOptionField* field = FieldOf(ctl);
    if (!IsButton(field))
        return;
    TValue& value = values_[ctl];
    // Compared before the new value is stored, or a change could no longer be seen.
    const bool changed = value.checked != checked;
    value.checked = checked;
    // Checking RadISDN clears RadAnalog, as both are in group 2; unchecking a button leaves the
    // rest of its group alone.
    if (field->kind == TOptionKind::Radio && checked)
        for (const TOptionField& other : OptionFields)
            if (other.kind == TOptionKind::Radio && other.group == field->group && other.ctl != ctl)
                values_[other.ctl].checked = false;
    // As the dialog's handlers: on a change (toggled), and the monitoring's every time.
    if (ctl == TCtl::ChkAusblenden && changed && hooks_.startStopHiddenChanged)
        hooks_.startStopHiddenChanged(checked);
    // A change therefore calls the hook twice and a repeated value once, so the hook must tolerate
    // repeats.
    if (ctl == TCtl::ChkAutomatik) {
        if (changed)
            MonitoringChanged();
        MonitoringChanged();
    }
}

std::string TOptionsHolder::Text(TCtl ctl) const {
    if (dialog_)
        return dialog_->Text(ctl);
    return IsEdit(FieldOf(ctl)) ? ValueOf(ctl).text : std::string();
}

void TOptionsHolder::SetText(TCtl ctl, const std::string& text) {
    if (dialog_) {
        dialog_->SetText(ctl, text);
        return;
    }
    const TOptionField* field = FieldOf(ctl);
    if (!IsEdit(field))
        return;
    // A masked text is reduced to what its mask keeps; a plain one is cut as a QString, so the
    // limit counts UTF-16 units and not UTF-8 bytes.
    if (field->kind == TOptionKind::MaskedEdit)
        values_[ctl].text = MaskedSetting(*field->mask, &text);
    else
        values_[ctl].text = QString::fromStdString(text).left(EditMaxLength).toStdString();
}

int TOptionsHolder::ItemIndex(TCtl ctl) const {
    if (dialog_)
        return dialog_->ItemIndex(ctl);
    const TOptionField* field = FieldOf(ctl);
    return field != nullptr && field->kind == TOptionKind::Combo ? ValueOf(ctl).index : -1;
}

void TOptionsHolder::SetItemIndex(TCtl ctl, int index) {
    if (dialog_) {
        dialog_->SetItemIndex(ctl, index);
        return;
    }
    const TOptionField* field = FieldOf(ctl);
    if (field == nullptr || field->kind != TOptionKind::Combo)
        return;
    // An index out of range means no selection and is not clamped: SignalKindCount itself gives
    // -1.
    values_[ctl].index = index >= 0 && index < SignalKindCount ? index : -1;
}

// Derives the state from other values at each call, so no enabled flag has to be kept in step.
// Options named neither in the switch nor in the signal tables are enabled.
bool TOptionsHolder::Enabled(TCtl ctl) const {
    if (dialog_)
        return dialog_->Enabled(ctl);
    if (FieldOf(ctl) == nullptr)
        return false;
    const bool monitoring = Checked(TCtl::ChkAutomatik);
    const bool redial = Checked(TCtl::ChkRedial);
    switch (ctl) {
    case TCtl::ChkAutomatik:
        return dialUpAvailable_;
    case TCtl::ChkAutoMaxMin:
    case TCtl::ChkBeenden:
    case TCtl::ChkRedial:
        return monitoring;
    // While monitoring is on, ChkRedial enables exactly one of EdtRedial and ChkShowError; while
    // it is off, both are disabled.
    case TCtl::EdtRedial:
        return monitoring && redial;
    case TCtl::ChkShowError:
        return monitoring && !redial;
    case TCtl::RadTitleShort:
    case TCtl::RadTitleLong:
        return Checked(TCtl::ChkWindowDisplay);
    default:
        break;
    }
    // A file field needs its row to be on and its combo box set to skSoundFile: EdtSound2 also
    // needs monitoring, EdtSound does not.
    for (std::size_t i = 0; i < std::size(SignalKindCtl); ++i) {
        const bool rowOn = !SignalRowMonitored[i] || monitoring;
        if (ctl == SignalKindCtl[i])
            return rowOn;
        if (ctl == SignalFileCtl[i])
            return rowOn && ItemIndex(SignalKindCtl[i]) == skSoundFile;
    }
    return true;
}

// Has no early return, so the flag is kept here even when the dialog exists.
void TOptionsHolder::SetConnectionsPageEnabled(bool enabled) {
    if (dialog_)
        dialog_->SetConnectionsPageEnabled(enabled);
    connectionsPageEnabled_ = enabled;
}

void TOptionsHolder::SetDialUpAvailable(bool available) {
    if (dialog_) {
        dialog_->SetDialUpAvailable(available);
        return;
    }
    dialUpAvailable_ = available;
    TValue& monitoring = values_[TCtl::ChkAutomatik];
    // Losing the service while monitoring is checked calls the hook twice with false; otherwise it
    // is called once, with the unchanged state.
    if (!available && monitoring.checked) {
        monitoring.checked = false;
        MonitoringChanged();
    }
    MonitoringChanged();
}

TFrmOptions& TOptionsHolder::Dialog() {
    if (dialog_)
        return *dialog_;
    TFrmOptions* dialog = makeDialog_();
    // Handed over without the hooks: what they would tell has happened already.
    if (!dialUpAvailable_)
        dialog->SetDialUpAvailable(false);
    // dialog_ is still unset during this copy, so a call to the holder's accessors meanwhile is
    // answered from values_.
    for (const TOptionField& field : OptionFields) {
        const TValue& value = ValueOf(field.ctl);
        switch (field.kind) {
        case TOptionKind::Check:
        case TOptionKind::Radio:
            dialog->SetChecked(field.ctl, value.checked);
            break;
        case TOptionKind::Edit:
        case TOptionKind::MaskedEdit:
            dialog->SetText(field.ctl, value.text);
            break;
        case TOptionKind::Combo:
            dialog->SetItemIndex(field.ctl, value.index);
            break;
        }
    }
    dialog->SetConnectionsPageEnabled(connectionsPageEnabled_);
    dialog->SetHooks(hooks_);
    // Set before values_ is cleared, so that reads go to the dialog by the time the map is empty.
    dialog_ = dialog;
    values_.clear();
    // Runs the additions in the order they were queued. As dialog_ is set, a WhenMade call from
    // within one runs at once and does not grow the vector during the loop.
    for (const auto& add : whenMade_)
        add(*dialog_);
    whenMade_.clear();
    return *dialog_;
}

void TOptionsHolder::WhenMade(std::function<void(TFrmOptions&)> add) {
    if (dialog_)
        add(*dialog_);
    else
        whenMade_.push_back(std::move(add));
}

} // namespace kostolux
