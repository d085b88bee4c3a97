// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A log file as the viewer shows it: one row per line, row 0 the header, ten cells per row cut
// at fixed character positions. The file's bytes are kept once, with one offset per line;
// cells are cut when asked for, so a long log costs little more than its size.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kostolux {

inline constexpr int LogColumnCount = 10;

enum TLogColumn : int {
    lcWeekday,
    lcDate,
    lcLogin,
    lcLogout,
    lcDuration,
    lcZone,
    lcTariff,
    lcUnits,
    lcAmount,
    lcName
};

// 0-based start and length of a cell in its line; the name is cut to 20 characters.
struct TCellSpan final {
    std::size_t start;
    std::size_t length;
};
inline constexpr std::array<TCellSpan, LogColumnCount> LogCellSpans{
    {{0, 3}, {4, 10}, {15, 8}, {24, 8}, {33, 8}, {42, 1}, {44, 1}, {46, 3}, {50, 6}, {57, 20}}};

// A last line shorter than this (the open head of a running count) is no row.
inline constexpr std::size_t ShortestShownLastLine = 30;

inline constexpr const char* LogReadError = "Fehler beim Lesen der Logdatei!";

// The text of a cell in UTF-8: a view into the document when its bytes are plain ASCII (nearly
// always), else a converted copy held here. Copies stay valid; a view lives as long as the
// document it came from.
class TCellText final {
public:
    TCellText() = default;
    static TCellText View(std::string_view ascii);
    static TCellText Converted(std::string utf8);

    std::string_view Utf8() const { return converted_ ? std::string_view(owned_) : view_; }
    std::string ToString() const { return std::string(Utf8()); }
    bool IsView() const { return !converted_; }

    friend bool operator==(const TCellText& a, std::string_view b) { return a.Utf8() == b; }

private:
    std::string_view view_;
    std::string owned_;
    bool converted_ = false;
};

// What a load saw of the file; a deletion compares it with the file on disk before it
// rewrites anything.
struct TFileStamp final {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// A run of consecutive grid rows, in either order, as the program or the user's selection
// set it. See MarkedRows for when it counts as empty.
struct TRowBlock final {
    int first = 0;
    int last = 0;
    friend bool operator==(const TRowBlock&, const TRowBlock&) = default;
};

// Where each line of a text starts, in about a byte and a half per line whatever the lines
// hold (a file of bare line feeds has one line per byte): the start of every 16th line, and
// each line's length with its line end in one byte, the few longer lines in a table of their
// own. Lines end with CR LF, LF or a lone CR; a last line may have no end.
class TLineIndex final {
public:
    static TLineIndex Of(std::string_view text);

    std::size_t LineCount() const { return lengths_.size(); }
    // Start of line i; LineCount() gives the size of the text.
    std::uint64_t Start(std::size_t i) const;
    // Line i of text (the one indexed) without its line end; empty behind the last line.
    std::string_view Line(std::string_view text, std::size_t i) const;
    // fn(i, line) for the lines first to last (both included, clipped to the text), walking the
    // index once.
    template <class TFn>
    void ForEachLine(std::string_view text, std::size_t first, std::size_t last, TFn&& fn) const;
    std::size_t MemoryBytes() const;

private:
    static constexpr std::size_t BlockLines = 16;
    static constexpr std::uint8_t LongLine = 255;

    std::uint64_t Length(std::size_t i) const;
    static std::string_view WithoutLineEnd(std::string_view line);

    std::vector<std::uint64_t> blockStarts_;
    std::vector<std::uint8_t> lengths_;
    // (line, length) of the lines of LongLine bytes or more, by line.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> longLines_;
    std::uint64_t size_ = 0;
};

class TLogDocument final {
public:
    TLogDocument(TLogDocument&&) noexcept = default;
    TLogDocument& operator=(TLogDocument&&) noexcept = default;

    // Grid rows, at least 1: row 0 is the first line (the header), row i the line i. A last line
    // shorter than 30 characters (the open head of a running count) is not a row.
    int RowCount() const { return rowCount_; }
    bool HasEntries() const { return rowCount_ > 1; }

