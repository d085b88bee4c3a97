// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogFileTally.h"

#include "core/FileIo.h"
#include "log/LogDocument.h"
#include "log/LogFiles.h"
#include "log/LogRecord.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace {

constexpr std::size_t CheckBytes = 4096;
constexpr std::size_t BlockBytes = 256 * 1024;

// Reads up to size bytes at offset; false on an error.
bool ReadAt(int fd, std::uint64_t offset, std::size_t size, std::string& into) {
    into.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, into.data() + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    into.resize(got);
    return true;
}

std::int64_t DayNumber(const TDate& d) {
    return EncodeDate(d.year, d.month, d.day);
}

void Add(TGroupTotals& to, const TGroupTotals& t) {
    to.entries += t.entries;
    to.seconds += t.seconds;
    to.units += t.units;
    to.amount += t.amount;
}

// Length of the line end at text[at], a CR or LF (a CR LF, a LF or a lone CR); nullopt when a
// CR stands last, so it is not yet known whether a LF follows.
std::optional<std::size_t> LineEndAt(std::string_view text, std::size_t at, bool atEof) {
    if (text[at] == '\n')
        return 1;
    if (at + 1 < text.size())
        return text[at + 1] == '\n' ? 2 : 1;
    return atEof ? std::optional<std::size_t>(1) : std::nullopt;
}

} // namespace

void TLogFileTally::Reset() {
    known_ = false;
    device_ = inode_ = 0;
    lines_ = 0;
    consumed_ = 0;
    headCheck_.clear();
    endCheck_.clear();
    main_ = {};
    tail_ = {};
}

void TLogFileTally::CountLine(std::string_view line, TPart& part) {
    const TLogRecord r = ReadLogRecordLine(line, 0);
    if (!r.Complete()) {
        ++part.unreadable;
        return;
    }
    TGroupTotals& day = part.byDay[DayNumber(*r.date)];
    ++day.entries;
    day.seconds += *r.durationSeconds;
    day.units += *r.units;
    day.amount += *r.amount;
}

bool TLogFileTally::ReadCheckBytes(int fd, std::string& head, std::string& end) const {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(consumed_, CheckBytes));
    // The byte behind the lines read belongs to the check: it decided where the last of them
    // ended (a CR alone or a CR LF), and a file cut right behind them makes their last line the
    // file's last, which is no row when it is short.
    return ReadAt(fd, 0, n, head) && ReadAt(fd, consumed_ - n, n + 1, end) && head.size() == n &&
           end.size() >= n;
}

TLogFileTally::TRead TLogFileTally::Update(const std::filesystem::path& file) {
    const TReadDescriptor fd(FindFileAnyExtensionCase(file));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Reset();
        return TRead::Failed;
    }
    bool appended = known_ && static_cast<std::uint64_t>(st.st_dev) == device_ &&
                    static_cast<std::uint64_t>(st.st_ino) == inode_ &&
                    static_cast<std::uint64_t>(st.st_size) >= consumed_;
    if (appended) {
        std::string head, end;
        appended = ReadCheckBytes(fd.Get(), head, end) && head == headCheck_ && end == endCheck_;
    }
    if (!appended)
        Reset();
    tail_ = {};

    // Every line with bytes behind it is counted for good; the last one waits in `pending`
    // until the end of the file.
    std::string pending;
    std::string block;
    std::uint64_t offset = consumed_;
    for (;;) {
        if (!ReadAt(fd.Get(), offset, BlockBytes, block)) {
            Reset();
            return TRead::Failed;
        }
        offset += block.size();
        const bool eof = block.empty();
        pending += block;
        const std::string_view text(pending);
        std::size_t start = 0;
        for (std::size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
             i = text.find_first_of("\r\n", i)) {
            const std::optional<std::size_t> end = LineEndAt(text, i, eof);
            if (!end || i + *end >= text.size())
                break; // the last line so far
            if (lines_ > 0)
                CountLine(text.substr(start, i - start), main_);
            ++lines_;
            consumed_ += i + *end - start;
            start = i + *end;
            i = start;
        }
        pending.erase(0, start);
        if (eof)
            break;
    }
    std::string_view last(pending);
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r'))
        last.remove_suffix(1);
    if (lines_ > 0 && last.size() >= ShortestShownLastLine)
        CountLine(last, tail_);

    if (!ReadCheckBytes(fd.Get(), headCheck_, endCheck_)) {
        Reset();
        return TRead::Failed;
    }
    known_ = true;
    device_ = static_cast<std::uint64_t>(st.st_dev);
    inode_ = static_cast<std::uint64_t>(st.st_ino);
    return appended ? TRead::Appended : TRead::Whole;
}

TGroupTotals TLogFileTally::Sum(const TDaySpan& span) const {
    TGroupTotals sum;
    const std::int64_t first = DayNumber(span.first), last = DayNumber(span.last);
    for (const TPart* part : {&main_, &tail_})
        for (auto it = part->byDay.lower_bound(first); it != part->byDay.end() && it->first <= last;
             ++it)
            Add(sum, it->second);
    return sum;
}

} // namespace kostolux
