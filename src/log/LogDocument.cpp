// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogDocument.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "log/LogFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace fs = std::filesystem;

namespace {

// 0-based index of the 54th character, the decimal separator of a right-aligned amount.
constexpr std::size_t AmountPointIndex = 53;

// Device and inode tell a file put in place under the same name from the old one; size and time
// show a change to the file itself. The time is one number in nanoseconds: 5 s and 20 ns become
// 5000000020.
TFileStamp StampFrom(const struct stat& st) {
    TFileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

// Bytes below 0x80 mean the same in Windows-1252 and UTF-8, so text that passes can be shown
// without conversion.
bool IsAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// Keeps a view and copies nothing: the bytes must outlive the cell, and they must be ASCII because
// no conversion follows.
TCellText TCellText::View(std::string_view ascii) {
    TCellText cell;
    cell.view_ = ascii;
    return cell;
}

// The cell owns this text, so it does not depend on the document's bytes. The flag records which
// of the two members holds the text.
TCellText TCellText::Converted(std::string utf8) {
    TCellText cell;
    cell.owned_ = std::move(utf8);
    cell.converted_ = true;
    return cell;
}

namespace {

// Calls fn(start, end) for every line of text, end behind its line end.
template <class TFn> void ScanLines(std::string_view text, TFn&& fn) {
    const char* const data = text.data();
    const char* const end = data + text.size();
    // Without a further LF the answer is the end of the text, so a last line with no line end
    // needs no case of its own.
    const auto nextLf = [end](const char* from) {
        const void* found = std::memchr(from, '\n', static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    // CR LF, a lone LF and a lone CR all end a line: "a\r\nb\rc\n" gives the ranges 0-3, 3-5 and
    // 5-7. Empty text gives no call.
    const char* p = data;
    const char* lf = p < end ? nextLf(p) : end;
    while (p < end) {
        const char* const begin = p;
        // Both searches run over the line's own bytes only, with the library's fast memchr.
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(lf - p));
        if (cr) {
            const char* c = static_cast<const char*>(cr);
            // The bounds test comes first, since a CR may be the last byte of the text.
            p = (c + 1 < end && c[1] == '\n') ? c + 2 : c + 1;
        } else {
            p = lf < end ? lf + 1 : end;
        }
        // The LF found stays valid until the scan has passed it. Searching anew per line would run
        // to the end of the text again and again where lines end with CR alone.
        if (lf < p && p < end)
            lf = nextLf(p);
        fn(static_cast<std::uint64_t>(begin - data), static_cast<std::uint64_t>(p - data));
    }
}

} // namespace

std::vector<std::uint64_t> FindLineStarts(std::string_view text) {
    std::vector<std::uint64_t> starts;
    // Entries are about 70 bytes long; the table is trimmed at the end.
    starts.reserve(text.size() / 64 + 2);
    ScanLines(text, [&starts](std::uint64_t begin, std::uint64_t) { starts.push_back(begin); });
    // The text's size closes the table, so the end of a line is the start of the next entry:
    // "ab\ncd" gives 0, 3, 5. Empty text gives a single 0.
    starts.push_back(text.size());
    starts.shrink_to_fit();
    return starts;
}

TLineIndex TLineIndex::Of(std::string_view text) {
    // Counted first, so that the tables are allocated once at their size: a growing table would
    // for a while need twice its room.
    std::size_t lines = 0;
    std::size_t longLines = 0;
    ScanLines(text, [&](std::uint64_t begin, std::uint64_t end) {
        ++lines;
        longLines += end - begin >= LongLine ? 1 : 0;
    });
    TLineIndex index;
    index.size_ = text.size();
    index.lengths_.reserve(lines);
    index.blockStarts_.reserve(lines / BlockLines + 1);
    index.longLines_.reserve(longLines);
    ScanLines(text, [&](std::uint64_t begin, std::uint64_t end) {
        if (index.lengths_.size() % BlockLines == 0)
            index.blockStarts_.push_back(begin);
        const std::uint64_t length = end - begin;
        // LongLine doubles as the marker for a length kept in the side table, so a line of exactly
        // that length goes there too. Lines are scanned in order, which leaves the side table
        // sorted by line number, as the binary search in Length needs.
        if (length >= LongLine) {
            index.longLines_.emplace_back(index.lengths_.size(), length);
            index.lengths_.push_back(LongLine);
        } else {
            index.lengths_.push_back(static_cast<std::uint8_t>(length));
        }
    });
    return index;
}

// The index must be below the line count; it is not checked here.
std::uint64_t TLineIndex::Length(std::size_t i) const {
    const std::uint8_t length = lengths_[i];
    if (length != LongLine)
        return length;
    // The search result is used without a test because Of adds a side entry for each marker it
    // stores.
    const auto found =
        std::lower_bound(longLines_.begin(), longLines_.end(), static_cast<std::uint64_t>(i),
                         [](const std::pair<std::uint64_t, std::uint64_t>& entry,
                            std::uint64_t line) { return entry.first < line; });
    return found->second;
}

// An index behind the last line gives the text's size. NewContent in the deletion relies on this:
// when the block reaches the last line, the rest behind it is empty.
std::uint64_t TLineIndex::Start(std::size_t i) const {
    if (i >= lengths_.size())
        return size_;
    const std::size_t block = i / BlockLines;
    std::uint64_t at = blockStarts_[block];
    for (std::size_t j = block * BlockLines; j < i; ++j)
        at += Length(j);
    return at;
}

std::string_view TLineIndex::WithoutLineEnd(std::string_view line) {
    // A line holds no CR or LF of its own, so every one at its end belongs to the line end.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The text must be laid out as the one the index was built from, since the index holds positions
// and no characters.
std::string_view TLineIndex::Line(std::string_view text, std::size_t i) const {
    if (i >= lengths_.size())
        return {};
    return WithoutLineEnd(text.substr(Start(i), Length(i)));
}

std::size_t TLineIndex::MemoryBytes() const {
    return blockStarts_.capacity() * sizeof(std::uint64_t) + lengths_.capacity() +
           longLines_.capacity() * sizeof(longLines_[0]);
}

std::string_view LineAt(std::string_view text, const std::vector<std::uint64_t>& starts,
                        std::size_t index) {
    // The last entry of starts is the end of the text and no line: with 0, 3, 5 the valid indexes
    // are 0 and 1.
    if (index + 1 >= starts.size())
        return {};
    const std::size_t begin = starts[index];
    std::size_t end = starts[index + 1];
    // A line holds no CR or LF of its own, so every one at its end belongs to the line end.
    while (end > begin && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

// starts must hold at least its closing entry, as FindLineStarts ensures, or the subtraction
// wraps. Just the last line can be left out; a short line further up still counts.
std::size_t ShownLineCount(std::string_view text, const std::vector<std::uint64_t>& starts) {
    const std::size_t lines = starts.size() - 1;
    if (lines > 0 && LineAt(text, starts, lines - 1).size() < ShortestShownLastLine)
        return lines - 1;
    return lines;
}

std::optional<TFileStamp> StampOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return StampFrom(st);
}

std::optional<TLogFileBytes> ReadLogFileBytes(const fs::path& path) {
    const TReadDescriptor fd(path);
    if (fd.Get() < 0)
        return std::nullopt;
    // Asking the open descriptor ties the stamp to the very file that is read, even if the name is
    // given to another one meanwhile. Folders, pipes and devices are refused.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    try {
        TLogFileBytes file;
        file.stamp = StampFrom(st);
        // The spare byte lets the final read report the end without enlarging the buffer: 100
        // bytes get room for 101, and the next read asks for 1 and gets 0. An empty file also gets
        // a buffer that way.
        std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
        file.bytes = std::make_unique_for_overwrite<char[]>(capacity);
        for (;;) {
            if (file.size == capacity) {
                // The file grew while it was read; the stamp then no longer matches it.
                const std::size_t larger = capacity + capacity / 2 + 4096;
                auto grown = std::make_unique_for_overwrite<char[]>(larger);
                std::memcpy(grown.get(), file.bytes.get(), file.size);
                file.bytes = std::move(grown);
                capacity = larger;
            }
            const ssize_t n = ::read(fd.Get(), file.bytes.get() + file.size, capacity - file.size);
            if (n < 0) {
                // A signal that interrupts the read is no failure; the same piece is asked for
                // again.
                if (errno == EINTR)
                    continue;
                return std::nullopt;
            }
            if (n == 0)
                break;
            file.size += static_cast<std::size_t>(n);
        }
        return file;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

struct TLogDocumentLoader final {
    static TLogLoadResult Load(const fs::path& requested) {
        // The document keeps the path that was found, which may differ from the requested one in
        // the case of its extension. Deletion then works on that file.
        const fs::path path = FindFileAnyExtensionCase(requested);
        std::optional<TLogFileBytes> file = ReadLogFileBytes(path);
        if (!file)
            return TLogLoadResult{std::nullopt, LogReadError};
        try {
            TLogDocument doc;
            doc.path_ = path;
            doc.stamp_ = file->stamp;
            // The size becomes the number of bytes really read; DeleteMarkedRows later holds the
            // size of its scratch copy against it.
            doc.stamp_.size = file->size;
            doc.size_ = file->size;
            doc.bytes_ = std::move(file->bytes);
            // Taken after the move, because file->bytes is empty from then on.
            const std::string_view text(doc.bytes_.get(), doc.size_);
            doc.lines_ = TLineIndex::Of(text);
            const std::size_t lines = doc.lines_.LineCount();
            // Rows are numbered with int, so the count has to fit before it is cast below.
            if (lines >= static_cast<std::size_t>(INT_MAX))
                return TLogLoadResult{std::nullopt, LogReadError};
            // Files written with a decimal point show and sum as if written with the comma.
            // Only the copy in memory changes.
            doc.lines_.ForEachLine(
                text, 0, lines == 0 ? 0 : lines - 1, [&](std::size_t, std::string_view line) {
                    // The line is a read-only view into bytes_, so its offset is worked out to
                    // write there. One byte replaces another, and the line index stays valid.
                    if (line.size() > AmountPointIndex && line[AmountPointIndex] == '.')
                        doc.bytes_[static_cast<std::size_t>(line.data() - doc.bytes_.get()) +
                                   AmountPointIndex] = ',';
                });
            std::size_t shown = lines;
            if (lines > 0 && doc.lines_.Line(text, lines - 1).size() < ShortestShownLastLine)
                --shown;
            // Row 0, the header, exists even for an empty file; RawLine(0) then finds no such line
            // and gives empty text.
            doc.rowCount_ = std::max(1, static_cast<int>(shown));
            return TLogLoadResult{std::move(doc), {}};
        } catch (const std::bad_alloc&) {
            return TLogLoadResult{std::nullopt, LogReadError};
        }
    }
};

TLogLoadResult LoadLogDocument(const fs::path& path) {
    return TLogDocumentLoader::Load(path);
}

// Counts the lines of the file, including a short last one that is not shown. RawLine is the
// variant bounded by the rows.
std::string_view TLogDocument::Line(std::size_t index) const {
    return lines_.Line(std::string_view(bytes_.get(), size_), index);
}

std::string_view TLogDocument::RawLine(int row) const {
    if (row < 0 || row >= rowCount_)
        return {};
    return Line(static_cast<std::size_t>(row));
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The comma suffices as separator, since loading has already turned a point at the usual place
// into one.
bool IsAmountCharacter(char c) {
    return IsDigit(c) || c == ',';
}

// Index behind a field that ends at fixedEnd in a line of the normal width and goes on while
// its characters do in a wider one.
std::size_t FieldEnd(std::string_view line, std::size_t fixedEnd, bool (*part)(char)) {
    std::size_t end = fixedEnd;
    // A field whose last regular character is blank is not widened. With fixedEnd 10, digits at 9
    // to 11 and a space at 12, the result is 12.
    if (end < line.size() && part(line[end - 1]))
        while (end < line.size() && part(line[end]))
            ++end;
    return end;
}

} // namespace

// The column must be a valid one, which CutCell checks beforehand. Columns ahead of the units keep
// their fixed place.
TCellSpan CellSpanIn(std::string_view line, int column) {
    TCellSpan span = LogCellSpans[static_cast<std::size_t>(column)];
    if (column < lcUnits)
        return span;
    const TCellSpan units = LogCellSpans[lcUnits];
    const std::size_t unitsWider =
        FieldEnd(line, units.start + units.length, IsDigit) - (units.start + units.length);
    if (column == lcUnits) {
        span.length += unitsWider;
        return span;
    }
    const TCellSpan amount = LogCellSpans[lcAmount];
    // The amount's regular end moves along with wider units before its own extra width is
    // measured. If the units are 2 wider and the amount 1, the amount starts 2 later and is 1
    // longer, and other columns past the units start 3 later.
    const std::size_t amountEnd = amount.start + amount.length + unitsWider;
    const std::size_t amountWider = FieldEnd(line, amountEnd, IsAmountCharacter) - amountEnd;
    span.start += unitsWider;
    if (column == lcAmount)
        span.length += amountWider;
    else
        span.start += amountWider;
    return span;
}

std::string_view CutCell(std::string_view line, int column) {
    if (column < 0 || column >= LogColumnCount)
        return {};
    const TCellSpan span = CellSpanIn(line, column);
    // substr throws when the start lies behind the end, so a short line is caught here. A cell cut
    // off by the line's end gives what is left of it.
    if (span.start >= line.size())
        return {};
    return line.substr(span.start, span.length);
}

std::string_view TLogDocument::RawCell(int row, int column) const {
    return CutCell(RawLine(row), column);
}

// An ASCII cell points into the document's bytes and must not outlive the document; other cells
// carry their own converted text.
TCellText TLogDocument::Cell(int row, int column) const {
    const std::string_view raw = RawCell(row, column);
    if (IsAscii(raw))
        return TCellText::View(raw);
    return TCellText::Converted(Cp1252ToUtf8(raw));
}

// The raw cells are joined first and converted once as a whole. Empty cells still leave their
// separating space.
std::string TLogDocument::RowText(int row) const {
    std::string text;
    text.reserve(96);
    for (int column = 0; column < LogColumnCount; ++column) {
        if (column > 0)
            text += ' ';
        text += RawCell(row, column);
    }
    return IsAscii(text) ? text : Cp1252ToUtf8(text);
}

std::size_t TLogDocument::MemoryBytes() const {
    return sizeof(*this) + size_ + lines_.MemoryBytes();
}

// A block may be given from bottom to top. In a document of 5 rows, 7 to 3 becomes 3 to 4. A block
// that touches the header row or begins behind the last row counts as nothing marked.
std::optional<TRowBlock> MarkedRows(const TLogDocument& doc, TRowBlock block) {
    const int lastRow = doc.RowCount() - 1;
    const int first = std::min(block.first, block.last);
    const int last = std::max(block.first, block.last);
    if (first > lastRow || first < 1)
        return std::nullopt;
    return TRowBlock{first, std::min(last, lastRow)};
}

// With no entries this is 1 to 0, which MarkedRows orders to begin at the header and so treats as
// nothing marked.
TRowBlock AllEntries(const TLogDocument& doc) {
    return TRowBlock{1, doc.RowCount() - 1};
}

// The row just behind the last one, which MarkedRows answers with nullopt.
TRowBlock NothingMarked(const TLogDocument& doc) {
    return TRowBlock{doc.RowCount(), doc.RowCount()};
}

} // namespace kostolux
