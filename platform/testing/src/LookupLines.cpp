/*
 * Sorts log lines into known kinds by comparing whole texts, and condenses their order into a
 * string of letters, one per recognised or unknown line, except that a run of waits counts once.
 */
#include <testsupport/LookupLines.h>
#include <testsupport/OutputCapture.h>

#include <unistd.h>

#include <cstdio>

namespace testsupport {

LookupLines classifyLookup(const std::vector<std::string>& lines, const LookupTexts& texts) {
    // These are the ids of the calling thread, so lines logged by another thread end up in others.
    const std::string ids = "( " + std::to_string(getpid()) + " " + std::to_string(currentTid()) + "): ";
    const std::string wait = "I/ServiceManager" + ids + "Waiting for service " + texts.serviceName + "...";
    const std::string warning = std::string("W/") + texts.tag + ids + texts.warning;
    const std::string failure = std::string("E/") + texts.tag + ids + texts.failure;
    LookupLines out;
    for (const std::string& line : lines) {
        char letter = '?';
        long seconds = 0, fraction = 0;
        int end = 0;
        if (line == wait) {
            letter = 'i';
            ++out.waits;
        } else if (line == warning) {
            letter = 'W';
        } else if (line == failure) {
            letter = 'E';
        } else if (sscanf(line.c_str(), "[Warning],,0,This Function Costs Time %ld.%ld s%n", &seconds,
                          &fraction, &end) == 2 &&
                   size_t(end) == line.size()) {
            // %n is stored only after the final "s" has matched, and comparing it with the size
            // rejects trailing text.
            letter = 'L';
            out.lockSeconds = seconds;
        } else {
            out.others.push_back(line);
        }
        // Lines wait, wait, warning, wait give "iWi", while waits still counts three.
        if (letter != 'i' || out.shape.empty() || out.shape.back() != 'i') out.shape += letter;
    }
    return out;
}

}  // namespace testsupport
