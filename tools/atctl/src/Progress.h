// What a run shows while it goes: the console lines as they come and, on a terminal,
// one live status line under them (case, elapsed time, scan percentage, last line).
#pragma once

#include <cstdio>
#include <string>

namespace atctl {

class Progress {
public:
    // `live`: keep a status line (on a terminal `width` columns wide); `showLines`:
    // print the console lines.
    Progress(FILE* out, bool live, bool showLines, size_t width = 80);

    // A line that stays (a case's heading or verdict).
    void note(const std::string& text);
    // A case starts; `label` names it on the status line.
    void begin(const std::string& label);
    void line(const std::string& text, double elapsedSeconds);
    // Time passes without a line.
    void tick(double elapsedSeconds);
    // The case ended: the status line goes.
    void end();

private:
    void clearStatus();
    void drawStatus();

    FILE* mOut;
    bool mLive;
    bool mShowLines;
    size_t mWidth;
    bool mActive = false;
    bool mDrawn = false;
    std::string mLabel;
    std::string mLast;
    int mPercent = -1;
    long mShownSecond = -1;
};

// The scan percentage `line` shows ("u8ScanPercentageNum = 47", "u8Percent = 47",
// "47 %"), or -1.
int scanPercent(const std::string& line);

// `line` without escape sequences and control characters, cut to `width` characters.
std::string printable(const std::string& line, size_t width);

}  // namespace atctl
