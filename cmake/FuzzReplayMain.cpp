// The main of a fuzz target's replay test, built in every build without libFuzzer: it
// feeds LLVMFuzzerTestOneInput the kept seeds (every file of the folders named on the
// command line), the target's own hand-made inputs (fuzzReplayInputs, when it has any),
// and inputs generated with a fixed seed: random ones, and from the others every prefix
// of the short ones and a fixed number of mutations each. A fault aborts the run as it would the fuzzer; the
// sanitizer builds catch reads out of bounds, and the armhf build runs with 32-bit sizes.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Optional: the target's hand-made inputs.
extern "C" __attribute__((weak)) void fuzzReplayInputs(std::vector<std::vector<uint8_t>>* inputs);

namespace {

constexpr size_t kPrefixesUpTo = 256;
constexpr int kMutationsEach = 200;
constexpr int kRandomInputs = 300;
constexpr size_t kRandomBytesUpTo = 1024;

void readSeeds(const char* dir, std::vector<std::vector<uint8_t>>* inputs) {
    DIR* d = opendir(dir);
    if (d == nullptr) return;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(std::string(dir) + "/" + e->d_name, std::ios::binary);
        inputs->emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    closedir(d);
}

// A small fixed generator, so that every build replays the same inputs.
struct Random {
    uint32_t state = 0x2545f491;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

void run(const std::vector<uint8_t>& input) {
    // An exactly sized copy, so that a read past the input is caught.
    std::vector<uint8_t> copy(input);
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::vector<uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) readSeeds(argv[i], &inputs);
    if (fuzzReplayInputs != nullptr) fuzzReplayInputs(&inputs);
    inputs.emplace_back();
    Random random;
    size_t runs = 0;
    for (int i = 0; i < kRandomInputs; ++i, ++runs) {
        std::vector<uint8_t> input(random.next() % (kRandomBytesUpTo + 1));
        for (uint8_t& byte : input) byte = uint8_t(random.next() >> 24);
        run(input);
    }
    for (const std::vector<uint8_t>& input : inputs) {
        run(input);
        ++runs;
        if (input.size() <= kPrefixesUpTo) {
            for (size_t n = 0; n < input.size(); ++n, ++runs) run(std::vector<uint8_t>(input.begin(), input.begin() + long(n)));
        }
        for (int m = 0; m < kMutationsEach; ++m, ++runs) {
            std::vector<uint8_t> mutated(input);
            const int edits = 1 + int(random.next() % 4);
            for (int k = 0; k < edits; ++k) {
                const uint32_t r = random.next();
                if (mutated.empty() || r % 5 == 0) {
                    mutated.insert(mutated.begin() + long(mutated.empty() ? 0 : r % mutated.size()), uint8_t(r >> 8));
                    continue;
                }
                uint8_t& byte = mutated[(r >> 3) % mutated.size()];
                switch (r % 5) {
                    case 1: byte ^= uint8_t(1u << ((r >> 24) % 8)); break;
                    case 2: byte = 0xff; break;
                    case 3: byte = 0; break;
                    default: byte = uint8_t(r >> 16); break;
                }
            }
            run(mutated);
        }
    }
    fprintf(stderr, "%zu inputs replayed\n", runs);
    return 0;
}
