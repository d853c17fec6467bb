// Wire kinds and the proxy/stub helper pair shared by every service interface.
//
// A value's wire kind follows from its declared C++ type, and each kind has one
// encode and one decode (Wire<T>). Ordinary operations are then written once:
//   proxy:  bool BpX::op(int32_t a) { return callRemote<bool>(this, X_OP, a); }
//   stub:   case X_OP: return serve(this, &IX::op, data, reply);
// Both sides take their kinds from the same declared signature; rows with
// out-parameters go through callForOut (or Call) and serveOut<inputs>. Rows whose two
// sides differ on purpose are written out with Call and readArgs/put/get, still
// through the same kinds.
#pragma once

#include <android/log.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <utils/String8.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace servicekit {

using android::Parcel;
using android::sp;
using android::status_t;

template <class T, class Enable = void>
struct Wire;  // no definition: a type without a wire kind does not compile

// i32, u32, bool, i8, u8, i16, u16 and enumerations: one int32 word each.
// Writing sign-extends signed types and zero-extends unsigned ones; reading keeps
// the low bits of the declared width (bool reads as "not zero").
template <class T>
struct Wire<T, std::enable_if_t<(std::is_integral_v<T> && sizeof(T) <= 4) || std::is_enum_v<T>>> {
    static void write(Parcel& p, const T& v) { p.writeInt32(static_cast<int32_t>(v)); }
    static void read(const Parcel& p, T& v) {
        const int32_t word = p.readInt32();
        if constexpr (std::is_same_v<T, bool>) {
            v = word != 0;
        } else {
            v = static_cast<T>(word);
        }
    }
};

template <class T>
struct Wire<T, std::enable_if_t<std::is_integral_v<T> && sizeof(T) == 8>> {
    static void write(Parcel& p, const T& v) { p.writeInt64(static_cast<int64_t>(v)); }
    static void read(const Parcel& p, T& v) { v = static_cast<T>(p.readInt64()); }
};

template <>
struct Wire<android::String8> {
    static void write(Parcel& p, const android::String8& v) { p.writeString8(v); }
    static void read(const Parcel& p, android::String8& v) { v = p.readString8(); }
};

template <>
struct Wire<sp<android::IBinder>> {
    static void write(Parcel& p, const sp<android::IBinder>& v) { p.writeStrongBinder(v); }
    static void read(const Parcel& p, sp<android::IBinder>& v) { v = p.readStrongBinder(); }
};

// An interface travels as its binder and comes back through interface_cast.
template <class I>
struct Wire<sp<I>, std::enable_if_t<std::is_base_of_v<android::IInterface, I>>> {
    static void write(Parcel& p, const sp<I>& v) {
        p.writeStrongBinder(v != nullptr ? v->asBinder() : sp<android::IBinder>());
    }
    static void read(const Parcel& p, sp<I>& v) { v = android::interface_cast<I>(p.readStrongBinder()); }
};

// N consecutive values of one kind, element 0 first (i32xN, i16xN, ...).
template <class T, size_t N>
struct Wire<T[N]> {
    static void write(Parcel& p, const T (&v)[N]) {
        for (const T& e : v) Wire<T>::write(p, e);
    }
    static void read(const Parcel& p, T (&v)[N]) {
        for (T& e : v) Wire<T>::read(p, e);
    }
};

// bytes[N]: N bytes as they lie in memory, zero-padded to whole words on writing
// (write(ptr, N)) and read back with read(ptr, N); a read that finds fewer than N
// bytes in the parcel leaves the memory as it was.
struct Bytes {
    void* data;
    size_t size;
};
inline Bytes bytes(void* data, size_t size) {
    return {data, size};
}
// The memory image of an object; a const object is only ever written.
template <class T>
Bytes bytes(T& object) {
    static_assert(std::is_trivially_copyable_v<T>, "only plain memory travels as bytes");
    return {const_cast<void*>(static_cast<const void*>(&object)), sizeof(T)};
}
template <>
struct Wire<Bytes> {
    static void write(Parcel& p, const Bytes& v) { p.write(v.data, v.size); }
    static void read(const Parcel& p, const Bytes& v) { p.read(v.data, v.size); }
};

