# rv_link_no_undefined(target): a shared library that leaves a symbol
# undefined fails to link, instead of failing in the program that loads it.
#
# GNU ld, gold, lld and mold take --no-undefined. Apple's linker has no such
# option and already refuses undefined symbols, as does the Windows linker,
# so the check finds nothing to add there. Clang links its sanitizer runtimes
# into executables only, so a sanitized clang build of a shared library
# leaves the runtime's symbols to the program by design and is left alone.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:--no-undefined" RV_LINKER_HAS_NO_UNDEFINED)

function(rv_link_no_undefined target)
  if(NOT RV_LINKER_HAS_NO_UNDEFINED)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND
     "${CMAKE_CXX_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}" MATCHES "-fsanitize=")
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:--no-undefined")
endfunction()
