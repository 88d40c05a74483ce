# The installed CMake package: find_package(tarnvale 0.1 CONFIG) gives the
# targets tarnvale::common and tarnvale::dat.
include(CMakePackageConfigHelpers)

set(TARNVALE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarnvale)

install(EXPORT tarnvaleTargets NAMESPACE tarnvale:: DESTINATION ${TARNVALE_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tarnvaleConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/tarnvaleConfig.cmake
                              INSTALL_DESTINATION ${TARNVALE_PACKAGE_DIR})
# Before 1.0 a new minor version may change the API, so only the same minor
# version (at least the one requested) is compatible.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/tarnvaleConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tarnvaleConfig.cmake ${CMAKE_CURRENT_LIST_DIR}/find_xgboost.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/tarnvaleConfigVersion.cmake
        DESTINATION ${TARNVALE_PACKAGE_DIR})
