# Step 4 of RunConsumer.cmake: configures examples/ against the installed
# prefix with find_package, builds it, and runs the examples one after the
# other on one project folder, each output compared whole with what it must
# print. The last one runs on the folder made read-only and must leave every
# file and folder of it as it was.

set(build "${RV_SCRATCH_DIR}/examples-build")
rv_step("configuring the examples with find_package(rvResource)"
  "${CMAKE_COMMAND}" -S "${RV_EXAMPLES_DIR}" -B "${build}" -G "${RV_GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    "-DCMAKE_CXX_COMPILER=${RV_CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${RV_CXX_FLAGS} -Werror"
    "-DCMAKE_EXE_LINKER_FLAGS=${RV_EXE_LINKER_FLAGS}"
    ${toolchain_args} ${build_type_arg})
rv_step("building the examples" "${CMAKE_COMMAND}" --build "${build}" ${config_args})

set(project_folder "${RV_SCRATCH_DIR}/plant1")
file(MAKE_DIRECTORY "${project_folder}")

# rv_example(NAME EXPECTED ARG...): runs the example and compares its output.
function(rv_example name expected)
  find_program(program NAMES ${name} ${name}${RV_EXE_SUFFIX}
    PATHS "${build}" "${build}/${RV_CONFIG}" NO_DEFAULT_PATH NO_CACHE REQUIRED)
  rv_step("running the example ${name}" ${run_prefix} "${program}" ${ARGN})
  # The examples print the library's paths, joined with "\\" on Windows.
  if(RV_EXE_SUFFIX STREQUAL ".exe")
    string(REPLACE "/" "\\" expected "${expected}")
  endif()
  if(NOT rv_step_output STREQUAL expected)
    message(FATAL_ERROR "consumer: the example ${name} printed\n${rv_step_output}"
                        "instead of\n${expected}")
  endif()
endfunction()

# Every file and folder under the project with its size and time.
function(rv_snapshot folder out)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  list(SORT entries)
  set(snapshot)
  foreach(entry IN LISTS entries)
    set(size "/")
    if(NOT IS_DIRECTORY "${folder}/${entry}")
      file(SIZE "${folder}/${entry}" size)
    endif()
    file(TIMESTAMP "${folder}/${entry}" time "%Y-%m-%dT%H:%M:%S")
    list(APPEND snapshot "${entry} ${size} ${time}")
  endforeach()
  set(${out} "${snapshot}" PARENT_SCOPE)
endfunction()

rv_example(start_and_translate
"Pump on -> Pumpe an
Pump off -> Pump off
RES_E_OPEN_FILE: Can Not Open File
" "${project_folder}")

rv_example(language_variants
"language 2 Deutsch: image logo -> Language/2/Images/logo.png, file Manual -> Language/2/Files/Documents/manual.txt
language 3 Français: image logo -> Resources/Images/logo.png, file Manual -> Resources/Files/Documents/manual.txt
" "${project_folder}" "${RV_ASSETS_DIR}")

rv_example(translation_report
"2 texts in the string table, 2 languages
language 2 Deutsch: 1 of 2 translated
  untranslated: Pump off
language 3 Français: 0 of 2 translated
  untranslated: Pump off
  untranslated: Pump on
" "${project_folder}")

rv_snapshot("${project_folder}" before)
file(CHMOD_RECURSE "${project_folder}"
  FILE_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
file(CHMOD "${project_folder}" PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
rv_example(read_only_lookup
"language 2 Deutsch
  text Pump on -> Pumpe an
  text Pump off -> Pump off
  image logo -> Language/2/Images/logo.png
  file Manual -> Language/2/Files/Documents/manual.txt
language 3 Français
  text Pump on -> Pump on
  text Pump off -> Pump off
  image logo -> Resources/Images/logo.png
  file Manual -> Resources/Files/Documents/manual.txt
" "${project_folder}" "Pump on" "Pump off")
rv_snapshot("${project_folder}" after)
# The next run must be able to remove the folder.
file(CHMOD_RECURSE "${project_folder}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "consumer: read_only_lookup changed the project:\n"
                      "before: ${before}\nafter: ${after}")
endif()
