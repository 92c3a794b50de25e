// The walks of rvres over a folder: its entries (FolderIterator), everything
// beneath it (TreeIterator) and its removal with its contents (RemoveTree).
//
// Elsewhere these are std::filesystem's own. On Windows, std::filesystem of
// mingw-w64 lists no folder whose path passes MAX_PATH, not even with the
// "\\?\" prefix, so rvres lists folders there through the system's own calls,
// given FileSystemPath of the folder. The entries keep the form of the path
// the walk was given, so that what rvres shows of them reads the same at any
// depth. Any reparse point counts as a link, and a walk never enters one.
//
// An iterator is used by one thread; FolderIterator and TreeIterator take
// the parts of std::filesystem::directory_iterator and
// recursive_directory_iterator that rvres uses.
#ifndef RVRES_FOLDER_WALK_H_
#define RVRES_FOLDER_WALK_H_

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#endif

namespace rvres {

#if defined(_WIN32)

// One entry that a walk came to, as the listing tells of it.
class FolderEntry {
 public:
  FolderEntry() = default;
  FolderEntry(std::filesystem::path path, uint32_t attributes)
      : m_path(std::move(path)), m_attributes(attributes) {}

  const std::filesystem::path& path() const { return m_path; }
  bool is_directory(std::error_code&) const;
  bool is_regular_file(std::error_code&) const;
  bool is_symlink(std::error_code&) const;

 private:
  std::filesystem::path m_path;
  uint32_t m_attributes = 0;
};

// The entries of one folder, without "." and "..". An iterator equal to the
// default-constructed one is at the end.
class FolderIterator {
 public:
  FolderIterator() = default;
  // At the end with error set when folder cannot be listed.
  FolderIterator(const std::filesystem::path& folder, std::error_code& error);

  const FolderEntry& operator*() const { return m_entries->at(m_at); }
  const FolderEntry* operator->() const { return &**this; }
  FolderIterator& increment(std::error_code& error);
  FolderIterator& operator++() {
    std::error_code ignored;
    return increment(ignored);
  }
  bool operator==(const FolderIterator& other) const {
    return AtEnd() == other.AtEnd() && (AtEnd() || m_entries == other.m_entries);
  }
  bool operator!=(const FolderIterator& other) const { return !(*this == other); }

 private:
  bool AtEnd() const { return m_entries == nullptr || m_at >= m_entries->size(); }

  // Shared by the copies, as std::filesystem's iterators share their state.
  std::shared_ptr<std::vector<FolderEntry>> m_entries;
  size_t m_at = 0;
};

inline FolderIterator begin(FolderIterator it) { return it; }
inline FolderIterator end(const FolderIterator&) { return FolderIterator(); }

// Everything beneath a folder, each folder before its entries. A folder
// beneath it that cannot be listed is passed over.
class TreeIterator {
 public:
  TreeIterator() = default;
  TreeIterator(const std::filesystem::path& folder, std::error_code& error);
  // The options are those of std::filesystem; a folder that cannot be listed
  // is passed over whatever they say.
  TreeIterator(const std::filesystem::path& folder, std::filesystem::directory_options,
               std::error_code& error)
      : TreeIterator(folder, error) {}

  const FolderEntry& operator*() const { return *m_levels.back(); }
  const FolderEntry* operator->() const { return &**this; }
  // How many folders down from the walk's folder the entry is (0 for its own).
  int depth() const { return static_cast<int>(m_levels.size()) - 1; }
  // The walk does not enter the folder it is at.
  void disable_recursion_pending() { m_enter = false; }
  TreeIterator& increment(std::error_code& error);
  bool operator==(const TreeIterator& other) const {
    return m_levels.empty() && other.m_levels.empty();
  }
  bool operator!=(const TreeIterator& other) const { return !(*this == other); }

 private:
  // The level's iterators at the entry of each folder on the way down.
  std::vector<FolderIterator> m_levels;
  bool m_enter = true;
};

// Removes path and, when it is a folder, everything in it (links, not what
// they lead to); error tells of the first part that stays.
void RemoveTree(const std::filesystem::path& path, std::error_code& error);

// Whether path is a folder without entries or a file without bytes; false
// with error set when that cannot be told.
bool IsEmpty(const std::filesystem::path& path, std::error_code& error);

#else

using FolderEntry = std::filesystem::directory_entry;
using FolderIterator = std::filesystem::directory_iterator;
using TreeIterator = std::filesystem::recursive_directory_iterator;

inline void RemoveTree(const std::filesystem::path& path, std::error_code& error) {
  std::filesystem::remove_all(path, error);
}

inline bool IsEmpty(const std::filesystem::path& path, std::error_code& error) {
  return std::filesystem::is_empty(path, error);
}

#endif

}  // namespace rvres

#endif  // RVRES_FOLDER_WALK_H_
