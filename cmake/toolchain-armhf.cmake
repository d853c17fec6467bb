# Cross-build for the set's 32-bit ARM target (Debian armhf multiarch), run under qemu-arm.
#
# Debian's armhf packages have two faults, worked around here and nowhere else:
#
# 1. p7zip-full is amd64-only on a multiarch host, so the armhf libbacktrace that libutils
#    needs finds no armhf 7z.so (link: "7z.so ... not found"; run: "wrong ELF class").
#    scripts/install-deps.sh unpacks p7zip-full:armhf into AUTOTEST_ARMHF_PREFIX; programs
#    link with -rpath-link to its usr/lib/p7zip and run as `qemu-arm -L <prefix>`, which
#    finds the library there before the host's.
#
# 2. The armhf libbacktrace dies with SIGILL on every local unwind (ARM code returning into
#    Thumb state). libutils unwinds whenever it prints a call stack (for example when a
#    never-strong RefBase is deleted). AUTOTEST_NO_UNWIND makes the platform library, which
#    every program links ahead of libutils, define android::CallStack::update (called by
#    libutils through its PLT) to record nothing, so call stacks come out empty.
#
# binfmt_misc is not mounted on the build machines: tests run through the emulator
# explicitly (CMAKE_CROSSCOMPILING_EMULATOR).

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Fault 1.
set(AUTOTEST_ARMHF_PREFIX /opt/autotest-armhf CACHE PATH "Where scripts/install-deps.sh unpacked the armhf 7z.so")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${AUTOTEST_ARMHF_PREFIX}/usr/lib/p7zip")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,-rpath-link,${AUTOTEST_ARMHF_PREFIX}/usr/lib/p7zip")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${AUTOTEST_ARMHF_PREFIX})

# Fault 2.
set(AUTOTEST_NO_UNWIND ON CACHE BOOL "Replace libutils' call-stack capture with an empty one")

# GCC notes on every std::vector<uint64_t> iterator that the ARM parameter passing of
# such types changed in GCC 7.1; everything here is built by one compiler, so silence it.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
