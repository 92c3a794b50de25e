// The Env of Linux and other POSIX systems: each primitive is one system call
// (retried on EINTR), with flock(2) locks. Deciding what a failure means is
// left to the callers.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // sync_file_range, renameat2
#endif
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/posix/BeneathPosix.h"
#include "platform/posix/FileSystemPosix.h"
#include "platform/posix/NativePath.h"
#include "rvResource/TextConversion.h"

namespace NrvPlatform {
namespace {

// Runs call with the native form of path; EINVAL for a path no system call
// could take, ENOMEM when the conversion cannot allocate.
template <typename Call>
int WithNative(const std::u16string& path, Call&& call) noexcept {
  try {
    const std::string native = posix::ToNativePath(path);
    // An empty path gets ENOENT, the answer the system calls themselves give for an empty name.
    if (!posix::IsUsableNativePath(native)) return path.empty() ? ENOENT : EINVAL;
    // The call runs inside the try, so an exception thrown by the callback also comes back as an
    // errno value instead of crossing the noexcept boundary.
    return call(native);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EINVAL;
  }
}

// Takes a call that returns a negative value with errno set on failure, and turns its outcome into
// 0 or that errno. A non-negative result, such as a descriptor or a byte count, is dropped, so
// callbacks store it through a captured variable.
template <typename Call>
int Retrying(Call&& call) {
  int rc;
  do {
    rc = call();
  } while (rc < 0 && errno == EINTR);
  return rc < 0 ? errno : 0;
}

int Fd(FileHandle file) { return static_cast<int>(file); }

// The target of the process's link /proc/self/fd/<fd>: where the system has
// the open file now. The folder /proc/self/fd is opened at the first call
// and kept, so that each later call reads one link inside it rather than
// walking the whole path again; opened anew in a child made by fork, whose
// /proc/self is another folder. Where it cannot be opened, the whole path
// is read.
ssize_t ReadFdLink(int fd, char* buffer, size_t size) {
  // The lock guards both fields. process records which process opened folder; its initial 0 equals
  // no caller's getpid, so the first call opens the folder as well.
  struct ProcFdFolder {
    std::mutex lock;
    int folder = -1;
    pid_t process = 0;
  };
  // Never destroyed: a look from a static destructor finds it still there.
  static ProcFdFolder* const cached = new (std::nothrow) ProcFdFolder;
  const std::string name = std::to_string(fd);
  if (cached == nullptr)
    return ::readlink(("/proc/self/fd/" + name).c_str(), buffer, size);
  const pid_t process = getpid();
  int folder = -1;
  {
    std::lock_guard<std::mutex> hold(cached->lock);
    // A failed open is remembered too: folder stays -1 with process already set, so later calls in
    // this process go straight to the whole path without trying the open again.
    if (cached->process != process) {
      // After a fork this closes only the child's inherited copy; the parent's descriptor stays
      // open.
      if (cached->folder >= 0) ::close(cached->folder);
      cached->folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      cached->process = process;
    }
    // Copied out so that the link is read without holding the lock. The descriptor remains valid
    // after the unlock, because once process matches, nothing in this process closes it again.
    folder = cached->folder;
  }
  if (folder < 0) return ::readlink(("/proc/self/fd/" + name).c_str(), buffer, size);
  // readlinkat writes no terminating zero and cuts a long target without an error. The caller must
  // use the returned length, and treat a length equal to size as possibly cut short.
  return ::readlinkat(folder, name.c_str(), buffer, size);
}

// Leaves info->isLink untouched. Status and PathStatus describe what a link leads to, so only
// EntryStatus, which looks at the entry itself, sets that field.
void FillInfo(const struct stat& status, FileInfo* info) {
  info->device = static_cast<uint64_t>(status.st_dev);
  info->inode = static_cast<uint64_t>(status.st_ino);
  info->size = static_cast<uint64_t>(status.st_size);
  // Seconds and nanoseconds are joined into one signed count, widened before the multiplication: 5
  // s and 250 ns give 5000000250.
  info->modificationNanoseconds =
      static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644 becomes
  // 0644.
  info->permissions = static_cast<uint32_t>(status.st_mode & 07777);
  info->owner = static_cast<uint32_t>(status.st_uid);
  info->group = static_cast<uint32_t>(status.st_gid);
  info->isRegularFile = S_ISREG(status.st_mode);
  info->isDirectory = S_ISDIR(status.st_mode);
}

// Returns 0 with an open descriptor in *fd, or an errno value with *fd negative. permissions
// counts only for kCreateNew, where the process's umask still takes bits away; without O_CREAT the
// kernel ignores it.
int OpenNative(const std::string& path, OpenMode mode, uint32_t permissions, int* fd) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (mode) {
    case OpenMode::kReadExisting:
      // O_NONBLOCK keeps a FIFO from hanging the open.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case OpenMode::kWriteExisting:
      // With O_NONBLOCK, opening a FIFO that has no reader fails at once with ENXIO instead of
      // waiting for one.
      flags |= O_WRONLY | O_NONBLOCK;
      break;
    case OpenMode::kCreateNew:
      // O_EXCL makes any existing name fail with EEXIST, even a link to nothing. What gets opened
      // is therefore a new regular file, which needs no O_NONBLOCK.
      flags |= O_WRONLY | O_CREAT | O_EXCL;
      break;
  }
  const int error = Retrying([&] {
    *fd = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
    return *fd;
  });
  if (error != 0) return error;
  // The flag was needed only during the open. It is cleared so that later reads and writes through
  // the handle block in the ordinary way.
  if ((flags & O_NONBLOCK) != 0) {
    const int current = ::fcntl(*fd, F_GETFL);
    if (current < 0 || ::fcntl(*fd, F_SETFL, current & ~O_NONBLOCK) != 0) {
      // Kept before the close below, which may overwrite errno.
      const int failure = errno;
      ::close(*fd);
      *fd = -1;
      return failure;
    }
  }
  return 0;
}

// For file systems without RENAME_NOREPLACE: a hard link fails on an existing
// name, so the never-replace rule holds exactly for files.
int RenameByLink(const std::string& oldPath, const std::string& newPath) {
  // The file has both names between the two calls, so an interruption there leaves an extra name
  // rather than no file.
  if (::link(oldPath.c_str(), newPath.c_str()) != 0) return errno;
  if (::unlink(oldPath.c_str()) == 0) return 0;
  // The old name could not be removed, so the new one is taken back and the first error is
  // reported, whatever the undo does to errno.
  const int error = errno;
  ::unlink(newPath.c_str());
  return error;
}

// Runs call with the native form of name when it names one entry of a
// folder: no separator, not "." or "..".
template <typename Call>
int WithEntryName(const std::u16string& name, Call&& call) noexcept {
  try {
    const std::string native = posix::ToNativePath(name);
    // The *at calls resolve these names against an open folder. A name such as "../x" would step
    // out of it, and one starting with "/" would ignore the folder altogether.
    if (!posix::IsUsableNativePath(native) || native == "." || native == ".." ||
        native.find('/') != std::string::npos) {
      return EINVAL;
    }
    return call(native);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EINVAL;
  }
}

// Looks the name up through the folder's descriptor, so the answer concerns that very folder even
// if it was renamed since. A link is reported as itself.
int EntryStat(int folder, const std::string& name, struct stat* status) {
  return Retrying(
      [&] { return ::fstatat(folder, name.c_str(), status, AT_SYMLINK_NOFOLLOW); });
}

// Keeps no data members, so one object serves all callers. The int methods return 0 or an errno
// value; the path-based bool methods hand over to the posix functions. A handle is a plain
// descriptor that the caller must give back through Close or CloseFolder.
class PosixEnv final : public Env {
 public:
  bool GetFileStatus(const std::u16string& path, FileStatus* status) override {
    return posix::GetFileStatus(path, status);
  }
  bool PathExists(const std::u16string& path) override { return posix::PathExists(path); }
  bool MatchesAnyEntry(const std::u16string& pattern) override {
    return posix::MatchesAnyEntry(pattern);
  }
  bool MakeDirectory(const std::u16string& path) override {
    return posix::MakeDirectory(path);
  }
  bool CopyFileExclusive(const std::u16string& source,
                         const std::u16string& target) override {
    return posix::CopyFileExclusive(source, target);
  }
  bool IsReadOnly(const std::u16string& path) override { return posix::IsReadOnly(path); }
  bool MakeWritable(const std::u16string& path) override {
    return posix::MakeWritable(path);
  }
  bool RemoveFile(const std::u16string& path) override { return posix::RemoveFile(path); }
  bool RenameNoReplace(const std::u16string& oldPath,
                       const std::u16string& newPath) override {
    return posix::RenameNoReplace(oldPath, newPath);
  }

