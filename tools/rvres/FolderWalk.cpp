/*
 * Lists and removes folders on Windows through the system's own calls; elsewhere it compiles to
 * nothing beyond its header. ListEntries reads a folder whole into a vector, FolderIterator steps
 * through that snapshot, and TreeIterator keeps a stack of such iterators, one for each level it
 * is down. The search handle is closed before the first entry is handed out, so RemoveTree can
 * delete entries while it walks them. What an entry tells of itself is as old as the listing.
 */
#include "FolderWalk.h"

#if defined(_WIN32)

#include <windows.h>

#include "PathText.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

bool IsLink(uint32_t attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolder(uint32_t attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Every entry of folder but "." and "..", named folder / name.
bool ListEntries(const fs::path& folder, std::vector<FolderEntry>& entries,
                 std::error_code& error) {
  const std::wstring pattern = (FileSystemPath(folder) / L"*").native();
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty folder of a drive's root has not even "." and "..".
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    error = LastError();
    return false;
  }
  do {
    const std::wstring name = found.cFileName;
    // In a do loop, continue goes to the condition, so a skipped entry still moves the search on.
    if (name == L"." || name == L"..") continue;
    entries.emplace_back(folder / name, found.dwFileAttributes);
  } while (::FindNextFileW(search, &found) != 0);
  // Read before FindClose, which may overwrite the thread's last error.
  const DWORD stopped = ::GetLastError();
  ::FindClose(search);
  if (stopped != ERROR_NO_MORE_FILES) {
    error = std::error_code(static_cast<int>(stopped), std::system_category());
    return false;
  }
  return true;
}

}  // namespace

// A link to a folder counts as a folder, as std::filesystem follows it.
bool FolderEntry::is_directory(std::error_code&) const { return IsFolder(m_attributes); }

bool FolderEntry::is_regular_file(std::error_code&) const {
  return !IsFolder(m_attributes) && (m_attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

bool FolderEntry::is_symlink(std::error_code&) const { return IsLink(m_attributes); }

FolderIterator::FolderIterator(const fs::path& folder, std::error_code& error) {
  error.clear();
  auto entries = std::make_shared<std::vector<FolderEntry>>();
  // After a failure m_entries stays null, which is the end position; entries read before the
  // failure are dropped with the local vector.
  if (ListEntries(folder, *entries, error)) m_entries = std::move(entries);
}

FolderIterator& FolderIterator::increment(std::error_code& error) {
  error.clear();
  if (!AtEnd()) ++m_at;
  return *this;
}

TreeIterator::TreeIterator(const fs::path& folder, std::error_code& error) {
  FolderIterator first(folder, error);
  // An empty folder adds no level. Every level on the stack therefore stands at an entry, which
  // operator* relies on.
  if (first != FolderIterator()) m_levels.push_back(std::move(first));
}

TreeIterator& TreeIterator::increment(std::error_code& error) {
  error.clear();
  if (m_levels.empty()) return *this;
  const FolderEntry& at = *m_levels.back();
  std::error_code ignored;
  // A folder is entered on the step after it was shown. For a folder a with the file x, beside a
  // file b, the walk gives a, a/x, b.
  if (m_enter && at.is_directory(ignored) && !at.is_symlink(ignored)) {
    FolderIterator inner(at.path(), ignored);
    m_enter = true;
    if (inner != FolderIterator()) {
      m_levels.push_back(std::move(inner));
      return *this;
    }
  }
  // Turned on again on either way out, so disable_recursion_pending holds for one step only.
  m_enter = true;
  // Moves past the current entry. A level that runs out is popped and its parent moved on, past
  // the folder just finished; an empty stack is the end of the walk.
  while (!m_levels.empty()) {
    m_levels.back().increment(ignored);
    if (m_levels.back() != FolderIterator()) break;
    m_levels.pop_back();
  }
  return *this;
}

void RemoveTree(const fs::path& path, std::error_code& error) {
  error.clear();
  const std::wstring native = FileSystemPath(path).native();
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;  // nothing there
  if (IsFolder(attributes) && !IsLink(attributes)) {
    std::error_code inner;
    // The contents go first, as RemoveDirectoryW takes only an empty folder. A failure does not
    // stop the loop: if the second of three files stays, the third is still removed and error
    // keeps the second's failure.
    for (FolderIterator it(path, inner); it != FolderIterator(); it.increment(inner)) {
      RemoveTree(it->path(), inner);
      if (inner && !error) error = inner;
    }
  }
  // A link to a folder has the folder attribute too and needs RemoveDirectoryW, which removes the
  // link and leaves its target alone.
  const bool removed = IsFolder(attributes) ? ::RemoveDirectoryW(native.c_str()) != 0
                                            : ::DeleteFileW(native.c_str()) != 0;
  if (!removed && !error) error = LastError();
}

bool IsEmpty(const fs::path& path, std::error_code& error) {
  if (!fs::is_directory(FileSystemPath(path), error)) {
    return !error && fs::is_empty(FileSystemPath(path), error);
  }
  // The entries are listed here rather than by fs::is_empty, so that a folder with a long path can
  // be told too.
  const FolderIterator first(path, error);
  return !error && first == FolderIterator();
}

}  // namespace rvres

#endif
