// The Windows ANSI code pages that use one byte per character, as tables.
#ifndef RVRESOURCE_PLATFORM_SINGLE_BYTE_TABLES_H_
#define RVRESOURCE_PLATFORM_SINGLE_BYTE_TABLES_H_

#include <cstdint>

namespace NrvPlatform::internal {

// The characters of bytes 0x80 to 0xFF (128 entries) in codePage; the lower
// half is ASCII in all of them. Null for any other code page.
const char16_t* SingleByteUpperHalf(int32_t codePage);

}  // namespace NrvPlatform::internal

#endif  // RVRESOURCE_PLATFORM_SINGLE_BYTE_TABLES_H_