// A field that is sent with its own kind but read back narrowed to Narrow
// (a proxy that keeps fewer bits than the stub sends).
template <class Narrow, class Field>
struct ReadNarrowed {
    Field& field;
};
template <class Narrow, class Field>
ReadNarrowed<Narrow, Field> readNarrowed(Field& field) {
    return {field};
}
template <class Narrow, class Field>
struct Wire<ReadNarrowed<Narrow, Field>> {
    static void write(Parcel& p, const ReadNarrowed<Narrow, Field>& v) {
        Wire<std::remove_const_t<Field>>::write(p, v.field);
    }
    static void read(const Parcel& p, const ReadNarrowed<Narrow, Field>& v) {
        Narrow narrow{};
        Wire<Narrow>::read(p, narrow);
        v.field = narrow;
    }
};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

// Writes each value by its kind, in order.
template <class... T>
void put(Parcel& p, const T&... values) {
    (Wire<Plain<T>>::write(p, values), ...);
}

// Reads each value by its kind, in order, into the given objects.
template <class... T>
void get(const Parcel& p, T&&... values) {
    (Wire<Plain<T>>::read(p, values), ...);
}

template <class T>
T read(const Parcel& p) {
    T value{};
    Wire<T>::read(p, value);
    return value;
}

// Counted arrays (u8xCount and the like), element 0 first.
template <class T>
void putArray(Parcel& p, const T* values, size_t count) {
    for (size_t i = 0; i < count; ++i) Wire<T>::write(p, values[i]);
}
template <class T>
void getArray(const Parcel& p, T* values, size_t count) {
    for (size_t i = 0; i < count; ++i) Wire<T>::read(p, values[i]);
}

// Whether `count` values of one word each can still follow in `data`: a stub checks
// this before it allocates a buffer for a count that a sender chose.
inline bool countFits(const Parcel& data, int64_t count) {
    return count >= 0 && uint64_t(count) <= data.dataAvail() / sizeof(int32_t);
}

// Largest count of one-word values a stub answers with: a reply must fit the
// binder transaction buffer (1 MB), with room for the other reply values.
constexpr int64_t kMaxReplyWords = (1024 * 1024 - 4096) / sizeof(int32_t);

// One transaction from the proxy side: token, arguments, send, results.
template <class I>
class Call {
public:
    Call(android::BpInterface<I>* proxy, uint32_t code) : mRemote(proxy->asBinder()), mCode(code) {
        mData.writeInterfaceToken(I::descriptor);
    }

    template <class... T>
    Call& in(const T&... values) {
        put(mData, values...);
        return *this;
    }
    Parcel& data() { return mData; }

    // The status is not looked at by ordinary operations; a failed call leaves the
    // reply empty and every value read from it zero.
    status_t send(uint32_t flags = 0) { return mRemote->transact(mCode, mData, &mReply, flags); }

    template <class... T>
    Call& out(T&&... values) {
        get(mReply, std::forward<T>(values)...);
        return *this;
    }
    template <class R>
    R result() {
        return read<R>(mReply);
    }
    const Parcel& reply() const { return mReply; }

private:
    sp<android::IBinder> mRemote;
    uint32_t mCode;
    Parcel mData;
    Parcel mReply;
};

// The ordinary proxy method: arguments in declaration order, one result (or none).
template <class R = void, class I, class... A>
R callRemote(android::BpInterface<I>* proxy, uint32_t code, const A&... args) {
    Call<I> call(proxy, code);
    call.in(args...).send();
    if constexpr (!std::is_void_v<R>) return call.template result<R>();
}

// Reads the stub's arguments in wire order into a tuple of locals.
template <class... A>
std::tuple<Plain<A>...> readArgs(const Parcel& data) {
    return std::tuple<Plain<A>...>{read<Plain<A>>(data)...};  // braces: left-to-right
}

