// The vtable slot of a virtual member function, read from its member pointer, and a
// check that operations listed in their published order sit in consecutive slots.
// Code built against a class's layout calls its operations by slot, so the layout
// itself is part of the interface.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace testsupport {

// The slot, or -1 for a function that is not virtual. The Itanium C++ ABI keeps the
// slot's byte offset plus one; its ARM variant keeps the offset itself and marks a
// virtual function in the adjustment's low bit.
template <class M>
long slotOf(M member) {
    struct {
        uintptr_t ptr;
        ptrdiff_t adj;
    } rep;
    static_assert(sizeof rep == sizeof member, "member pointer layout");
    std::memcpy(&rep, &member, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
    return (rep.adj & 1) ? long(rep.ptr / sizeof(void*)) : -1;
#else
    return (rep.ptr & 1) ? long((rep.ptr - 1) / sizeof(void*)) : -1;
#endif
}

struct Slot {
    const char* name;
    long slot;
};

// TESTSUPPORT_SLOT(Class, op): the operation's name and its slot in Class.
#define TESTSUPPORT_SLOT(Class, op) (::testsupport::Slot{#op, ::testsupport::slotOf(&Class::op)})

// Each operation occupies the slot after the one before it, the first a virtual one.
inline void expectConsecutiveSlots(std::initializer_list<Slot> order) {
    ASSERT_GT(order.size(), 0u);
    const long first = order.begin()->slot;
    ASSERT_GE(first, 0) << order.begin()->name << " is not virtual";
    long expected = first;
    for (const Slot& s : order) EXPECT_EQ(s.slot, expected++) << s.name;
}

}  // namespace testsupport
