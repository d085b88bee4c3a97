// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/widgets/OptionsHolder.h"

#include "FakeDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace kostolux {
namespace {

using test::TFakeMessages;

// One call of the settings' methods.
struct TSetChecked {
    TCtl ctl;
    bool checked;
};
struct TSetText {
    TCtl ctl;
    // Plain bytes with no check here: one script passes "\xff\xfe", which is not valid UTF-8.
    std::string text;
};
struct TSetIndex {
    TCtl ctl;
    // May lie outside the combo's items; the scripts go from -5 to 99.
    int index;
};
// The one step without a control: it concerns the dial-up service as a whole.
struct TSetDialUp {
    bool available;
};
using TStep = std::variant<TSetChecked, TSetText, TSetIndex, TSetDialUp>;

// One case of the parameterised test. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
struct TScript {
    const char* name;
    std::vector<TStep> steps;
};

// GoogleTest prints the parameter through this operator, so a failure names the script instead of
// dumping its bytes.
std::ostream& operator<<(std::ostream& out, const TScript& script) {
    return out << script.name;
}

// What the hooks were told, in order.
struct THookLog {
    // Vectors rather than a last value, so that a repeated or missing call shows up as a
    // difference too.
    std::vector<bool> hidden;
    std::vector<bool> monitoring;
    // The hooks capture this log's address: it must stay in place and outlive whatever holds them.
    TOptionsHooks Hooks() {
        TOptionsHooks hooks;
        hooks.startStopHiddenChanged = [this](bool on) { hidden.push_back(on); };
        hooks.monitoringChanged = [this](bool on) { monitoring.push_back(on); };
        return hooks;
    }
};

// A template, because the holder and the dialog are driven through methods of the same names; both
// get the identical sequence of calls.
template <class Store> void Apply(Store& store, const std::vector<TStep>& steps) {
    for (const TStep& step : steps)
        std::visit(
            [&store](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                // The last branch takes whatever is left, so a new kind of step needs its own
                // branch before it.
                if constexpr (std::is_same_v<T, TSetChecked>)
                    store.SetChecked(s.ctl, s.checked);
                else if constexpr (std::is_same_v<T, TSetText>)
                    store.SetText(s.ctl, s.text);
                else if constexpr (std::is_same_v<T, TSetIndex>)
                    store.SetItemIndex(s.ctl, s.index);
                else
                    store.SetDialUpAvailable(s.available);
            },
            step);
}

// Every control, the dialog's and the other windows' (which it ignores).
std::vector<TCtl> AllControls() {
    std::vector<TCtl> all;
    // The loop relies on RadDarstellung having the highest value; an enumerator added after it
    // would not be compared.
    for (int c = 0; c <= static_cast<int>(TCtl::RadDarstellung); ++c)
        all.push_back(static_cast<TCtl>(c));
    return all;
}

template <class A, class B> void ExpectSameSettings(const A& held, const B& dialog) {
    for (const TCtl ctl : AllControls()) {
        // The four checks read the same for each control, so the trace adds the number of the one
        // that differs.
        SCOPED_TRACE(static_cast<int>(ctl));
        EXPECT_EQ(held.Checked(ctl), dialog.Checked(ctl));
        EXPECT_EQ(held.Text(ctl), dialog.Text(ctl));
        EXPECT_EQ(held.ItemIndex(ctl), dialog.ItemIndex(ctl));
        EXPECT_EQ(held.Enabled(ctl), dialog.Enabled(ctl));
    }
}

// 40014 characters: 6 before the run of x and 8 after it. It must be defined above Scripts, whose
// initializer copies it; objects of one source file are initialized in the order of their
// definition.
const std::string LongPath = "/home/" + std::string(40000, 'x') + "/ton.wav";

// The scripts carry no expected results: a real dialog given the same steps is the reference. Each
// one starts from a new holder and a new dialog, so none depends on another.
const TScript Scripts[] = {
    {"design_values", {}},
    {"a_typical_load",
     {TSetChecked{TCtl::ChkImmerVorne, true}, TSetChecked{TCtl::ChkWindowDisplay, true},
      TSetChecked{TCtl::RadTitleLong, true}, TSetText{TCtl::EdtCPTag, "1"},
      TSetText{TCtl::EdtCPEinheiten, "400"}, TSetText{TCtl::EdtSoundTime, "05,00"},
      TSetText{TCtl::EdtSoundDM, "01:00:00"}, TSetText{TCtl::EdtRedial, "30"},
      TSetText{TCtl::EdtGridHeight, "18"}, TSetIndex{TCtl::CbxSound1, 2},
      TSetIndex{TCtl::CbxSound3, 1}, TSetChecked{TCtl::ChkAutomatik, true},
      TSetChecked{TCtl::ChkRedial, true}}},
    {"odd_texts_in_masked_fields",
     {TSetText{TCtl::EdtCPTag, "abc"}, TSetText{TCtl::EdtCPEinheiten, "123456"},
      TSetText{TCtl::EdtWarnZeit, ""}, TSetText{TCtl::EdtSoundDM, " 1:30:00"},
      TSetText{TCtl::EdtSoundTime, "5,5"}, TSetText{TCtl::EdtRedial, "9x9"},
      TSetText{TCtl::EdtGridHeight, "-1"}, TSetText{TCtl::EdtSoundDM, "99:99:99"}}},
    {"paths_beyond_latin1_and_overlong",
     {TSetText{TCtl::EdtBilanzo, "/opt/Λήψεις/bilanzo"},
      TSetText{TCtl::EdtSound, "/home/ユーザー/Загрузки/ton.wav"},
      TSetText{TCtl::EdtSound2, LongPath}, TSetText{TCtl::EdtSound3, "\xff\xfe"}}},
    {"radio_groups_set_and_cleared",
     {TSetChecked{TCtl::RadISDN, true}, TSetChecked{TCtl::RadTitleShort, true},
      TSetChecked{TCtl::RadTitleLong, true}, TSetChecked{TCtl::RadTitleLong, false},
      TSetChecked{TCtl::RadAnalog, false}}},
    {"combo_indexes_out_of_range",
     {TSetIndex{TCtl::CbxSound1, 3}, TSetIndex{TCtl::CbxSound2, -5}, TSetIndex{TCtl::CbxSound4, 99},
      TSetIndex{TCtl::CbxSound5, 2}}},
    {"monitoring_and_the_rows_it_rules",
     {TSetIndex{TCtl::CbxSound2, 2}, TSetIndex{TCtl::CbxSound5, 2},
      TSetChecked{TCtl::ChkAutomatik, true}, TSetChecked{TCtl::ChkAutomatik, true},
      TSetChecked{TCtl::ChkRedial, true}, TSetChecked{TCtl::ChkRedial, false}}},
    {"monitoring_switched_off_again",
     {TSetIndex{TCtl::CbxSound5, 2}, TSetChecked{TCtl::ChkAutomatik, true},
      TSetChecked{TCtl::ChkRedial, true}, TSetChecked{TCtl::ChkAutomatik, false}}},
    {"no_dial_up_service_then_a_load_checks_monitoring",
     {TSetChecked{TCtl::ChkAutomatik, true}, TSetDialUp{false},
      TSetChecked{TCtl::ChkAutomatik, true}, TSetChecked{TCtl::ChkRedial, true}}},
    {"start_stop_button_hidden_only_on_changes",
     {TSetChecked{TCtl::ChkAusblenden, true}, TSetChecked{TCtl::ChkAusblenden, true},
      TSetChecked{TCtl::ChkAusblenden, false}, TSetChecked{TCtl::ChkWindowDisplay, true}}},
    {"controls_of_other_windows_are_ignored",
     {TSetChecked{TCtl::MnuCityZone, true}, TSetText{TCtl::MnuTOnline, "x"},
      TSetIndex{TCtl::RadDarstellung, 1}, TSetText{TCtl::ChkJump, "1"},
      TSetIndex{TCtl::EdtBilanzo, 0}, TSetChecked{TCtl::EdtCPTag, true}}},
};

class OptionsHolderTest : public ::testing::TestWithParam<TScript> {
protected:
    // The holder's factory. The fixture keeps ownership and the holder gets a plain pointer. The
    // hooks are left empty, so a dialog made here can reach a log only through hooks that the
    // holder passes on.
    TFrmOptions* MakeDialog() {
        ++made;
        dialogs.push_back(std::make_unique<TFrmOptions>(messages, sound, shell, TOptionsHooks{}));
        return dialogs.back().get();
    }
    TFakeMessages messages;
    test::TScriptedSound sound;
    test::TFakeShell shell;
    // Declared after the fakes handed to the dialogs, so the dialogs are destroyed first.
    std::vector<std::unique_ptr<TFrmOptions>> dialogs;
    int made = 0;
};

// Before its dialog is made the holder answers as the dialog would after the same calls,
// tells the hooks the same, and hands the dialog exactly that state without telling them
// again; afterwards the dialog answers.
TEST_P(OptionsHolderTest, AnswersAsTheDialogAndHandsItsStateOver) {
    // Declared before the holder and the dialog, because their hooks point into these logs.
    THookLog heldLog, dialogLog;
    TOptionsHolder held([this] { return MakeDialog(); });
    held.SetHooks(heldLog.Hooks());
    // Its hooks handed in after it is made, as the program does.
    TFrmOptions dialog(messages, sound, shell, {});
    dialog.SetHooks(dialogLog.Hooks());

    Apply(held, GetParam().steps);
    Apply(dialog, GetParam().steps);
    // Checked straight after the steps: setting values alone must not call the factory.
    EXPECT_EQ(made, 0);
    ExpectSameSettings(held, dialog);
    EXPECT_EQ(heldLog.hidden, dialogLog.hidden);
    EXPECT_EQ(heldLog.monitoring, dialogLog.monitoring);

    // The first request makes the dialog and hands the state over.
    TFrmOptions& handedOver = held.Dialog();
    EXPECT_EQ(made, 1);
    ExpectSameSettings(handedOver, dialog);
    ExpectSameSettings(held, dialog);
    // The reference dialog was not called since the last comparison, so a hook told again during
    // the handover would leave an extra entry in heldLog.
    EXPECT_EQ(heldLog.hidden, dialogLog.hidden);
    EXPECT_EQ(heldLog.monitoring, dialogLog.monitoring);

    // From now on the dialog holds them, with the hooks handed over too.
    const std::vector<TStep> more = {
        TSetChecked{TCtl::ChkAusblenden, !dialog.Checked(TCtl::ChkAusblenden)},
        TSetChecked{TCtl::ChkAutomatik, true}, TSetText{TCtl::EdtCPTag, "15"}};
    // The first step negates the current value, so it is a change whatever the script did: after
    // the start/stop script, which leaves ChkAusblenden off, it switches it on.
    Apply(held, more);
    Apply(dialog, more);
    ExpectSameSettings(handedOver, dialog);
    // The new entries can reach heldLog only if the holder gave its hooks to the dialog, which was
    // made with empty ones.
    EXPECT_EQ(heldLog.hidden, dialogLog.hidden);
    EXPECT_EQ(heldLog.monitoring, dialogLog.monitoring);
    EXPECT_EQ(&held.Dialog(), &handedOver);
    EXPECT_EQ(made, 1);
}

INSTANTIATE_TEST_SUITE_P(Scripts, OptionsHolderTest, ::testing::ValuesIn(Scripts),
                         [](const auto& info) { return std::string(info.param.name); });

// The pages of other features join the dialog when it is made, in the order they asked,
// after the settings were handed over; a page asking later joins at once.
TEST(OptionsHolder, PagesJoinTheDialogWhenItIsMade) {
    TFakeMessages messages;
    test::TScriptedSound sound;
    test::TFakeShell shell;
    // Owned by the test and declared before the holder, so it outlives the pointer the holder
    // receives.
    std::unique_ptr<TFrmOptions> dialog;
    TOptionsHolder held([&] {
        dialog = std::make_unique<TFrmOptions>(messages, sound, shell, TOptionsHooks{});
        return dialog.get();
    });
    std::vector<std::string> joined;
    // Reads ChkJump when it is called, so the recorded text tells whether the settings had already
    // arrived in the dialog.
    held.WhenMade([&](TFrmOptions& d) {
        joined.push_back(d.Checked(TCtl::ChkJump) ? "first, after the settings" : "first");
    });
    held.WhenMade([&](TFrmOptions&) { joined.push_back("second"); });
    // Set after both pages have asked, so the first page can see it only if the handover comes
    // before the callbacks.
    held.SetChecked(TCtl::ChkJump, true);
    EXPECT_FALSE(held.Made());
    EXPECT_TRUE(joined.empty());

    TFrmOptions& made = held.Dialog();
    EXPECT_TRUE(held.Made());
    EXPECT_EQ(joined, (std::vector<std::string>{"first, after the settings", "second"}));
    // The dialog exists by now, so the callback runs within this call; comparing addresses shows
    // that it gets the same dialog.
    held.WhenMade([&](TFrmOptions& d) { joined.push_back(&d == &made ? "late" : "elsewhere"); });
    EXPECT_EQ(joined.back(), "late");
    // Asking for the dialog again must not repeat the callbacks: the three entries stay "first,
    // after the settings", "second" and "late".
    held.Dialog();
    EXPECT_EQ(joined.size(), 3u);
}

} // namespace
} // namespace kostolux
