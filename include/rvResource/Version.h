/// \file
/// The version of the rvResource library these headers belong to.
///
/// The one place the version is written: the build reads the project's
/// version from these macros. The macros are compile-time constants of the
/// headers a host compiles against; they say nothing about the shared
/// library a program loads at run time.
///
/// Example:
///
/// \code
/// #include <rvResource/Version.h>
///
/// #if RVRESOURCE_VERSION_MAJOR == 0 && RVRESOURCE_VERSION_MINOR < 2
/// // ...
/// #endif
/// std::puts(RVRESOURCE_VERSION_STRING);  // "0.2.0"
/// \endcode
#ifndef RVRESOURCE_VERSION_H_
#define RVRESOURCE_VERSION_H_

/// The major version: changes when a host must be changed to build or run
/// with this version. While it is 0, a new minor version may do that too.
#define RVRESOURCE_VERSION_MAJOR 0
/// The minor version: new features that keep what a host relies on.
#define RVRESOURCE_VERSION_MINOR 2
/// The patch version: corrections only.
#define RVRESOURCE_VERSION_PATCH 0
/// The whole version as "MAJOR.MINOR.PATCH".
#define RVRESOURCE_VERSION_STRING "0.2.0"

#endif  // RVRESOURCE_VERSION_H_
