// SPDX-License-Identifier: GPL-3.0-or-later
// Files with terminal control sequences in them: whatever the calculator echoes to a terminal
// shows them escaped; the CSV output keeps the bytes.
#include "Calculator.h"
#include "CalculatorRun.h"
#include "StatisticsFixture.h"
#include "TerminalText.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

// Each row goes through both functions. TerminalText lets tab and line feed through, as a text may
// have several lines; TerminalField escapes these as well. Well-formed UTF-8 stays as it is. C2 9B
// is one character and gives the single escape \x9b, while the cut-off E2 82 is no character, so
// its bytes are escaped one by one.
TEST(TerminalText, EscapesControlsAndBrokenUtf8) {
    const struct {
        // A std::string, not a pointer: the last row has a NUL in its middle, and its explicit
        // length 3 keeps the b behind it.
        std::string in;
        std::string text;
        std::string field;
    } cases[] = {
        {"Provider", "Provider", "Provider"},
        {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
        {"\x1b]0;x\x07", "\\x1b]0;x\\x07", "\\x1b]0;x\\x07"},
        {"a\tb\nc\rd", "a\tb\nc\\x0dd", "a\\x09b\\x0ac\\x0dd"},
        {"\x7f", "\\x7f", "\\x7f"},
        {"\xC2\x9B"
         "2J",
         "\\x9b2J", "\\x9b2J"},               // CSI as UTF-8
        {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"}, // no-break space is text
        {"\x9b"
         "2J",
         "\\x9b2J", "\\x9b2J"}, // a lone byte, no UTF-8
        {"\xE2\x82", "\\xe2\\x82", "\\xe2\\x82"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText(c.in), c.text) << c.in;
        EXPECT_EQ(TerminalField(c.in), c.field) << c.in;
    }
}

// ESC, BEL, CR, backspace and the C1 controls, as bytes or as UTF-8.
bool HasControls(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Tab and line feed are ordinary layout. CR is not excused, so even a CR LF line end in
        // the output would count.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f)
            return true;
        // C2 80 to C2 9F encode U+0080 to U+009F; C2 A0, the no-break space, lies just outside.
        // The lead byte has to be checked too, because the same second bytes occur in ordinary
        // letters: Ü is C3 9C.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9f)
            return true;
    }
    return false;
}

// The xterm sequence that sets the window title: ESC ] 0 ; text BEL.
const std::string Retitle = "\x1b]0;gehackt\x07";

class TerminalOutput : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = temp_.Path() / name;
        test::WriteBytes(path, bytes);
        return path.string();
    }
    // The framework makes a new fixture for each test, so both tests can write a k.LOG without
    // meeting.
    test::TTempFolder temp_;
};

TEST_F(TerminalOutput, EveryCommandThatEchoesAFileShowsItsControlsEscaped) {
    // The name carries the sequence for "regelsatz", the currency symbol a clear-screen sequence
    // for "tarif" and "kosten", which print prices.
    const std::string ruleSet = Write("netz.rst", "name=Netz" + Retitle +
                                                      "\r\n"
                                                      "currency_symbol=\x1b[2J\r\n"
                                                      "default=(0.0390,60)\r\n");
    // The sequence sits inside a number, so the value can't be read and the complaint has to quote
    // it.
    const std::string badRuleSet =
        Write("kaputt.rst", "name=x\r\ndefault=(0.03" + Retitle + ",60)\r\n");
    test::TLine named;
    named.name = "Pro" + Retitle + "\x9d\x08";
    test::TLine broken = named;
    broken.date = "16.11.1999";
    std::string log = std::string(LogHeader) + "\r\n" + test::LineText(named) +
                      test::LineText(broken) + "Di. 16.11.1999 kaputt" + Retitle +
                      " 00:00:00 x x x\r\n";
    // A service number is not re-priced: the comparison lists it by its description.
    test::TLine service = named;
    service.zone = 'S';
    service.tariff = 'S';
    log += test::LineText(service);
    const std::string logFile = Write("k.LOG", log);
    // Nothing is written under this name: the command fails and its message quotes the path.
    const std::string evilPath = (temp_.Path() / ("fehlt" + Retitle + ".LOG")).string();

    const struct {
        std::vector<std::string> args;
        // Plain words such as "DM" or "Fehler" prove that the command printed something; empty
        // output would pass the check for controls.
        const char* expected; // what the output must show instead
    } cases[] = {
        {{"regelsatz", ruleSet}, "Netz\\x1b]0;gehackt\\x07"},
        {{"tarif", "--regelsatz", ruleSet, "15.11.1999", "10:00"}, "\\x1b[2J"},
        {{"kosten", "--regelsatz", ruleSet, "15.11.1999", "10:00", "00:01:00"}, "\\x1b[2J"},
        {{"regelsatz", badRuleSet}, "\\x1b]0;gehackt\\x07"},
        {{"summe", logFile, "--je", "verbindung"}, "Pro\\x1b]0;gehackt\\x07\\x9d\\x08"},
        {{"summe", logFile}, "DM"},
        {{"vergleich", logFile}, "Einträge"},
        {{"limit", logFile, "--monat", "--datum", "15.11.1999", "--dm", "5"}, "Verbraucht"},
        {{"limit", evilPath, "--monat"}, "fehlt\\x1b]0;gehackt\\x07.LOG"},
        {{"summe", evilPath}, "Fehler"},
        {{"kosten" + Retitle}, "kosten\\x1b]0;gehackt\\x07"},
    };
    for (const auto& c : cases) {
        std::string call;
        for (const std::string& a : c.args)
            call += a + " ";
        SCOPED_TRACE(call);
        const TRun r = Calc(c.args);
        EXPECT_FALSE(HasControls(r.out)) << r.out;
        EXPECT_FALSE(HasControls(r.err)) << r.err;
        // Both streams are searched together, since some rows expect a result and others an error
        // message. The exit status is left out for the same reason.
        EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
    }
}

TEST_F(TerminalOutput, TheCsvOutputKeepsTheLogsBytes) {
    test::TLine named;
    named.name = "Pro" + Retitle;
    const std::string logFile =
        Write("k.LOG", std::string(LogHeader) + "\r\n" + test::LineText(named));
    // "summe --je verbindung" appears above without --csv and must escape this same name; the
    // option alone makes the difference.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", logFile},
          std::vector<std::string>{"summe", logFile, "--je", "verbindung", "--csv"}}) {
        const TRun r = Calc(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Searches for the real ESC and BEL bytes, so an escaped name would not match.
        EXPECT_NE(r.out.find("Pro" + Retitle), std::string::npos) << args[0];
    }
}

} // namespace
} // namespace kostolux
