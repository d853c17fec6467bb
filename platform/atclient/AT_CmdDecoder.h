// Decoding of the harness's command bytes into AT_CMD records (the format is
// described in <atclient/AT_CmdManager.h>). Holds the line left open by one chunk
// for the next.
#pragma once

#include <atclient/AT_Types.h>

#include <string>
#include <vector>

class AT_CmdDecoder {
public:
    // A chunk shorter than this ends the line it leaves open.
    static constexpr unsigned int kChunkSize = 128;
    static constexpr unsigned int kMaxLineLength = 1024;

    // One finished line: a command, or the reason it was refused.
    struct Line {
        bool bValid;
        AT_CMD stCmd;
        const char* pError;  // the console text when refused, "AT: ..." with a newline
    };

    // Decodes one chunk and returns the lines it finished, in order. Blank lines are
    // skipped.
    std::vector<Line> feed(const unsigned char* pData, unsigned int uLength);

private:
    void finishLine(std::vector<Line>& out);

    std::string mPending;  // the open line, at most kMaxLineLength + 1 bytes
    bool mOverlong = false;
};
