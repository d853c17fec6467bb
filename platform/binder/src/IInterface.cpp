#include <binder/IInterface.h>

namespace android {

IInterface::IInterface() : RefBase() {}

IInterface::~IInterface() {}

sp<IBinder> IInterface::asBinder() {
    return asBinder(this);
}

sp<const IBinder> IInterface::asBinder() const {
    return asBinder(this);
}

sp<IBinder> IInterface::asBinder(const IInterface* iface) {
    // Callers may reach here through a null interface pointer; the compiler must not
    // assume `this` was non-null, so the pointer is laundered.
    asm("" : "+r"(iface));
    if (iface == NULL) return NULL;
    return const_cast<IInterface*>(iface)->onAsBinder();
}

sp<IBinder> IInterface::asBinder(const sp<IInterface>& iface) {
    return asBinder(iface.get());
}

}  // namespace android
