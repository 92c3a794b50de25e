# Installation: headers, the three libraries, a CMake package and a
# pkg-config file. find_package(rvResource CONFIG REQUIRED) gives
# rvResource::rvResource, which carries the host libraries along.
#
# Every file belongs to one of three components, which are also the Debian
# packages (cmake/Packaging.cmake):
#   runtime      the shared libraries, the host libraries included;
#   development  the headers, the CMake package, the pkg-config file and the
#                link-time library names (lib*.so);
#   tools        rvres with its demo assets and its manual page
#                (tools/rvres/CMakeLists.txt).
include(CMakePackageConfigHelpers)

set(RVRESOURCE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/rvResource)

# Shared libraries are not programs: they need no execute bit.
install(TARGETS rvResource rvCommon rvGDI
  EXPORT rvResourceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT runtime
    NAMELINK_COMPONENT development
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT runtime)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/rvResource
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development)

install(EXPORT rvResourceTargets
  NAMESPACE rvResource::
  DESTINATION ${RVRESOURCE_CMAKE_DIR}
  COMPONENT development)

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/rvResourceConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rvResourceConfig.cmake
  INSTALL_DESTINATION ${RVRESOURCE_CMAKE_DIR})
# While the major version is 0, a new minor version may break a host: only
# the same major and minor version answers a find_package asking for one.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(RVRESOURCE_COMPATIBILITY SameMinorVersion)
else()
  set(RVRESOURCE_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/rvResourceConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ${RVRESOURCE_COMPATIBILITY})
install(FILES
  ${PROJECT_BINARY_DIR}/rvResourceConfig.cmake
  ${PROJECT_BINARY_DIR}/rvResourceConfigVersion.cmake
  DESTINATION ${RVRESOURCE_CMAKE_DIR}
  COMPONENT development)

# The pkg-config file finds the prefix from its own place, so that the
# installed tree can be moved (and installed with --prefix at install time).
file(RELATIVE_PATH RVRESOURCE_PC_PREFIX_FROM_PCDIR
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/rvResource.pc.in
  ${PROJECT_BINARY_DIR}/rvResource.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rvResource.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)
