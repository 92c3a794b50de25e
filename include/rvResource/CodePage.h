/// \file
/// The Windows ANSI code page of the 8-bit texts in catalogue files.
///
/// A catalogue file may hold texts as 8-bit strings, in the ANSI code page of
/// the Windows machine that wrote it. They are read with one code page for the
/// whole process, whatever the locale: the system's ANSI
/// code page on Windows, Windows-1252 elsewhere, until the host sets another.
///
/// Example:
///
/// \code
/// rvf_SetAnsiCodePage(1251);  // the project comes from a Cyrillic machine
/// \endcode
#ifndef RVRESOURCE_CODE_PAGE_H_
#define RVRESOURCE_CODE_PAGE_H_

#include <cstdint>

#include "rvResource/Export.h"

extern "C" {

/// Decodes every 8-bit text read from now on with codePage, in every thread.
/// Takes the Windows ANSI code pages 874, 932, 936, 949, 950 and 1250 to 1258;
/// returns 0, or RES_E_INVALID_ARG with the code page unchanged for any other
/// value, such as 0 (CP_ACP), the OEM code pages, 1200 (UTF-16) and 65001
/// (UTF-8), none of which a Windows machine of those files wrote them in.
/// Texts read before the call keep their decoding. Touches no file; never
/// raises.
RVRESOURCE_EXPORT int32_t rvf_SetAnsiCodePage(int32_t codePage);

}  // extern "C"

#endif  // RVRESOURCE_CODE_PAGE_H_
