// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The log viewer's rules that are not drawing: caption, column widths, row height, scrolling
// and the fixed texts, so that the window only applies what it is given.

#include "log/LogDocument.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kostolux {

inline constexpr const char* LogAccessDenied = "Zugriff nicht möglich!";
inline constexpr const char* AbbreviationsCaption = "Abkürzungen";
inline constexpr std::array<const char*, 16> AbbreviationLines{"WT: Wochentag",
                                                               "Z : Tarifzone",
                                                               " C: City",
                                                               " 5: Regional",
                                                               " 2: Deutschland",
                                                               " F: Fern (veraltet)",
                                                               " S: Service 0180x,0190x",
                                                               " T: T-Online (01910x)",
                                                               "T : Tarif",
                                                               " M: Mondschein",
                                                               " F: Freizeit",
                                                               " V: Tag/Vormittag",
                                                               " N: Nachmittag",
                                                               " $: Nacht",
                                                               " P: CityPlus",
                                                               "TE: Tarifeinheiten"};
inline constexpr const char* BilanzoNote =
    "Weitere Auswertungsfunktionen bietet der OnlineBilanzo!\r"
    "Er ist als eigenes Programm beim Hersteller von Kostolux Pro erhältlich.";

// Section and keys of the window geometry in the INI file.
inline constexpr const char* LogGeometrySection = "Fenster";
inline constexpr const char* LogWidthKey = "Log_Width";
inline constexpr const char* LogHeightKey = "Log_Height";
// "Log_Row0" ... "Log_Row9": despite the name, the widths of the grid columns.
std::string LogColumnWidthKey(int column);

inline constexpr int LogViewerMinWidth = 453;
inline constexpr int LogViewerMinHeight = 426;
inline constexpr std::array<int, LogColumnCount> DesignColumnWidths{22, 60, 47, 47, 47,
                                                                    13, 11, 21, 32, 65};

// "Logdatei anzeigen / " + the file name part of the viewed file.
std::string LogViewerCaption(const std::filesystem::path& viewedLogFile);

// The design widths scaled to the grid's width: width * gridWidth / 390, truncated.
std::array<int, LogColumnCount> ScaledColumnWidths(int gridWidth);

// The different texts of each column's entries (the header row is the grid's header), with
// every digit written as "0"
// and without trailing blanks, in UTF-8: what the grid's columns must make room for, found in
// one pass over the document. A column with more than MaxColumnShapes keeps its longest ones.
inline constexpr std::size_t MaxColumnShapes = 256;
std::array<std::vector<std::string>, LogColumnCount> ColumnShapes(const TLogDocument& doc);

// EdtGridHeight's whole number when the field holds a positive one, else 5 + the font's pixel
// height.
int GridRowHeight(std::string_view gridHeightText, int fontPixelHeight);

// Top row after loading: the last entries in view; 1, or 0 when the header is the only row.
int TopRowAfterLoad(int rowCount, int visibleRows);
// After MarkDateRange: the first marked row on top when the rows from it to the end do not all
// fit; nullopt leaves the view as it is.
std::optional<int> TopRowAfterDateMarking(const TLogDocument& doc, TRowBlock block,
                                          int visibleRows);
// After a period of the marking menu: as after MarkDateRange, and with two rows marked or more
// the first marked row on top in any case.
std::optional<int> TopRowAfterPeriodMarking(const TLogDocument& doc, TRowBlock block,
                                            int visibleRows);

// The allowance line below the summary, filled once per opening.
struct TAllowanceFields final {
    std::string cpVerbraucht; // EdtCPVerbraucht: used units, at most the allowance
    std::string cpEinheiten;  // EdtCPEinheiten: the allowance
    std::string tOnlineVerbr; // EdtTOnlineVerbr
    std::string edit2 = "120";
    friend bool operator==(const TAllowanceFields&, const TAllowanceFields&) = default;
};
TAllowanceFields AllowanceFields(int cityPlusUsed, int cityPlusAllowance, int tOnlineUsed);

} // namespace kostolux
