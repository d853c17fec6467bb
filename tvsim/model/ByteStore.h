// A byte-addressed store (flash, EEPROM) that reads back what was written and the
// erased value everywhere else. Sparse: only written pages take memory.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace tvsim {

class ByteStore {
public:
    ByteStore(uint64_t capacity, uint8_t erased) : mCapacity(capacity), mErased(erased) {}

    uint64_t capacity() const { return mCapacity; }
    // Both fail, and touch nothing, when the range runs past the end of the store.
    bool read(uint64_t address, uint8_t* out, uint64_t size) const;
    bool write(uint64_t address, const uint8_t* in, uint64_t size);

private:
    static constexpr uint64_t kPage = 4096;
    bool fits(uint64_t address, uint64_t size) const {
        return address <= mCapacity && size <= mCapacity - address;
    }

    uint64_t mCapacity;
    uint8_t mErased;
    std::map<uint64_t, std::vector<uint8_t>> mPages;  // page number -> kPage bytes
};

}  // namespace tvsim