  int Open(const std::u16string& path, OpenMode mode, uint32_t permissions,
           FileHandle* file) override {
    *file = kNoFile;
    return WithNative(path, [&](const std::string& native) {
      int fd = -1;
      const int error = OpenNative(native, mode, permissions, &fd);
      if (error == 0) *file = fd;
      return error;
    });
  }

  int TryLock(FileHandle file, LockMode mode) override {
    // LOCK_NB makes a conflicting lock fail with EWOULDBLOCK instead of waiting. A flock lock
    // belongs to the open file rather than the descriptor, so a handle from Duplicate shares it
    // and it lasts until the last copy is closed.
    const int operation = (mode == LockMode::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    return Retrying([&] { return ::flock(Fd(file), operation); });
  }

  int Read(FileHandle file, void* buffer, size_t size, size_t* count) override {
    *count = 0;
    ssize_t got = 0;
    const int error = Retrying([&] {
      got = ::read(Fd(file), buffer, size);
      // Only the sign goes through Retrying's int; the full count stays in got.
      return static_cast<int>(got < 0 ? -1 : 0);
    });
    // Success with a count of 0 for a non-zero size means the end of the file. Fewer bytes than
    // asked for is also a success.
    if (error == 0) *count = static_cast<size_t>(got);
    return error;
  }

  int Write(FileHandle file, const void* data, size_t size, size_t* count) override {
    *count = 0;
    ssize_t put = 0;
    const int error = Retrying([&] {
      put = ::write(Fd(file), data, size);
      return static_cast<int>(put < 0 ? -1 : 0);
    });
    // The kernel may take only part of the data, so a caller has to go on from *count until
    // everything is written.
    if (error == 0) *count = static_cast<size_t>(put);
    return error;
  }

  void StartWriteBack(FileHandle file, uint64_t offset, uint64_t size) override {
    ::sync_file_range(Fd(file), static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
  }

  int Sync(FileHandle file, SyncMode mode) override {
    return Retrying([&] {
      // fdatasync skips metadata that is not needed to read the data back, such as the
      // modification time.
      return mode == SyncMode::kData ? ::fdatasync(Fd(file)) : ::fsync(Fd(file));
    });
  }

  int Duplicate(FileHandle file, FileHandle* copy) override {
    // The copy shares the file offset with the original, and is closed on exec like the other
    // descriptors here.
    const int fd = ::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      *copy = kNoFile;
      return errno;
    }
    *copy = fd;
    return 0;
  }

  int Close(FileHandle file) override {
    // Never retried: the descriptor is released even when close reports an
    // error, and a retry could close a descriptor another thread just got.
    if (::close(Fd(file)) == 0 || errno == EINTR) return 0;
    return errno;
  }

  int SetPermissions(FileHandle file, uint32_t permissions) override {
    return Retrying([&] { return ::fchmod(Fd(file), static_cast<mode_t>(permissions)); });
  }

  int SetOwner(FileHandle file, uint32_t owner, uint32_t group) override {
    return Retrying([&] {
      // A change of owner can clear the set-ID bits, so a caller that wants them kept sets the
      // permissions after the owner.
      return ::fchown(Fd(file), static_cast<uid_t>(owner), static_cast<gid_t>(group));
    });
  }

  int Status(FileHandle file, FileInfo* info) override {
    struct stat status {};
    if (::fstat(Fd(file), &status) != 0) return errno;
    FillInfo(status, info);
    return 0;
  }

  int PathStatus(const std::u16string& path, FileInfo* info) override {
    return WithNative(path, [&](const std::string& native) {
      struct stat status {};
      if (::stat(native.c_str(), &status) != 0) return errno;
      FillInfo(status, info);
      return 0;
    });
  }

  int CheckWriteAccess(const std::u16string& path) override {
    return WithNative(path, [&](const std::string& native) {
      // AT_EACCESS checks with the effective user and group, which real file operations use; the
      // default would be the real ones.
      return ::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
    });
  }

  int Rename(const std::u16string& oldPath, const std::u16string& newPath,
             RenameMode mode) override {
    return WithNative(oldPath, [&](const std::string& nativeOld) {
      return WithNative(newPath, [&](const std::string& nativeNew) {
        if (mode == RenameMode::kReplace) {
          return ::rename(nativeOld.c_str(), nativeNew.c_str()) == 0 ? 0 : errno;
        }
        const int error = Retrying([&] {
          return ::renameat2(AT_FDCWD, nativeOld.c_str(), AT_FDCWD, nativeNew.c_str(),
                             RENAME_NOREPLACE);
        });
        // EINVAL is what a file system without the flag returns, ENOSYS a kernel without the call.
        // Other results are final, including EEXIST for a name already taken.
        if (error != EINVAL && error != ENOSYS) return error;
        return RenameByLink(nativeOld, nativeNew);
      });
    });
  }

  int Link(const std::u16string& existing, const std::u16string& newPath) override {
    return WithNative(existing, [&](const std::string& nativeExisting) {
      return WithNative(newPath, [&](const std::string& nativeNew) {
        return ::link(nativeExisting.c_str(), nativeNew.c_str()) == 0 ? 0 : errno;
      });
    });
  }

  int Unlink(const std::u16string& path) override {
    return WithNative(path, [&](const std::string& native) {
      return ::unlink(native.c_str()) == 0 ? 0 : errno;
    });
  }

  int RemoveFolder(const std::u16string& path) override {
    return WithNative(path, [&](const std::string& native) {
      return ::rmdir(native.c_str()) == 0 ? 0 : errno;
    });
  }

  int SyncFolder(const std::u16string& path) override {
    return WithNative(path, [&](const std::string& native) {
      int fd = -1;
      int error = Retrying([&] {
        // A new, renamed or removed name is data of the folder, which syncing the file alone need
        // not put on the disk. A read-only descriptor is enough for the fsync.
        fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        return fd;
      });
      if (error != 0) return error;
      error = Retrying([&] { return ::fsync(fd); });
      ::close(fd);
      return error;
    });
  }

  int ListFolder(const std::u16string& path,
                 std::vector<std::u16string>* names) override {
    return WithNative(path, [&](const std::string& native) {
      DIR* folder = ::opendir(native.c_str());
      if (folder == nullptr) return errno;
      int error = 0;
      try {
        for (;;) {
          // readdir returns null both at the end and on failure, and only errno tells them apart.
          // It is cleared on every round because the work on the previous name may have changed
          // it.
          errno = 0;
          const struct dirent* entry = ::readdir(folder);
          if (entry == nullptr) {
            error = errno;
            break;
          }
          const std::string name = entry->d_name;
          if (name == "." || name == "..") continue;
          // Names are appended: what the vector held before stays, and after an error it still has
          // the names read up to then.
          names->push_back(NrvCore::Utf8ToUtf16(name));
        }
      } catch (...) {
        // Caught here rather than left to WithNative, so that the folder is still closed.
        error = ENOMEM;
      }
      ::closedir(folder);
      return error;
    });
  }

  uint32_t EffectiveUserId() override { return static_cast<uint32_t>(::geteuid()); }

  int OpenFolderBeneath(const std::u16string& root, const std::u16string& path,
                        FileHandle* folder) override {
    int fd = -1;
    // The descriptor is opened with O_PATH: it serves for status and as the base of the entry
    // calls, but read, flock and fsync fail on it with EBADF.
    const int error = posix::OpenFolderBeneath(root, path, &fd);
    *folder = error == 0 ? fd : kNoFile;
    return error;
  }

  int FolderStatus(FileHandle folder, const std::u16string&, FileInfo* info) override {
    // The path is not needed, since the descriptor already fixes which folder is meant.
    return Status(folder, info);
  }

  int FolderLocation(FileHandle folder, std::string* location) override {
    if (folder == kNoFile) return EBADF;
    char buffer[PATH_MAX];
    const ssize_t length = ReadFdLink(Fd(folder), buffer, sizeof buffer);
    if (length < 0) return errno;
    // Cut short, or not a place (a removed folder reads "... (deleted)",
    // which never equals the place it had).
    if (length == 0 || static_cast<size_t>(length) >= sizeof buffer || buffer[0] != '/')
      return ENOENT;
    location->assign(buffer, static_cast<size_t>(length));
    return 0;
  }

  void CloseFolder(FileHandle folder) override {
    if (folder != kNoFile) ::close(Fd(folder));
  }

  int EntryStatus(FileHandle folder, const std::u16string&, const std::u16string& name,
                  FileInfo* info) override {
    return WithEntryName(name, [&](const std::string& native) {
      struct stat status {};
      if (const int error = EntryStat(Fd(folder), native, &status)) return error;
      FillInfo(status, info);
      info->isLink = S_ISLNK(status.st_mode);
      return 0;
    });
  }

  int UnlinkEntry(FileHandle folder, const std::u16string&,
                  const std::u16string& name) override {
    return WithEntryName(name, [&](const std::string& native) {
      // With flags 0 a folder is refused, and a link is removed itself rather than what it leads
      // to.
      return ::unlinkat(Fd(folder), native.c_str(), 0) == 0 ? 0 : errno;
    });
  }

  bool CopyFileIntoFolder(const std::u16string& source, FileHandle folder,
                          const std::u16string&, const std::u16string& name) override {
    return posix::CopyFileIntoFolder(source, Fd(folder), name);
  }

  int MakeEntryWritable(FileHandle folder, const std::u16string&,
                        const std::u16string& name) override {
    return WithEntryName(name, [&](const std::string& native) {
      struct stat status {};
      if (const int error = EntryStat(Fd(folder), native, &status)) return error;
      // A link has no useful mode of its own to change, so it is refused before the chmod.
      if (S_ISLNK(status.st_mode)) return ELOOP;
      // Not followed either should a link take the name meanwhile: the
      // change then fails rather than reach what the link leads to.
      const mode_t mode = (status.st_mode & 07777) | S_IWUSR;
      // Only the owner's write bit is added and the rest is kept: 0444 becomes 0644.
      return Retrying([&] {
        return ::fchmodat(Fd(folder), native.c_str(), mode, AT_SYMLINK_NOFOLLOW);
      });
    });
  }
};

}  // namespace

// The object is built at the first call, and the language guarantees that this happens once even
// when several threads arrive together.
Env& DefaultEnv() {
  static PosixEnv env;
  return env;
}

}  // namespace NrvPlatform
