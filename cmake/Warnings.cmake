# The warning set every target of the project builds clean with. Warnings
# become errors only when RVRESOURCE_WERROR asks for it (every preset, and so
# CI, does): a consumer's compiler may warn where ours does not, and that must
# not stop its build.
function(rv_set_warnings target)
  if(MSVC)
    # Visual Studio's cl: its level 4 and standard conformance, UTF-8 sources.
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8
      $<$<BOOL:${RVRESOURCE_WERROR}>:/WX>)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<BOOL:${RVRESOURCE_WERROR}>:-Werror>)
endfunction()

# g++ 12 at -O3 warns that the inlined copy of a short string concatenation
# may overlap, from lengths no string can have (-Wrestrict); the test sources
# given, full of such concatenations, compile without that one warning under
# g++. The library's own statements take a pragma where they occur.
function(rv_gcc_false_restrict)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
