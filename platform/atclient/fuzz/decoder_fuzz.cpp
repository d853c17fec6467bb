// The command decoder on arbitrary bytes cut into arbitrary chunks: every finished
// line is a command or a refusal starting "AT: ", and every command, written out again
// as one line, decodes to the same record.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../AT_CmdDecoder.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "decoder_fuzz: %s\n", what);
        abort();
    }
}

std::string lineOf(const AT_CMD& cmd) {
    std::string line = std::to_string(cmd.iCmdType) + " " + std::to_string(cmd.iCmd);
    for (int p : cmd.pnCmdPara) line += "," + std::to_string(p);
    return line + "\n";
}

void checkLines(const std::vector<AT_CmdDecoder::Line>& lines) {
    for (const AT_CmdDecoder::Line& line : lines) {
        if (!line.bValid) {
            check(line.pError != nullptr && strncmp(line.pError, "AT: ", 4) == 0, "refusal without AT: text");
            continue;
        }
        std::string again = lineOf(line.stCmd);
        AT_CmdDecoder fresh;
        std::vector<AT_CmdDecoder::Line> decoded =
            fresh.feed(reinterpret_cast<const unsigned char*>(again.data()), unsigned(again.size()));
        check(decoded.size() == 1 && decoded[0].bValid, "written-out command not decoded");
        check(memcmp(&decoded[0].stCmd, &line.stCmd, sizeof(AT_CMD)) == 0, "written-out command decoded differently");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    AT_CmdDecoder decoder;
    while (input.remaining_bytes() > 0) {
        // Mostly chunks the pipe reader could deliver, sometimes longer ones.
        size_t length = input.ConsumeIntegralInRange<size_t>(0, input.ConsumeBool() ? 128 : 2048);
        std::string chunk = input.ConsumeBytesAsString(length);
        checkLines(decoder.feed(reinterpret_cast<const unsigned char*>(chunk.data()), unsigned(chunk.size())));
    }
    return 0;
}
