// The pieces of ANSI text decoding that each platform implements for
// platform/AnsiText.cpp: its default code page and the code pages of more
// than one byte per character.
#ifndef RVRESOURCE_PLATFORM_NATIVE_ANSI_TEXT_H_
#define RVRESOURCE_PLATFORM_NATIVE_ANSI_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace NrvPlatform::internal {

// The code page used until the host chooses one; always decodable.
int32_t DefaultAnsiCodePage();
// True for the multi-byte code pages (932, 936, 949, 950) this build decodes.
bool CanDecodeMultiByte(int32_t codePage);
// Decodes text of a code page that CanDecodeMultiByte accepts. An invalid or
// cut sequence gives one U+FFFD per byte that cannot start a character, and
// decoding goes on at the next byte.
std::u16string DecodeMultiByte(int32_t codePage, const unsigned char* bytes, size_t size);

}  // namespace NrvPlatform::internal

#endif  // RVRESOURCE_PLATFORM_NATIVE_ANSI_TEXT_H_
