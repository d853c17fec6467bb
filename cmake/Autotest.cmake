# Project-wide build conventions: warnings, sanitizers, and one helper each for
# libraries (installed and exported as autotest::<name>), programs and tests.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(AUTOTEST_WERROR)
  add_compile_options(-Werror)
endif()
if(AUTOTEST_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(AUTOTEST_TSAN)
  if(AUTOTEST_SANITIZE)
    message(FATAL_ERROR "AUTOTEST_TSAN and AUTOTEST_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Every test, and every program a test starts, reads the suppressions of Debian's
  # uninstrumented libutils.
  set(AUTOTEST_TEST_PROPERTIES ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan-suppressions.txt halt_on_error=1 second_deadlock_stack=1")
endif()
if(AUTOTEST_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "AUTOTEST_FUZZERS needs clang (libFuzzer), e.g. -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Coverage feedback from all code, the libraries under test included.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
# Keep every directly linked library in DT_NEEDED: the log writer must be loaded
# ahead of Debian's liblog even where nothing references it by name.
add_link_options(LINKER:--no-as-needed)

set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
set(AUTOTEST_EXPORT autotestTargets)

# Installed headers go to include/autotest/ (still included as <utils/Mutex.h>, <binder/Parcel.h>):
# a folder of their own is never one of the compiler's implicit ones, so with any prefix
# (/usr/local too) it can be searched ahead of Debian's libutils headers.
set(AUTOTEST_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/autotest)

# autotest_library(<target> EXPORT_NAME <name> SOURCES ... [INCLUDE_DIR dir] [LIBS ...] [PRIVATE_LIBS ...])
# A shared library, reachable as autotest::<name>; INCLUDE_DIR's content is installed.
function(autotest_library target)
  cmake_parse_arguments(A "" "EXPORT_NAME;INCLUDE_DIR" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  add_library(autotest::${A_EXPORT_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${A_EXPORT_NAME})
  if(A_INCLUDE_DIR)
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${A_INCLUDE_DIR}> $<INSTALL_INTERFACE:${AUTOTEST_INSTALL_INCLUDEDIR}>)
    install(DIRECTORY ${A_INCLUDE_DIR}/ DESTINATION ${AUTOTEST_INSTALL_INCLUDEDIR})
  endif()
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  install(TARGETS ${target} EXPORT ${AUTOTEST_EXPORT}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

# Every executable links the platform library first, so that in the process's symbol lookup
# order it comes ahead of libutils and Debian's liblog: its log writer (and, with
# AUTOTEST_NO_UNWIND, its CallStack::update) are then the definitions every library binds to.
function(_autotest_executable target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE autotest::platform)
endfunction()

# autotest_program(<target> SOURCES ... [LIBS ...]): an installed executable.
function(autotest_program target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _autotest_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# Every test is compiled with one precompiled header of GoogleTest, GoogleMock and the
# standard headers the tests use most (parsing those alone costs seconds per source), built
# once by autotest_test_pch and reused by every test target. A reused header must have been
# built with the options of its user: the PCH target is an executable (-fPIE, as the tests)
# linked with GoogleTest as they are, and -Winvalid-pch under AUTOTEST_WERROR fails a source
# that cannot use it instead of parsing the headers again.
function(_autotest_test_pch)
  add_executable(autotest_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/cmake/test-pch.cpp)
  target_link_libraries(autotest_test_pch PRIVATE GTest::gmock GTest::gtest GTest::gtest_main)
  target_precompile_headers(autotest_test_pch PRIVATE
    <gmock/gmock.h> <gtest/gtest.h>
    <algorithm> <atomic> <functional> <fstream> <memory> <mutex> <string> <thread> <vector>)
endfunction()

# autotest_test(<target> [SINGLE_THREADED] SOURCES ... [LIBS ...] [PROPERTIES ...]): a GoogleTest
# binary in CTest, each of its cases a test of its own. SINGLE_THREADED marks a test that starts
# no thread and no process (the wire tables): the ThreadSanitizer build has nothing to find there
# and skips it, and elsewhere one process runs all its cases as one test, since starting a process
# per case would cost far more than its hundreds of cases do (a quarter of a second each under
# qemu-arm). Its output names every case that fails.
function(autotest_test target)
  cmake_parse_arguments(A "SINGLE_THREADED" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT AUTOTEST_TESTS OR (AUTOTEST_TSAN AND A_SINGLE_THREADED))
    return()
  endif()
  if(NOT TARGET autotest_test_pch)
    _autotest_test_pch()
  endif()
  _autotest_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_precompile_headers(${target} REUSE_FROM autotest_test_pch)
  if(A_SINGLE_THREADED)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 120 ${AUTOTEST_TEST_PROPERTIES} ${A_PROPERTIES})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 ${AUTOTEST_TEST_PROPERTIES} ${A_PROPERTIES})
  endif()
endfunction()

# autotest_fuzzer(<target> SOURCES ... [LIBS ...]): a libFuzzer target, built with
# AUTOTEST_FUZZERS=ON (clang); each is run briefly by scripts/fuzz.sh. Every other build
# with tests replays it as the test <target>_replay (FuzzReplayMain.cpp): the seeds kept
# in the folder seeds/<target> beside its sources, its own inputs and ones generated
# from them, a second or so, so that the sanitizer and armhf builds run them too.
# The targets may use libFuzzer's header-only FuzzedDataProvider.h, which comes with clang.
find_program(AUTOTEST_CLANG NAMES clang-14 clang)
if(AUTOTEST_CLANG)
  execute_process(COMMAND ${AUTOTEST_CLANG} -print-resource-dir OUTPUT_VARIABLE _autotest_clang_resources
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  find_path(AUTOTEST_FUZZED_DATA_PROVIDER fuzzer/FuzzedDataProvider.h PATHS ${_autotest_clang_resources}/include
    NO_DEFAULT_PATH)
endif()
if(NOT AUTOTEST_FUZZED_DATA_PROVIDER AND NOT AUTOTEST_FUZZERS)
  message(STATUS "clang's FuzzedDataProvider.h not found: the fuzz targets are not replayed as tests")
endif()
function(autotest_fuzzer target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT AUTOTEST_FUZZERS)
    if(NOT AUTOTEST_TESTS OR NOT AUTOTEST_FUZZED_DATA_PROVIDER)
      return()
    endif()
    _autotest_executable(${target}_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
    target_link_libraries(${target}_replay PRIVATE ${A_LIBS})
    # That header alone: the folder that holds it holds clang's own headers too.
    configure_file(${AUTOTEST_FUZZED_DATA_PROVIDER}/fuzzer/FuzzedDataProvider.h
      ${CMAKE_BINARY_DIR}/fuzz-include/fuzzer/FuzzedDataProvider.h COPYONLY)
    target_include_directories(${target}_replay SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/fuzz-include)
    add_test(NAME ${target}_replay COMMAND ${target}_replay ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${target})
    set_tests_properties(${target}_replay PROPERTIES TIMEOUT 120 ${AUTOTEST_TEST_PROPERTIES})
    return()
  endif()
  _autotest_executable(${target} ${A_SOURCES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY AUTOTEST_FUZZERS_LIST ${target})
endfunction()

# At the end of configuration, <build>/fuzzers.txt lists "<target> <binary>" per fuzz target
# for scripts/fuzz.sh.
function(_autotest_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY AUTOTEST_FUZZERS_LIST)
  set(content "")
  foreach(f IN LISTS fuzzers)
    string(APPEND content "${f} $<TARGET_FILE:${f}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${content}")
endfunction()
cmake_language(DEFER CALL _autotest_write_fuzzer_list)

if(AUTOTEST_BENCHMARKS)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: benchmarks are not built")
    set(AUTOTEST_BENCHMARKS OFF)
  endif()
endif()

# autotest_benchmark(<target> SOURCES ... [LIBS ...]): a benchmark program (not a test).
function(autotest_benchmark target)
  if(NOT AUTOTEST_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  _autotest_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()
