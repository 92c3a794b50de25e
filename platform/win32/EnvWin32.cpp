// The Env of Windows. Locks are share modes: a file is first opened for its
// attributes only, which no other open refuses and which tells who it is;
// locking it opens its data as well, with read sharing only for a shared
// lock (a load) and no sharing but deletion for an exclusive one (a save), so
// that Windows itself refuses every open that the lock must keep out. A new
// file is held without sharing from its creation.
//
// Windows refuses to rename over a file that any handle holds open, the
// save's own included, so a replacing rename first lets go of this process's
// handles on the target; it then retries for a moment while another program
// (an indexer, a virus scanner) holds the file, before it gives up.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/Beneath.h"
#include "platform/Env.h"
#include "platform/win32/FileSystemWin32.h"
#include "platform/win32/WidePath.h"

namespace NrvPlatform {
namespace {

using win32::IsUsablePath;
using win32::LastErrno;
using win32::ToWidePath;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr unsigned kRenameAttempts = 8;
constexpr auto kRenamePause = std::chrono::milliseconds(10);
// One ReadFile or WriteFile moves at most this much.
constexpr size_t kLargestTransfer = size_t{1} << 30;

enum class Held { kNone, kShared, kExclusive };

// What a FileHandle of this Env points at.
struct OpenFile {
  std::wstring path;                       // for the data open a lock makes
  HANDLE identity = INVALID_HANDLE_VALUE;  // attributes only: who the file is
  HANDLE data = INVALID_HANDLE_VALUE;      // reads and writes, and the lock
  bool forWriting = false;
  // data is a copy of another object's lock handle: reads go by offset, so
  // that they leave that handle's position alone.
  bool borrowed = false;
  uint64_t offset = 0;
  // Set by the owner after data, read by a replacing rename of any thread.
  std::atomic<Held> held{Held::kNone};
  uint64_t volume = 0;
  uint64_t index = 0;
  // The save gate of the path while this object holds it exclusively.
  HANDLE gate = nullptr;
};

OpenFile* Of(FileHandle file) {
  return reinterpret_cast<OpenFile*>(file);  // NOLINT(performance-no-int-to-ptr)
}

FileHandle HandleOf(OpenFile* file) { return reinterpret_cast<FileHandle>(file); }

// The files this Env has open, so that a replacing rename can let go of the
// ones that name its target.
class OpenFiles {
 public:
  void Add(OpenFile* file) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_files.push_back(file);
  }
  void Remove(OpenFile* file) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_files.erase(std::remove(m_files.begin(), m_files.end(), file), m_files.end());
  }
  // A copy of the handle by which this process holds the file volume and
  // index exclusively for reading, or INVALID_HANDLE_VALUE. A save holds its
  // target so; a copy of the target (where no hard link can be made) reads
  // through it, as the share mode keeps every other open out.
  HANDLE BorrowReader(uint64_t volume, uint64_t index) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const OpenFile* file : m_files) {
      if (file->volume != volume || file->index != index ||
          file->held != Held::kExclusive || file->forWriting ||
          file->data == INVALID_HANDLE_VALUE || file->data == file->identity) {
        continue;
      }
      HANDLE copy = INVALID_HANDLE_VALUE;
      const HANDLE process = ::GetCurrentProcess();
      if (::DuplicateHandle(process, file->data, process, &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS) != 0) {
        return copy;
      }
    }
    return INVALID_HANDLE_VALUE;
  }

  // Closes the system handles of every locked open file that is the file
  // volume and index name; the objects stay until their Close. Only the
  // save's own exclusive lock can hold a file that is being replaced: the
  // unlocked handles of others (a load between its open and its lock) are
  // theirs to close, and a rename they stop is retried, then refused.
  void Release(uint64_t volume, uint64_t index) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (OpenFile* file : m_files) {
      if (file->volume != volume || file->index != index || file->held == Held::kNone) {
        continue;
      }
      if (file->data != INVALID_HANDLE_VALUE && file->data != file->identity) {
        ::CloseHandle(file->data);
      }
      if (file->identity != INVALID_HANDLE_VALUE) ::CloseHandle(file->identity);
      file->data = INVALID_HANDLE_VALUE;
      file->identity = INVALID_HANDLE_VALUE;
    }
  }

 private:
  std::mutex m_mutex;
  std::vector<OpenFile*> m_files;
};

