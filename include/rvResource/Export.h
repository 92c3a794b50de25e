/// \file
/// Export macros of the rvResource libraries.
///
/// Every library is built with hidden visibility; exactly the declarations
/// marked with one of these macros form its binary interface. RVRESOURCE_EXPORT
/// marks the resource library, RVCOMMON_EXPORT and RVGDI_EXPORT the two host
/// libraries that the resource library calls.
///
/// The resource library's objects are compiled once, with RVRESOURCE_BUILDING,
/// and make both the shared library and static archives of the same objects;
/// they always mark the interface for export. Code that links such an archive
/// is compiled with RVRESOURCE_STATIC and sees plain declarations; any other
/// code uses the shared library and imports them.
#ifndef RVRESOURCE_EXPORT_H_
#define RVRESOURCE_EXPORT_H_

/// \def RV_DLL_EXPORT
/// Marks a declaration as exported from the library being built.
/// \def RV_DLL_IMPORT
/// Marks a declaration as imported from a library (the same as RV_DLL_EXPORT
/// outside Windows).
#if defined(_WIN32)
#define RV_DLL_EXPORT __declspec(dllexport)
#define RV_DLL_IMPORT __declspec(dllimport)
#else
#define RV_DLL_EXPORT __attribute__((visibility("default")))
#define RV_DLL_IMPORT __attribute__((visibility("default")))
#endif

/// \def RVRESOURCE_EXPORT
/// Marks the binary interface of the resource library: exported while it is
/// built, empty for code that links a static archive of it (RVRESOURCE_STATIC),
/// imported by every other host.
#if defined(RVRESOURCE_BUILDING)
#define RVRESOURCE_EXPORT RV_DLL_EXPORT
#elif defined(RVRESOURCE_STATIC)
#define RVRESOURCE_EXPORT
#else
#define RVRESOURCE_EXPORT RV_DLL_IMPORT
#endif

/// \def RVCOMMON_EXPORT
/// Marks the binary interface of the host library rvCommon.
#if defined(RVCOMMON_BUILDING)
#define RVCOMMON_EXPORT RV_DLL_EXPORT
#else
#define RVCOMMON_EXPORT RV_DLL_IMPORT
#endif

/// \def RVGDI_EXPORT
/// Marks the binary interface of the host library rvGDI.
#if defined(RVGDI_BUILDING)
#define RVGDI_EXPORT RV_DLL_EXPORT
#else
#define RVGDI_EXPORT RV_DLL_IMPORT
#endif

#endif  // RVRESOURCE_EXPORT_H_
