# Installs a built rvResource tree into a scratch prefix and builds and runs
# a small host program against it twice: through the CMake package and
# through the pkg-config file; then builds the examples against the same
# prefix and runs each one (RunExamples.cmake). Run with cmake -P; see
# CMakeLists.txt here for the variables it expects.
cmake_minimum_required(VERSION 3.25)

foreach(required RV_BUILD_DIR RV_SCRATCH_DIR RV_SOURCE_DIR RV_EXAMPLES_DIR
                 RV_ASSETS_DIR RV_LIBDIR RV_GENERATOR RV_CXX_COMPILER)
  if("${${required}}" STREQUAL "")
    message(FATAL_ERROR "consumer: ${required} is not set")
  endif()
endforeach()

# Runs one step; any failure stops the test with the step's name and output.
function(rv_step what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "consumer: ${what} failed (${result}):\n${output}")
  endif()
  set(rv_step_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix "${RV_SCRATCH_DIR}/prefix")

# A cross build configures the consumers with its toolchain file (the prefix
# as the staging prefix, which its find rules search as it is) and runs them
# under its emulator, which finds the installed DLLs through WINEPATH.
set(toolchain_args)
if(NOT "${RV_TOOLCHAIN_FILE}" STREQUAL "")
  set(toolchain_args "-DCMAKE_TOOLCHAIN_FILE=${RV_TOOLCHAIN_FILE}"
    "-DCMAKE_STAGING_PREFIX=${prefix}")
endif()
set(run_prefix)
if(NOT "${RV_EMULATOR}" STREQUAL "")
  set(run_prefix "${CMAKE_COMMAND}" -E env "WINEPATH=${prefix}/bin" ${RV_EMULATOR})
endif()
if(IS_ABSOLUTE "${RV_LIBDIR}")
  set(libdir "${RV_LIBDIR}")
else()
  set(libdir "${prefix}/${RV_LIBDIR}")
endif()
set(config_args)
if(NOT "${RV_CONFIG}" STREQUAL "")
  set(config_args --config "${RV_CONFIG}")
endif()

# A left-over prefix or build from an earlier run must not answer for this one.
file(REMOVE_RECURSE "${RV_SCRATCH_DIR}")
file(MAKE_DIRECTORY "${RV_SCRATCH_DIR}")

# 1. Install.
rv_step("installing ${RV_BUILD_DIR} into ${prefix}"
  "${CMAKE_COMMAND}" --install "${RV_BUILD_DIR}" --prefix "${prefix}" ${config_args})

# 1b. The version file: while the major version is 0, a new minor version may
# break a host, so a request answers only within its own minor version.
set(version_file "${libdir}/cmake/rvResource/rvResourceConfigVersion.cmake")
file(STRINGS "${version_file}" installed REGEX "^set\\(PACKAGE_VERSION \"")
string(REGEX REPLACE "^set\\(PACKAGE_VERSION \"([0-9.]+)\"\\)$" "\\1" installed
  "${installed}")
