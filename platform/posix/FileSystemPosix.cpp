// The files-and-folders part of the platform layer on Linux and other POSIX
// systems. Every function turns its path into UTF-8 and refuses one that no
// system call could take (empty, or holding U+0000). Nothing here throws: an
// allocation failure reads as a failed call.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // copy_file_range, renameat2
#endif

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/WildcardMatch.h"
#include "platform/posix/FileSystemPosix.h"
#include "platform/posix/NativePath.h"
#include "rvResource/TextConversion.h"

namespace NrvPlatform {
namespace {

using posix::IsUsableNativePath;
using posix::ParentFolder;
using posix::ToNativePath;

template <typename Body>
bool NoThrow(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

// The native form of path, or false when no system call could take it.
bool ToUsableNative(const std::u16string& path, std::string* native) {
  *native = ToNativePath(path);
  return IsUsableNativePath(*native);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Copies from the current offset of in to its end.
bool CopyByReadWrite(int in, int out) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) return false;
  }
}

bool RangeCopyUnsupported(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == ENOTSUP;
}

// Up to this size a file is read and written in one piece: for the few KiB of
// a picture or a text a read and a write cost less than the kernel's range
// copy.
constexpr off_t kSmallFile = off_t{64} * 1024;

// Copies size bytes (or up to the end, when the file has shrunk since) from
// in to out through one buffer. REQUIRES: size <= kSmallFile.
bool CopySmall(int in, int out, off_t size) {
  char buffer[kSmallFile];
  const auto wanted = static_cast<size_t>(size);
  size_t total = 0;
  while (total < wanted) {
    const ssize_t got = read(in, buffer + total, wanted - total);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    total += static_cast<size_t>(got);
  }
  return WriteAll(out, buffer, total);
}

// Lets the kernel move the data where the file systems allow it, and reads
// and writes the rest. Both file offsets advance with what was copied, so the
// fallback carries on where the kernel stopped. It also runs when the kernel
// copied nothing at all, because files whose size the kernel reports as 0
// (procfs) are copied as empty by copy_file_range; once the kernel has copied
// bytes and then reports the end, the file has a real size and is done.
// The copy is of the file as it was opened: once the size it had then is
// copied, the end is not asked for.
bool CopyData(int in, int out, off_t size) {
  if (size > 0 && size <= kSmallFile) return CopySmall(in, out, size);
  constexpr size_t kChunk = size_t{1} << 30;
  bool copiedAny = false;
  off_t total = 0;
  for (;;) {
    const ssize_t copied = copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
    if (copied > 0) {
      copiedAny = true;
      total += copied;
      if (total == size) return true;
      continue;
    }
    if (copied == 0) {
      if (copiedAny) return true;
      break;
    }
    if (errno == EINTR) continue;
    if (RangeCopyUnsupported(errno)) break;
    return false;
  }
  return CopyByReadWrite(in, out);
}

// out was created with the source's rwxrwxrwx bits and the owner's read and
// write (some network file systems check them at every write), less what the
// process's mask (or the folder's default access list) took away.
bool CopyOpenFile(int in, const struct stat& source, int out) {
  if (!CopyData(in, out, source.st_size)) return false;
  // Permission bits and times go on last: writing would change the time, and
  // a read-only mode does not stop the descriptor already open for writing.
  // The bits are set only where the creation did not give them already.
  const mode_t bits = source.st_mode & 0777;
  struct stat created;
  if (fstat(out, &created) != 0) return false;
  if ((created.st_mode & 07777) != bits && fchmod(out, bits) != 0) return false;
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  return futimens(out, times) == 0;
}

// Copies source to the new entry name of the folder open as folder
// (AT_FDCWD: name is a path); a link in the target's place is never
// followed.
bool CopyExclusiveAt(const std::string& source, int folder, const std::string& name) {
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused just below.
  const int in =
      OpenRetrying(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return false;
  struct stat status;
  if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(in);
    return false;
  }
  int out;
  do {
    out = openat(folder, name.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                 (status.st_mode & 0777) | S_IRUSR | S_IWUSR);
  } while (out < 0 && errno == EINTR);
  if (out < 0) {
    close(in);
    return false;
  }
  bool copied = CopyOpenFile(in, status, out);
  close(in);
  // A failing close can mean the data never reached the disk (NFS).
  if (close(out) != 0) copied = false;
  if (!copied) unlinkat(folder, name.c_str(), 0);
  return copied;
}

bool CopyExclusive(const std::string& source, const std::string& target) {
  return CopyExclusiveAt(source, AT_FDCWD, target);
}

// For file systems without RENAME_NOREPLACE. A hard link fails on an existing
// name, so files keep the never-replace rule exactly; folders (and file
// systems without hard links) are checked first and then renamed, which only
// a concurrent creation of the target can defeat.
bool RenameWithoutFlag(const std::string& oldPath, const std::string& newPath) {
  struct stat status;
  if (lstat(oldPath.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode)) {
    if (link(oldPath.c_str(), newPath.c_str()) == 0) {
      if (unlink(oldPath.c_str()) == 0) return true;
      unlink(newPath.c_str());
      return false;
    }
    if (errno == EEXIST) return false;
  }
  struct stat existing;
  if (lstat(newPath.c_str(), &existing) == 0 || errno != ENOENT) return false;
  return rename(oldPath.c_str(), newPath.c_str()) == 0;
}

}  // namespace

