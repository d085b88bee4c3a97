// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogViewerRules.h"

#include "core/Cp1252.h"
#include "core/Numbers.h"

#include <algorithm>
#include <unordered_set>

namespace kostolux {

namespace {

// Works out, from a log document and plain numbers, what the viewer shows: sample texts for the
// column widths, scaled widths, row height, caption, the row to scroll to and the allowance texts.
// The functions keep no state between calls and return values for the caller to apply.
// ColumnShapes is the only one that reads the rows of the document, and it avoids building strings
// for looks it has just seen; the period scrolling rule falls back on the date rule.
constexpr int DesignGridWidth = 390;
constexpr int RowHeightOverFont = 5;

} // namespace

namespace {

// Digits become equal, so "15.11.1999" and "03.12.1999" share the shape "00.00.0000".
char ShapeOf(char c) {
    return c >= '0' && c <= '9' ? '0' : c;
}

std::string_view WithoutTrailingBlanks(std::string_view cell) {
    // For a cell of blanks alone the search gives npos, and npos + 1 wraps to 0, which yields an
    // empty view.
    return cell.substr(0, cell.find_last_not_of(' ') + 1);
}

// Compares without building the cell's shape. The size test must come first, as std::equal is
// given no end for shape.
bool HasShape(std::string_view cell, const std::string& shape) {
    return cell.size() == shape.size() &&
           std::equal(cell.begin(), cell.end(), shape.begin(),
                      [](char c, char s) { return ShapeOf(c) == s; });
}

} // namespace

std::array<std::vector<std::string>, LogColumnCount> ColumnShapes(const TLogDocument& doc) {
    // Entries mostly repeat a few looks (names taking turns, one to three digits): the last
    // few looks of each column are compared with the raw cell first, and the set is asked
    // only for a look not among them.
    constexpr std::size_t RecentCount = 8;
    // recent is a ring in which next marks the slot to overwrite. Its strings start out empty, so
    // blank cells match at once until eight other looks have replaced them.
    struct TColumnSeen {
        std::array<std::string, RecentCount> recent;
        std::size_t next = 0;
        std::unordered_set<std::string> shapes;
    };
    std::array<TColumnSeen, LogColumnCount> seen;
    std::string shape;
    for (int row = 1; row < doc.RowCount(); ++row) {
        const std::string_view line = doc.RawLine(row);
        for (int column = 0; column < LogColumnCount; ++column) {
            const std::string_view cell = WithoutTrailingBlanks(CutCell(line, column));
            TColumnSeen& col = seen[static_cast<std::size_t>(column)];
            if (std::any_of(col.recent.begin(), col.recent.end(),
                            [cell](const std::string& r) { return HasShape(cell, r); }))
                continue;
            // One buffer serves all cells, which saves an allocation for most new looks.
            shape.resize(cell.size());
            std::transform(cell.begin(), cell.end(), shape.begin(), ShapeOf);
            col.recent[col.next] = shape;
            col.next = (col.next + 1) % RecentCount;
            auto& shapes = col.shapes;
            // A known shape passes even when the set is full, since inserting it changes nothing;
            // only a new one has to compete for a place.
            if (shapes.size() < MaxColumnShapes || shapes.count(shape) != 0) {
                shapes.insert(shape);
                continue;
            }
            const auto shortest = std::min_element(
                shapes.begin(), shapes.end(),
                [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
            // Only a strictly longer shape displaces the shortest; at equal length the old one
            // stays. The set thus never exceeds MaxColumnShapes.
            if (shortest->size() < shape.size()) {
                shapes.erase(shortest);
                shapes.insert(shape);
            }
        }
    }
    // Blank cells may have entered a set once the ring was overwritten, so empty shapes are
    // dropped here. The order within a column is that of the hash set and means nothing.
    std::array<std::vector<std::string>, LogColumnCount> result;
    for (std::size_t column = 0; column < result.size(); ++column)
        for (const std::string& raw : seen[column].shapes)
            if (!raw.empty())
                result[column].push_back(Cp1252ToUtf8(raw));
    return result;
}

std::string LogColumnWidthKey(int column) {
    return "Log_Row" + std::to_string(column);
}

std::string LogViewerCaption(const std::filesystem::path& viewedLogFile) {
    return "Logdatei anzeigen / " + viewedLogFile.filename().string();
}

std::array<int, LogColumnCount> ScaledColumnWidths(int gridWidth) {
    std::array<int, LogColumnCount> widths{};
    // Multiplies before dividing: 22 * 400 / 390 is 22, and 60 * 780 / 390 is 120. Dividing first
    // would reduce 400 / 390 to 1.
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = DesignColumnWidths[i] * gridWidth / DesignGridWidth;
    return widths;
}

int GridRowHeight(std::string_view gridHeightText, int fontPixelHeight) {
    // Text that is no number, zero and negative values all fall through to the font rule: a font
    // of 16 pixels gives 21.
    if (const auto value = ParseWholeNumber(gridHeightText); value && *value > 0)
        return *value;
    return RowHeightOverFont + fontPixelHeight;
}

int TopRowAfterLoad(int rowCount, int visibleRows) {
    if (rowCount <= 1)
        return 0;
    // With 100 rows and 20 visible the top row is 80, so rows 80 to 99 are in view.
    if (rowCount > visibleRows)
        return rowCount - visibleRows;
    return 1;
}

std::optional<int> TopRowAfterDateMarking(const TLogDocument& doc, TRowBlock block,
                                          int visibleRows) {
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    // With 100 rows and 20 visible, a block starting at row 81 has 19 rows to the end and the view
    // stays; from row 80 on there are 20 and it scrolls.
    if (!marked || visibleRows - 1 >= doc.RowCount() - marked->first)
        return std::nullopt;
    return marked->first;
}

std::optional<int> TopRowAfterPeriodMarking(const TLogDocument& doc, TRowBlock block,
                                            int visibleRows) {
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    // One marked row or none goes to the date rule, which also handles the empty block.
    if (marked && marked->last > marked->first)
        return marked->first;
    return TopRowAfterDateMarking(doc, block, visibleRows);
}

TAllowanceFields AllowanceFields(int cityPlusUsed, int cityPlusAllowance, int tOnlineUsed) {
    TAllowanceFields fields;
    // Use beyond the allowance is shown as the allowance: 150 of 100 reads "100". tOnlineVerbr has
    // no such cap.
    fields.cpVerbraucht = std::to_string(std::min(cityPlusUsed, cityPlusAllowance));
    fields.cpEinheiten = std::to_string(cityPlusAllowance);
    fields.tOnlineVerbr = std::to_string(tOnlineUsed);
    return fields;
}

} // namespace kostolux
