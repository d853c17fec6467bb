/*
 * Stores bytes sparsely in pages of kPage bytes: a page takes memory on its first write, and until
 * then reads answer the erased value. Both operations cut the range at page edges.
 */
#include "ByteStore.h"

#include <algorithm>
#include <cstring>

namespace tvsim {

bool ByteStore::read(uint64_t address, uint8_t* out, uint64_t size) const {
    if (!fits(address, size)) return false;
    while (size > 0) {
        const uint64_t offset = address % kPage;
        const uint64_t n = std::min(size, kPage - offset);
        auto page = mPages.find(address / kPage);
        if (page == mPages.end()) {
            memset(out, mErased, n);
        } else {
            memcpy(out, page->second.data() + offset, n);
        }
        address += n;
        out += n;
        size -= n;
    }
    return true;
}

bool ByteStore::write(uint64_t address, const uint8_t* in, uint64_t size) {
    // Checked before the loop, so a refused write leaves no part behind.
    if (!fits(address, size)) return false;
    while (size > 0) {
        const uint64_t offset = address % kPage;
        const uint64_t n = std::min(size, kPage - offset);
        std::vector<uint8_t>& page = mPages[address / kPage];
        // The bytes around the written ones must keep reading as erased.
        if (page.empty()) page.assign(kPage, mErased);
        memcpy(page.data() + offset, in, n);
        address += n;
        in += n;
        size -= n;
    }
    return true;
}

}  // namespace tvsim
