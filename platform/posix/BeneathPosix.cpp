// ResolvesBeneath on Linux: openat2 with RESOLVE_BENEATH where the kernel has
// it (5.6 on), so that the kernel itself resolves every link and refuses any
// step out of the root; elsewhere realpath, a component at a time. The kernel
// also refuses every absolute link, even one that lands inside the root, so
// a refusal of its is looked at again by components: a path passes when
// either way finds it inside.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <string>
#include <string_view>

#include "platform/Beneath.h"
#include "platform/posix/BeneathPosix.h"
#include "platform/posix/NativePath.h"

#if __has_include(<linux/openat2.h>) && defined(SYS_openat2)
#include <linux/openat2.h>
#define RVRESOURCE_HAVE_OPENAT2 1
#endif

namespace NrvPlatform {
namespace {

enum class Answer { kInside, kOutside, kMissing, kUnsupported };

// The part of path below root, without separators at its ends; false when
// path is not below root or steps back up with "..".
bool PartBelow(const std::string& root, const std::string& path, std::string* rest) {
  if (root.empty() || path.compare(0, root.size(), root) != 0) return false;
  std::string_view below = std::string_view(path).substr(root.size());
  if (root.back() != '/' && !below.empty() && below.front() != '/') return false;
  while (!below.empty() && below.front() == '/') below.remove_prefix(1);
  while (!below.empty() && below.back() == '/') below.remove_suffix(1);
  for (std::string_view left = below; !left.empty();) {
    const std::string_view::size_type slash = left.find('/');
    if (left.substr(0, slash) == "..") return false;
    left = slash == std::string_view::npos ? std::string_view() : left.substr(slash + 1);
  }
  rest->assign(below);
  return true;
}

// rest without its last component ("" for a single one).
std::string ParentOf(const std::string& rest) {
  std::string::size_type slash = rest.find_last_of('/');
  if (slash == std::string::npos) return {};
  while (slash > 0 && rest[slash - 1] == '/') --slash;
  return rest.substr(0, slash);
}

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Walks up from rest while what it names does not exist; check answers for
// one existing-or-missing part, following its last component when asked.
template <class Check>
bool Walk(std::string rest, bool followLast, Check&& check, bool* unsupported) {
  bool follow = followLast;
  for (;;) {
    if (rest.empty()) return true;  // the root itself
    const Answer answer = check(rest, follow);
    if (answer == Answer::kInside) return true;
    if (answer == Answer::kUnsupported) *unsupported = true;
    if (answer != Answer::kMissing) return false;
    // Nothing there yet: the folder it would be made in decides.
    rest = ParentOf(rest);
    follow = true;
  }
}

#ifdef RVRESOURCE_HAVE_OPENAT2
std::atomic<bool> g_noOpenat2{false};

Answer OpenBeneath(int rootFd, const std::string& rest, bool follow) {
  struct open_how how = {};
  how.flags = O_PATH | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const long fd = syscall(SYS_openat2, rootFd, rest.c_str(), &how, sizeof how);
    if (fd >= 0) {
      close(static_cast<int>(fd));
      return Answer::kInside;
    }
    // EAGAIN: a rename elsewhere raced the check of a "..".
    if (errno == EINTR || errno == EAGAIN) continue;
    if (IsMissing(errno)) return Answer::kMissing;
    // Kernels before 5.6, and sandboxes that filter the call.
    if (errno == ENOSYS || errno == EPERM || errno == E2BIG) return Answer::kUnsupported;
    return Answer::kOutside;  // EXDEV, ELOOP, EACCES: by components then
  }
  return Answer::kOutside;
}

// 1 inside, 0 not, -1 when the kernel cannot tell.
int ResolvesBeneathByKernel(const std::string& root, const std::string& rest,
                            bool followLast) {
  int rootFd;
  do {
    rootFd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (rootFd < 0 && errno == EINTR);
  // Below a root that is not there nothing exists that could lead out.
  if (rootFd < 0) return IsMissing(errno) ? 1 : 0;
  bool unsupported = false;
  const bool inside = Walk(
      rest, followLast,
      [rootFd](const std::string& part, bool follow) {
        return OpenBeneath(rootFd, part, follow);
      },
      &unsupported);
  close(rootFd);
  if (unsupported) {
    g_noOpenat2.store(true, std::memory_order_relaxed);
    return -1;
  }
  return inside ? 1 : 0;
}
#endif

bool Within(const std::string& resolved, const std::string& resolvedRoot) {
  if (resolvedRoot == "/") return true;
  return resolved.compare(0, resolvedRoot.size(), resolvedRoot) == 0 &&
         (resolved.size() == resolvedRoot.size() || resolved[resolvedRoot.size()] == '/');
}

bool RealPath(const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) == nullptr) return false;
  resolved->assign(buffer);
  return true;
}