OpenFiles& Registry() {
  static OpenFiles files;
  return files;
}

// Runs call with the native form of path; EINVAL for a path no call could
// take, ENOMEM when the conversion cannot allocate.
template <typename Call>
int WithNative(const std::u16string& path, Call&& call) noexcept {
  try {
    if (!IsUsablePath(path)) return path.empty() ? ENOENT : EINVAL;
    return call(ToWidePath(path));
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EINVAL;
  }
}

uint64_t Join(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

int FillInfo(HANDLE handle, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION status;
  if (::GetFileInformationByHandle(handle, &status) == 0) return LastErrno();
  const bool folder = (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool readOnly = (status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  info->device = status.dwVolumeSerialNumber;
  info->inode = Join(status.nFileIndexHigh, status.nFileIndexLow);
  info->size = Join(status.nFileSizeHigh, status.nFileSizeLow);
  info->modificationNanoseconds = win32::EpochNanoseconds(
      status.ftLastWriteTime.dwLowDateTime, status.ftLastWriteTime.dwHighDateTime);
  // The read-only attribute stands for the write bits; a folder's means
  // nothing to Windows.
  info->permissions = folder ? 0777 : (readOnly ? 0444 : 0666);
  info->owner = 0;
  info->group = 0;
  info->isDirectory = folder;
  info->isRegularFile = !folder && ::GetFileType(handle) == FILE_TYPE_DISK;
  return 0;
}

// Opens the entry at path for its attributes only (links followed).
HANDLE OpenIdentity(const std::wstring& path, bool folders) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                       nullptr, OPEN_EXISTING, folders ? FILE_FLAG_BACKUP_SEMANTICS : 0,
                       nullptr);
}

int IdentityOf(const std::wstring& path, uint64_t* volume, uint64_t* index) {
  const HANDLE handle = OpenIdentity(path, true);
  if (handle == INVALID_HANDLE_VALUE) return LastErrno();
  FileInfo info;
  const int error = FillInfo(handle, &info);
  ::CloseHandle(handle);
  *volume = info.device;
  *index = info.inode;
  return error;
}

int Register(OpenFile* file, FileHandle* handle) {
  FileInfo info;
  const int error = FillInfo(file->identity, &info);
  if (error != 0) return error;
  file->volume = info.device;
  file->index = info.inode;
  Registry().Add(file);
  *handle = HandleOf(file);
  return 0;
}

// The gate that lets one exclusive holder of a path at a time through, on
// this machine's session: a named semaphore of one, keyed by the full path
// with case folded. The share mode alone cannot be that lock, because a
// replacing rename must first let go of the target's handle: without the
// gate another save could lock the old file in that moment, and the two
// renames would then both go through, one over the other. A process that
// dies lets go of the gate with its handles. Null when no gate can be made:
// the share mode is then the only lock.
const HANDLE kGateBusy = INVALID_HANDLE_VALUE;

HANDLE AcquireGate(const std::wstring& path) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(size == 0 ? 1 : size, L'\0');
  size = size == 0 ? 0 : ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  full.resize(size == 0 || size >= full.size() ? 0 : size);
  if (full.empty()) full = path;
  const int length = static_cast<int>(full.size());
  std::wstring folded(full.size(), L'\0');
  if (::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, full.c_str(), length,
                     folded.data(), length) != length) {
    folded = full;
  }
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a over the UTF-16 units
  for (const wchar_t unit : folded) {
    hash = (hash ^ static_cast<uint16_t>(unit)) * 1099511628211ULL;
  }
  std::wstring name = L"Local\\rvResource-save-";
  for (int shift = 60; shift >= 0; shift -= 4)
    name += L"0123456789abcdef"[(hash >> shift) & 0xF];
  const HANDLE gate = ::CreateSemaphoreW(nullptr, 1, 1, name.c_str());
  if (gate == nullptr) return nullptr;
  if (::WaitForSingleObject(gate, 0) != WAIT_OBJECT_0) {
    ::CloseHandle(gate);
    return kGateBusy;
  }
  return gate;
}

