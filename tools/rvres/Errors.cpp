/*
 * Turns failures into message texts and exit statuses. A library code other than 0 passes through
 * Require into a CommandError, whose text is put together once, on construction, from the detail,
 * the library's message and the code in hex. Archive exceptions are instead sorted by kind in two
 * functions that have to agree: the kinds described as a damaged catalogue are those that give
 * kExitDamaged.
 */
#include "Errors.h"

#include <cstdio>

#include <rvResource/rvResource.h>

namespace rvres {

CommandError::CommandError(int32_t code, const std::string& detail)
    : std::runtime_error(DescribeFailure(code, detail)), m_code(code), m_detail(detail) {}

void Require(int32_t code, const std::string& detail) {
  if (code != 0) throw CommandError(code, detail);
}

std::string MessageText(int32_t code) {
  char16_t buffer[256];
  // A length of 0 or less gives an empty text, for which DescribeFailure shows "error" and the
  // code instead.
  const int32_t length = rvf_GetErrorMessage(code, buffer, 256);
  if (length <= 0) return {};
  std::string text = NrvCore::Utf16ToUtf8(std::u16string_view(buffer, length));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string HexCode(int32_t code) {
  char buffer[16];
  // Ten characters and the terminator always fit.
  (void)std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<uint32_t>(code));
  return buffer;
}

std::string DescribeFailure(int32_t code, const std::string& detail) {
  const std::string text = MessageText(code);
  std::string out = detail.empty() ? std::string() : detail + ": ";
  out += text.empty() ? "error " + HexCode(code) : text + " (" + HexCode(code) + ")";
  return out;
}

int ArchiveFailureStatus(const NrvCore::CrvArchiveException& error) {
  using Kind = NrvCore::CrvArchiveException::Kind;
  // A new kind has to be added to both switches: unlisted, it would leave this one as kExitFailed
  // but the one in DescribeArchiveFailure as "damaged catalogue".
  switch (error.GetKind()) {
    case Kind::kEndOfFile:
    case Kind::kReadFailed:
    case Kind::kOutOfMemory:
      return kExitDamaged;
    case Kind::kWriteFailed:
    case Kind::kWrongDirection:
      break;
  }
  return kExitFailed;
}

std::string DescribeArchiveFailure(const NrvCore::CrvArchiveException& error) {
  using Kind = NrvCore::CrvArchiveException::Kind;
  switch (error.GetKind()) {
    case Kind::kWriteFailed:
      return std::string("the catalogue could not be written: ") + error.what();
    case Kind::kWrongDirection:
      return std::string("internal error: ") + error.what();
    case Kind::kEndOfFile:
    case Kind::kReadFailed:
    case Kind::kOutOfMemory:
      break;
  }
  return std::string("damaged catalogue: ") + error.what();
}

}  // namespace rvres
