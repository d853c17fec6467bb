#include "ServiceManager.h"

#include "FrameDecoder.h"

#include <BinderWire.h>
#include <FlatBinderObject.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace binderd {

using namespace binderwire;
using android::flat_binder_object;

namespace {

constexpr int32_t kPermissionDenied = -1;
constexpr uint32_t kPingTransaction = 0x5f504e47;
constexpr uint32_t kInterfaceTransaction = 0x5f4e5446;
constexpr uint32_t kGetService = 1, kCheckService = 2, kAddService = 3, kListServices = 4;
constexpr uint32_t kObjectFlags = 0x7f | android::FLAT_BINDER_FLAG_ACCEPTS_FDS;

const std::u16string kServiceManagerDescriptor = u"android.os.IServiceManager";

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t ch : s) out.push_back(ch < 0x80 ? char(ch) : '?');
    return out;
}

// Reads the words of a parcel the service manager receives; never leaves the data.
class ParcelReader {
public:
    ParcelReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    size_t position() const { return mPos; }
    bool readInt32(int32_t* v) {
        if (mSize - mPos < 4) return false;
        memcpy(v, mData + mPos, 4);
        mPos += 4;
        return true;
    }
    // False for a null or short string.
    bool readString16(std::u16string* out) {
        int32_t len;
        if (!readInt32(&len) || len < 0) return false;
        const size_t bytes = (size_t(len) + 1) * 2;
        const size_t padded = (bytes + 3) & ~size_t(3);
        if (mSize - mPos < padded) return false;
        out->resize(size_t(len));
        memcpy(&(*out)[0], mData + mPos, size_t(len) * 2);
        mPos += padded;
        return true;
    }
    bool readObject(flat_binder_object* obj) {
        if (mSize - mPos < sizeof *obj) return false;
        memcpy(obj, mData + mPos, sizeof *obj);
        mPos += sizeof *obj;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

void appendInt32(std::vector<uint8_t>* out, int32_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out->insert(out->end(), p, p + 4);
}

void appendString16(std::vector<uint8_t>* out, const std::u16string& s) {
    appendInt32(out, int32_t(s.size()));
    const size_t bytes = (s.size() + 1) * 2;
    const size_t start = out->size();
    out->resize(start + ((bytes + 3) & ~size_t(3)), 0);
    memcpy(out->data() + start, s.data(), s.size() * 2);
}

bool isHandleType(uint32_t type) {
    return type == android::BINDER_TYPE_HANDLE || type == android::BINDER_TYPE_WEAK_HANDLE;
}

}  // namespace

int32_t ServiceManager::handle(uid_t callerUid, uint32_t code, const uint8_t* data, size_t dataSize,
                               const uint8_t* offsets, size_t count, std::vector<uint8_t>* reply,
                               bool* replyHasObject) {
    ParcelReader in(data, dataSize);
    if (code == kPingTransaction) {
        appendInt32(reply, 0);
        return 0;
    }
    if (code == kInterfaceTransaction) {
        appendString16(reply, kServiceManagerDescriptor);
        return 0;
    }
    int32_t strictPolicy;
    std::u16string descriptor;
    in.readInt32(&strictPolicy);
    if (!in.readString16(&descriptor) || descriptor != kServiceManagerDescriptor) {
        fprintf(stderr, "binderd: invalid id %s\n", narrow(descriptor).c_str());
        return kPermissionDenied;
    }
    switch (code) {
        case kGetService:
        case kCheckService: {
            std::u16string name;
            if (!in.readString16(&name)) return kPermissionDenied;
            const uint32_t appId = callerUid % 100000;
            auto it = mByName.find(name);
            if (it == mByName.end() || (!it->second->allowIsolated && appId >= 99000 && appId <= 99999)) {
                appendInt32(reply, 0);
                return 0;
            }
            flat_binder_object obj{};
            obj.type = android::BINDER_TYPE_HANDLE;
            obj.flags = kObjectFlags;
            obj.handle = mHost.handleOf(it->second->object);
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&obj);
            reply->insert(reply->end(), b, b + sizeof obj);
            *replyHasObject = true;
            return 0;
        }
        case kAddService: {
            std::u16string name;
            if (!in.readString16(&name)) return kPermissionDenied;
            const size_t at = in.position();
            flat_binder_object obj{};
            int32_t allowIsolated = 0;
            const bool haveObject = in.readObject(&obj);
            in.readInt32(&allowIsolated);
            bool listed = false;
            for (size_t i = 0; i < count; ++i) listed = listed || loadOffset(offsets, i) == at;
            const Object o = haveObject && listed && isHandleType(obj.type) ? mHost.objectFor(obj.handle) : 0;
            const std::string printable = narrow(name);
            if (o == 0 || name.empty() || name.size() > kMaxServiceNameLength) {
                fprintf(stderr, "binderd: add_service('%s') uid=%d - refused: bad name or object\n",
                        printable.c_str(), int(callerUid));
                return kPermissionDenied;
            }
            if (!privileged(callerUid)) {
                fprintf(stderr, "binderd: add_service('%s',%u) uid=%d - PERMISSION DENIED\n",
                        printable.c_str(), mHost.handleOf(o), int(callerUid));
                return kPermissionDenied;
            }
            mHost.hold(o);
            auto it = mByName.find(name);
            if (it != mByName.end()) {
                fprintf(stderr, "binderd: add_service('%s',%u) uid=%d - ALREADY REGISTERED, OVERRIDE\n",
                        printable.c_str(), mHost.handleOf(o), int(callerUid));
                Entry* e = it->second;
                const Object old = e->object;
                detach(e);
                attach(e, o);
                mHost.release(old);
                appendInt32(reply, 0);
                return 0;
            }
            auto e = std::make_unique<Entry>();
            e->name = name;
            e->allowIsolated = allowIsolated != 0;
            attach(e.get(), o);
            mByName.emplace(name, e.get());
            mOrder.push_back(std::move(e));
            appendInt32(reply, 0);
            return 0;
        }
        case kListServices: {
            int32_t n;
            if (!in.readInt32(&n) || n < 0 || size_t(n) >= mByName.size()) return kPermissionDenied;
            compact();
            appendString16(reply, mOrder[mOrder.size() - 1 - size_t(n)]->name);
            return 0;
        }
        default: {
            int32_t status;
            if (mHost.extraCode(code, callerUid, reply, &status)) return status;
            fprintf(stderr, "binderd: unknown service manager code %u\n", code);
            return kPermissionDenied;
        }
    }
}

