// The picture files on Windows, through the wide calls. The C runtime is no
// help here: its fopen takes narrow paths in the ANSI code page, and the
// runtime that mingw links ignores the "x" of an exclusive create, so an
// existing picture would be overwritten.
#include <windows.h>

#include <algorithm>

#include "rvGDI/PictureFile.h"

namespace NrvGDI::picture_file {
namespace {

constexpr size_t kChunk = 65536;

const wchar_t* Wide(const std::u16string& path) {
  return reinterpret_cast<const wchar_t*>(path.c_str());
}

}  // namespace

bool ReadWhole(const std::u16string& path, std::vector<unsigned char>* bytes) {
  bytes->clear();
  const HANDLE file = ::CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char chunk[kChunk];
  DWORD count = 0;
  bool ok = true;
  while ((ok = ::ReadFile(file, chunk, sizeof chunk, &count, nullptr) != 0) && count > 0) {
    bytes->insert(bytes->end(), chunk, chunk + count);
  }
  ::CloseHandle(file);
  if (!ok) bytes->clear();
  return ok;
}

bool WriteNew(const std::u16string& path, const std::vector<unsigned char>& bytes) {
  // CREATE_NEW: the target must be new; an existing file is never replaced.
  const HANDLE file = ::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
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
  if (!ok) ::DeleteFileW(Wide(path));
  return ok;
}

}  // namespace NrvGDI::picture_file
