// The name checks and Trim of CrvFileOperHelper. They look at the name alone;
// nothing here touches the disk.
#include <optional>
#include <string>
#include <string_view>

#include "fileops/NameRules.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

int32_t CrvFileOperHelper::m_nMaxLength = 127;

namespace {

// Resource names refuse all nine; file names allow the vertical bar.
constexpr std::u16string_view kResNameForbidden = u"\\/:*?\"><|";
constexpr std::u16string_view kFileNameForbidden = kResNameForbidden.substr(0, 8);

// The extension of a candidate name is looked for inside these texts, so every
// leading part of a listed extension (".w", ".jp", even ".") passes too.
constexpr std::u16string_view kAudioExtensions = u".wav";
constexpr std::u16string_view kVideoExtensions = u".avi";
constexpr std::u16string_view kDocumentExtensions =
    u"*.doc;*.rtf;*.txt;*.xls;*.csv;*.docx;*.xlsx";
constexpr std::u16string_view kImageExtensions = u"*.jpg;*.gif;*.bmp;*.png;*.ico;";
constexpr std::u16string_view kIconExtension = u".ico";

bool IsLongerThan(std::u16string_view name, int32_t maxLength) {
  return static_cast<int64_t>(name.size()) > static_cast<int64_t>(maxLength);
}

// Letters beyond ASCII keep their case, so a check never depends on the locale.
std::u16string AsciiLower(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return lower;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// The device names Windows keeps for itself in every folder, alone or before
// an extension ("nul.png" opens the device there). Refused on every platform,
// so that a project made on one can be copied to the other.
bool IsReservedDeviceName(std::u16string_view name) {
  std::u16string base = AsciiLower(name.substr(0, name.find(u'.')));
  // Windows drops blanks before the extension: "nul .png" is the device too.
  while (!base.empty() && base.back() == u' ') base.pop_back();
  for (std::u16string_view device : {u"con", u"prn", u"aux", u"nul"}) {
    if (base == device) return true;
  }
  if (base.size() == 4 && base[3] >= u'1' && base[3] <= u'9') {
    const std::u16string_view stem = std::u16string_view(base).substr(0, 3);
    return stem == u"com" || stem == u"lpt";
  }
  return false;
}

// The rules that every file-name check shares: the length, a name that stays
// inside its folder and that every platform can hold (no device name, no "."
// or blank at the end, which Windows strips), a last "." with a non-empty
// base before it, and no forbidden character in that base (the extension is
// not searched). Returns the lower-cased extension, from the last "." on,
// when they hold.
std::optional<std::u16string> CheckedExtension(std::u16string_view name,
                                               int32_t maxLength) {
  if (name.empty() || IsLongerThan(name, maxLength)) return std::nullopt;
  if (!NrvCore::internal::NamesEntryInFolder(name)) return std::nullopt;
  if (name.back() == u'.' || name.back() == u' ') return std::nullopt;
  if (IsReservedDeviceName(name)) return std::nullopt;
  const std::u16string_view::size_type dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return std::nullopt;
  if (name.substr(0, dot).find_first_of(kFileNameForbidden) !=
      std::u16string_view::npos) {
    return std::nullopt;
  }
  return AsciiLower(name.substr(dot));
}

}  // namespace

int32_t CrvFileOperHelper::IsResNameValid(const std::u16string& name) {
  if (name.empty() || IsLongerThan(name, m_nMaxLength)) return 0;
  if (name.find_first_of(kResNameForbidden) != std::u16string::npos) return 0;
  if (name.find(u'\0') != std::u16string::npos) return 0;
  return 1;
}

int32_t CrvFileOperHelper::IsFileNameValid(int32_t type, const std::u16string& name) {
  const std::optional<std::u16string> extension = CheckedExtension(name, m_nMaxLength);
  if (!extension) return 0;
  switch (type) {
    case RES_FILE_ALL:
    case RES_FILE_OTHER:
      return 1;
    case RES_FILE_AUDIO:
      return Contains(kAudioExtensions, *extension) ? 1 : 0;
    case RES_FILE_VIDEO:
      return Contains(kVideoExtensions, *extension) ? 1 : 0;
    case RES_FILE_DOCUMENT:
      return Contains(kDocumentExtensions, *extension) ? 1 : 0;
    default:
      return 0;
  }
}

int32_t CrvFileOperHelper::IsImageFileNameValid(const std::u16string& name) {
  const std::optional<std::u16string> extension = CheckedExtension(name, m_nMaxLength);
  return extension && Contains(kImageExtensions, *extension) ? 1 : 0;
}

int32_t CrvFileOperHelper::IsIconFileNameValid(const std::u16string& name) {
  // The other way round from the lists above: ".ico" must occur inside the
  // extension, which accepts every extension that begins with ".ico".
  const std::optional<std::u16string> extension = CheckedExtension(name, m_nMaxLength);
  return extension && Contains(*extension, kIconExtension) ? 1 : 0;
}

int32_t CrvFileOperHelper::IsSameFileType(const std::u16string& first,
                                          const std::u16string& second) {
  const std::u16string::size_type firstDot = first.rfind(u'.');
  const std::u16string::size_type secondDot = second.rfind(u'.');
  if (firstDot == std::u16string::npos || secondDot == std::u16string::npos) return 0;
  return std::u16string_view(first).substr(firstDot) ==
                 std::u16string_view(second).substr(secondDot)
             ? 1
             : 0;
}

void CrvFileOperHelper::Trim(std::u16string& text) {
  std::u16string::size_type end = text.size();
  while (end > 0 && NrvCore::internal::IsWhiteSpace(text[end - 1])) --end;
  std::u16string::size_type begin = 0;
  while (begin < end && NrvCore::internal::IsWhiteSpace(text[begin])) ++begin;
  text.erase(end);
  text.erase(0, begin);
}