void ReleaseGate(HANDLE gate) {
  if (gate == nullptr || gate == kGateBusy) return;
  ::ReleaseSemaphore(gate, 1, nullptr);
  ::CloseHandle(gate);
}

void CloseOpenFile(OpenFile* file) {
  Registry().Remove(file);
  ReleaseGate(file->gate);
  if (file->data != INVALID_HANDLE_VALUE && file->data != file->identity) {
    ::CloseHandle(file->data);
  }
  if (file->identity != INVALID_HANDLE_VALUE) ::CloseHandle(file->identity);
  delete file;
}

// Opens the data of an unlocked file, sharing everything, for a read
// without a lock.
int OpenData(OpenFile* file) {
  if (file->data != INVALID_HANDLE_VALUE) return 0;
  if (file->identity == INVALID_HANDLE_VALUE) return EBADF;
  file->data =
      ::CreateFileW(file->path.c_str(), file->forWriting ? GENERIC_WRITE : GENERIC_READ,
                    kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file->data != INVALID_HANDLE_VALUE) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_SHARING_VIOLATION && !file->forWriting) {
    file->data = Registry().BorrowReader(file->volume, file->index);
    if (file->data != INVALID_HANDLE_VALUE) {
      file->borrowed = true;
      return 0;
    }
  }
  return win32::ErrnoFromWin32(error);
}

