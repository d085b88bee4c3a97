// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison's progress and its cancelling, as the statistics window drives them.
#include "log/TariffComparison.h"

#include "StatisticsFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace kostolux {
namespace {

using test::EntryAt;
using test::LineText;

class TariffComparisonRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string body;
        for (int i = 0; i < 3000; ++i) {
            char date[16];
            std::snprintf(date, sizeof date, "%02d.%02d.1999", 1 + i % 28, 1 + i / 28 % 12);
            body +=
                LineText(EntryAt(date, "08:00:00", "05:00:00", 200, "24,00", i % 5 ? 'C' : 'S'));
        }
        doc_.emplace(test::LoadBody(temp_, body));
        records_ = ReadLogRecords(*doc_, AllEntries(*doc_));
    }
    test::TTempFolder temp_;
    std::optional<TLogDocument> doc_;
    std::vector<TLogRecord> records_;
};

TEST_F(TariffComparisonRun, ProgressReachesTheTotalAndTheResultIsTheSame) {
    TComparisonRun run;
    const std::optional<TTariffComparison> result = CompareTariffs(records_, {}, run);
    ASSERT_TRUE(result);
    // 2400 City entries; the options of now are the same as five of the ten lines.
    EXPECT_EQ(run.total.load(), 2400 * 6);
    EXPECT_EQ(run.done.load(), run.total.load());
    const TTariffComparison plain = CompareTariffs(records_, {});
    ASSERT_EQ(result->lines.size(), plain.lines.size());
    for (std::size_t i = 0; i < plain.lines.size(); ++i)
        EXPECT_EQ(result->lines[i].amount, plain.lines[i].amount) << plain.lines[i].label;
    EXPECT_EQ(result->unpriced.size(), 600u);
}

TEST_F(TariffComparisonRun, ACancelledRunGivesNoResult) {
    TComparisonRun before;
    before.cancel = true;
    EXPECT_FALSE(CompareTariffs(records_, {}, before));
    EXPECT_EQ(before.done.load(), 0);

    // Cancelled from another thread once it has begun.
    TComparisonRun run;
    std::optional<TTariffComparison> result;
    std::thread counting([&] { result = CompareTariffs(records_, {}, run); });
    while (run.done.load() == 0 && run.total.load() == 0)
        std::this_thread::yield();
    run.cancel = true;
    counting.join();
    EXPECT_FALSE(result);
}

} // namespace
} // namespace kostolux
