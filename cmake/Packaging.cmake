# Debian packages, one per install component (cmake/Install.cmake):
#   librvresource<major>  runtime      the shared libraries
#   librvresource-dev     development  headers, CMake package, pkg-config file
#   rvres                 tools        the tool, its demo assets, its manual page
# Made with `cpack -G DEB` in a Release build configured with
# CMAKE_INSTALL_PREFIX=/usr (scripts/check-packages.sh).
set(RVRESOURCE_MAINTAINER "rvResource developers <rvresource@example.org>"
  CACHE STRING "The Maintainer of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rvresource)
set(CPACK_PACKAGE_VENDOR "rvResource developers")
set(CPACK_PACKAGE_CONTACT "${RVRESOURCE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description below opens with its own synopsis line. CPack
# puts any package summary but its own default line before every one of
# them, so the summary is that default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development tools)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE rvresource)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the programs and libraries link (dpkg-shlibdeps),
# and a shlibs file that gives those of the runtime package to others.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# rvres links the libraries of the runtime package, which dpkg-shlibdeps
# finds in the build tree; the Depends on that package come from the
# component dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/host)
# Component dependencies become Depends on the exact version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(RVRESOURCE_RUNTIME_PACKAGE librvresource${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${RVRESOURCE_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "project resources of an HMI system - shared libraries
rvResource keeps the resources of an industrial HMI project: its languages,
its translatable texts and their translations, images and other resource
files with per-language variants, and image groups.
.
This package holds the shared library and the host libraries it calls
(rvCommon and rvGDI).")
# The loader's cache learns of the libraries through dpkg's trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME librvresource-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "project resources of an HMI system - development files
rvResource keeps the resources of an industrial HMI project: its languages,
its translatable texts and their translations, images and other resource
files with per-language variants, and image groups.
.
This package holds the C++17 headers, the CMake package
(find_package(rvResource)) and the pkg-config file (rvResource.pc).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME rvres)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "project resources of an HMI system - command-line tool
rvres opens the project folder of an HMI project as a host does and lists,
changes, checks and decodes its languages, texts, translations, images and
resource files; it exchanges translations as GNU gettext PO files and makes a
sample project.")

# Every package carries its copyright and changelog in its own doc folder.
string(TIMESTAMP RVRESOURCE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
  ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
find_program(RVRESOURCE_GZIP gzip)
if(RVRESOURCE_GZIP)
  execute_process(
    COMMAND ${RVRESOURCE_GZIP} -9 -n -f ${PROJECT_BINARY_DIR}/debian/changelog
    RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the Debian changelog")
  endif()
  foreach(component runtime development tools)
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    install(FILES
      ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
      ${PROJECT_BINARY_DIR}/debian/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
      COMPONENT ${component})
  endforeach()
else()
  message(STATUS "gzip not found: the packages go without their changelog")
endif()

include(CPack)
