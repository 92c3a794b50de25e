// <windows.h> as the tests include it: without its rarely used parts and
// without the min and max macros, which would break std::min and
// std::numeric_limits<T>::max. Includes nothing elsewhere, so that a file
// includes it unconditionally and keeps only its POSIX headers under #ifndef.
#ifndef RVRESOURCE_TESTS_SUPPORT_WINDOWS_HEADERS_H_
#define RVRESOURCE_TESTS_SUPPORT_WINDOWS_HEADERS_H_

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#endif  // RVRESOURCE_TESTS_SUPPORT_WINDOWS_HEADERS_H_
