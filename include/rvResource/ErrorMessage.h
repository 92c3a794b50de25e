/// \file
/// The library's exported entry points: start-up and message texts. Neither
/// touches a file, and neither raises.
///
/// Example:
///
/// \code
/// char16_t text[64];
/// int32_t length = rvf_GetErrorMessage(RES_E_OPEN_FILE, text, 64);
/// // length == 17, text == u"Can Not Open File"
/// \endcode
#ifndef RVRESOURCE_ERROR_MESSAGE_H_
#define RVRESOURCE_ERROR_MESSAGE_H_

#include <cstdint>

#include "rvResource/Export.h"

extern "C" {

/// Registers the resource service with the host service manager under
/// IID_IrvResourceService. Returns 0 at once after a first success; otherwise
/// returns the service manager's result, and a refused registration is tried
/// again by the next call.
RVRESOURCE_EXPORT int32_t rvf_InitializeResource();

/// Copies the message text of code and a terminating null into buffer and
/// returns the text's length in UTF-16 code units. Codes without a text give
/// the empty text. Returns -1 and leaves the buffer untouched when the text
/// does not fit into capacity units (terminator included); it never truncates.
/// REQUIRES: buffer holds capacity units.
RVRESOURCE_EXPORT int32_t rvf_GetErrorMessage(int32_t code, char16_t* buffer,
                                              int32_t capacity);

}  // extern "C"

#endif  // RVRESOURCE_ERROR_MESSAGE_H_
