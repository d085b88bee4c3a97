// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RuleSet.h"

#include "core/Cp1252.h"
#include "core/FileIo.h"
#include "core/Text.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace kostolux {

namespace {

// Reads a rule file of connection prices and finds the price and length of the unit that applies
// at a given moment. LoadRuleSetFile fetches the bytes; ReadRuleSet converts them to UTF-8 and
// feeds them line by line to a TReader, which gathers keys and rules in one TRuleSet until Finish
// hands it out. The parse helpers throw TBadLine without a line number, and ReadRuleSet adds the
// number and stops there, so a half-read set never gets out. FirstRuleUnit and RuleUnitAt then
// choose a unit, with the last matching rule winning over earlier ones and the default. The Format
// and Describe functions turn the results into German text.
constexpr int MaxUnitSeconds = 86400;
// Tighter than the nine digits ParseDigits lets through.
constexpr std::int64_t MaxAfterSeconds = 100'000'000;
// DayRangeMatches looks only at the Easter days of the neighbouring years, so a larger offset
// would need a wider search there.
constexpr int MaxEasterOffset = 366;

// The index is the weekday number, monday 0 to sunday 6. DayRangeMatches compares it with the
// result of DayOfWeek and WeekdayShort is read with the same index, so the order must stay.
constexpr std::array<std::string_view, 7> WeekdayWords = {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
constexpr std::array<std::string_view, 7> WeekdayShort = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

// Thrown by the parse helpers for a line they cannot accept. Only ReadRuleSet catches it, so a
// helper called from elsewhere needs its own handler.
struct TBadLine final {
    std::string message;
};

// Blanks of a rule line; line breaks are gone before.
constexpr std::string_view RuleBlanks = " \t\v\f";

bool IsBlank(char c) {
    return RuleBlanks.find(c) != std::string_view::npos;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    return kostolux::Trim(s, RuleBlanks);
}

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 umlaut pass through
// untouched.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// Quoted for messages; long pieces of a broken line are cut so the message stays readable.
std::string Quoted(std::string_view s) {
    constexpr std::size_t MaxShown = 40;
    std::string shown(s.substr(0, MaxShown));
    if (s.size() > MaxShown)
        shown += "...";
    return "\"" + shown + "\"";
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t length = Utf8SequenceAt(s, i, cp);
        // Length 0 marks a broken sequence; returning here also keeps the loop from standing
        // still.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Decides for the whole file at once: a single invalid sequence, such as a lone 0xFC for "ü",
// makes all of it count as Windows-1252. The byte order mark goes first, since it would otherwise
// stick to the first key and make it unknown.
std::string AsUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// Cuts a comment, but not a '#' inside a quoted value.
std::string_view WithoutComment(std::string_view line) {
    // In currency_symbol="#" # note the first '#' lies between quotes and stays, the second one
    // starts the comment. After an unpaired quote no '#' cuts the line any more.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '#' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// Gives at least one part: an empty text yields one empty part, and "a,,b" yields three. Callers
// that allow an empty list must check for it before. The parts are views into s and live no longer
// than its text.
std::vector<std::string_view> SplitCommas(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = s.find(',', start);
        parts.push_back(
            Trim(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start)));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

// Whole number of at most nine digits.
std::optional<std::int64_t> ParseDigits(std::string_view s) {
    // Nine digits stay below 2^31, so callers can cast the result to int. Signs and blanks are
    // refused as well, which leaves the result never negative.
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!IsDigit(c))
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Reads a price with a decimal point into whole ten-thousandths, without floating point and so
// without rounding. "0.0485" adds 0 * 1000, 4 * 100, 8 * 10 and 5 * 1 and gives 485. ".5" is
// accepted, "5." is not, and a minus sign or a decimal comma fails the digit checks.
TMoney ParsePrice(std::string_view s, std::string_view what) {
    s = Trim(s);
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view frac = dot == s.npos ? std::string_view() : s.substr(dot + 1);
    if (s.empty() || (whole.empty() && frac.empty()) || (dot != s.npos && frac.empty()))
        throw TBadLine{std::string(what) + " " + Quoted(s) +
                       " ist kein Preis (erwartet z. B. 0.12 oder 0.0485)"};
    for (char c : whole)
        if (!IsDigit(c))
            throw TBadLine{std::string(what) + " " + Quoted(s) +
                           " ist kein Preis (erwartet z. B. 0.12 oder 0.0485)"};
    for (char c : frac)
        if (!IsDigit(c))
            throw TBadLine{std::string(what) + " " + Quoted(s) +
                           " ist kein Preis (erwartet z. B. 0.12 oder 0.0485)"};
    if (frac.size() > 4)
        throw TBadLine{std::string(what) + " " + Quoted(s) + " hat mehr als vier Nachkommastellen"};
    // Must stand before ParseDigits below, which returns nullopt for more than nine digits and is
    // dereferenced without a check.
    if (whole.size() > 9)
        throw TBadLine{std::string(what) + " " + Quoted(s) + " ist zu groß"};
    TMoney value = whole.empty() ? 0 : *ParseDigits(whole);
    value *= MoneyOne;
    TMoney scale = MoneyOne / 10;
    for (char c : frac) {
        value += (c - '0') * scale;
        scale /= 10;
    }
    if (value > MaxPrice)
        throw TBadLine{std::string(what) + " " + Quoted(s) + " ist zu groß"};
    return value;
}

int ParseUnitSeconds(std::string_view s) {
    s = Trim(s);
    const auto v = ParseDigits(s);
    if (!v)
        throw TBadLine{"Taktlänge " + Quoted(s) + " ist keine ganze Zahl von Sekunden"};
    // The lower limit keeps units of zero length out of the set.
    if (*v < 1 || *v > MaxUnitSeconds)
        throw TBadLine{"Taktlänge " + Quoted(s) + " muss zwischen 1 und 86400 Sekunden liegen"};
    return static_cast<int>(*v);
}

// "(PRICE, SECONDS)" as the keys default= and flat_init_costs= take it.
std::pair<TMoney, int> ParsePriceAndSeconds(std::string_view value, std::string_view key) {
    value = Trim(value);
    // The length is checked first because a lone "(" has the same character at front and back, and
    // the substr below takes two characters off.
    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
        throw TBadLine{std::string(key) + "= erwartet (PREIS, SEKUNDEN), nicht " + Quoted(value)};
    const auto parts = SplitCommas(value.substr(1, value.size() - 2));
    if (parts.size() != 2)
        throw TBadLine{std::string(key) + "= erwartet genau zwei Werte (PREIS, SEKUNDEN)"};
    return {ParsePrice(parts[0], "Preis"), ParseUnitSeconds(parts[1])};
}

std::optional<int> WeekdayOf(std::string_view word) {
    for (std::size_t i = 0; i < WeekdayWords.size(); ++i)
        if (EqualsNoCase(word, WeekdayWords[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

// Returns nullopt when the text does not have the form of a date, so that ParseDayItem can try
// other readings. It throws when the form fits but the day does not exist, which gives the better
// message: "monday" returns nullopt, "12/24" returns (12, 24) and "2/30" throws.
std::optional<std::pair<int, int>> MonthDayOf(std::string_view s) {
    const std::size_t slash = s.find('/');
    if (slash == s.npos)
        return std::nullopt;
    const std::string_view m = s.substr(0, slash), d = s.substr(slash + 1);
    if (m.empty() || m.size() > 2 || d.empty() || d.size() > 2)
        return std::nullopt;
    const auto month = ParseDigits(m), day = ParseDigits(d);
    if (!month || !day)
        return std::nullopt;
    // A leap year, so that 02/29 is a date.
    if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(2000, static_cast<int>(*month)))
        throw TBadLine{"Datum " + Quoted(s) + " gibt es nicht (erwartet MM/TT, z. B. 12/24)"};
    return std::pair{static_cast<int>(*month), static_cast<int>(*day)};
}

// "easter" gives 0, "easter-2" gives -2, and blanks around the sign are allowed. Once the word
// begins with "easter" the rest must fit, so "easterly" throws instead of being passed on as an
// unknown day.
std::optional<int> EasterOffsetOf(std::string_view s) {
    if (s.size() < 6 || !EqualsNoCase(s.substr(0, 6), "easter"))
        return std::nullopt;
    std::string_view rest = Trim(s.substr(6));
    if (rest.empty())
        return 0;
    const char sign = rest.front();
    if (sign != '+' && sign != '-')
        throw TBadLine{"Nach easter erwartet + oder - und eine Zahl von Tagen, nicht " + Quoted(s)};
    rest = Trim(rest.substr(1));
    const auto n = ParseDigits(rest);
    if (!n)
        throw TBadLine{"Nach easter" + std::string(1, sign) + " fehlt eine Zahl von Tagen in " +
                       Quoted(s)};
    if (*n > MaxEasterOffset)
        throw TBadLine{"Abstand zu Ostern " + Quoted(s) + " ist größer als ein Jahr"};
    return sign == '-' ? -static_cast<int>(*n) : static_cast<int>(*n);
}

// Tries weekday, date and Easter in this order; a single day becomes a range with the same start
// and end. Easter days cannot be the end of a range, so "easter..easter+1" is refused.
TDayRange ParseDayItem(std::string_view item) {
    if (item.empty())
        throw TBadLine{"Leerer Eintrag in der Tagesliste"};
    const std::size_t dots = item.find("..");
    if (dots != item.npos) {
        const std::string_view from = Trim(item.substr(0, dots));
        const std::string_view to = Trim(item.substr(dots + 2));
        const auto wFrom = WeekdayOf(from), wTo = WeekdayOf(to);
        if (wFrom && wTo) {
            TDayRange range;
            // The ends are stored as written, even backwards: friday..monday becomes 4 and 0, and
            // DayRangeMatches reads that as running over the week's end.
            range.fromWeekday = *wFrom;
            range.toWeekday = *wTo;
            return range;
        }
        const auto dFrom = MonthDayOf(from), dTo = MonthDayOf(to);
        if (dFrom && dTo) {
            TDayRange range;
            range.kind = TDayRange::Kind::Dates;
            range.fromMonth = dFrom->first;
            range.fromDay = dFrom->second;
            range.toMonth = dTo->first;
            range.toDay = dTo->second;
            return range;
        }
        throw TBadLine{"Bereich " + Quoted(item) +
                       " verbindet nicht zwei Wochentage oder zwei Daten (z. B. friday..monday, "
                       "12/25..12/27)"};
    }
    if (const auto w = WeekdayOf(item)) {
        TDayRange range;
        range.fromWeekday = range.toWeekday = *w;
        return range;
    }
    if (const auto d = MonthDayOf(item)) {
        TDayRange range;
        range.kind = TDayRange::Kind::Dates;
        range.fromMonth = range.toMonth = d->first;
        range.fromDay = range.toDay = d->second;
        return range;
    }
    if (const auto e = EasterOffsetOf(item)) {
        TDayRange range;
        range.kind = TDayRange::Kind::Easter;
        range.easterOffset = *e;
        return range;
    }
    throw TBadLine{"Unbekannter Tag " + Quoted(item) +
                   " (erlaubt: monday bis sunday, MM/TT, easter, easter+N, easter-N)"};
}

int ParseClock(std::string_view s, bool isEnd) {
    const std::size_t colon = s.find(':');
    const auto bad = [&] {
        return TBadLine{"Uhrzeit " + Quoted(s) + " ist ungültig (erwartet H:MM, z. B. 9:00)"};
    };
    // Wants one or two characters on either side of the colon. "9:5" passes and means 9:05.
    if (colon == s.npos || colon == 0 || colon > 2 || s.size() - colon - 1 < 1 ||
        s.size() - colon - 1 > 2)
        throw bad();
    const auto h = ParseDigits(s.substr(0, colon)), m = ParseDigits(s.substr(colon + 1));
    if (!h || !m || *m > 59)
        throw bad();
    // 24:00 as an end reads as the day's last minute.
    if (isEnd && *h == 24 && *m == 0)
        return 1439;
    // 24:00 as a start, and 24:01 in either place, end up here and are refused.
    if (*h > 23)
        throw bad();
    // Minutes since midnight: 18:30 gives 18 * 60 + 30 = 1110.
    return static_cast<int>(*h * 60 + *m);
}

TTimeSpan ParseTimeItem(std::string_view item) {
    const std::size_t dots = item.find("..");
    if (dots == item.npos)
        throw TBadLine{"Zeitraum " + Quoted(item) + " ist kein Bereich H:MM..H:MM"};
    // Both ends belong to the span. 22:00..6:00 becomes 1320 and 360, and an end before the start
    // means that the span runs over midnight.
    return TTimeSpan{ParseClock(Trim(item.substr(0, dots)), false),
                     ParseClock(Trim(item.substr(dots + 2)), true)};
}

// A parenthesised group after a keyword; advances `rest` behind it.
std::string_view TakeGroup(std::string_view& rest, std::string_view keyword) {
    // On success rest starts right behind the closing parenthesis, where ParseRule looks for the
    // next keyword. That fixes the order on, between, use.
    rest = Trim(rest);
    if (rest.size() < keyword.size() || !EqualsNoCase(rest.substr(0, keyword.size()), keyword))
        throw TBadLine{"Erwartet \"" + std::string(keyword) + " (...)\" bei " + Quoted(rest)};
    rest = Trim(rest.substr(keyword.size()));
    if (rest.empty() || rest.front() != '(')
        throw TBadLine{"Nach \"" + std::string(keyword) + "\" fehlt die öffnende Klammer"};
    // The first ")" closes the group. There is no nesting, and an opening parenthesis inside is
    // refused below instead of being cut wrongly.
    const std::size_t close = rest.find(')');
    if (close == rest.npos)
        throw TBadLine{"Nach \"" + std::string(keyword) + " (\" fehlt die schließende Klammer"};
    const std::string_view inside = Trim(rest.substr(1, close - 1));
    if (inside.find('(') != inside.npos)
        throw TBadLine{"Klammer in \"" + std::string(keyword) + " (...)\" ist nicht erlaubt"};
    rest = rest.substr(close + 1);
    return inside;
}

// Takes the three groups in turn. Empty parentheses mean no restriction: "on () between () use
// (0.05, 60)" holds at every time of every day.
TRuleSetRule ParseRule(std::string_view line, int lineNumber) {
    TRuleSetRule rule;
    rule.line = lineNumber;
    std::string_view rest = line;
    const std::string_view days = TakeGroup(rest, "on");
    // SplitCommas would turn an empty group into one empty item, which ParseDayItem refuses; hence
    // the check here and the one for the times.
    if (!days.empty())
        for (const std::string_view item : SplitCommas(days))
            rule.days.push_back(ParseDayItem(item));
    const std::string_view times = TakeGroup(rest, "between");
    if (!times.empty())
        for (const std::string_view item : SplitCommas(times))
            rule.times.push_back(ParseTimeItem(item));
    const std::string_view use = TakeGroup(rest, "use");
    if (!Trim(rest).empty())
        throw TBadLine{"Unerwarteter Text " + Quoted(Trim(rest)) + " hinter der Regel"};
    const auto parts = SplitCommas(use);
    // An empty use () counts as one part and is refused here.
    if (parts.size() < 2 || parts.size() > 3)
        throw TBadLine{"use erwartet (PREIS, SEKUNDEN) oder (PREIS, SEKUNDEN, AB_SEKUNDE)"};
    rule.price = ParsePrice(parts[0], "Preis");
    rule.seconds = ParseUnitSeconds(parts[1]);
    if (parts.size() == 3) {
        const auto after = ParseDigits(parts[2]);
        if (!after || *after > MaxAfterSeconds)
            throw TBadLine{"Dritter Wert von use " + Quoted(parts[2]) +
                           " ist keine Verbindungsdauer in Sekunden"};
        rule.afterSeconds = *after;
    }
    return rule;
}

// Removes one pair of surrounding quotes and keeps the blanks between them. A lone quote is too
// short for the first test and falls through to the error, as does a value that opens with a quote
// and ends with something else.
std::string Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return std::string(value.substr(1, value.size() - 2));
    if (!value.empty() && value.front() == '"')
        throw TBadLine{"Das schließende Anführungszeichen fehlt"};
    return std::string(value);
}

// Asks for a blank or "(" behind "on", so that a key which merely begins with these letters is not
// read as a rule. The size test comes first because line[2] is looked at.
bool StartsRule(std::string_view line) {
    return line.size() > 2 && EqualsNoCase(line.substr(0, 2), "on") &&
           (IsBlank(line[2]) || line[2] == '(');
}

// Collects one rule file: Line for each line that is not empty, then Finish once. An exception
// from Line leaves the set incomplete, so the reader is to be dropped after it.
class TReader final {
public:
    void Line(std::string_view line, int number) {
        if (StartsRule(line)) {
            set_.rules.push_back(ParseRule(line, number));
            return;
        }
        // The first "=" splits the line; further ones belong to the value.
        const std::size_t eq = line.find('=');
        if (eq == line.npos)
            throw TBadLine{"Weder Schlüssel=Wert noch Regel (on ... between ... use ...): " +
                           Quoted(line)};
        const std::string key(Trim(line.substr(0, eq)));
        const std::string_view value = Trim(line.substr(eq + 1));
        Key(key, value);
    }

    TRuleSet Finish() {
        if (!seen("name"))
            throw TRuleSetError{0, "Der Regelsatz hat keinen Namen (name=...)."};
        if (!seen("default"))
            throw TRuleSetError{0, "Der Regelsatz hat keinen Grundtakt (default=(PREIS, "
                                   "SEKUNDEN))."};
        // Moves the set out, which leaves the reader without usable content.
        return std::move(set_);
    }

private:
    // Compares exactly, as Key does, so keys must be in lower case, unlike weekdays and the words
    // on, between and use.
    bool seen(std::string_view key) const {
        for (const std::string& k : seen_)
            if (k == key)
                return true;
        return false;
    }

    void Key(const std::string& key, std::string_view value) {
        // A repeated key is an error, not a silent override of the first value.
        if (seen(key))
            throw TBadLine{"Schlüssel " + key + "= steht doppelt in der Datei"};
        if (key == "name") {
            // Trims again after the quotes are gone, so that a name of quoted blanks counts as
            // empty.
            set_.name = std::string(Trim(Unquoted(value)));
            if (set_.name.empty())
                throw TBadLine{"name= ist leer"};
        } else if (key == "currency_symbol") {
            set_.currencySymbol = Unquoted(value);
        } else if (key == "currency_position") {
            if (EqualsNoCase(value, "left"))
                set_.currencyLeft = true;
            else if (EqualsNoCase(value, "right"))
                set_.currencyLeft = false;
            else
                throw TBadLine{"currency_position= erwartet left oder right, nicht " +
                               Quoted(value)};
        } else if (key == "currency_digits") {
            const auto d = ParseDigits(value);
            if (!d || *d > 4)
                throw TBadLine{"currency_digits= erwartet 0 bis 4, nicht " + Quoted(value)};
            set_.currencyDigits = static_cast<int>(*d);
        } else if (key == "per_connection") {
            set_.perConnection = ParsePrice(value, "per_connection=");
        } else if (key == "minimum_costs") {
            set_.minimumCosts = ParsePrice(value, "minimum_costs=");
        } else if (key == "flat_init_costs") {
            const auto [price, seconds] = ParsePriceAndSeconds(value, key);
            set_.hasFlatInit = true;
            set_.flatInitPrice = price;
            set_.flatInitSeconds = seconds;
        } else if (key == "default") {
            const auto [price, seconds] = ParsePriceAndSeconds(value, key);
            set_.defaultPrice = price;
            set_.defaultSeconds = seconds;
        } else {
            throw TBadLine{"Unbekannter Schlüssel " + Quoted(key) +
                           "= (erlaubt: name, currency_symbol, currency_position, "
                           "currency_digits, per_connection, minimum_costs, flat_init_costs, "
                           "default)"};
        }
        // Reached only when the value was accepted. Finish relies on this list to tell whether
        // name and default were given, so each new key must pass here too.
        seen_.push_back(key);
    }

    TRuleSet set_;
    std::vector<std::string> seen_;
};

bool DayRangeMatches(const TDayRange& range, const TDate& date, int weekday) {
    switch (range.kind) {
    case TDayRange::Kind::Weekdays:
        // When the range wraps, either condition is enough: for friday..monday (4 and 0) sunday
        // matches by 6 >= 4 and monday by 0 <= 0, while wednesday, 2, meets neither.
        return range.fromWeekday <= range.toWeekday
                   ? weekday >= range.fromWeekday && weekday <= range.toWeekday
                   : weekday >= range.fromWeekday || weekday <= range.toWeekday;
    case TDayRange::Kind::Dates: {
        // Month and day as one number that sorts like the calendar, without the year. 12/24..01/02
        // becomes 1224 and 102, so New Year's Day, 101, matches through the second half of the
        // wrapped test.
        const int md = date.month * 100 + date.day;
        const int from = range.fromMonth * 100 + range.fromDay;
        const int to = range.toMonth * 100 + range.toDay;
        return from <= to ? md >= from && md <= to : md >= from || md <= to;
    }
    case TDayRange::Kind::Easter: {
        const std::int64_t day = EncodeDate(date.year, date.month, date.day);
        // An offset of many days reaches into the neighbouring year's Easter.
        for (int year = date.year - 1; year <= date.year + 1; ++year) {
            const TDate e = EasterSunday(year);
            // Compares day numbers, so months and leap years need no care: in 2024 Easter Sunday
            // was 31 March, and easter-2 matches 29 March.
            if (EncodeDate(e.year, e.month, e.day) + range.easterOffset == day)
                return true;
        }
        return false;
    }
    }
    return false;
}

bool TimeSpanMatches(const TTimeSpan& span, int minute) {
    // The end minute counts in full: 8:00..18:00 still matches at 18:00:59. If another rule starts
    // at 18:00, both match in that minute and RuleUnitAt takes the later one in the file. Equal
    // ends cover a single minute.
    return span.startMinute <= span.endMinute
               ? minute >= span.startMinute && minute <= span.endMinute
               : minute >= span.startMinute || minute <= span.endMinute;
}

// Duration, days and times must all fit, while within one list a single hit is enough. The day is
// the calendar day of the moment asked for, also for spans over midnight: "on (friday) between
// (22:00..6:00)" covers Friday from 0:00 to 6:00 and from 22:00 on, but not Saturday morning.
bool RuleMatches(const TRuleSetRule& rule, const TDate& date, int weekday, int minute,
                 std::int64_t connectedSeconds) {
    // A rule with 600 as its third value starts to match at exactly 600 connected seconds.
    if (connectedSeconds < rule.afterSeconds)
        return false;
    if (!rule.days.empty()) {
        bool any = false;
        for (const TDayRange& d : rule.days)
            any = any || DayRangeMatches(d, date, weekday);
        if (!any)
            return false;
    }
    if (!rule.times.empty()) {
        bool any = false;
        for (const TTimeSpan& t : rule.times)
            any = any || TimeSpanMatches(t, minute);
        if (!any)
            return false;
    }
    return true;
}

std::string Clock(int minute) {
    char buf[16];
    // Hours without and minutes with a leading zero: 545 gives "9:05".
    std::snprintf(buf, sizeof buf, "%d:%02d", minute / 60, minute % 60);
    return buf;
}

std::string DayMonth(int month, int day) {
    char buf[16];
    // Turns the file's month/day around into the German order: 12/24 shows as "24.12.".
    std::snprintf(buf, sizeof buf, "%02d.%02d.", day, month);
    return buf;
}

std::string Seconds(std::int64_t s) {
    return std::to_string(s) + (s == 1 ? " Sekunde" : " Sekunden");
}

} // namespace

std::string FormatMoney(TMoney amount, int digits) {
    if (digits < 0)
        digits = 0;
    if (digits > 4)
        digits = 4;
    // Amounts are ten-thousandths, so the divisor drops the places not shown: two digits give 100,
    // four give 1.
    TMoney divisor = 1;
    for (int i = digits; i < 4; ++i)
        divisor *= 10;
    const bool negative = amount < 0;
    const TMoney magnitude = negative ? -amount : amount;
    // Adding half the divisor rounds halves up: 485 with two digits is (485 + 50) / 100 = 5, shown
    // as "0,05". Working on the magnitude rounds a negative amount the same way as its positive
    // twin.
    const TMoney rounded = (magnitude + divisor / 2) / divisor;
    TMoney scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    // The sign depends on the rounded value, so -20 with two digits shows "0,00" and not "-0,00".
    std::string text = negative && rounded != 0 ? "-" : "";
    text += std::to_string(rounded / scale);
    if (digits > 0) {
        std::string frac = std::to_string(rounded % scale);
        // Fills up the zeros lost in the remainder: 105 with two digits leaves 5, which must read
        // "1,05" and not "1,5".
        text += "," + std::string(static_cast<std::size_t>(digits) - frac.size(), '0') + frac;
    }
    return text;
}

// Drops trailing zeros only, so FormatMoney has nothing to round. With minDigits 2, 1200 loses two
// zeros and shows "0,12", while 485 keeps all four places as "0,0485". Zero is divisible by
// everything and goes down to minDigits.
std::string FormatMoneyExact(TMoney amount, int minDigits) {
    int digits = 4;
    TMoney unit = 1;
    while (digits > minDigits && amount % (unit * 10) == 0) {
        unit *= 10;
        --digits;
    }
    return FormatMoney(amount, digits);
}

TRuleSetReading ReadRuleSet(std::string_view bytes) {
    // The line views below point into this string, so it must stay alive and unchanged until the
    // loop is done.
    const std::string text = AsUtf8(bytes);
    TReader reader;
    int number = 0;
    std::size_t start = 0;
    TRuleSetReading result;
    // "<=" allows one last empty line when the text ends in a line break; start equal to the size
    // is still a valid position for find.
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (nl == std::string::npos ? text.size() : nl) - start);
        ++number;
        // Files with CRLF line ends leave the "\r" here, and RuleBlanks does not contain it, so
        // Trim would keep it.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trim(WithoutComment(line), RuleBlanks);
        if (!line.empty()) {
            try {
                reader.Line(line, number);
            } catch (const TBadLine& bad) {
                // The first broken line ends the reading, and ruleSet stays unset, which is how
                // callers recognise a failure.
                result.error = TRuleSetError{number, bad.message};
                return result;
            }
        }
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    try {
        result.ruleSet = reader.Finish();
    } catch (const TRuleSetError& error) {
        result.error = error;
    }
    return result;
}

std::string DescribeRuleSetError(const TRuleSetError& error) {
    if (error.line <= 0)
        return error.message;
    return "Zeile " + std::to_string(error.line) + ": " + error.message;
}

// Returns either a set or an error text, never both. Problems with the file and problems in its
// content both come back as a German sentence that begins with the path.
TRuleSetFile LoadRuleSetFile(const std::string& path) {
    TRuleSetFile file;
    const TReadResult read = ReadRegularFile(path, MaxRuleSetBytes);
    const std::string named = "Regelsatz \"" + path + "\"";
    switch (read.state) {
    case TReadState::Read:
        break;
    case TReadState::Missing:
        file.error = named + ": Die Datei gibt es nicht.";
        return file;
    case TReadState::NotAFile:
        file.error = named + ": Das ist keine Datei.";
        return file;
    case TReadState::TooLarge:
        file.error = named + ": Die Datei ist zu groß für einen Regelsatz.";
        return file;
    case TReadState::Failed:
        file.error = named + ": Die Datei kann nicht gelesen werden.";
        return file;
    }
    TRuleSetReading reading = ReadRuleSet(read.bytes);
    if (!reading.ruleSet) {
        file.error = named + ", " + DescribeRuleSetError(reading.error);
        return file;
    }
    file.ruleSet = std::move(reading.ruleSet);
    return file;
}

// Easter Sunday of the Gregorian calendar in integer arithmetic only. For 2024 the steps give h =
// 4, l = 5, m = 0 and n = 4 + 5 + 114 = 123; then 123 / 31 = 3 is the month and 123 % 31 + 1 = 31
// the day, so 31 March.
TDate EasterSunday(int year) {
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    return TDate{year, n / 31, n % 31 + 1};
}

// Gives the unit that applies at one moment; connectedSeconds matters only to rules with a third
// value in use. The flat initial price is not considered here, that is the part of FirstRuleUnit.
TRuleUnit RuleUnitAt(const TRuleSet& set, TDateTime now, std::int64_t connectedSeconds) {
    const TDate date = DecodeDate(now);
    const TTimeOfDay time = DecodeTime(now);
    const int weekday = DayOfWeek(now);
    const int minute = time.hour * 60 + time.minute;
    TRuleUnit unit{set.defaultPrice, set.defaultSeconds, TRuleUnit::Source::Default, -1};
    // Walks from the last rule to the first and returns at the first hit, so a later line in the
    // file overrides an earlier one: general rules belong at the top, exceptions below. The index
    // is tested before it is lowered, so an empty list ends at once and the unsigned value is
    // never used after wrapping.
    for (std::size_t i = set.rules.size(); i-- > 0;) {
        const TRuleSetRule& rule = set.rules[i];
        if (RuleMatches(rule, date, weekday, minute, connectedSeconds))
            return TRuleUnit{rule.price, rule.seconds, TRuleUnit::Source::Rule,
                             static_cast<int>(i)};
    }
    return unit;
}

// The flat initial unit goes before all rules. Without one, the ordinary choice is made at 0
// connected seconds, so a rule that starts later cannot match yet.
TRuleUnit FirstRuleUnit(const TRuleSet& set, TDateTime now) {
    if (set.hasFlatInit)
        return TRuleUnit{set.flatInitPrice, set.flatInitSeconds, TRuleUnit::Source::FlatInit, -1};
    return RuleUnitAt(set, now, 0);
}

// The minimum applies to the whole sum including the connection fee, not to either part: a fee of
// 600 and units of 200 against a minimum of 1000 give 1000. Pass the total of all units so far,
// not a single one.
TMoney ConnectionAmount(const TRuleSet& set, TMoney unitsTotal) {
    const TMoney amount = AddMoney(set.perConnection, unitsTotal);
    return amount < set.minimumCosts ? set.minimumCosts : amount;
}

std::string FormatRuleSetMoney(const TRuleSet& set, TMoney amount) {
    // Rounds to the digits of the currency, unlike FormatRuleSetMoneyExact below: a price of 485
    // with two digits shows "0,05" here and "0,0485" there.
    const std::string number = FormatMoney(amount, set.currencyDigits);
    if (set.currencySymbol.empty())
        return number;
    return set.currencyLeft ? set.currencySymbol + " " + number : number + " " + set.currencySymbol;
}

std::string FormatRuleSetMoneyExact(const TRuleSet& set, TMoney amount) {
    const std::string number = FormatMoneyExact(amount, set.currencyDigits);
    if (set.currencySymbol.empty())
        return number;
    return set.currencyLeft ? set.currencySymbol + " " + number : number + " " + set.currencySymbol;
}

std::string DescribeDays(const std::vector<TDayRange>& days) {
    if (days.empty())
        return "jeden Tag";
    std::string text;
    for (const TDayRange& d : days) {
        if (!text.empty())
            text += ", ";
        switch (d.kind) {
        case TDayRange::Kind::Weekdays:
            text += std::string(WeekdayShort[static_cast<std::size_t>(d.fromWeekday)]);
            // A single day is stored as a range with equal ends and is shown only once.
            if (d.toWeekday != d.fromWeekday)
                text += " bis " + std::string(WeekdayShort[static_cast<std::size_t>(d.toWeekday)]);
            break;
        case TDayRange::Kind::Dates:
            text += DayMonth(d.fromMonth, d.fromDay);
            if (d.toMonth != d.fromMonth || d.toDay != d.fromDay)
                text += " bis " + DayMonth(d.toMonth, d.toDay);
            break;
        case TDayRange::Kind::Easter:
            text += "Ostersonntag";
            if (d.easterOffset != 0) {
                // The sign is written separately with blanks around it, so the number must be
                // positive: -2 gives "Ostersonntag - 2 Tage".
                const int n = d.easterOffset < 0 ? -d.easterOffset : d.easterOffset;
                text += (d.easterOffset < 0 ? " - " : " + ") + std::to_string(n) +
                        (n == 1 ? " Tag" : " Tage");
            }
            break;
        }
    }
    return text;
}

std::string DescribeTimes(const std::vector<TTimeSpan>& times) {
    if (times.empty())
        return "ganztags";
    std::string text;
    for (const TTimeSpan& t : times) {
        if (!text.empty())
            text += ", ";
        text += Clock(t.startMinute) + " bis " + Clock(t.endMinute) + " Uhr";
        // The same test for a wrapped span as in TimeSpanMatches. An end given as 24:00 was stored
        // as 1439 and therefore shows as 23:59.
        if (t.endMinute < t.startMinute)
            text += " (über Mitternacht)";
    }
    return text;
}

std::string DescribeRule(const TRuleSet& set, const TRuleSetRule& rule) {
    std::string text = "Zeile " + std::to_string(rule.line) + ": " + DescribeDays(rule.days) +
                       ", " + DescribeTimes(rule.times) + ": " +
                       FormatRuleSetMoneyExact(set, rule.price) + " je " + Seconds(rule.seconds);
    if (rule.afterSeconds > 0)
        text += ", ab " + Seconds(rule.afterSeconds) + " Verbindungsdauer";
    return text;
}

std::string DescribeUnitSource(const TRuleSet& set, const TRuleUnit& unit) {
    switch (unit.source) {
    case TRuleUnit::Source::FlatInit:
        return "Anfangspreis (flat_init_costs): " + FormatRuleSetMoneyExact(set, unit.price) +
               " für die ersten " + Seconds(unit.seconds);
    case TRuleUnit::Source::Default:
        return "Grundtakt (default): " + FormatRuleSetMoneyExact(set, unit.price) + " je " +
               Seconds(unit.seconds);
    case TRuleUnit::Source::Rule:
        // The index fits only the set the unit came from. With a set of fewer rules it may point
        // past the end, and the text is then empty.
        if (unit.ruleIndex >= 0 && static_cast<std::size_t>(unit.ruleIndex) < set.rules.size())
            return DescribeRule(set, set.rules[static_cast<std::size_t>(unit.ruleIndex)]);
        break;
    }
    return {};
}

} // namespace kostolux
