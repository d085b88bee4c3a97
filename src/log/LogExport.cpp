// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogExport.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "core/Text.h"
#include "log/LogMarking.h"
#include "log/LogSummary.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {

namespace fs = std::filesystem;

namespace {

// The padding is trimmed while the text is still Windows-1252, one byte a character; a cell behind
// the end of a short line comes out as an empty field.
std::string CellUtf8(const TLogDocument& doc, int row, int column) {
    return Cp1252ToUtf8(Trim(doc.RawCell(row, column), " "));
}

std::string Letter(char c) {
    return c == ' ' ? std::string() : Cp1252ToUtf8(std::string_view(&c, 1));
}

// Collects one line at a time and is used again after each Take. It keeps a reference to the
// options, so they must outlive it.
class TCsvLine final {
public:
    explicit TCsvLine(const TCsvOptions& options) : options_(options) {}
    void Add(std::string_view utf8) {
        Separate();
        text_ += CsvTextField(utf8, options_);
    }
    // Figures this program formatted itself: digits, a sign, separators, never a formula.
    void AddNumber(std::string_view figure) {
        Separate();
        text_ += CsvField(figure, options_);
    }
    std::string Take() {
        text_ += "\r\n";
        // Without this the next line would begin with a separator and all its fields would sit one
        // column too far right.
        first_ = true;
        return std::move(text_);
    }

private:
    void Separate() {
        // The separator goes before every field but the first, so an empty field still holds its
        // column.
        if (!first_)
            text_ += options_.separator;
        first_ = false;
    }

    const TCsvOptions& options_;
    std::string text_;
    bool first_ = true;
};

} // namespace

// With a semicolon as separator 0,24 stays bare; with a comma it becomes "0,24". A quote inside is
// doubled: a"b gives "a""b".
std::string CsvField(std::string_view utf8, const TCsvOptions& options) {
    // Blanks at either end are quoted too, since some readers strip them from bare fields.
    const bool quote = utf8.find_first_of(std::string{options.separator, '"', '\r', '\n'}) !=
                           std::string_view::npos ||
                       (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!quote)
        return std::string(utf8);
    std::string field = "\"";
    for (const char c : utf8) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    return field;
}

namespace {

// "-1,00", "+3", "12.5": a plain number is no formula, whatever its sign.
bool IsPlainNumber(std::string_view s) {
    // One sign at most is taken off; a lone "-" leaves no digits and so is no number.
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Only the first comma or point may divide the digits, and both sides need some: "1.000,00"
    // and ",5" are not plain numbers.
    const auto point = s.find_first_of(",.");
    return point == std::string_view::npos
               ? digits(s)
               : digits(s.substr(0, point)) && digits(s.substr(point + 1));
}

} // namespace

// Spreadsheets may run a text such as =1+1 as a formula, so it is written as '=1+1, while -1,00
// passes unchanged. The apostrophe goes in before the quoting and thus ends up inside the quotes.
std::string CsvTextField(std::string_view utf8, const TCsvOptions& options) {
    const bool formula =
        !utf8.empty() &&
        std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos &&
        !IsPlainNumber(utf8);
    if (!formula)
        return CsvField(utf8, options);
    std::string shown = "'";
    shown += utf8;
    return CsvField(shown, options);
}

std::string FormatCsvAmount(std::int64_t amount, const TCsvOptions& options) {
    std::string text = FormatAmountUnits(amount);
    if (options.decimalPoint)
        for (char& c : text)
            if (c == ',')
                c = '.';
    return text;
}

