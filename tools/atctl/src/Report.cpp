/*
 * Turns the results of a run into a plain text table or a JUnit XML document. Both take their
 * counts from totals, so the two agree on how many cases passed, failed, timed out, broke or were
 * not run. In the XML, names, reasons and console lines go through xmlText, which uses utf8Length
 * and hexByte to keep stray console bytes from making the document malformed. junitError writes a
 * document of the same shape when there is only a message to report and no suites.
 */
#include "Report.h"

#include <cstdio>

namespace atctl {

namespace {

// `format` must consume exactly one double. Output longer than 63 characters is cut.
std::string fixed(const char* format, double value) {
    char text[64];
    snprintf(text, sizeof text, format, value);
    return text;
}

// The parameter is unsigned so that a byte such as 0x9b prints as \x9b; a negative char would be
// widened to ffffff9b.
std::string hexByte(unsigned char c) {
    char text[8];
    snprintf(text, sizeof text, "\\x%02x", c);
    return text;
}

// The length of the well-formed UTF-8 character XML allows at `s[i]` (i past its
// ASCII), or 0.
size_t utf8Length(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t length;
    unsigned min;
    unsigned code;
    // The lead byte settles the length, the smallest code point that length may encode and the
    // first payload bits. C0, C1 and F5 upwards never occur in valid UTF-8, and a continuation
    // byte cannot start a character, so these fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as malformed, and the loop below may then
    // read s[i + k] freely.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 to
        // 0x20AC, which is at least 0x800, so the result is 3.
        code = code << 6 | (next & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates, FFFE and FFFF
    // are well formed as bit patterns but are not XML characters.
    const bool allowed = code >= min && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
                         code != 0xFFFE && code != 0xFFFF;
    return allowed ? length : 0;
}

}  // namespace

Totals totals(const std::vector<SuiteResult>& suites) {
    Totals t;
    for (const SuiteResult& suite : suites) {
        // The time is the suites' own, not the sum of their cases, so it may differ from what the
        // case rows add up to.
        t.seconds += suite.seconds;
        for (const CaseResult& c : suite.cases) {
            ++t.cases;
            switch (c.outcome.verdict) {
                case Verdict::kPass: ++t.passed; break;
                case Verdict::kFail: ++t.failed; break;
                case Verdict::kTimeout: ++t.timedOut; break;
                case Verdict::kError: ++t.errors; break;
                case Verdict::kNotRun: ++t.notRun; break;
            }
        }
    }
    return t;
}

// Follows suite.script and each c.step, so the scripts must still exist when the table is made.
std::string summaryTable(const std::vector<SuiteResult>& suites) {
    std::string out = "RESULT       TIME  CASE\n";
    for (const SuiteResult& suite : suites) {
        for (const CaseResult& c : suite.cases) {
            char row[64];
            const bool ran = c.outcome.verdict != Verdict::kNotRun;
            // The temporary string from fixed lives until the end of this whole call, so its
            // c_str() is valid while snprintf reads it. A case that did not run shows "-" instead
            // of a time of zero.
            snprintf(row, sizeof row, "%-8s %9s  ", verdictName(c.outcome.verdict),
                     ran ? fixed("%.1f s", c.outcome.seconds).c_str() : "-");
            out += row + caseLabel(*suite.script, *c.step);
            if (!c.outcome.reason.empty()) out += "  " + c.outcome.reason;
            out += "\n";
        }
    }
    const Totals t = totals(suites);
    out += std::to_string(t.cases) + " cases: " + std::to_string(t.passed) + " passed, " + std::to_string(t.failed) +
           " failed, " + std::to_string(t.timedOut) + " timed out, " + std::to_string(t.errors) + " errors, " +
           std::to_string(t.notRun) + " not run (" + fixed("%.1f s", t.seconds) + ")\n";
    return out;
}

// Each `continue` goes on with the next character of the for loop, past the byte checks below the
// switch. Newline and tab become character references in attributes because an XML parser would
// otherwise turn them into spaces; in element text they stay as they are.
std::string xmlText(const std::string& text, bool attribute) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += attribute ? "&quot;" : "\""; continue;
            case '\n': out += attribute ? "&#10;" : "\n"; continue;
            case '\t': out += attribute ? "&#9;" : "\t"; continue;
        }
        // Newline and tab were dealt with above; what is left, such as escape or carriage return,
        // is written visibly, e.g. \x1b.
        if (c < 0x20) {
            out += hexByte(c);
        } else if (c < 0x80) {
            out += char(c);
        } else if (const size_t length = utf8Length(text, i)) {
            out.append(text, i, length);
            // The loop's own ++i accounts for the last byte of the character.
            i += length - 1;
        } else {
            // Only this one byte is replaced, and the scan resumes at the next, so valid text
            // after a broken sequence survives.
            out += hexByte(c);
        }
    }
    return out;
}

