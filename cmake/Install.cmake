# Installation: headers, the three libraries, a CMake package and a
# pkg-config file. find_package(rvResource CONFIG REQUIRED) gives
# rvResource::rvResource, which carries the host libraries along.
include(CMakePackageConfigHelpers)

set(RVRESOURCE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rvResource)

install(TARGETS rvResource rvCommon rvGDI
  EXPORT rvResourceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/rvResource
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT rvResourceTargets
  NAMESPACE rvResource::
  DESTINATION ${RVRESOURCE_CMAKE_DIR})

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/rvResourceConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rvResourceConfig.cmake
  INSTALL_DESTINATION ${RVRESOURCE_CMAKE_DIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/rvResourceConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/rvResourceConfig.cmake
  ${PROJECT_BINARY_DIR}/rvResourceConfigVersion.cmake
  DESTINATION ${RVRESOURCE_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so that the
# installed tree can be moved (and installed with --prefix at install time).
file(RELATIVE_PATH RVRESOURCE_PC_PREFIX_FROM_PCDIR
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/rvResource.pc.in
  ${PROJECT_BINARY_DIR}/rvResource.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rvResource.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