std::string ExportRecordsCsv(const TLogDocument& doc, const std::vector<TLogRecord>& records,
                             const TCsvOptions& options) {
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8.
    std::string csv(Utf8ByteOrderMark);
    csv.reserve(csv.size() + records.size() * 96 + 128);
    TCsvLine line(options);
    // The titles must keep the order of the Add calls in the loop below.
    for (const char* title : {"Wochentag", "Datum", "Login", "Logout", "Dauer", "Dauer in Sekunden",
                              "Zone", "Tarif", "Einheiten", "DM", "Verbindung"})
        line.Add(title);
    csv += line.Take();
    for (const TLogRecord& r : records) {
        // What was read is written as a figure; what could not be read stays the line's text.
        const auto figureOr = [&](bool read, const std::string& figure, int column) {
            if (read)
                line.AddNumber(figure);
            else
                line.Add(CellUtf8(doc, r.row, column));
        };
        const auto timeOr = [&](const std::optional<int>& seconds, int column) {
            // The figure is built before figureOr looks at the flag, so the optional is tested
            // here as well; it must not be dereferenced when empty.
            figureOr(seconds.has_value(), seconds ? FormatTimeOfDaySeconds(*seconds) : "", column);
        };
        line.Add(Cp1252ToUtf8(Trim(r.weekday, " ")));
        figureOr(r.date.has_value(), r.date ? FormatFieldDate(*r.date) : "", lcDate);
        timeOr(r.loginSeconds, lcLogin);
        timeOr(r.logoutSeconds, lcLogout);
        timeOr(r.durationSeconds, lcDuration);
        // The log has no cell for this column, so an unread duration leaves it empty instead of
        // falling back to the line's text.
        line.AddNumber(r.durationSeconds ? std::to_string(*r.durationSeconds) : std::string());
        line.Add(Letter(r.zone));
        line.Add(Letter(r.tariff));
        figureOr(r.units.has_value(), r.units ? std::to_string(*r.units) : "", lcUnits);
        figureOr(r.amount.has_value(), r.amount ? FormatCsvAmount(*r.amount, options) : "",
                 lcAmount);
        line.Add(Cp1252ToUtf8(r.name));
        csv += line.Take();
    }
    return csv;
}

// One line per group in the order given, then the sum. Without groups the title line and the sum
// remain.
std::string ExportStatisticsCsv(const TStatistics& stats, std::string_view groupColumn,
                                const TCsvOptions& options) {
    std::string csv(Utf8ByteOrderMark);
    TCsvLine line(options);
    const auto add = [&](std::string_view group, const TGroupTotals& t) {
        line.Add(group);
        line.AddNumber(std::to_string(t.entries));
        line.AddNumber(FormatTotalDuration(t.seconds));
        line.AddNumber(std::to_string(t.seconds));
        line.AddNumber(std::to_string(t.units));
        line.AddNumber(FormatCsvAmount(t.amount, options));
        csv += line.Take();
    };
    for (const std::string_view title :
         {groupColumn, std::string_view("Einträge"), std::string_view("Dauer"),
          std::string_view("Dauer in Sekunden"), std::string_view("Einheiten"),
          std::string_view("DM")})
        line.Add(title);
    csv += line.Take();
    for (const TStatisticsGroup& g : stats.groups)
        add(g.key, g.totals);
    // The total is taken from the statistics as it stands, not added up from the lines above.
    add("Summe", stats.total);
    return csv;
}

// Writes a temporary file and renames it over the target, so a failed write leaves an existing
// export as it was. An empty result means success.
std::string WriteExportFile(const fs::path& target, std::string_view bytes) {
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    // mkstemp replaces the six X in this string with the name it chose.
    std::string pattern = (FolderOf(target) / name).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return ExportWriteError;
    const fs::path temporary = pattern;
    // mkstemp makes the file private; an export is an ordinary document.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The usual rights of a new file: a umask of 022 gives 0644.
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    // The call stands before "&& ok" so that it runs, and deals with the descriptor, even when
    // fchmod failed.
    ok = WriteSyncClose(fd, bytes) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return ExportWriteError;
    }
    // The rename is an entry in the folder, which needs its own sync to last through a power cut.
    SyncFolderOf(target);
    return {};
}

} // namespace kostolux
