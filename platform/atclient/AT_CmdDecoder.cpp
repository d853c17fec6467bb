/*
 * Cuts incoming bytes into lines and turns each line into a command or a refusal text. feed()
 * collects bytes in mPending until a newline or a short chunk ends the line. finishLine() then
 * splits it into tokens, has parseNumber() convert them, and clears mPending and mOverlong for the
 * next line. An open line survives between calls, so one stream's chunks must go to the same
 * decoder in arrival order.
 */
#include "AT_CmdDecoder.h"

#include <cstdint>
#include <cstring>

namespace {

const char kNotNumber[] = "AT: refused: not a number\n";
const char kOutOfRange[] = "AT: refused: number out of 32-bit range\n";
const char kNoCommand[] = "AT: refused: no command number\n";
const char kTooManyParams[] = "AT: refused: more than 16 parameters\n";
const char kTooLong[] = "AT: refused: line longer than 1024 bytes\n";

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') {
        v = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
        v = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
        v = c - 'A' + 10;
    }
    return v;
}

// Parses one token: decimal in the int range with an optional sign, or 0x hex of up to
// 32 bits taken as the bit pattern. Returns the error text, or nullptr.
const char* parseNumber(const char* p, const char* end, int& value) {
    bool negative = false;
    int base = 10;
    // Hex takes no sign: in "-0x1" the sign is consumed, 0 is read as decimal, and "x" is refused.
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end) {
        return kNotNumber;
    }
    // The negative limit is one higher, so -2147483648 passes while 2147483648 is out of range.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; p < end; ++p) {
        int d = digitValue(*p, base);
        if (d < 0) {
            return kNotNumber;
        }
        // The magnitude stops growing after an overflow, so a long token cannot wrap 64 bits. The
        // loop still runs on, because a later non-digit makes the token "not a number" instead.
        if (!overflow) {
            magnitude = magnitude * base + d;
            overflow = magnitude > limit;
        }
    }
    if (overflow) {
        return kOutOfRange;
    }
    // Negation wraps modulo 2^64 and the cast keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
    uint32_t bits = static_cast<uint32_t>(negative ? 0u - magnitude : magnitude);
    std::memcpy(&value, &bits, sizeof value);
    return nullptr;
}

}  // namespace

std::vector<AT_CmdDecoder::Line> AT_CmdDecoder::feed(const unsigned char* pData, unsigned int uLength) {
    std::vector<Line> out;
    if (pData == nullptr) {
        uLength = 0;
    }
    for (unsigned int i = 0; i < uLength; ++i) {
        char c = static_cast<char>(pData[i]);
        if (c == '\n') {
            finishLine(out);
        } else if (mPending.size() <= kMaxLineLength) {
            // One byte beyond the limit is kept: it may be the "\r" before the "\n".
            mPending.push_back(c);
        } else {
            mOverlong = true;
        }
    }
    // An empty or null chunk also counts as short and ends an open line.
    if (uLength < kChunkSize && (!mPending.empty() || mOverlong)) {
        finishLine(out);
    }
    return out;
}

void AT_CmdDecoder::finishLine(std::vector<Line>& out) {
    // One "\r" goes before the length check, so 1024 bytes plus "\r" still pass.
    if (!mPending.empty() && mPending.back() == '\r') {
        mPending.pop_back();
    }
    Line line{false, AT_CMD{}, nullptr};
    if (mOverlong || mPending.size() > kMaxLineLength) {
        line.pError = kTooLong;
    } else {
        const char* p = mPending.data();
        const char* end = p + mPending.size();
        int values[2 + AT_CMD_PARA_COUNT] = {};
        int count = 0;
        while (line.pError == nullptr) {
            while (p < end && isSeparator(*p)) {
                ++p;
            }
            if (p == end) {
                break;
            }
            const char* tokenEnd = p;
            while (tokenEnd < end && !isSeparator(*tokenEnd)) {
                ++tokenEnd;
            }
            int value = 0;
            line.pError = parseNumber(p, tokenEnd, value);
            if (line.pError == nullptr) {
                if (count == 2 + AT_CMD_PARA_COUNT) {
                    line.pError = kTooManyParams;
                } else {
                    values[count++] = value;
                }
            }
            p = tokenEnd;
        }
        // A blank line yields no record, but its separators must be cleared or they would lengthen
        // the next line.
        if (line.pError == nullptr && count == 0) {
            mPending.clear();
            mOverlong = false;
            return;
        }
        if (line.pError == nullptr && count == 1) {
            line.pError = kNoCommand;
        }
        if (line.pError == nullptr) {
            line.bValid = true;
            line.stCmd.iCmdType = values[0];
            line.stCmd.iCmd = values[1];
            std::memcpy(line.stCmd.pnCmdPara, values + 2, sizeof line.stCmd.pnCmdPara);
        }
    }
    out.push_back(line);
    mPending.clear();
    mOverlong = false;
}
