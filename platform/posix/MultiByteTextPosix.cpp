// The multi-byte ANSI code pages through glibc's iconv; POSIX hosts default to
// Windows-1252.
#include <errno.h>
#include <iconv.h>

#include <string>

#include "platform/NativeAnsiText.h"

namespace NrvPlatform::internal {

namespace {

constexpr char16_t kReplacement = u'\xFFFD';

// iconv_open reports failure as (iconv_t)-1.
iconv_t NoConverter() {
  return reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
}

const char* CharsetName(int32_t codePage) {
  switch (codePage) {
    case 932:
      return "CP932";
    case 936:
      return "CP936";
    case 949:
      return "CP949";
    case 950:
      return "CP950";
    default:
      return nullptr;
  }
}

// Single bytes that Windows decodes and glibc refuses: in 932 the bytes
// 0x80, 0xA0 and 0xFD to 0xFF, which no character of two bytes begins with.
bool DecodeRefusedByte(int32_t codePage, unsigned char byte, char16_t* unit) {
  if (codePage != 932) return false;
  switch (byte) {
    case 0x80:
      *unit = u'\x0080';
      return true;
    case 0xA0:
      *unit = u'\xF8F0';
      return true;
    case 0xFD:
    case 0xFE:
    case 0xFF:
      *unit = static_cast<char16_t>(0xF8F1 + (byte - 0xFD));
      return true;
    default:
      return false;
  }
}

// One converter per thread, kept for the code page it was opened for: an
// iconv descriptor must not be shared between threads, and opening one costs
// more than decoding a short text.
class CachedConverter {
 public:
  ~CachedConverter() { Close(); }

  // Null descriptor (NoConverter) when iconv cannot decode codePage.
  iconv_t For(int32_t codePage) {
    if (codePage != m_codePage) {
      Close();
      const char* name = CharsetName(codePage);
      if (name != nullptr) m_cd = ::iconv_open("UTF-16LE", name);
      m_codePage = codePage;
    }
    if (m_cd != NoConverter()) ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    return m_cd;
  }

 private:
  void Close() {
    if (m_cd != NoConverter()) ::iconv_close(m_cd);
    m_cd = NoConverter();
  }

  int32_t m_codePage = 0;
  iconv_t m_cd = NoConverter();
};

thread_local CachedConverter t_converter;

void AppendUtf16Le(std::u16string& out, const char* bytes, size_t size) {
  for (size_t i = 0; i + 1 < size; i += 2) {
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
}

std::u16string DecodeAsciiOnly(const unsigned char* bytes, size_t size) {
  std::u16string out;
  out.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    out += bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : kReplacement;
  }
  return out;
}

}  // namespace

int32_t DefaultAnsiCodePage() { return 1252; }

bool CanDecodeMultiByte(int32_t codePage) {
  return CharsetName(codePage) != nullptr && t_converter.For(codePage) != NoConverter();
}

std::u16string DecodeMultiByte(int32_t codePage, const unsigned char* bytes,
                               size_t size) {
  if (size == 0) return std::u16string();
  const iconv_t cd = t_converter.For(codePage);
  if (cd == NoConverter()) return DecodeAsciiOnly(bytes, size);

  std::u16string out;
  out.reserve(size);
  char chunk[1024];
  // iconv takes a non-const input pointer but never writes through it.
  char* input = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t inputLeft = size;
  while (inputLeft > 0) {
    char* output = chunk;
    size_t outputLeft = sizeof chunk;
    const size_t rc = ::iconv(cd, &input, &inputLeft, &output, &outputLeft);
    const int error = errno;
    AppendUtf16Le(out, chunk, sizeof chunk - outputLeft);
    if (rc != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) {
      // The converter failed for another reason: keep what is certain.
      out += DecodeAsciiOnly(reinterpret_cast<const unsigned char*>(input), inputLeft);
      break;
    }
    // iconv stops at the first byte of a sequence it cannot decode (an
    // invalid lead or trail byte, or a sequence cut by the end): that byte
    // alone is given up, and the next one may start a character again.
    char16_t unit = kReplacement;
    DecodeRefusedByte(codePage, static_cast<unsigned char>(*input), &unit);
    out += unit;
    ++input;
    --inputLeft;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace NrvPlatform::internal
