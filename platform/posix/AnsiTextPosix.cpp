// 8-bit text of the current LC_CTYPE codeset to UTF-16, through iconv.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>
#include <string.h>

#include <string>

#include "platform/Platform.h"

namespace NrvPlatform {

namespace {

constexpr char16_t kReplacement = u'\xFFFD';

// The "C" locale reports plain ASCII; files written under a Western Windows
// code page are far more likely than 7-bit ones, so ASCII stands for
// Windows-1252, which agrees with it on every ASCII byte.
const char* SourceCodeset() {
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset == nullptr || *codeset == '\0' ||
      ::strcmp(codeset, "ANSI_X3.4-1968") == 0 || ::strcasecmp(codeset, "ASCII") == 0 ||
      ::strcasecmp(codeset, "US-ASCII") == 0) {
    return "CP1252";
  }
  return codeset;
}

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

class Converter {
 public:
  Converter() : m_cd(::iconv_open("UTF-16LE", SourceCodeset())) {}
  ~Converter() {
    if (IsOpen()) ::iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as (iconv_t)-1.
  bool IsOpen() const {
    return m_cd != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }
  iconv_t Handle() const { return m_cd; }

 private:
  iconv_t m_cd;
};

}  // namespace

std::u16string DecodeAnsiText(const unsigned char* bytes, size_t size) {
  if (size == 0) return std::u16string();
  Converter converter;
  if (!converter.IsOpen()) return DecodeAsciiOnly(bytes, size);

  std::u16string out;
  out.reserve(size);
  char chunk[1024];
  // iconv takes a non-const input pointer but never writes through it.
  char* input = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
  size_t inputLeft = size;
  bool flushed = false;
  while (!flushed) {
    char* output = chunk;
    size_t outputLeft = sizeof chunk;
    size_t rc;
    if (inputLeft > 0) {
      rc = ::iconv(converter.Handle(), &input, &inputLeft, &output, &outputLeft);
    } else {
      // Ends a stateful encoding's shift sequence.
      rc = ::iconv(converter.Handle(), nullptr, nullptr, &output, &outputLeft);
      flushed = true;
    }
    const int error = errno;
    AppendUtf16Le(out, chunk, sizeof chunk - outputLeft);
    if (rc != static_cast<size_t>(-1)) continue;
    if (error == E2BIG) {
      flushed = false;
      continue;
    }
    if ((error == EILSEQ || error == EINVAL) && inputLeft > 0) {
      // One undecodable byte, one replacement character; the next byte starts
      // afresh.
      out += kReplacement;
      ++input;
      --inputLeft;
      ::iconv(converter.Handle(), nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    // The converter failed for another reason: keep what is certain.
    if (inputLeft > 0) {
      out += DecodeAsciiOnly(reinterpret_cast<const unsigned char*>(input), inputLeft);
    }
    break;
  }
  return out;
}

}  // namespace NrvPlatform