bool IsHeldElsewhere(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// A folder opened by OpenFolderBeneath. Windows keeps the per-path calls:
// each entry is looked at by its path, confined again as it is, and the
// open handle (which does not share deletion) keeps the folder itself from
// being moved or replaced meanwhile.
struct OpenFolder {
  std::u16string root;
  HANDLE handle = INVALID_HANDLE_VALUE;
};

OpenFolder* FolderOfHandle(FileHandle folder) {
  return reinterpret_cast<OpenFolder*>(folder);
}

// The path of the entry name of an open folder; false when name is no
// single entry or leads out of the folder's root.
bool EntryPath(FileHandle folder, const std::u16string& folderPath,
               const std::u16string& name, std::u16string* path) {
  if (name.empty() || name == u"." || name == u".." ||
      name.find_first_of(u"\\/:") != std::u16string::npos) {
    return false;
  }
  *path = folderPath;
  if (!path->empty() && path->back() != u'\\' && path->back() != u'/') *path += u'\\';
  *path += name;
  return ResolvesBeneath(FolderOfHandle(folder)->root, *path, /*followLast=*/false);
}

// Runs call with the path of the entry name of an open folder and returns
// what it returns; EINVAL when name is no single entry of the folder, ENOMEM
// when building the path or the call raises.
template <typename Call>
int WithEntryPath(FileHandle folder, const std::u16string& folderPath,
                  const std::u16string& name, Call&& call) noexcept {
  try {
    std::u16string path;
    if (!EntryPath(folder, folderPath, name, &path)) return EINVAL;
    return call(path);
  } catch (...) {
    return ENOMEM;
  }
}

class Win32Env final : public Env {
 public:
  bool GetFileStatus(const std::u16string& path, FileStatus* status) override {
    return win32::GetFileStatus(path, status);
  }
  bool PathExists(const std::u16string& path) override { return win32::PathExists(path); }
  bool MatchesAnyEntry(const std::u16string& pattern) override {
    return win32::MatchesAnyEntry(pattern);
  }
  bool MakeDirectory(const std::u16string& path) override {
    return win32::MakeDirectory(path);
  }
  bool CopyFileExclusive(const std::u16string& source,
                         const std::u16string& target) override {
    return win32::CopyFileExclusive(source, target);
  }
  bool IsReadOnly(const std::u16string& path) override { return win32::IsReadOnly(path); }
  bool MakeWritable(const std::u16string& path) override {
    return win32::MakeWritable(path);
  }
  bool RemoveFile(const std::u16string& path) override { return win32::RemoveFile(path); }
  bool RenameNoReplace(const std::u16string& oldPath,
                       const std::u16string& newPath) override {
    return win32::RenameNoReplace(oldPath, newPath);
  }

  int Open(const std::u16string& path, OpenMode mode, uint32_t permissions,
           FileHandle* file) override {
    *file = kNoFile;
    return WithNative(path, [&](const std::wstring& native) {
      auto* open = new (std::nothrow) OpenFile;
      if (open == nullptr) return ENOMEM;
      try {
        open->path = native;
      } catch (...) {
        delete open;
        return ENOMEM;
      }
      if (mode == OpenMode::kCreateNew) {
        // Held from its creation: only a deletion (or a rename) may share it.
        const DWORD attributes =
            (permissions & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
        open->data =
            ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                          nullptr, CREATE_NEW, attributes, nullptr);
        open->identity = open->data;
        open->forWriting = true;
        open->held = Held::kExclusive;
      } else {
        open->identity = OpenIdentity(native, false);
        open->forWriting = mode == OpenMode::kWriteExisting;
      }
      if (open->identity == INVALID_HANDLE_VALUE) {
        const int error = LastErrno();
        delete open;
        return error;
      }
      const int error = Register(open, file);
      if (error != 0) CloseOpenFile(open);
      return error;
    });
  }

  int TryLock(FileHandle file, LockMode mode) override {
    OpenFile* open = Of(file);
    const Held wanted = mode == LockMode::kShared ? Held::kShared : Held::kExclusive;
    if (open->held == Held::kExclusive || open->held == wanted) return 0;
    if (open->identity == INVALID_HANDLE_VALUE) return EBADF;
    const DWORD share = wanted == Held::kShared ? FILE_SHARE_READ : FILE_SHARE_DELETE;
    HANDLE gate = nullptr;
    if (wanted == Held::kExclusive) {
      gate = AcquireGate(open->path);
      if (gate == kGateBusy) return EWOULDBLOCK;
    }
    const HANDLE data =
        ::CreateFileW(open->path.c_str(), open->forWriting ? GENERIC_WRITE : GENERIC_READ,
                      share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (data == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      ReleaseGate(gate);
      return IsHeldElsewhere(error) ? EWOULDBLOCK : win32::ErrnoFromWin32(error);
    }
    open->gate = gate;
    // The path may name another file by now; the identity handle still
    // tells the opened one, so the caller's check that the path names it
    // fails as it would on POSIX.
    if (open->data != INVALID_HANDLE_VALUE && open->data != open->identity) {
      ::CloseHandle(open->data);
    }
    open->data = data;
    open->held = wanted;
    return 0;
  }

  int Read(FileHandle file, void* buffer, size_t size, size_t* count) override {
    *count = 0;
    OpenFile* open = Of(file);
    const int error = OpenData(open);
    if (error != 0) return error;
    DWORD got = 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(open->offset);
    at.OffsetHigh = static_cast<DWORD>(open->offset >> 32);
    if (::ReadFile(open->data, buffer,
                   static_cast<DWORD>(std::min(size, kLargestTransfer)), &got,
                   open->borrowed ? &at : nullptr) == 0) {
      const DWORD failure = ::GetLastError();
      return failure == ERROR_HANDLE_EOF ? 0 : win32::ErrnoFromWin32(failure);
    }
    open->offset += got;
    *count = got;
    return 0;
  }

  int Write(FileHandle file, const void* data, size_t size, size_t* count) override {
    *count = 0;
    OpenFile* open = Of(file);
    if (open->data == INVALID_HANDLE_VALUE || !open->forWriting) return EBADF;
    DWORD put = 0;
    if (::WriteFile(open->data, data,
                    static_cast<DWORD>(std::min(size, kLargestTransfer)), &put,
                    nullptr) == 0) {
      return LastErrno();
    }
    *count = put;
    return 0;
  }

  // Windows has no hint of this kind; the flush of Sync does the work.
  void StartWriteBack(FileHandle, uint64_t, uint64_t) override {}

  int Sync(FileHandle file, SyncMode) override {
    OpenFile* open = Of(file);
    if (open->data == INVALID_HANDLE_VALUE) return EBADF;
    return ::FlushFileBuffers(open->data) != 0 ? 0 : LastErrno();
  }

  int Duplicate(FileHandle file, FileHandle* copy) override {
    *copy = kNoFile;
    OpenFile* open = Of(file);
    auto* twin = new (std::nothrow) OpenFile;
    if (twin == nullptr) return ENOMEM;
    try {
      twin->path = open->path;
    } catch (...) {
      delete twin;
      return ENOMEM;
    }
    const HANDLE process = ::GetCurrentProcess();
    // The same open file: the share mode that is the lock goes with it.
    if (::DuplicateHandle(process, open->identity, process, &twin->identity, 0, FALSE,
                          DUPLICATE_SAME_ACCESS) == 0) {
      const int error = LastErrno();
      delete twin;
      return error;
    }
    twin->data = open->data == open->identity ? twin->identity : INVALID_HANDLE_VALUE;
    if (open->data != open->identity && open->data != INVALID_HANDLE_VALUE &&
        ::DuplicateHandle(process, open->data, process, &twin->data, 0, FALSE,
                          DUPLICATE_SAME_ACCESS) == 0) {
      const int error = LastErrno();
      ::CloseHandle(twin->identity);
      delete twin;
      return error;
    }
    twin->forWriting = open->forWriting;
    twin->held = open->held.load();
    const int error = Register(twin, copy);
    if (error != 0) CloseOpenFile(twin);
    return error;
  }

  int Close(FileHandle file) override {
    CloseOpenFile(Of(file));
    return 0;
  }

  // Only the owner's write bit has a meaning here: the read-only attribute.
  int SetPermissions(FileHandle file, uint32_t permissions) override {
    OpenFile* open = Of(file);
    if (open->data == INVALID_HANDLE_VALUE) return EBADF;
    FILE_BASIC_INFO basic;
    if (::GetFileInformationByHandleEx(open->data, FileBasicInfo, &basic, sizeof basic) ==
        0) {
      return LastErrno();
    }
    DWORD attributes =
        basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if ((permissions & 0200) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == basic.FileAttributes) return 0;
    FILE_BASIC_INFO changed{};
    changed.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return ::SetFileInformationByHandle(open->data, FileBasicInfo, &changed,
                                        sizeof changed) != 0
               ? 0
               : LastErrno();
  }

  // Files have no POSIX owner here; the new file's own one stays.
  int SetOwner(FileHandle, uint32_t, uint32_t) override { return 0; }

  int Status(FileHandle file, FileInfo* info) override {
    OpenFile* open = Of(file);
    if (open->identity == INVALID_HANDLE_VALUE) return EBADF;
    return FillInfo(open->identity, info);
  }

  int PathStatus(const std::u16string& path, FileInfo* info) override {
    return WithNative(path, [&](const std::wstring& native) {
      const HANDLE handle = OpenIdentity(native, true);
      if (handle == INVALID_HANDLE_VALUE) return LastErrno();
      const int error = FillInfo(handle, info);
      ::CloseHandle(handle);
      return error;
    });
  }

  // A read-only file may not be written; otherwise an open for writing asks
  // the file's security. A sharing refusal says the file is held, not that
  // the process lacks the right.
  int CheckWriteAccess(const std::u16string& path) override {
    return WithNative(path, [&](const std::wstring& native) {
      const DWORD attributes = ::GetFileAttributesW(native.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
      const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (!folder && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
      const HANDLE handle = ::CreateFileW(
          native.c_str(), folder ? FILE_ADD_FILE : FILE_WRITE_DATA, kShareAll, nullptr,
          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION ? 0 : win32::ErrnoFromWin32(error);
      }
      ::CloseHandle(handle);
      return 0;
    });
  }

  int Rename(const std::u16string& oldPath, const std::u16string& newPath,
             RenameMode mode) override {
    return WithNative(oldPath, [&](const std::wstring& nativeOld) {
      return WithNative(newPath, [&](const std::wstring& nativeNew) {
        if (mode == RenameMode::kNoReplace) {
          // A name that differs only in case is taken too.
          if (::GetFileAttributesW(nativeNew.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return EEXIST;
          }
          return ::MoveFileExW(nativeOld.c_str(), nativeNew.c_str(),
                               MOVEFILE_WRITE_THROUGH) != 0
                     ? 0
                     : LastErrno();
        }
        return Replace(nativeOld, nativeNew);
      });
    });
  }

  int Link(const std::u16string& existing, const std::u16string& newPath) override {
    return WithNative(existing, [&](const std::wstring& nativeExisting) {
      return WithNative(newPath, [&](const std::wstring& nativeNew) {
        return ::CreateHardLinkW(nativeNew.c_str(), nativeExisting.c_str(), nullptr) != 0
                   ? 0
                   : LastErrno();
      });
    });
  }

  // The name goes at once unless a handle holds the file; this Env's own
  // handles all share deletion, and the file goes with the last of them.
  int Unlink(const std::u16string& path) override {
    return WithNative(path, [&](const std::wstring& native) {
      const DWORD attributes = ::GetFileAttributesW(native.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
      // A link to a folder (a junction, say) is removed as a folder entry.
      const DWORD folderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
      if ((attributes & folderLink) == folderLink) {
        return ::RemoveDirectoryW(native.c_str()) != 0 ? 0 : LastErrno();
      }
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
      return ::DeleteFileW(native.c_str()) != 0 ? 0 : LastErrno();
    });
  }

  int RemoveFolder(const std::u16string& path) override {
    return WithNative(path, [&](const std::wstring& native) {
      return ::RemoveDirectoryW(native.c_str()) != 0 ? 0 : LastErrno();
    });
  }

  // MOVEFILE_WRITE_THROUGH makes every rename durable before it returns;
  // there is no flush of a folder's entries of its own to make.
  int SyncFolder(const std::u16string& path) override {
    return WithNative(path, [&](const std::wstring& native) {
      const DWORD attributes = ::GetFileAttributesW(native.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
      return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
    });
  }

  int ListFolder(const std::u16string& path,
                 std::vector<std::u16string>* names) override {
    return WithNative(path, [&](const std::wstring& native) {
      std::wstring pattern = native;
      if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern += L'\\';
      }
      pattern += L'*';
      WIN32_FIND_DATAW entry;
      const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0);
      if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty folder of a drive's root gives "no files", not an error.
        return error == ERROR_FILE_NOT_FOUND ? 0 : win32::ErrnoFromWin32(error);
      }
      int error = 0;
      try {
        do {
          const std::u16string name(reinterpret_cast<const char16_t*>(entry.cFileName));
          if (name != u"." && name != u"..") names->push_back(name);
        } while (::FindNextFileW(search, &entry) != 0);
        if (::GetLastError() != ERROR_NO_MORE_FILES) error = LastErrno();
      } catch (...) {
        error = ENOMEM;
      }
      ::FindClose(search);
      return error;
    });
  }

  // No file has a POSIX owner here: the library treats the process as one
  // that the folders' owner rules do not bind.
  uint32_t EffectiveUserId() override { return 0; }

 private:
  static int Replace(const std::wstring& from, const std::wstring& to) {
    uint64_t volume = 0;
    uint64_t index = 0;
    if (IdentityOf(to, &volume, &index) == 0) Registry().Release(volume, index);
    DWORD error = ERROR_SUCCESS;
    for (unsigned attempt = 0; attempt < kRenameAttempts; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kRenamePause * attempt);
      if (::MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return 0;
      }
      error = ::GetLastError();
      if (!IsHeldElsewhere(error)) break;
    }
    return win32::ErrnoFromWin32(error);
  }

  int OpenFolderBeneath(const std::u16string& root, const std::u16string& path,
                        FileHandle* folder) override {
    *folder = kNoFile;
    try {
      if (!ResolvesBeneath(root, path, /*followLast=*/true)) return EXDEV;
      auto open = std::make_unique<OpenFolder>();
      open->root = root;
      const int error = WithNative(path, [&](const std::wstring& native) {
        open->handle = ::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (open->handle == INVALID_HANDLE_VALUE) return LastErrno();
        FileInfo info;
        const int status = FillInfo(open->handle, &info);
        return status != 0 ? status : (info.isDirectory ? 0 : ENOTDIR);
      });
      if (error != 0) {
        if (open->handle != INVALID_HANDLE_VALUE) ::CloseHandle(open->handle);
        return error;
      }
      // Held now, the folder cannot be swapped: judged once more as it is.
      if (!ResolvesBeneath(root, path, /*followLast=*/true)) {
        ::CloseHandle(open->handle);
        return EXDEV;
      }
      *folder = reinterpret_cast<FileHandle>(open.release());
      return 0;
    } catch (const std::bad_alloc&) {
      return ENOMEM;
    } catch (...) {
      return EINVAL;
    }
  }

  int FolderStatus(FileHandle folder, const std::u16string&, FileInfo* info) override {
    if (folder == kNoFile) return EBADF;
    return FillInfo(FolderOfHandle(folder)->handle, info);
  }

  int FolderLocation(FileHandle folder, std::string* location) override {
    if (folder == kNoFile) return EBADF;
    const HANDLE handle = FolderOfHandle(folder)->handle;
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      const DWORD length = ::GetFinalPathNameByHandleW(
          handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
      if (length == 0) return LastErrno();
      if (length < path.size()) {
        location->assign(reinterpret_cast<const char*>(path.data()),
                         length * sizeof(wchar_t));
        return 0;
      }
      path.assign(length, L'\0');  // the size it needs, with its terminator
    }
    return ENOENT;
  }

  void CloseFolder(FileHandle folder) override {
    if (folder == kNoFile) return;
    OpenFolder* open = FolderOfHandle(folder);
    if (open->handle != INVALID_HANDLE_VALUE) ::CloseHandle(open->handle);
    delete open;
  }

  int EntryStatus(FileHandle folder, const std::u16string& folderPath,
                  const std::u16string& name, FileInfo* info) override {
    return WithEntryPath(folder, folderPath, name, [&](const std::u16string& path) {
      return WithNative(path, [&](const std::wstring& native) {
        const DWORD attributes = ::GetFileAttributesW(native.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
        const HANDLE handle = ::CreateFileW(
            native.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr);
        if (handle == INVALID_HANDLE_VALUE) return LastErrno();
        const int error = FillInfo(handle, info);
        ::CloseHandle(handle);
        info->isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        return error;
      });
    });
  }

  int UnlinkEntry(FileHandle folder, const std::u16string& folderPath,
                  const std::u16string& name) override {
    return WithEntryPath(folder, folderPath, name,
                         [&](const std::u16string& path) { return Unlink(path); });
  }

  bool CopyFileIntoFolder(const std::u16string& source, FileHandle folder,
                          const std::u16string& folderPath,
                          const std::u16string& name) override {
    // Only success or failure is told: the code stands for any failure.
    return WithEntryPath(folder, folderPath, name, [&](const std::u16string& path) {
             return win32::CopyFileExclusive(source, path) ? 0 : EIO;
           }) == 0;
  }

  int MakeEntryWritable(FileHandle folder, const std::u16string& folderPath,
                        const std::u16string& name) override {
    return WithEntryPath(folder, folderPath, name, [&](const std::u16string& path) {
      return WithNative(path, [&](const std::wstring& native) {
        const DWORD attributes = ::GetFileAttributesW(native.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrno();
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
        return win32::MakeWritable(path) ? 0 : LastErrno();
      });
    });
  }
};

}  // namespace

Env& DefaultEnv() {
  static Win32Env env;
  return env;
}

}  // namespace NrvPlatform
