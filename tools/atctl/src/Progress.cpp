/*
 * Prints lasting lines above a single status line that is erased and redrawn in place. Every
 * output path clears the status first and draws it again afterwards if a case is active, so the
 * two never mix. begin and end bracket a case; in between, line updates the text and percentage
 * while tick only moves the time on.
 */
#include "Progress.h"

#include <regex>

namespace atctl {

Progress::Progress(FILE* out, bool live, bool showLines, size_t width)
    : mOut(out), mLive(live), mShowLines(showLines), mWidth(width < 20 ? 20 : width) {}

void Progress::note(const std::string& text) {
    clearStatus();
    fprintf(mOut, "%s\n", text.c_str());
    if (mActive) drawStatus();
    fflush(mOut);
}

void Progress::begin(const std::string& label) {
    mActive = true;
    mLabel = label;
    mLast.clear();
    mPercent = -1;
    mShownSecond = 0;
    drawStatus();
    fflush(mOut);
}

void Progress::line(const std::string& text, double elapsedSeconds) {
    clearStatus();
    if (mShowLines) fprintf(mOut, "%s\n", text.c_str());
    if (mActive) {
        mLast = text;
        const int percent = scanPercent(text);
        // A line without a percentage keeps the last one shown.
        if (percent >= 0) mPercent = percent;
        mShownSecond = long(elapsedSeconds);
        drawStatus();
    }
    fflush(mOut);
}

void Progress::tick(double elapsedSeconds) {
    // Callers may tick as often as they like; the status is redrawn only when the whole second
    // changes.
    if (!mLive || !mActive || long(elapsedSeconds) == mShownSecond) return;
    mShownSecond = long(elapsedSeconds);
    clearStatus();
    drawStatus();
    fflush(mOut);
}

void Progress::end() {
    clearStatus();
    mActive = false;
    fflush(mOut);
}

void Progress::clearStatus() {
    // Returns to the first column and erases to the end of the line.
    if (mDrawn) fputs("\r\x1b[K", mOut);
    mDrawn = false;
}

void Progress::drawStatus() {
    if (!mLive || !mActive) return;
    std::string status = mLabel + "  " + std::to_string(mShownSecond) + " s";
    if (mPercent >= 0) status += "  " + std::to_string(mPercent) + " %";
    if (!mLast.empty()) status += "  | " + mLast;
    // One column is left free so the status does not wrap; the carriage return in clearStatus
    // could not reach the start of a wrapped line.
    fputs(printable(status, mWidth - 1).c_str(), mOut);
    mDrawn = true;
}

int scanPercent(const std::string& line) {
    static const std::regex field(R"((?:u8Percent|u8ScanPercentageNum) = (\d{1,3})$)");
    static const std::regex percent(R"((?:^|[^\d])(\d{1,3}) ?%)");
    std::smatch m;
    // The named fields must end the line and are tried first. "47 %" gives 47, while "250 %"
    // matches but is rejected as above 100.
    if (!std::regex_search(line, m, field) && !std::regex_search(line, m, percent)) return -1;
    const int value = std::stoi(m[1]);
    return value <= 100 ? value : -1;
}

std::string printable(const std::string& line, size_t width) {
    std::string out;
    size_t columns = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
            // A control sequence: ESC [ parameters, then one final byte from @ to ~.
            i += 2;
            while (i < line.size() && !(line[i] >= '@' && line[i] <= '~')) ++i;
        } else if (c >= 0x20 && c != 0x7f) {
            // A column for each character; UTF-8 continuation bytes stay with theirs.
            if ((c & 0xC0) != 0x80 && columns++ == width) break;
            out += char(c);
        } else if (c == '\t') {
            if (columns++ == width) break;
            out += ' ';
        }
    }
    return out;
}

}  // namespace atctl