std::string junitXml(const std::vector<SuiteResult>& suites, const std::string& hostname, const std::string& link) {
    const Totals all = totals(suites);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // JUnit has no count for timeouts, so they are added to the errors, and cases not run are the
    // skipped ones. Five cases with one failed, one timed out and one not run give tests 5,
    // failures 1, errors 1, skipped 1; the two passes are what remains.
    out += "<testsuites name=\"atctl\" tests=\"" + std::to_string(all.cases) + "\" failures=\"" +
           std::to_string(all.failed) + "\" errors=\"" + std::to_string(all.timedOut + all.errors) + "\" skipped=\"" +
           std::to_string(all.notRun) + "\" time=\"" + fixed("%.3f", all.seconds) + "\">\n";
    int id = 0;
    for (const SuiteResult& suite : suites) {
        // A one-element list makes totals count this suite alone.
        const Totals t = totals({suite});
        const std::string name = xmlText(suite.script->name, true);
        out += "  <testsuite name=\"" + name + "\" package=\"atctl\" id=\"" + std::to_string(id++) + "\" tests=\"" +
               std::to_string(t.cases) + "\" failures=\"" + std::to_string(t.failed) + "\" errors=\"" +
               std::to_string(t.timedOut + t.errors) + "\" skipped=\"" + std::to_string(t.notRun) + "\" time=\"" +
               fixed("%.3f", suite.seconds) + "\" timestamp=\"" + suite.timestamp + "\" hostname=\"" +
               xmlText(hostname, true) + "\">\n";
        out += "    <properties>\n      <property name=\"link\" value=\"" + xmlText(link, true) +
               "\"/>\n    </properties>\n";
        for (const CaseResult& c : suite.cases) {
            const Outcome& o = c.outcome;
            out += "    <testcase name=\"" + xmlText(caseName(*c.step), true) + "\" classname=\"" + name + "\" time=\"" +
                   fixed("%.3f", o.seconds) + "\"";
            // A pass without console lines has nothing to nest, so its element closes itself. A
            // pass with lines goes on, to carry them in system-out.
            if (o.verdict == Verdict::kPass && o.lines.empty()) {
                out += "/>\n";
                continue;
            }
            out += ">\n";
            // The attribute form, for `message`; the element bodies below escape o.reason again as
            // plain text, where quotes and newlines may stay.
            const std::string reason = xmlText(o.reason, true);
            switch (o.verdict) {
                case Verdict::kPass: break;
                case Verdict::kFail:
                    out += "      <failure type=\"FAIL\" message=\"" + reason + "\">" + xmlText(o.reason) + "</failure>\n";
                    break;
                case Verdict::kTimeout:
                case Verdict::kError: {
                    const char* type = o.verdict == Verdict::kTimeout ? "TIMEOUT" : "ERROR";
                    out += "      <error type=\"" + std::string(type) + "\" message=\"" + reason + "\">" +
                           xmlText(o.reason) + "</error>\n";
                    break;
                }
                case Verdict::kNotRun: out += "      <skipped message=\"" + reason + "\"/>\n"; break;
            }
            if (!o.lines.empty()) {
                out += "      <system-out>";
                for (const std::string& line : o.lines) out += xmlText(line) + "\n";
                out += "</system-out>\n";
            }
            out += "    </testcase>\n";
        }
        out += "    <system-out/>\n    <system-err/>\n  </testsuite>\n";
    }
    return out + "</testsuites>\n";
}

// Reports the message as a single errored case named "run", so a reader of the results sees one
// error rather than an empty report. The counts are fixed text and must be kept in step with the
// one testcase written here.
std::string junitError(const std::string& message, const std::string& hostname) {
    const std::string reason = xmlText(message, true);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<testsuites name=\"atctl\" tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\" time=\"0.000\">\n"
           "  <testsuite name=\"atctl\" package=\"atctl\" id=\"0\" tests=\"1\" failures=\"0\" errors=\"1\" "
           "skipped=\"0\" time=\"0.000\" timestamp=\"" + localTimestamp() + "\" hostname=\"" + xmlText(hostname, true) +
           "\">\n"
           "    <properties/>\n"
           "    <testcase name=\"run\" classname=\"atctl\" time=\"0.000\">\n"
           "      <error type=\"ERROR\" message=\"" + reason + "\">" + xmlText(message) + "</error>\n"
           "    </testcase>\n"
           "    <system-out/>\n    <system-err/>\n  </testsuite>\n</testsuites>\n";
}

}  // namespace atctl
