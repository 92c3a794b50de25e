# mingw-w64 programs need the compiler's runtime DLLs (libstdc++, libgcc,
# winpthreads) beside them. They are copied into the build's program folder,
# so that the tests run from the build (gtest_discover_tests runs them while
# building, too), and installed with the libraries.
if(NOT MINGW)
  return()
endif()
foreach(rv_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${rv_dll}
    OUTPUT_VARIABLE rv_dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Without the DLL the compiler names it alone: a static runtime, say.
  if(NOT IS_ABSOLUTE "${rv_dll_path}" OR NOT EXISTS "${rv_dll_path}")
    continue()
  endif()
  file(REAL_PATH "${rv_dll_path}" rv_dll_path)
  if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    file(COPY "${rv_dll_path}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  endif()
  install(FILES "${rv_dll_path}" DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endforeach()