void ServiceManager::attach(Entry* e, Object object) {
    std::vector<Entry*>& list = mByObject[object];
    e->object = object;
    e->objectIndex = list.size();
    list.push_back(e);
}

void ServiceManager::detach(Entry* e) {
    auto it = mByObject.find(e->object);
    std::vector<Entry*>& list = it->second;
    Entry* last = list.back();
    list[e->objectIndex] = last;
    last->objectIndex = e->objectIndex;
    list.pop_back();
    if (list.empty()) mByObject.erase(it);
    e->object = 0;
}

void ServiceManager::drop(Object object) {
    auto it = mByObject.find(object);
    if (it == mByObject.end()) return;
    std::vector<Entry*> entries = std::move(it->second);
    mByObject.erase(it);
    for (auto e_it = entries.rbegin(); e_it != entries.rend(); ++e_it) {
        Entry* e = *e_it;
        fprintf(stderr, "binderd: service '%s' died\n", narrow(e->name).c_str());
        e->object = 0;
        mByName.erase(e->name);
        mGaps++;
        mHost.release(object);
    }
    if (mGaps > mByName.size()) compact();
}

void ServiceManager::compact() {
    if (mGaps == 0) return;
    mOrder.erase(std::remove_if(mOrder.begin(), mOrder.end(),
                                [](const std::unique_ptr<Entry>& e) { return e->object == 0; }),
                 mOrder.end());
    mGaps = 0;
}

void ServiceManager::forEachNewestFirst(const std::function<void(const std::u16string&, Object)>& f) const {
    for (auto it = mOrder.rbegin(); it != mOrder.rend(); ++it)
        if ((*it)->object != 0) f((*it)->name, (*it)->object);
}

}  // namespace binderd
