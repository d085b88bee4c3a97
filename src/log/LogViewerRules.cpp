// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogViewerRules.h"

#include "ChargeCounter.h"

#include <algorithm>

namespace kostolux {

namespace {

constexpr int DesignGridWidth = 390;
constexpr int RowHeightOverFont = 5;

} // namespace

std::string LogColumnWidthKey(int column) {
    return "Log_Row" + std::to_string(column);
}

std::string LogViewerCaption(const std::filesystem::path& viewedLogFile) {
    return "Logdatei anzeigen / " + viewedLogFile.filename().string();
}

std::array<int, LogColumnCount> ScaledColumnWidths(int gridWidth) {
    std::array<int, LogColumnCount> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = DesignColumnWidths[i] * gridWidth / DesignGridWidth;
    return widths;
}

int GridRowHeight(std::string_view gridHeightText, int fontPixelHeight) {
    if (const auto value = ParseWholeNumber(gridHeightText); value && *value > 0)
        return *value;
    return RowHeightOverFont + fontPixelHeight;
}

int TopRowAfterLoad(int rowCount, int visibleRows) {
    if (rowCount <= 1)
        return 0;
    if (rowCount > visibleRows)
        return rowCount - visibleRows;
    return 1;
}

std::optional<int> TopRowAfterDateMarking(const TLogDocument& doc, TRowBlock block,
                                          int visibleRows) {
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    if (!marked || visibleRows - 1 >= doc.RowCount() - marked->first)
        return std::nullopt;
    return marked->first;
}

std::optional<int> TopRowAfterPeriodMarking(const TLogDocument& doc, TRowBlock block,
                                            int visibleRows) {
    const std::optional<TRowBlock> marked = MarkedRows(doc, block);
    if (marked && marked->last > marked->first)
        return marked->first;
    return TopRowAfterDateMarking(doc, block, visibleRows);
}

TAllowanceFields AllowanceFields(int cityPlusUsed, int cityPlusAllowance, int tOnlineUsed) {
    TAllowanceFields fields;
    fields.cpVerbraucht = std::to_string(std::min(cityPlusUsed, cityPlusAllowance));
    fields.cpEinheiten = std::to_string(cityPlusAllowance);
    fields.tOnlineVerbr = std::to_string(tOnlineUsed);
    return fields;
}

} // namespace kostolux
