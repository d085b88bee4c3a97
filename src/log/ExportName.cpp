// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ExportName.h"

#include <tuple>

namespace kostolux {

namespace {

bool Before(const TDate& a, const TDate& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// The name is UTF-8: ASCII and the Latin-1 letters ("Ä" to "Þ" but "×") are lowered, the
// bytes of other scripts stay as they are.
std::string SafeName(std::string_view base) {
    std::string name;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const char c = base[i];
        const auto u = static_cast<unsigned char>(c);
        const auto next = i + 1 < base.size() ? static_cast<unsigned char>(base[i + 1]) : 0u;
        if (u >= 'A' && u <= 'Z') {
            name += static_cast<char>(u - 'A' + 'a');
        } else if (u == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
            name += c;
            name += static_cast<char>(next + 0x20);
            ++i;
        } else if (u < 0x20 || u == 0x7F ||
                   std::string_view("/\\:*?\"<>| ").find(c) != std::string_view::npos) {
            name += '_';
        } else {
            name += c;
        }
    }
    // A leading dot would hide the file.
    if (!name.empty() && name.front() == '.')
        name.front() = '_';
    return name.empty() ? "kostolux" : name;
}

// "1999", "11": a year of four digits, a month or a day of two.
std::string Pad(int value, std::size_t width) {
    std::string text = std::to_string(value);
    return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

std::string Month(const TDate& d) {
    return Pad(d.year, 4) + "-" + Pad(d.month, 2);
}

} // namespace

std::optional<TExportRange> RecordsRange(const std::vector<TLogRecord>& records) {
    std::optional<TExportRange> range;
    for (const TLogRecord& r : records) {
        if (!r.date)
            continue;
        if (!range) {
            range = TExportRange{*r.date, *r.date};
            continue;
        }
        if (Before(*r.date, range->first))
            range->first = *r.date;
        if (Before(range->last, *r.date))
            range->last = *r.date;
    }
    return range;
}

std::string ExportFileName(std::string_view logBaseName, const std::optional<TExportRange>& range) {
    std::string name = SafeName(logBaseName);
    // Appended piece by piece: GCC 12 reports an overlap inside "-" + std::string at -O3.
    if (range) {
        const TDate& f = range->first;
        const TDate& l = range->last;
        name += '-';
        if (f == l) {
            name += Month(f);
            name += '-';
            name += Pad(f.day, 2);
        } else if (f.year == l.year && f.month == l.month) {
            name += Month(f);
        } else if (f.year == l.year && f.month == 1 && l.month == 12) {
            name += Pad(f.year, 4);
        } else {
            name += Month(f);
            name += '_';
            name += Month(l);
        }
    }
    name += ".csv";
    return name;
}

} // namespace kostolux