string(REPLACE "." ";" parts "${installed}")
list(GET parts 0 major)
list(GET parts 1 minor)
math(EXPR next_minor "${minor} + 1")
# Each case: the version asked for, then whether it is accepted.
set(cases "${major}.${minor}:TRUE" "${installed}:TRUE" "${major}.${next_minor}:FALSE")
if(major EQUAL 0 AND minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  list(APPEND cases "0.${previous_minor}:FALSE" "0.${previous_minor}.5:FALSE")
elseif(NOT major EQUAL 0)
  math(EXPR previous_major "${major} - 1")
  list(APPEND cases "${major}.0:TRUE" "${previous_major}.9:FALSE")
endif()
foreach(case IN LISTS cases)
  string(REPLACE ":" ";" case "${case}")
  list(GET case 0 requested)
  list(GET case 1 expected)
  unset(PACKAGE_VERSION_COMPATIBLE)
  set(PACKAGE_FIND_VERSION "${requested}")
  string(REPLACE "." ";" wanted "${requested}.0.0")
  list(GET wanted 0 PACKAGE_FIND_VERSION_MAJOR)
  list(GET wanted 1 PACKAGE_FIND_VERSION_MINOR)
  list(GET wanted 2 PACKAGE_FIND_VERSION_PATCH)
  include("${version_file}")
  if(NOT "${PACKAGE_VERSION_COMPATIBLE}" STREQUAL "${expected}")
    message(FATAL_ERROR "consumer: find_package(rvResource ${requested}) on ${installed} "
                        "gives compatible=${PACKAGE_VERSION_COMPATIBLE}, not ${expected}")
  endif()
endforeach()

# 2. The CMake package.
set(build "${RV_SCRATCH_DIR}/cmake-build")
set(build_type_arg)
if(NOT "${RV_CONFIG}" STREQUAL "")
  set(build_type_arg "-DCMAKE_BUILD_TYPE=${RV_CONFIG}")
endif()
rv_step("configuring the consumer project with find_package(rvResource)"
  "${CMAKE_COMMAND}" -S "${RV_SOURCE_DIR}" -B "${build}" -G "${RV_GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_COMPILER=${RV_CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${RV_CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${RV_EXE_LINKER_FLAGS}"
    ${toolchain_args} ${build_type_arg})
# The package must come from the scratch prefix, not from the system.
file(STRINGS "${build}/CMakeCache.txt" package_dir REGEX "^rvResource_DIR:")
string(REGEX REPLACE "^rvResource_DIR:[A-Z]+=" "" package_dir "${package_dir}")
file(REAL_PATH "${package_dir}" package_dir)
file(REAL_PATH "${prefix}" real_prefix)
string(FIND "${package_dir}" "${real_prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "consumer: rvResource was found in ${package_dir}, "
                      "not in the installed prefix ${prefix}")
endif()
rv_step("building the consumer project"
  "${CMAKE_COMMAND}" --build "${build}" ${config_args})

find_program(cmake_consumer NAMES consumer consumer${RV_EXE_SUFFIX}
  PATHS "${build}" "${build}/${RV_CONFIG}" NO_DEFAULT_PATH NO_CACHE REQUIRED)
set(project_folder "${RV_SCRATCH_DIR}/project-cmake")
file(MAKE_DIRECTORY "${project_folder}")
rv_step("running the consumer built with the CMake package"
  ${run_prefix} "${cmake_consumer}" "${project_folder}")
if(NOT IS_DIRECTORY "${project_folder}/Resources")
  message(FATAL_ERROR "consumer: ${project_folder}/Resources was not created")
endif()

# 3. The pkg-config file, with the same compiler and flags.
find_program(pkg_config NAMES pkg-config pkgconf NO_CACHE)
if(NOT pkg_config)
  message(FATAL_ERROR "consumer: pkg-config is needed to check rvResource.pc")
endif()
if(NOT EXISTS "${libdir}/pkgconfig/rvResource.pc")
  message(FATAL_ERROR "consumer: ${libdir}/pkgconfig/rvResource.pc was not installed")
endif()
# The file finds its prefix from its own place: no override is needed.
rv_step("asking pkg-config for rvResource"
  "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${libdir}/pkgconfig"
    "${pkg_config}" --cflags --libs rvResource)
string(STRIP "${rv_step_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${RV_CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${RV_EXE_LINKER_FLAGS}")
set(pc_consumer "${RV_SCRATCH_DIR}/pkg-config-consumer${RV_EXE_SUFFIX}")
set(rpath_flag "-Wl,-rpath,${libdir}")
if(NOT "${RV_EXE_SUFFIX}" STREQUAL "")
  set(rpath_flag)  # Windows finds DLLs beside the program or on the path
endif()
rv_step("compiling the consumer with the pkg-config flags"
  "${RV_CXX_COMPILER}" ${cxx_flags} -std=c++17 -Wall -Wextra -Wpedantic -Werror
    "${RV_SOURCE_DIR}/main.cpp" ${pc_flags} ${rpath_flag} ${link_flags}
    -o "${pc_consumer}")
set(project_folder "${RV_SCRATCH_DIR}/project-pkg-config")
file(MAKE_DIRECTORY "${project_folder}")
rv_step("running the consumer built with the pkg-config flags"
  ${run_prefix} "${pc_consumer}" "${project_folder}")
if(NOT IS_DIRECTORY "${project_folder}/Resources")
  message(FATAL_ERROR "consumer: ${project_folder}/Resources was not created")
endif()

# 4. The examples, a project of their own on the same prefix.
include(${CMAKE_CURRENT_LIST_DIR}/RunExamples.cmake)

message(STATUS "consumer: the installed package works through CMake and pkg-config, "
                "and every example builds and runs against it")
