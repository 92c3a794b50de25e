// ResolvesBeneath on Windows. Every reparse point counts as a link:
// symbolic links, junctions and mount points alike. The path is walked a
// component at a time; where an entry is a reparse point, the final path
// that Windows resolves it to must lie under the root's own final path.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/Beneath.h"
#include "platform/win32/WidePath.h"

namespace NrvPlatform {
namespace {

using win32::IsUsablePath;
using win32::ToWidePath;

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The components of path below root; false when path is not below root or
// steps back up with "..".
bool PartsBelow(const std::u16string& root, const std::u16string& path,
                std::vector<std::u16string>* parts) {
  if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
  const std::u16string below = path.substr(root.size());
  if (!IsSeparator(root.back()) && !below.empty() && !IsSeparator(below.front())) {
    return false;
  }
  std::u16string part;
  for (const char16_t unit : below + u'\\') {
    if (!IsSeparator(unit)) {
      part += unit;
      continue;
    }
    if (part == u"..") return false;
    if (!part.empty() && part != u".") parts->push_back(part);
    part.clear();
  }
  return true;
}

// What Windows resolves path to, every link followed; empty when it cannot
// (a link that leads nowhere, a folder that may not be searched).
std::wstring FinalPath(const std::u16string& path) {
  const HANDLE handle =
      ::CreateFileW(ToWidePath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring final(MAX_PATH, L'\0');
  DWORD size = ::GetFinalPathNameByHandleW(handle, final.data(),
                                           static_cast<DWORD>(final.size()), 0);
  if (size >= final.size()) {
    final.resize(size + 1);
    size = ::GetFinalPathNameByHandleW(handle, final.data(),
                                       static_cast<DWORD>(final.size()), 0);
  }
  ::CloseHandle(handle);
  if (size == 0 || size >= final.size()) return std::wstring();
  final.resize(size);
  while (final.size() > 1 && final.back() == L'\\') final.pop_back();
  return final;
}

// Whether inner is outer or lies under it, case ignored as the file system
// ignores it.
bool IsUnder(const std::wstring& outer, const std::wstring& inner) {
  if (outer.empty() || inner.size() < outer.size()) return false;
  if (::CompareStringOrdinal(outer.c_str(), static_cast<int>(outer.size()), inner.c_str(),
                             static_cast<int>(outer.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  return inner.size() == outer.size() || inner[outer.size()] == L'\\';
}

bool Beneath(const std::u16string& root, const std::u16string& path, bool followLast) {
  if (!IsUsablePath(root) || !IsUsablePath(path)) return false;
  std::vector<std::u16string> parts;
  if (!PartsBelow(root, path, &parts)) return false;
  if (!followLast && !parts.empty()) parts.pop_back();
  std::wstring rootFinal;  // found at the first link, if any
  std::u16string current = root;
  while (!current.empty() && IsSeparator(current.back()) && current.size() > 1) {
    current.pop_back();
  }
  for (const std::u16string& part : parts) {
    current += u'\\';
    current += part;
    const DWORD attributes = ::GetFileAttributesW(ToWidePath(current).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      // The rest does not exist yet: it is judged by the part that does.
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) continue;
    if (rootFinal.empty()) rootFinal = FinalPath(root);
    const std::wstring target = FinalPath(current);
    if (rootFinal.empty() || target.empty() || !IsUnder(rootFinal, target)) return false;
  }
  return true;
}

}  // namespace

bool ResolvesBeneath(const std::u16string& root, const std::u16string& path,
                     bool followLast) {
  try {
    return Beneath(root, path, followLast);
  } catch (...) {
    return false;
  }
}

namespace internal {

// Windows has one way of answering; the name stays for the callers that ask
// for this one by name.
bool ResolvesBeneathByComponents(const std::u16string& root, const std::u16string& path,
                                 bool followLast) {
  return ResolvesBeneath(root, path, followLast);
}

}  // namespace internal
}  // namespace NrvPlatform
