// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The cost limit's running sums of one log file: totals per login day of its complete entries,
// kept between reads. A file that has only grown since the last read is read from where that
// read stopped; one that was replaced (a new inode: rotated, lines deleted by the viewer),
// truncated, rewritten in place or is another file altogether is read whole again. A log of
// millions of entries then costs a few kilobytes of reading per count, not its size.

#include "log/LogStatistics.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kostolux {

class TLogFileTally final {
public:
    enum class TRead {
        Whole,    // read from the start
        Appended, // only the bytes behind the last read
        Failed    // cannot be read: the totals are empty
    };

    // Brings the totals up to the file on disk (the extension matched without regard to case).
    TRead Update(const std::filesystem::path& file);

    // Totals of the complete entries whose login date lies in the span, as SumPeriod gives them.
    TGroupTotals Sum(const TDaySpan& span) const;
    // Rows that are no complete entry, as SumPeriod lists them.
    std::int64_t UnreadableRows() const { return main_.unreadable + tail_.unreadable; }

private:
    struct TPart final {
        std::map<std::int64_t, TGroupTotals> byDay; // by day number of the login date
        std::int64_t unreadable = 0;
    };
    void Reset();
    static void CountLine(std::string_view line, TPart& part);
    // The bytes that tell whether the part already read is still the same: its first and its
    // last few kilobytes, and the byte behind it.
    bool ReadCheckBytes(int fd, std::string& head, std::string& end) const;

    bool known_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    // Complete lines read, counted from the header, and the offset behind them. The last line
    // of the file is never among them: it may be the open head of a running count, or short
    // enough to be no row, until a line follows.
    std::uint64_t lines_ = 0;
    std::uint64_t consumed_ = 0;
    std::string headCheck_, endCheck_;
    TPart main_; // the lines read
    TPart tail_; // the last line, read anew each time
};

} // namespace kostolux
