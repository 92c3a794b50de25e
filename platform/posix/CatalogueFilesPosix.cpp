// Catalogue files on POSIX: exclusive flock(2) locks stand for "no sharing",
// and a save writes a temporary file that is renamed over the target.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // sync_file_range
#endif
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/Platform.h"
#include "platform/posix/NativePath.h"

namespace NrvPlatform {

namespace {

void CloseDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

// Opens an existing file for reading without following it into a FIFO or a
// device that would block; -1 with errno on failure.
int OpenForLock(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool LockExclusive(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A hidden name beside the target that no other save picks at the same time.
std::string TemporaryName(const std::string& folder, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const unsigned long long mix =
      (static_cast<unsigned long long>(now.tv_nsec) << 16) ^
      (static_cast<unsigned long long>(counter.fetch_add(1)) << 4) ^ attempt;
  return folder + "/.rvsave-" + std::to_string(::getpid()) + "-" + std::to_string(mix) +
         ".tmp";
}

constexpr unsigned kTemporaryAttempts = 100;

}  // namespace

// ---- LockedReadFile ------------------------------------------------------

LockedReadFile::LockedReadFile(intptr_t handle, uint64_t size)
    : m_handle(handle), m_size(size) {}

LockedReadFile::~LockedReadFile() { CloseDescriptor(static_cast<int>(m_handle)); }

std::unique_ptr<LockedReadFile> LockedReadFile::Open(const std::u16string& path) {
  const std::string native = posix::ToNativePath(path);
  if (!posix::IsUsableNativePath(native)) return nullptr;
  const int fd = OpenForLock(native);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !LockExclusive(fd) ||
      !ClearNonBlocking(fd)) {
    CloseDescriptor(fd);
    return nullptr;
  }
  return std::unique_ptr<LockedReadFile>(
      new LockedReadFile(fd, static_cast<uint64_t>(status.st_size)));
}

int64_t LockedReadFile::Read(void* buffer, size_t size) {
  ssize_t count;
  do {
    count = ::read(static_cast<int>(m_handle), buffer, size);
  } while (count < 0 && errno == EINTR);
  return count < 0 ? -1 : static_cast<int64_t>(count);
}

// ---- AtomicReplaceFile ---------------------------------------------------

struct AtomicReplaceFile::State {
  std::string targetPath;
  std::string folder;
  std::string temporaryPath;
  int targetFd = -1;  // holds the lock on an existing target
  int temporaryFd = -1;
  bool committed = false;
  off_t written = 0;  // bytes of the temporary file handed to the kernel

  ~State() {
    CloseDescriptor(temporaryFd);
    if (!committed && !temporaryPath.empty()) ::unlink(temporaryPath.c_str());
    CloseDescriptor(targetFd);
  }
};

AtomicReplaceFile::AtomicReplaceFile(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}

AtomicReplaceFile::~AtomicReplaceFile() = default;

std::unique_ptr<AtomicReplaceFile> AtomicReplaceFile::Begin(const std::u16string& path) {
  auto state = std::make_unique<State>();
  state->targetPath = posix::ToNativePath(path);
  if (!posix::IsUsableNativePath(state->targetPath)) return nullptr;
  state->folder = posix::ParentFolder(state->targetPath);

  // Lock the existing target first, so that a file someone else holds is
  // never touched; a missing target needs no lock.
  bool targetExists = false;
  mode_t targetMode = 0;
  state->targetFd = OpenForLock(state->targetPath);
  if (state->targetFd < 0 && errno == EACCES) {
    // A write-only target can still be locked and replaced; it is never
    // written through this descriptor.
    do {
      state->targetFd =
          ::open(state->targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (state->targetFd < 0 && errno == EINTR);
  }
  if (state->targetFd >= 0) {
    struct stat status {};
    if (::fstat(state->targetFd, &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & S_IWUSR) == 0 || !LockExclusive(state->targetFd)) {
      return nullptr;
    }
    targetExists = true;
    targetMode = status.st_mode & 07777;
  } else if (errno != ENOENT) {
    return nullptr;
  }

  for (unsigned attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string candidate = TemporaryName(state->folder, attempt);
    int fd;
    do {
      fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                  0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      state->temporaryFd = fd;
      state->temporaryPath = candidate;
      break;
    }
    if (errno != EEXIST) return nullptr;
  }
  if (state->temporaryFd < 0) return nullptr;

  if (targetExists && ::fchmod(state->temporaryFd, targetMode) != 0) return nullptr;

  return std::unique_ptr<AtomicReplaceFile>(new AtomicReplaceFile(std::move(state)));
}

bool AtomicReplaceFile::Write(const void* data, size_t size) {
  if (m_state->temporaryFd < 0 || m_state->committed) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const off_t start = m_state->written;
  const size_t total = size;
  while (size > 0) {
    const ssize_t count = ::write(m_state->temporaryFd, bytes, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (count == 0) return false;
    bytes += count;
    size -= static_cast<size_t>(count);
  }
  m_state->written = start + static_cast<off_t>(total);
  // Start putting the block on the disk while the rest is produced; the
  // fsync of Commit then waits only for what is still in flight. Only a
  // hint: its result does not matter, the fsync decides.
  ::sync_file_range(m_state->temporaryFd, start, static_cast<off_t>(total),
                    SYNC_FILE_RANGE_WRITE);
  return true;
}

void AtomicReplaceFile::FlushWritten() {
  if (m_state->temporaryFd < 0 || m_state->committed) return;
  // Its result does not matter: Commit's fsync reports any failure.
  ::fdatasync(m_state->temporaryFd);
}

bool AtomicReplaceFile::Commit() {
  State& state = *m_state;
  if (state.temporaryFd < 0 || state.committed) return false;

  int rc;
  do {
    rc = ::fsync(state.temporaryFd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  // close() may report a delayed write error; the file is closed regardless.
  const int closed = ::close(state.temporaryFd);
  state.temporaryFd = -1;
  if (closed != 0 && errno != EINTR) return false;

  if (::rename(state.temporaryPath.c_str(), state.targetPath.c_str()) != 0) return false;
  state.committed = true;

  // Make the rename itself durable. The new bytes are in place by now, so a
  // folder that cannot be flushed does not undo the save.
  const int folderFd =
      ::open(state.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (folderFd >= 0) {
    do {
      rc = ::fsync(folderFd);
    } while (rc != 0 && errno == EINTR);
    ::close(folderFd);
  }
  return true;
}

}  // namespace NrvPlatform