bool ByComponents(const std::string& root, const std::string& rest, bool followLast) {
  std::string resolvedRoot;
  if (!RealPath(root, &resolvedRoot)) return IsMissing(errno);
  const std::string prefix = root.back() == '/' ? root : root + "/";
  bool unsupported = false;
  return Walk(
      rest, followLast,
      [&](const std::string& part, bool follow) {
        // A link that is not followed is judged by the folder it is in.
        if (!follow) return Answer::kMissing;
        const std::string path = prefix + part;
        std::string resolved;
        if (RealPath(path, &resolved)) {
          return Within(resolved, resolvedRoot) ? Answer::kInside : Answer::kOutside;
        }
        if (!IsMissing(errno)) return Answer::kOutside;
        // A link to nothing: where it would lead is not known here.
        struct stat status;
        if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
          return Answer::kOutside;
        }
        return Answer::kMissing;
      },
      &unsupported);
}

template <class Body>
bool NoThrow(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

// The native root and the part of path below it; false when there is none.
bool Split(const std::u16string& root, const std::u16string& path,
           std::string* nativeRoot, std::string* rest) {
  *nativeRoot = posix::ToNativePath(root);
  const std::string nativePath = posix::ToNativePath(path);
  return posix::IsUsableNativePath(*nativeRoot) &&
         posix::IsUsableNativePath(nativePath) &&
         PartBelow(*nativeRoot, nativePath, rest);
}

int OpenPath(const std::string& path, int* fd) {
  do {
    *fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (*fd < 0 && errno == EINTR);
  return *fd < 0 ? errno : 0;
}

// Where the open descriptor fd is now, by the kernel's own record of it;
// false where /proc is not there to tell.
bool PathOfDescriptor(int fd, std::string* path) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char buffer[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
  path->assign(buffer, static_cast<size_t>(length));
  return !path->empty() && path->front() == '/';
}

// Opens the folder when the component walk finds it inside, then makes sure
// that what was opened is the folder that was judged: a link swapped in
// between the walk and the open must not pass.
int OpenCheckedByComponents(const std::string& root, const std::string& rest,
                            const std::string& path, int* fd) {
  *fd = -1;
  if (!ByComponents(root, rest, /*followLast=*/true)) return EXDEV;
  if (const int error = OpenPath(path, fd)) return error;
  std::string resolvedRoot;
  std::string opened;
  bool inside = false;
  if (RealPath(root, &resolvedRoot) && PathOfDescriptor(*fd, &opened)) {
    inside = Within(opened, resolvedRoot);
  } else {
    struct stat atPath;
    struct stat atFd;
    inside = ByComponents(root, rest, /*followLast=*/true) &&
             stat(path.c_str(), &atPath) == 0 && fstat(*fd, &atFd) == 0 &&
             atPath.st_dev == atFd.st_dev && atPath.st_ino == atFd.st_ino;
  }
  if (inside) return 0;
  close(*fd);
  *fd = -1;
  return EXDEV;
}

}  // namespace

bool ResolvesBeneath(const std::u16string& root, const std::u16string& path,
                     bool followLast) {
  return NoThrow([&] {
    std::string nativeRoot;
    std::string rest;
    if (!Split(root, path, &nativeRoot, &rest)) return false;
#ifdef RVRESOURCE_HAVE_OPENAT2
    if (!g_noOpenat2.load(std::memory_order_relaxed) &&
        ResolvesBeneathByKernel(nativeRoot, rest, followLast) == 1) {
      return true;
    }
#endif
    return ByComponents(nativeRoot, rest, followLast);
  });
}

namespace posix {

int OpenFolderBeneath(const std::u16string& root, const std::u16string& path, int* fd) {
  *fd = -1;
  try {
    std::string nativeRoot;
    std::string rest;
    if (!Split(root, path, &nativeRoot, &rest)) return EXDEV;
    const std::string nativePath = ToNativePath(path);
#ifdef RVRESOURCE_HAVE_OPENAT2
    if (!g_noOpenat2.load(std::memory_order_relaxed)) {
      int rootFd = -1;
      if (const int error = OpenPath(nativeRoot, &rootFd)) return error;
      if (rest.empty()) {
        *fd = rootFd;
        return 0;
      }
      struct open_how how = {};
      how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
      how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
      long opened = -1;
      int error = 0;
      for (int attempt = 0; attempt < 16; ++attempt) {
        opened = syscall(SYS_openat2, rootFd, rest.c_str(), &how, sizeof how);
        error = opened >= 0 ? 0 : errno;
        // EAGAIN: a rename elsewhere raced the check of a "..".
        if (error != EINTR && error != EAGAIN) break;
      }
      close(rootFd);
      if (opened >= 0) {
        *fd = static_cast<int>(opened);
        return 0;
      }
      if (IsMissing(error)) return error;
      if (error == ENOSYS || error == EPERM || error == E2BIG) {
        g_noOpenat2.store(true, std::memory_order_relaxed);
      } else if (error != EXDEV && error != ELOOP) {
        return error;
      }
      // The kernel refuses every absolute link, even one that lands inside:
      // the walk by components judges those.
    }
#endif
    return OpenCheckedByComponents(nativeRoot, rest, nativePath, fd);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EINVAL;
  }
}

}  // namespace posix

namespace internal {

bool ResolvesBeneathByComponents(const std::u16string& root, const std::u16string& path,
                                 bool followLast) {
  return NoThrow([&] {
    std::string nativeRoot;
    std::string rest;
    if (!Split(root, path, &nativeRoot, &rest)) return false;
    return ByComponents(nativeRoot, rest, followLast);
  });
}

}  // namespace internal
}  // namespace NrvPlatform