// The ordinary stub case: token check, arguments read into locals, the operation
// called on the object itself, its result written.
template <class I, class Self, class R, class... A>
status_t serve(Self* self, R (I::*operation)(A...), const Parcel& data, Parcel* reply) {
    if (!data.enforceInterface(I::descriptor)) return android::PERMISSION_DENIED;
    auto args = readArgs<A...>(data);
    auto invoke = [&](auto&... a) { return (static_cast<I*>(self)->*operation)(a...); };
    if constexpr (std::is_void_v<R>) {
        std::apply(invoke, args);
    } else {
        Wire<Plain<R>>::write(*reply, std::apply(invoke, args));
    }
    return android::NO_ERROR;
}

// A proxy row without arguments whose reply is out-parameters only, read in order.
template <class I, class... Out>
void callForOut(android::BpInterface<I>* proxy, uint32_t code, Out&... out) {
    Call<I> call(proxy, code);
    call.send();
    call.out(out...);
}

namespace detail {

// The stub's local for a parameter: the pointee of a pointer, the value of a reference.
template <class P>
struct Local {
    using type = Plain<P>;
    static type& arg(type& v) { return v; }
};
template <class T>
struct Local<T*> {
    using type = T;
    static T* arg(T& v) { return &v; }
};

template <size_t NIn, class I, class Self, class R, class... A, size_t... K>
status_t serveOut(Self* self, R (I::*operation)(A...), const Parcel& data, Parcel* reply,
                  std::index_sequence<K...>) {
    if (!data.enforceInterface(I::descriptor)) return android::PERMISSION_DENIED;
    std::tuple<typename Local<A>::type...> locals{};
    ((K < NIn ? get(data, std::get<K>(locals)) : void()), ...);
    auto invoke = [&] { return (static_cast<I*>(self)->*operation)(Local<A>::arg(std::get<K>(locals))...); };
    auto putOutputs = [&] { ((K >= NIn ? put(*reply, std::get<K>(locals)) : void()), ...); };
    if constexpr (std::is_void_v<R>) {
        invoke();
        putOutputs();
    } else {
        const R result = invoke();
        putOutputs();
        put(*reply, result);
    }
    return android::NO_ERROR;
}

}  // namespace detail

// The stub case of a row with out-parameters: the first NIn parameters are read from
// the request (a pointer parameter gets the address of a local holding the value
// sent), the others are default-constructed locals that the operation fills; they
// are written after the call, before the result. A change the operation makes to an
// input does not travel back.
template <size_t NIn, class I, class Self, class R, class... A>
status_t serveOut(Self* self, R (I::*operation)(A...), const Parcel& data, Parcel* reply) {
    static_assert(NIn <= sizeof...(A), "more inputs than parameters");
    return detail::serveOut<NIn>(self, operation, data, reply, std::index_sequence_for<A...>{});
}

// Callback stubs log codes they do not know before the library's default handling.
inline void logUnknownCallbackCode(const char* tag, uint32_t code) {
    __android_log_print(ANDROID_LOG_WARN, tag, "Receive unknown code(%08x)\n", code);
}

}  // namespace servicekit

// Gives a record its wire form from one list of fields in wire order, e.g.
//   SERVICEKIT_RECORD(ChannelInfo, r.major_num, r.minor_num, r.m_u8RFCh)
// Use at global scope.
#define SERVICEKIT_RECORD(Type, ...)                                                                  \
    template <>                                                                                       \
    struct servicekit::Wire<Type> {                                                                   \
        static void write(::android::Parcel& p, const Type& r) { ::servicekit::put(p, __VA_ARGS__); } \
        static void read(const ::android::Parcel& p, Type& r) { ::servicekit::get(p, __VA_ARGS__); }  \
    }

// A second wire form of a record (the same record sent in another field order):
// defines struct Name with write(Parcel&, const Type&) and read(const Parcel&, Type&).
#define SERVICEKIT_LAYOUT(Name, Type, ...)                                                            \
    struct Name {                                                                                     \
        static void write(::android::Parcel& p, const Type& r) { ::servicekit::put(p, __VA_ARGS__); } \
        static void read(const ::android::Parcel& p, Type& r) { ::servicekit::get(p, __VA_ARGS__); }  \
    }
