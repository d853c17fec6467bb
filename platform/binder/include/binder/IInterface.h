// Interfaces over binder: IInterface, the stub and proxy templates, interface_cast and
// the macros that give each interface its descriptor and asInterface().
#ifndef ANDROID_IINTERFACE_H
#define ANDROID_IINTERFACE_H

#include <binder/Binder.h>

namespace android {

// Converts between a binder and a typed interface in both directions. Going in, interface_cast
// calls the interface's asInterface(), which first asks the binder for a local implementation
// through queryLocalInterface(); a matching stub returns itself, so its methods are then called
// directly without a transaction, and otherwise a new proxy is wrapped around the binder. Going
// out, asBinder() rests on onAsBinder(), which a stub answers with itself and a proxy with its
// remote. The descriptor string ties the two sides together, so both must be built with the same
// one.
class IInterface : public virtual RefBase {
public:
    IInterface();
    // The binder behind this interface (the stub itself, or a proxy's remote); null
    // when called through a null pointer.
    sp<IBinder> asBinder();
    sp<const IBinder> asBinder() const;
    // The same as free functions of the class, for code written the later way.
    static sp<IBinder> asBinder(const IInterface* iface);
    static sp<IBinder> asBinder(const sp<IInterface>& iface);

protected:
    virtual ~IInterface();
    virtual IBinder* onAsBinder() = 0;
};

template <typename INTERFACE>
inline sp<INTERFACE> interface_cast(const sp<IBinder>& obj) {
    return INTERFACE::asInterface(obj);
}

// INTERFACE and BBinder both inherit RefBase virtually, so a stub has one reference count, whether
// it is held as an interface or as a binder.
template <typename INTERFACE>
class BnInterface : public INTERFACE, public BBinder {
public:
    virtual sp<IInterface> queryLocalInterface(const String16& _descriptor);
    virtual const String16& getInterfaceDescriptor() const;

protected:
    virtual IBinder* onAsBinder();
};

template <typename INTERFACE>
class BpInterface : public INTERFACE, public BpRefBase {
public:
    explicit BpInterface(const sp<IBinder>& remote);

protected:
    virtual IBinder* onAsBinder();
};

// Needs a Bp class of the same suffix, constructible from a binder, wherever the matching
// IMPLEMENT macro is expanded: for MemoryHeap that is BpMemoryHeap.
#define DECLARE_META_INTERFACE(INTERFACE)                                                   \
    static const android::String16 descriptor;                                              \
    static android::sp<I##INTERFACE> asInterface(const android::sp<android::IBinder>& obj); \
    virtual const android::String16& getInterfaceDescriptor() const;                        \
    I##INTERFACE();                                                                         \
    virtual ~I##INTERFACE();

// The static_cast has no runtime check: it relies on the descriptor match alone, so two interfaces
// must not share a NAME. The temporary returned by queryLocalInterface() lives until the
// assignment ends, by which time intr holds its own reference. A null binder gives a null
// interface. Proxies are not cached here, so two casts of one remote binder give two different
// objects.
#define IMPLEMENT_META_INTERFACE(INTERFACE, NAME)                                                        \
    const android::String16 I##INTERFACE::descriptor(NAME);                                              \
    const android::String16& I##INTERFACE::getInterfaceDescriptor() const {                              \
        return I##INTERFACE::descriptor;                                                                 \
    }                                                                                                    \
    android::sp<I##INTERFACE> I##INTERFACE::asInterface(const android::sp<android::IBinder>& obj) {      \
        android::sp<I##INTERFACE> intr;                                                                  \
        if (obj != NULL) {                                                                               \
            intr = static_cast<I##INTERFACE*>(obj->queryLocalInterface(I##INTERFACE::descriptor).get()); \
            if (intr == NULL) {                                                                          \
                intr = new Bp##INTERFACE(obj);                                                           \
            }                                                                                            \
        }                                                                                                \
        return intr;                                                                                     \
    }                                                                                                    \
    I##INTERFACE::I##INTERFACE() {}                                                                      \
    I##INTERFACE::~I##INTERFACE() {}

// Inside a stub's onTransact(): refuse a request whose interface token names another
// interface.
#define CHECK_INTERFACE(interface, data, reply) \
    if (!(data).checkInterface(this)) {         \
        return android::PERMISSION_DENIED;      \
    }

// ----------------------------------------------------------------------

template <typename INTERFACE>
inline sp<IInterface> BnInterface<INTERFACE>::queryLocalInterface(const String16& _descriptor) {
    // Compares the text of the descriptors, so an equal string from another String16 matches too.
    if (_descriptor == INTERFACE::descriptor) return this;
    return NULL;
}

template <typename INTERFACE>
inline const String16& BnInterface<INTERFACE>::getInterfaceDescriptor() const {
    // The INTERFACE:: qualifier makes this a non-virtual call; without it the method would call
    // itself forever.
    return INTERFACE::getInterfaceDescriptor();
}

template <typename INTERFACE>
IBinder* BnInterface<INTERFACE>::onAsBinder() {
    return this;
}

template <typename INTERFACE>
inline BpInterface<INTERFACE>::BpInterface(const sp<IBinder>& remote) : BpRefBase(remote) {}

template <typename INTERFACE>
inline IBinder* BpInterface<INTERFACE>::onAsBinder() {
    // A bare pointer that adds no reference of its own; the proxy's hold on the remote keeps it
    // valid.
    return remote();
}

}  // namespace android

#endif  // ANDROID_IINTERFACE_H
