# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread and std::mutex need). Programs run under
# CMAKE_CROSSCOMPILING_EMULATOR when one is given, e.g. wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${RV_MINGW_PREFIX}-windres)

# Headers and libraries come from the mingw sysroot and the folders named in
# CMAKE_PREFIX_PATH (e.g. a GoogleTest built for Windows); programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${RV_MINGW_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
