// The picture files on Windows, through the wide calls. The C runtime is no
// help here: its fopen takes narrow paths in the ANSI code page, and the
// runtime that mingw links ignores the "x" of an exclusive create, so an
// existing picture would be overwritten.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "rvGDI/PictureFile.h"

namespace NrvGDI::picture_file {
namespace {

constexpr size_t kChunk = 65536;
// CreateFileW takes longer paths only with the "\\?\" prefix, which turns off
// the translation of "/" and of relative paths: those are done here first.
constexpr size_t kLongPath = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

std::wstring Wide(const std::u16string& path) {
  std::wstring wide(path.begin(), path.end());
  if (wide.size() < kLongPath || StartsWith(wide, L"\\\\?\\")) return wide;
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return wide;
  full.resize(written);
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

bool ReadWhole(const std::u16string& path, std::vector<unsigned char>* bytes) {
  bytes->clear();
  const HANDLE file =
      ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char chunk[kChunk];
  DWORD count = 0;
  bool ok = true;
  while ((ok = ::ReadFile(file, chunk, sizeof chunk, &count, nullptr) != 0) &&
         count > 0) {
    bytes->insert(bytes->end(), chunk, chunk + count);
  }
  ::CloseHandle(file);
  if (!ok) bytes->clear();
  return ok;
}

bool WriteNew(const std::u16string& path, const std::vector<unsigned char>& bytes) {
  // CREATE_NEW: the target must be new; an existing file is never replaced.
  const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const DWORD size = static_cast<DWORD>(std::min(bytes.size() - done, kChunk));
    DWORD put = 0;
    ok = ::WriteFile(file, bytes.data() + done, size, &put, nullptr) != 0 && put > 0;
    done += put;
  }
  ok = ::CloseHandle(file) != 0 && ok;
  // A partial picture must not stay; if it cannot go, false still says so.
  if (!ok) ::DeleteFileW(Wide(path).c_str());
  return ok;
}

}  // namespace NrvGDI::picture_file
