# Configures tests/consumer/subdirectory, a host project that adds rvResource
# with add_subdirectory, without the packages only the tests and rvres need;
# checks that nothing is compiled with -Werror; builds it and runs the
# consumer program. Run with cmake -P; see CMakeLists.txt here for the
# variables it expects.
cmake_minimum_required(VERSION 3.25)

foreach(required RV_RVRESOURCE_DIR RV_PARENT_DIR RV_CONSUMER_SOURCE RV_SCRATCH_DIR
                 RV_GENERATOR RV_CXX_COMPILER)
  if("${${required}}" STREQUAL "")
    message(FATAL_ERROR "subdirectory: ${required} is not set")
  endif()
endforeach()

function(rv_step what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result STREQUAL "0")
    message(FATAL_ERROR "subdirectory: ${what} failed (${result}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE "${RV_SCRATCH_DIR}")
# A cross build configures with its toolchain file and runs the consumer
# under its emulator.
set(toolchain_args)
if(NOT "${RV_TOOLCHAIN_FILE}" STREQUAL "")
  set(toolchain_args "-DCMAKE_TOOLCHAIN_FILE=${RV_TOOLCHAIN_FILE}")
endif()
set(run_prefix)
set(build "${RV_SCRATCH_DIR}/build")
set(build_type_arg)
set(config_args)
if(NOT "${RV_CONFIG}" STREQUAL "")
  set(build_type_arg "-DCMAKE_BUILD_TYPE=${RV_CONFIG}")
  set(config_args --config "${RV_CONFIG}")
endif()
# A find_package of GoogleTest, CLI11 or nlohmann-json fails the configure.
rv_step("configuring a parent project that adds rvResource with add_subdirectory"
  "${CMAKE_COMMAND}" -S "${RV_PARENT_DIR}" -B "${build}" -G "${RV_GENERATOR}"
    "-DRV_RVRESOURCE_DIR=${RV_RVRESOURCE_DIR}"
    "-DRV_CONSUMER_SOURCE=${RV_CONSUMER_SOURCE}"
    "-DCMAKE_CXX_COMPILER=${RV_CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${RV_CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${RV_EXE_LINKER_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${RV_EXE_LINKER_FLAGS}"
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    ${toolchain_args} ${build_type_arg})

# A host's compiler may warn where ours does not: that must not stop its build.
file(READ "${build}/compile_commands.json" commands)
if(NOT commands MATCHES "rvResource_objects")
  message(FATAL_ERROR "subdirectory: the library's sources are not in the build")
endif()
if(commands MATCHES "-Werror")
  message(FATAL_ERROR "subdirectory: rvResource compiles with -Werror in a parent project")
endif()

rv_step("building the parent project"
  "${CMAKE_COMMAND}" --build "${build}" --parallel 2 ${config_args})
find_program(consumer NAMES consumer consumer${RV_EXE_SUFFIX}
  PATHS "${build}" "${build}/${RV_CONFIG}" NO_DEFAULT_PATH NO_CACHE REQUIRED)
if(NOT "${RV_EMULATOR}" STREQUAL "")
  # Windows finds a DLL beside the program: the library's goes there.
  file(GLOB_RECURSE dlls "${build}/*.dll")
  get_filename_component(consumer_folder "${consumer}" DIRECTORY)
  foreach(dll IN LISTS dlls)
    get_filename_component(dll_folder "${dll}" DIRECTORY)
    if(NOT dll_folder STREQUAL consumer_folder)
      file(COPY "${dll}" DESTINATION "${consumer_folder}")
    endif()
  endforeach()
  set(run_prefix ${RV_EMULATOR})
endif()
file(MAKE_DIRECTORY "${RV_SCRATCH_DIR}/project")
rv_step("running the consumer of the parent project" ${run_prefix} "${consumer}"
  "${RV_SCRATCH_DIR}/project")
message(STATUS "subdirectory: a parent project gets the library alone, without -Werror")
