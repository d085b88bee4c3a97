// SPDX-License-Identifier: GPL-3.0-or-later
// The cost limit's running sums of a log file against a full read after every kind of change
// the file sees: a count's head and tail appended, lines appended in pieces, the file cut,
// rotated, rewritten in place, lines deleted by the viewer, the file gone, another file chosen.
#include "log/LogFileTally.h"

#include "StatisticsFixture.h"
#include "log/CostLimit.h"
#include "log/LogDeletion.h"
#include "log/LogSummary.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kostolux {
namespace {

using test::EntryAt;
using test::LineText;
using TRead = TLogFileTally::TRead;

TDate D(int d, int m, int y) {
    return TDate{y, m, d};
}

const TDaySpan Spans[] = {{D(1, 1, 1999), D(31, 12, 2000)},
                          {D(15, 11, 1999), D(15, 11, 1999)},
                          {D(16, 11, 1999), D(30, 11, 1999)},
                          {D(1, 12, 1999), D(31, 12, 1999)}};

class LogFileTally : public ::testing::Test {
protected:
    void SetUp() override { Write(std::string(LogHeader) + "\r\n"); }
    void Write(const std::string& bytes) { test::WriteBytes(log_, bytes); }
    void Append(const std::string& bytes) {
        std::ofstream out(log_, std::ios::binary | std::ios::app);
        out << bytes;
    }
    // Same file, same inode: bytes overwritten at the offset.
    void Overwrite(std::size_t offset, const std::string& bytes) {
        const int fd = ::open(log_.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    // The tally brought up to the file gives what a full read of it gives.
    void ExpectLikeAFullRead(TRead expected) {
        EXPECT_EQ(tally_.Update(log_), expected);
        TLogLoadResult loaded = LoadLogDocument(log_);
        ASSERT_TRUE(loaded.document);
        const std::vector<TLogRecord> records =
            ReadLogRecords(*loaded.document, AllEntries(*loaded.document));
        for (const TDaySpan& span : Spans) {
            const TPeriodSum full = SumPeriod(records, span);
            EXPECT_EQ(tally_.Sum(span), full.totals)
                << span.first.day << "." << span.first.month << " entries "
                << tally_.Sum(span).entries << " / " << full.totals.entries;
            EXPECT_EQ(tally_.UnreadableRows(), static_cast<std::int64_t>(full.unreadable.size()));
        }
    }
    test::TTempFolder temp_;
    std::filesystem::path log_ = temp_.Path() / "K.LOG";
    TLogFileTally tally_;
};

const std::string Line1 = LineText(EntryAt("15.11.1999", "22:01:13", "00:04:30", 2, "0,24"));
const std::string Line2 = LineText(EntryAt("16.11.1999", "10:00:00", "00:30:00", 20, "2,40"));
const std::string Line3 = LineText(EntryAt("01.12.1999", "09:00:00", "01:00:00", 40, "4,80", '5'));

TEST_F(LogFileTally, ACountsHeadAndTailAndLinesInPiecesAreReadAsAppended) {
    ExpectLikeAFullRead(TRead::Whole);
    Append(Line1);
    ExpectLikeAFullRead(TRead::Appended);
    // A count begins: its head stands open, no row yet; then its tail completes it.
    Append(Line2.substr(0, 24));
    ExpectLikeAFullRead(TRead::Appended);
    Append(Line2.substr(24));
    ExpectLikeAFullRead(TRead::Appended);
    EXPECT_EQ(tally_.Sum(Spans[0]).entries, 2);
    // CR and LF of one line end written apart are one line end, no empty row between.
    Append(Line3.substr(0, Line3.size() - 1));
    ExpectLikeAFullRead(TRead::Appended);
    Append("\n");
    ExpectLikeAFullRead(TRead::Appended);
    // A damaged line, a lone CR as line end, a last line without line end that is a row.
    Append("Mo. 15.11.1999 kaputt\r" + Line1.substr(0, Line1.size() - 2));
    ExpectLikeAFullRead(TRead::Appended);
    Append("\r\n");
    ExpectLikeAFullRead(TRead::Appended);
    ExpectLikeAFullRead(TRead::Appended); // nothing new
    EXPECT_EQ(tally_.Sum(Spans[0]).entries, 4);
    EXPECT_EQ(tally_.UnreadableRows(), 1);
}

TEST_F(LogFileTally, ACutFileIsReadWhole) {
    Append(Line1 + Line2 + Line3);
    ExpectLikeAFullRead(TRead::Whole);
    const std::string all = test::ReadBytes(log_);
    ASSERT_EQ(::truncate(log_.c_str(), static_cast<off_t>(all.size() - Line3.size())), 0);
    ExpectLikeAFullRead(TRead::Whole);
    // The last line is read anew each time anyway: cutting into it loses nothing read.
    ASSERT_EQ(::truncate(log_.c_str(), static_cast<off_t>(all.size() - Line3.size() - 10)), 0);
    ExpectLikeAFullRead(TRead::Appended);
    // Cut to the header and grown again past the old length: the bytes read before are gone.
    ASSERT_EQ(::truncate(log_.c_str(), static_cast<off_t>(std::string_view(LogHeader).size() + 2)),
              0);
    Append(Line3 + Line3 + Line3);
    ExpectLikeAFullRead(TRead::Whole);
    EXPECT_EQ(tally_.Sum(Spans[3]).entries, 3);
    EXPECT_EQ(tally_.Sum(Spans[1]).entries, 0);
}

// Cut right behind a short damaged line, which then stands last and is no row; a lone CR that
// becomes a CR LF when the file is cut there and written on.
TEST_F(LogFileTally, ACutAtTheEndOfTheLinesReadIsReadWhole) {
    Append(Line1 + "kurz\r\n" + Line2);
    ExpectLikeAFullRead(TRead::Whole);
    const std::size_t behindShort = std::string_view(LogHeader).size() + 2 + Line1.size() + 6;
    ASSERT_EQ(::truncate(log_.c_str(), static_cast<off_t>(behindShort)), 0);
    ExpectLikeAFullRead(TRead::Whole);
    EXPECT_EQ(tally_.UnreadableRows(), 0);

    tally_ = TLogFileTally{};
    Write(std::string(LogHeader) + "\r\n" + Line1 + "kaputt\r" + Line2);
    ExpectLikeAFullRead(TRead::Whole);
    const std::size_t behindCr = std::string_view(LogHeader).size() + 2 + Line1.size() + 7;
    ASSERT_EQ(::truncate(log_.c_str(), static_cast<off_t>(behindCr)), 0);
    Append("\n" + Line2);
    ExpectLikeAFullRead(TRead::Whole);
    EXPECT_EQ(tally_.UnreadableRows(), 1);
}

TEST_F(LogFileTally, ARotatedFileIsReadWhole) {
    Append(Line1 + Line2);
    ExpectLikeAFullRead(TRead::Whole);
    // Moved away and a new one begun, even one longer than the old.
    std::filesystem::rename(log_, temp_.Path() / "K-1999.LOG");
    Write(std::string(LogHeader) + "\r\n" + Line3 + Line3 + Line3);
    ExpectLikeAFullRead(TRead::Whole);
    EXPECT_EQ(tally_.Sum(Spans[1]).entries, 0);
    EXPECT_EQ(tally_.Sum(Spans[3]).entries, 3);
}

TEST_F(LogFileTally, AFileRewrittenInPlaceIsReadWhole) {
    std::string body;
    for (int i = 0; i < 200; ++i) // more than the bytes checked at either end
        body += Line2;
    Append(Line1 + body + Line3 + Line1);
    ExpectLikeAFullRead(TRead::Whole);
    // The same inode and size; an amount near the start changed, then one near the end.
    const std::size_t first = std::string_view(LogHeader).size() + 2;
    Overwrite(first + 50, "9");
    ExpectLikeAFullRead(TRead::Whole);
    const std::size_t lastButOne = test::ReadBytes(log_).size() - 2 * Line1.size();
    Overwrite(lastButOne - Line3.size() + 50, "7");
    ExpectLikeAFullRead(TRead::Whole);
}

TEST_F(LogFileTally, LinesDeletedByTheViewerAreNotCountedAnyMore) {
    Append(Line1 + Line2 + Line3);
    ExpectLikeAFullRead(TRead::Whole);
    TLogLoadResult loaded = LoadLogDocument(log_);
    ASSERT_TRUE(loaded.document);
    ASSERT_TRUE(DeleteMarkedRows(*loaded.document, TRowBlock{2, 2}).message.empty());
    // Then a new entry longer than the deleted one, so the file is as long as before or more.
    Append(Line3 + Line3);
    ExpectLikeAFullRead(TRead::Whole);
    EXPECT_EQ(tally_.Sum(Spans[2]).entries, 0);
    EXPECT_EQ(tally_.Sum(Spans[3]).entries, 3);
}

TEST_F(LogFileTally, AFileGoneOrNoFileHasNoTotals) {
    Append(Line1);
    ExpectLikeAFullRead(TRead::Whole);
    std::filesystem::remove(log_);
    EXPECT_EQ(tally_.Update(log_), TRead::Failed);
    EXPECT_EQ(tally_.Sum(Spans[0]), TGroupTotals{});
    std::filesystem::create_directory(log_);
    EXPECT_EQ(tally_.Update(log_), TRead::Failed);
    std::filesystem::remove(log_);
    Write(std::string(LogHeader) + "\r\n" + Line2);
    ExpectLikeAFullRead(TRead::Whole);
}

// The limit over a run: the file chosen changes, one is replaced, one appears later.
TEST_F(LogFileTally, TheCostLimitFollowsTheFilesChosen) {
    const auto other = temp_.Path() / "B.LOG";
    test::WriteBytes(other, std::string(LogHeader) + "\r\n" + Line3);
    Append(Line1);
    std::vector<std::filesystem::path> chosen{log_};
    TCostLimit limit([&] { return chosen; });
    const auto monthUsed = [&](const TDate& today) {
        limit.Refresh();
        limit.Update(today, std::nullopt);
        EXPECT_EQ(limit.LogSums().used, SumLogFiles(chosen, today, 1).used);
        return limit.Used()[static_cast<int>(TLimitPeriod::Month)].amount;
    };
    EXPECT_EQ(monthUsed(D(20, 11, 1999)), 24 * AmountUnitsPerDm / 100);
    Append(Line2);
    EXPECT_EQ(monthUsed(D(20, 11, 1999)), 264 * AmountUnitsPerDm / 100);
    chosen = {other};
    EXPECT_EQ(monthUsed(D(20, 11, 1999)), 0);
    EXPECT_EQ(monthUsed(D(2, 12, 1999)), 480 * AmountUnitsPerDm / 100);
    // The first file, replaced while it was not chosen, then chosen beside the other.
    Write(std::string(LogHeader) + "\r\n" + Line3);
    chosen = {log_, other};
    EXPECT_EQ(monthUsed(D(2, 12, 1999)), 960 * AmountUnitsPerDm / 100);
    std::filesystem::remove(other);
    EXPECT_EQ(monthUsed(D(2, 12, 1999)), 480 * AmountUnitsPerDm / 100);
    const std::vector<std::string> failures = limit.TakeNewFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("\"B.LOG\""), std::string::npos) << failures[0];
}

} // namespace
} // namespace kostolux
