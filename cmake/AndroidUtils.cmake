# Debian's android-libutils ships neither a CMake package nor a pkg-config file:
# this imported target gives RefBase, sp/wp, String8 and String16.
# Debian's liblog is deliberately not linked: the log writer in platform/ is the system's.
if(TARGET android::utils)
  return()
endif()

find_path(ANDROID_UTILS_INCLUDE_DIR utils/RefBase.h
  PATHS /usr/include/android NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_library(ANDROID_UTILS_LIBRARY NAMES utils
  PATH_SUFFIXES android ${CMAKE_LIBRARY_ARCHITECTURE}/android
  PATHS /usr/lib /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
  NO_DEFAULT_PATH REQUIRED)
get_filename_component(ANDROID_UTILS_LIBRARY_DIR "${ANDROID_UTILS_LIBRARY}" DIRECTORY)

add_library(android::utils SHARED IMPORTED GLOBAL)
set_target_properties(android::utils PROPERTIES
  IMPORTED_LOCATION "${ANDROID_UTILS_LIBRARY}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ANDROID_UTILS_INCLUDE_DIR}"
  INTERFACE_INCLUDE_DIRECTORIES "${ANDROID_UTILS_INCLUDE_DIR}")
# libcutils (native handles) lives beside it.
add_library(android::cutils SHARED IMPORTED GLOBAL)
set_target_properties(android::cutils PROPERTIES
  IMPORTED_LOCATION "${ANDROID_UTILS_LIBRARY_DIR}/libcutils.so"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ANDROID_UTILS_INCLUDE_DIR}"
  INTERFACE_INCLUDE_DIRECTORIES "${ANDROID_UTILS_INCLUDE_DIR}")
# libutils' own dependencies (liblog, libcutils, libbacktrace) live beside it.
set_property(TARGET android::utils APPEND PROPERTY INTERFACE_LINK_OPTIONS
  "LINKER:-rpath,${ANDROID_UTILS_LIBRARY_DIR}" "LINKER:-rpath-link,${ANDROID_UTILS_LIBRARY_DIR}")
