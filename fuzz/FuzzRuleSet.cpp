// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a rule-set file: read without crash or hang; a file that reads gives units of
// at least a second and descriptions for every rule.
#include "FuzzSupport.h"
#include "core/RuleSet.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kostolux;
    const TRuleSetReading reading = ReadRuleSet(fuzz::AsText(data, size));
    if (!reading.ruleSet) {
        FUZZ_CHECK(!reading.error.message.empty());
        FUZZ_CHECK(reading.error.line >= 0);
        return 0;
    }
    const TRuleSet& set = *reading.ruleSet;
    FUZZ_CHECK(!set.name.empty());
    for (const TRuleSetRule& rule : set.rules)
        FUZZ_CHECK(!DescribeRule(set, rule).empty());
    // Moments around Easter, the year's end and midnight, short and long into a connection.
    const TDateTime moments[] = {EncodeDateTime({2000, 4, 23}, {0, 0, 0, 0}),
                                 EncodeDateTime({1999, 12, 31}, {23, 59, 59, 0}),
                                 EncodeDateTime({2026, 12, 21}, {12, 30, 0, 0})};
    for (const TDateTime moment : moments) {
        for (const std::int64_t connected : {0LL, 600LL, 100'000'000LL}) {
            const TRuleUnit unit = RuleUnitAt(set, moment, connected);
            FUZZ_CHECK(unit.seconds >= 1 && unit.seconds <= 86400);
            FUZZ_CHECK(!DescribeUnitSource(set, unit).empty());
            FUZZ_CHECK(ConnectionAmount(set, unit.price) >= set.minimumCosts);
            FormatRuleSetMoney(set, unit.price);
        }
        FUZZ_CHECK(FirstRuleUnit(set, moment).seconds >= 1);
    }
    return 0;
}
