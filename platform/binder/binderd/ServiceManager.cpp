#include "ServiceManager.h"

#include <FlatBinderObject.h>
#include <ProcessStatus.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace binderd {

using android::flat_binder_object;

namespace {

constexpr int32_t kPermissionDenied = -1;
constexpr uint32_t kPingTransaction = 0x5f504e47;
constexpr uint32_t kInterfaceTransaction = 0x5f4e5446;
constexpr uint32_t kGetService = 1, kCheckService = 2, kAddService = 3, kListServices = 4;
constexpr size_t kMaxNameLength = 127;

const std::u16string kDescriptor = u"android.os.IServiceManager";

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t ch : s) out.push_back(ch < 0x80 ? char(ch) : '?');
    return out;
}

// Reads the words of a request; never leaves the data.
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
        // In 64 bits: a length near INT32_MAX would wrap a 32-bit size_t to a few bytes.
        const uint64_t bytes = (uint64_t(len) + 1) * 2;
        const uint64_t padded = (bytes + 3) & ~uint64_t(3);
        if (mSize - mPos < padded) return false;
        out->resize(size_t(len));
        memcpy(&(*out)[0], mData + mPos, size_t(len) * 2);
        mPos += size_t(padded);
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

struct ServiceManager::Entry {
    std::u16string name;
    uint32_t handle = 0;
    bool live = false;  // false once removed
    bool allowIsolated = false;
    uint64_t serial = 0;  // of its last registration: the newest name of an object wins
};

ServiceManager::ServiceManager(Host* host, uid_t ownUid) : mHost(host), mOwnUid(ownUid) {}

ServiceManager::~ServiceManager() = default;

ServiceManager::Reply ServiceManager::call(uid_t callerUid, uint32_t code, const uint8_t* data, size_t size,
                                           const std::function<bool(size_t)>& listed) {
    Reply r;
    ParcelReader in(data, size);
    if (code == kPingTransaction) {
        appendInt32(&r.words, 0);
        return r;
    }
    if (code == kInterfaceTransaction) {
        appendString16(&r.words, kDescriptor);
        return r;
    }
    int32_t strictPolicy;
    std::u16string descriptor;
    in.readInt32(&strictPolicy);
    if (!in.readString16(&descriptor) || descriptor != kDescriptor) {
        fprintf(stderr, "binderd: invalid id %s\n", narrow(descriptor).c_str());
        r.status = kPermissionDenied;
        return r;
    }
    switch (code) {
        case kGetService:
        case kCheckService: {
            std::u16string name;
            if (!in.readString16(&name)) {
                r.status = kPermissionDenied;
                return r;
            }
            const uint32_t appId = callerUid % 100000;
            auto it = mByName.find(name);
            if (it == mByName.end() || (!it->second->allowIsolated && appId >= 99000 && appId <= 99999)) {
                appendInt32(&r.words, 0);
                return r;
            }
            r.hasObject = true;
            r.handle = it->second->handle;
            return r;
        }
        case kAddService: {
            std::u16string name;
            if (!in.readString16(&name)) {
                r.status = kPermissionDenied;
                return r;
            }
            const size_t at = in.position();
            flat_binder_object obj{};
            int32_t allowIsolated = 0;
            const bool haveObject = in.readObject(&obj);
            in.readInt32(&allowIsolated);
            const bool isHandle = haveObject && listed(at) && isHandleType(obj.type) && obj.handle != 0;
            r.status = add(callerUid, name, isHandle ? obj.handle : 0, allowIsolated != 0);
            if (r.status == 0) appendInt32(&r.words, 0);
            return r;
        }
        case kListServices: {
            int32_t n;
            if (!in.readInt32(&n) || n < 0 || size_t(n) >= mByName.size()) {
                r.status = kPermissionDenied;
                return r;
            }
            compact();
            appendString16(&r.words, mOrder[mOrder.size() - 1 - size_t(n)]->name);
            return r;
        }
        case binderwire::kProcessStatusTransaction:
            if (!privileged(callerUid) || !mHost->processStatus(&r.words)) r.status = kPermissionDenied;
            return r;
        default:
            fprintf(stderr, "binderd: unknown service manager code %u\n", code);
            r.status = kPermissionDenied;
            return r;
    }
}

int32_t ServiceManager::add(uid_t callerUid, const std::u16string& name, uint32_t handle, bool allowIsolated) {
    const std::string printable = narrow(name);
    if (handle == 0 || name.empty() || name.size() > kMaxNameLength) {
        fprintf(stderr, "binderd: add_service('%s') uid=%d - refused: bad name or object\n", printable.c_str(),
                int(callerUid));
        return kPermissionDenied;
    }
    if (!privileged(callerUid)) {
        fprintf(stderr, "binderd: add_service('%s',%u) uid=%d - PERMISSION DENIED\n", printable.c_str(), handle,
                int(callerUid));
        return kPermissionDenied;
    }
    if (!mHost->hold(handle)) {
        fprintf(stderr, "binderd: add_service('%s') uid=%d - refused: bad name or object\n", printable.c_str(),
                int(callerUid));
        return kPermissionDenied;
    }
    auto it = mByName.find(name);
    if (it != mByName.end()) {
        fprintf(stderr, "binderd: add_service('%s',%u) uid=%d - ALREADY REGISTERED, OVERRIDE\n", printable.c_str(),
                handle, int(callerUid));
        Entry* e = it->second;
        const uint32_t old = e->handle;
        detach(e);
        attach(e, handle);
        mHost->release(old);
        return 0;
    }
    auto e = std::make_unique<Entry>();
    e->name = name;
    e->allowIsolated = allowIsolated;
    attach(e.get(), handle);
    mByName.emplace(name, e.get());
    mOrder.push_back(std::move(e));
    return 0;
}

void ServiceManager::attach(Entry* e, uint32_t handle) {
    e->handle = handle;
    e->live = true;
    e->serial = mNextSerial++;
    mByObject[handle].push_back(e);
}

void ServiceManager::detach(Entry* e) {
    auto it = mByObject.find(e->handle);
    if (it != mByObject.end()) {
        std::vector<Entry*>& list = it->second;
        list.erase(std::find(list.begin(), list.end(), e));
        if (list.empty()) mByObject.erase(it);
    }
    e->live = false;
}

void ServiceManager::dropObject(uint32_t handle) {
    auto it = mByObject.find(handle);
    if (it == mByObject.end()) return;
    const std::vector<Entry*> entries = std::move(it->second);
    mByObject.erase(it);
    for (Entry* e : entries) {
        fprintf(stderr, "binderd: service '%s' died\n", narrow(e->name).c_str());
        e->live = false;
        mByName.erase(e->name);
        mGaps++;
        mHost->release(handle);
    }
    if (mGaps > mByName.size()) compact();
}

const std::u16string* ServiceManager::nameOf(uint32_t handle) const {
    auto it = mByObject.find(handle);
    if (it == mByObject.end()) return nullptr;
    const Entry* newest = nullptr;
    for (const Entry* e : it->second)
        if (newest == nullptr || e->serial > newest->serial) newest = e;
    return newest != nullptr ? &newest->name : nullptr;
}

void ServiceManager::compact() {
    if (mGaps == 0) return;
    mOrder.erase(std::remove_if(mOrder.begin(), mOrder.end(),
                                [](const std::unique_ptr<Entry>& e) { return !e->live; }),
                 mOrder.end());
    mGaps = 0;
}

}  // namespace binderd
