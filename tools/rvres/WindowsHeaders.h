// <windows.h> as rvres includes it: without its rarely used parts and without
// the min and max macros, which would break std::min and
// std::numeric_limits<T>::max. The rvres target defines both itself, but its
// sources are also built into the tests, which do not. Includes nothing
// elsewhere, so that a file includes it unconditionally and keeps only its
// POSIX headers under #ifndef.
#ifndef RVRES_WINDOWS_HEADERS_H_
#define RVRES_WINDOWS_HEADERS_H_

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#endif  // RVRES_WINDOWS_HEADERS_H_
