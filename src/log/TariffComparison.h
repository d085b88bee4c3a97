// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "What would it have cost": logged entries re-priced by the charge counter, entry by entry
// with the entry's date, login and duration, under the tariff options one at a time switched
// the other way.

#include "log/LogRecord.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kostolux {

// The options in effect now, the starting point of every line.
struct TComparisonSettings final {
    bool cityWeekend = false;
    bool cityPlus = false;
    bool isdn = false;
    bool bundling = false;
    int cityPlusAllowance = 400;
    int billingDay = 1; // EdtCPTag: the CityPlus and T-Online allowances start anew on it
};

struct TComparisonLine final {
    std::string label;       // "CityPlus gebucht"
    bool current = false;    // these are the options in effect now
    std::int64_t amount = 0; // in 1/AmountUnitsPerDm DM, unpriced entries at their logged amount
    std::int64_t difference = 0; // amount less the logged total
};

struct TUnpricedEntry final {
    int row = 0;
    std::string what;   // DescribeRow
    std::string reason; // "Servicenummer: die genaue Rufnummerngasse steht nicht in der Logdatei"
    std::int64_t loggedAmount = 0;
};

struct TTariffComparison final {
    std::int64_t entries = 0;
    std::int64_t repriced = 0;
    std::int64_t logged = 0; // total as logged
    std::vector<TComparisonLine> lines;
    std::vector<TUnpricedEntry> unpriced;
};

// The lines: as logged is `logged`; then re-priced with the options now, CityWeekend booked and
// not, CityPlus booked and not, analog and ISDN line, with and without channel bundling, and
// the T-Online entries dialled as City calls without the T-Online rate. Entries are counted in
// the order of their start; the allowances begin at zero with the first entry and start anew
// with every billing period.
TTariffComparison CompareTariffs(const std::vector<TLogRecord>& records,
                                 const TComparisonSettings& settings);

// A comparison run off the window's thread: the window sets `cancel` to stop it and reads the
// progress, which the counting threads bring forward, whenever it likes.
struct TComparisonRun final {
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};  // entries re-priced, over all variants
    std::atomic<std::int64_t> total{0}; // known once the entries are sorted
};

// As above; nullopt when run.cancel was set before it finished.
std::optional<TTariffComparison> CompareTariffs(const std::vector<TLogRecord>& records,
                                                const TComparisonSettings& settings,
                                                TComparisonRun& run);

} // namespace kostolux
