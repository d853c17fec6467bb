# The installed CMake package: find_package(autotest) gives autotest::<library>.
include(CMakePackageConfigHelpers)
set(AUTOTEST_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/autotest)
install(EXPORT ${AUTOTEST_EXPORT} NAMESPACE autotest:: DESTINATION ${AUTOTEST_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/autotestConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/autotestConfig.cmake INSTALL_DESTINATION ${AUTOTEST_CMAKE_DIR}
  PATH_VARS AUTOTEST_INSTALL_INCLUDEDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/autotestConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/autotestConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/autotestConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/AndroidUtils.cmake
  DESTINATION ${AUTOTEST_CMAKE_DIR})