    // The cell's bytes as the file holds them (Windows-1252); empty behind the end of the line
    // or outside the grid.
    std::string_view RawCell(int row, int column) const;
    TCellText Cell(int row, int column) const;
    // The ten cells joined by one blank each: the line as the clipboard gets it.
    std::string RowText(int row) const;
    // The row's line without its line end, with the decimal point of the amount already
    // turned into a comma.
    std::string_view RawLine(int row) const;
    // fn(row, RawLine(row)) for the rows first to last (clipped to the grid), faster than one
    // RawLine after the other.
    template <class TFn> void ForEachRow(int first, int last, TFn&& fn) const;

    // The file that was read (its extension's case as found on disk).
    const std::filesystem::path& Path() const { return path_; }
    const TFileStamp& Stamp() const { return stamp_; }
    // Bytes held for the file and its line table.
    std::size_t MemoryBytes() const;

private:
    friend struct TLogDocumentLoader;
    TLogDocument() = default;

    std::string_view Line(std::size_t index) const;

    std::filesystem::path path_;
    TFileStamp stamp_;
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    TLineIndex lines_;
    int rowCount_ = 1;
};

template <class TFn>
void TLineIndex::ForEachLine(std::string_view text, std::size_t first, std::size_t last,
                             TFn&& fn) const {
    if (lengths_.empty() || first > last || first >= lengths_.size())
        return;
    last = std::min(last, lengths_.size() - 1);
    std::uint64_t at = Start(first);
    for (std::size_t i = first; i <= last; ++i) {
        const std::uint64_t length = Length(i);
        fn(i, WithoutLineEnd(text.substr(at, length)));
        at += length;
    }
}

template <class TFn> void TLogDocument::ForEachRow(int first, int last, TFn&& fn) const {
    first = std::max(first, 0);
    last = std::min(last, rowCount_ - 1);
    if (first > last)
        return;
    lines_.ForEachLine(std::string_view(bytes_.get(), size_), static_cast<std::size_t>(first),
                       static_cast<std::size_t>(last), [&fn](std::size_t i, std::string_view line) {
                           fn(static_cast<int>(i), line);
                       });
}

// Where a cell lies in this line: at the fixed positions, or further right behind a units field
// of 1000 or more or an amount of 1000,00 DM or more, which the writer makes wider. The units
// and amount cells are then as wide as their fields.
TCellSpan CellSpanIn(std::string_view line, int column);
// The cell of a line at those positions; empty when the line ends before it.
std::string_view CutCell(std::string_view line, int column);

// The block of the marked entries in order (last clipped to the last row), or nullopt when
// nothing is marked: the block starts behind the last row or includes the header row.
std::optional<TRowBlock> MarkedRows(const TLogDocument& doc, TRowBlock block);
// MarkRows(1, RowCount - 1): every entry; empty when there is none.
TRowBlock AllEntries(const TLogDocument& doc);
// MarkRows(RowCount, RowCount).
TRowBlock NothingMarked(const TLogDocument& doc);

// The document, or the message the viewer shows before it closes.
struct TLogLoadResult final {
    std::optional<TLogDocument> document;
    std::string error;
};

// LoadLog: reads the whole file (the extension matched without regard to case) and never writes
// it. Any failure to open or read it gives LogReadError.
TLogLoadResult LoadLogDocument(const std::filesystem::path& path);

// ---- Rules shared with the deletion, which rewrites the file line by line ----

// The bytes of a file, read with one pass, and its stamp from before the reading.
struct TLogFileBytes final {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    TFileStamp stamp;
    std::string_view View() const { return {bytes.get(), size}; }
};
std::optional<TLogFileBytes> ReadLogFileBytes(const std::filesystem::path& path);
std::optional<TFileStamp> StampOf(const std::filesystem::path& path);

// Lines end with CR LF, LF or a lone CR; a last line may have no end. The result holds the
// start of each line and then the size of the text, so it has one entry more than there are
// lines (just {0} for an empty text). Eight bytes a line: TLineIndex for whole files.
std::vector<std::uint64_t> FindLineStarts(std::string_view text);
// Line index of `starts` without its line end.
std::string_view LineAt(std::string_view text, const std::vector<std::uint64_t>& starts,
                        std::size_t index);

// Lines that are grid rows: all but a last one shorter than 30 characters.
std::size_t ShownLineCount(std::string_view text, const std::vector<std::uint64_t>& starts);

} // namespace kostolux
