// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DeferredDialUp.h"

#include "FakeDialUp.h"

#include <functional>
#include <gtest/gtest.h>

namespace kostolux::test {
namespace {

// Checks that a dial-up object connects its real service on first use and then forwards calls to
// it. The connect callback runs inside that first call and hands the service over through Attach;
// calls after it go to the attached fake. Without an attached service the object gives neutral
// answers, and an Attach made early makes the callback unnecessary.
struct TFirstUseCase {
    const char* what;
    std::function<void(IDialUp&)> use;
};

void PrintTo(const TFirstUseCase& c, std::ostream* out) {
    *out << c.what;
}

class DeferredDialUpFirstUse : public ::testing::TestWithParam<TFirstUseCase> {};

// Whatever comes first connects the service, once; the connect already lists through the
// object it connects, and every call reaches the service attached.
TEST_P(DeferredDialUpFirstUse, ConnectsOnceAndReachesTheService) {
    auto owned = std::make_unique<TFakeDialUp>();
    // Taken before the pointer moves away: moving it changes the owner but not the fake's address,
    // so the records stay readable here while the object under test owns it.
    TFakeDialUp& service = *owned;
    service.entries = std::vector<std::string>{"T-DSL"};
    service.Add("T-DSL", true, DialErrorNone);
    int connects = 0;
    std::optional<std::vector<std::string>> listedWhileConnecting;
    // The callback needs the object it is passed to, which does not exist yet. It captures this
    // pointer by reference and reads it when it runs, so the pointer must be set before the first
    // use.
    TDeferredDialUp* self = nullptr;
    TDeferredDialUp dialUp([&] {
        ++connects;
        self->Attach(std::move(owned));
        // A call from inside the running connect must find the service just attached and must not
        // start a second connect.
        listedWhileConnecting = self->Entries();
    });
    self = &dialUp;
    EXPECT_FALSE(dialUp.Attached());

    GetParam().use(dialUp);
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(dialUp.Attached());
    EXPECT_EQ(listedWhileConnecting, (std::vector<std::string>{"T-DSL"}));
    ASSERT_EQ(dialUp.ActiveConnections().size(), 1u);
    EXPECT_TRUE(dialUp.Status(100).connected);
    dialUp.Dial("T-DSL", "anna", "geheim");
    dialUp.HangUp(100);
    EXPECT_EQ(connects, 1);
    ASSERT_FALSE(service.dials.empty());
    // The last dial is looked at, not the number of dials, because the "dial" case has already
    // dialled once as user x.
    EXPECT_EQ(service.dials.back().user, "anna");
    EXPECT_FALSE(service.hangUps.empty());
    EXPECT_EQ(dialUp.ErrorText(691), "Zugriff verweigert.");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DeferredDialUpFirstUse,
    ::testing::Values(TFirstUseCase{"entries", [](IDialUp& d) { d.Entries(); }},
                      TFirstUseCase{"poll", [](IDialUp& d) { d.ActiveConnections(); }},
                      TFirstUseCase{"status", [](IDialUp& d) { d.Status(100); }},
                      TFirstUseCase{"dial", [](IDialUp& d) { d.Dial("T-DSL", "x", "y"); }},
                      TFirstUseCase{"hangUp", [](IDialUp& d) { d.HangUp(100); }},
                      TFirstUseCase{"running", [](IDialUp& d) { d.ServiceRunning(); }}),
    [](const auto& info) { return std::string(info.param.what); });

// A connect that attaches nothing leaves no dial-up networking: no entries, nothing
// connected, nothing said to be stopped; it is not tried again, and a later attach counts.
TEST(DeferredDialUp, WithoutAServiceAnswersAsNoDialUpNetworking) {
    int connects = 0;
    TDeferredDialUp dialUp([&] { ++connects; });
    EXPECT_EQ(dialUp.Entries(), std::nullopt);
    EXPECT_TRUE(dialUp.ActiveConnections().empty());
    EXPECT_FALSE(dialUp.Status(1).connected);
    EXPECT_TRUE(dialUp.ServiceRunning());
    // With no service to ask, the text comes from the general DialErrorText table.
    EXPECT_EQ(dialUp.ErrorText(DialErrorBusy), DialErrorText(DialErrorBusy));
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(dialUp.Attached());

    auto service = std::make_unique<TFakeDialUp>();
    service->entries = std::vector<std::string>{"Büro"};
    dialUp.Attach(std::move(service));
    EXPECT_EQ(dialUp.Entries(), (std::vector<std::string>{"Büro"}));
    EXPECT_EQ(connects, 1);
}

// Attached before anyone asks: the connect never runs.
TEST(DeferredDialUp, AttachedBeforeTheFirstUseNeverConnects) {
    int connects = 0;
    TDeferredDialUp dialUp([&] { ++connects; });
    dialUp.Attach(std::make_unique<TFakeDialUp>());
    dialUp.ActiveConnections();
    dialUp.Entries();
    EXPECT_EQ(connects, 0);
}

} // namespace
} // namespace kostolux::test