namespace posix {

bool GetFileStatus(const std::u16string& path, FileStatus* status) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(path, &native)) return false;
    struct stat info;
    if (stat(native.c_str(), &info) != 0) return false;
    if (status != nullptr) {
      status->size = static_cast<uint64_t>(info.st_size);
      status->modificationSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
      status->isDirectory = S_ISDIR(info.st_mode);
      status->isRegularFile = S_ISREG(info.st_mode);
    }
    return true;
  });
}

bool PathExists(const std::u16string& path) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(path, &native)) return false;
    struct stat info;
    return lstat(native.c_str(), &info) == 0;
  });
}

bool MatchesAnyEntry(const std::u16string& pattern) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(pattern, &native)) return false;
    const std::u16string::size_type slash = pattern.rfind(u'/');
    const std::u16string_view name = std::u16string_view(pattern).substr(
        slash == std::u16string::npos ? 0 : slash + 1);
    if (name.empty()) return false;
    DIR* folder = opendir(ParentFolder(native).c_str());
    if (folder == nullptr) return false;
    bool found = false;
    while (!found) {
      const struct dirent* entry = readdir(folder);
      if (entry == nullptr) break;
      const std::string_view entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      found = internal::WildcardMatch(name, NrvCore::Utf8ToUtf16(entryName));
    }
    closedir(folder);
    return found;
  });
}

bool MakeDirectory(const std::u16string& path) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(path, &native)) return false;
    return mkdir(native.c_str(), 0777) == 0;
  });
}

bool CopyFileExclusive(const std::u16string& source, const std::u16string& target) {
  return NoThrow([&] {
    std::string nativeSource;
    std::string nativeTarget;
    if (!ToUsableNative(source, &nativeSource) ||
        !ToUsableNative(target, &nativeTarget)) {
      return false;
    }
    return CopyExclusive(nativeSource, nativeTarget);
  });
}

bool CopyFileIntoFolder(const std::u16string& source, int folder,
                        const std::u16string& name) {
  return NoThrow([&] {
    std::string nativeSource;
    std::string nativeName;
    if (!ToUsableNative(source, &nativeSource) || !ToUsableNative(name, &nativeName) ||
        nativeName == "." || nativeName == ".." ||
        nativeName.find('/') != std::string::npos) {
      return false;
    }
    return CopyExclusiveAt(nativeSource, folder, nativeName);
  });
}

// Links are not followed: a link has no write bit of its own, and the file it
// points at may lie outside the folders the library looks after.
bool IsReadOnly(const std::u16string& path) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(path, &native)) return false;
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return false;
    return (info.st_mode & S_IWUSR) == 0;
  });
}

bool MakeWritable(const std::u16string& path) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(path, &native)) return false;
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return false;
    return chmod(native.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
  });
}

bool RemoveFile(const std::u16string& path) {
  return NoThrow([&] {
    std::string native;
    if (!ToUsableNative(path, &native)) return false;
    // Linux's unlink refuses folders by itself (EISDIR); the test keeps that
    // true on systems that let a privileged caller unlink one.
    struct stat info;
    if (lstat(native.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return unlink(native.c_str()) == 0;
  });
}

bool RenameNoReplace(const std::u16string& oldPath, const std::u16string& newPath) {
  return NoThrow([&] {
    std::string nativeOld;
    std::string nativeNew;
    if (!ToUsableNative(oldPath, &nativeOld) || !ToUsableNative(newPath, &nativeNew)) {
      return false;
    }
    int result;
    do {
      result = renameat2(AT_FDCWD, nativeOld.c_str(), AT_FDCWD, nativeNew.c_str(),
                         RENAME_NOREPLACE);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return RenameWithoutFlag(nativeOld, nativeNew);
  });
}

}  // namespace posix
}  // namespace NrvPlatform
