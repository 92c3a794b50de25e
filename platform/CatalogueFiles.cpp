// Catalogue loads and saves, built on the primitive calls of the Env in
// force: the same code on every platform decides what each result means.
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/Platform.h"

namespace NrvPlatform {
namespace {

constexpr uint32_t kOwnerWrite = 0200;
constexpr uint32_t kSticky = 01000;
constexpr uint32_t kPrivileged = 0;  // the effective user id that owns every file
constexpr uint32_t kNewFilePermissions = 0666;  // less the process's mask
constexpr uint32_t kPrivatePermissions = 0600;  // until the target's are set
constexpr unsigned kOpenAttempts = 3;
constexpr unsigned kTemporaryAttempts = 100;
constexpr unsigned kKeepAttempts = 1000;

const char16_t kTemporaryInfix[] = u".rvsave-";
const char16_t kTemporarySuffix[] = u".tmp";

bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Whether path still names the open file (it was neither removed nor
// replaced since it was opened).
bool NamesFile(Env& env, const std::u16string& path, FileHandle file) {
  FileInfo named;
  FileInfo opened;
  return env.PathStatus(path, &named) == 0 && env.Status(file, &opened) == 0 &&
         SameFile(named, opened);
}

// Failures that say the process may not do this here, as against a disk or
// system that fails: the save is refused rather than failed.
bool IsRefusal(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EEXIST:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case EINVAL:
      return true;
    default:
      return false;
  }
}

// A file that may not be read can still be locked (and replaced) through a
// descriptor opened for writing; nothing is ever written through it.
int OpenToLock(Env& env, const std::u16string& path, FileHandle* file) {
  const int error = env.Open(path, OpenMode::kReadExisting, 0, file);
  if (error != EACCES) return error;
  return env.Open(path, OpenMode::kWriteExisting, 0, file);
}

// Sixteen hex digits that no other save, in this process or another, picks
// for the same target at the same time.
std::u16string UniqueHex() {
  uint64_t value = 0;
  try {
    std::random_device device;
    value = (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No random source: time and a counter still differ between saves.
    static std::atomic<uint64_t> counter{0};
    value = static_cast<uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (counter.fetch_add(1) << 48);
  }
  std::u16string hex(16, u'0');
  for (size_t i = 0; i < hex.size(); ++i) {
    hex[hex.size() - 1 - i] = u"0123456789abcdef"[(value >> (4 * i)) & 0xF];
  }
  return hex;
}

// ".<target>.rvsave-<hex>.tmp", and nothing else.
bool IsTemporaryOf(const std::u16string& entry, const std::u16string& target) {
  const std::u16string head = u"." + target + kTemporaryInfix;
  const std::u16string tail = kTemporarySuffix;
  if (entry.size() <= head.size() + tail.size()) return false;
  if (entry.compare(0, head.size(), head) != 0) return false;
  if (entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) return false;
  for (size_t i = head.size(); i < entry.size() - tail.size(); ++i) {
    const char16_t c = entry[i];
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

AtomicReplaceFile::Result Failed(int error, const char* step) {
  return {IsRefusal(error) ? AtomicReplaceFile::Outcome::kRefused
                           : AtomicReplaceFile::Outcome::kFailed,
          error, step};
}

}  // namespace

// ---- LockedReadFile ------------------------------------------------------

LockedReadFile::LockedReadFile(Env& env, FileHandle handle, const FileInfo& info)
    : m_env(env), m_handle(handle), m_info(info) {}

LockedReadFile::~LockedReadFile() { m_env.Close(m_handle); }

std::unique_ptr<LockedReadFile> LockedReadFile::Open(const std::u16string& path,
                                                     Failure* failure) {
  Env& env = CurrentEnv();
  *failure = Failure::kRefused;
  // A save may put a new file in place between the open and the lock; the
  // next attempt then reads the new one.
  for (unsigned attempt = 0; attempt < kOpenAttempts; ++attempt) {
    FileHandle handle = kNoFile;
    const int error = env.Open(path, OpenMode::kReadExisting, 0, &handle);
    if (error == ENOENT || error == ENOTDIR) {
      *failure = Failure::kMissing;
      return nullptr;
    }
    if (error != 0) return nullptr;
    FileInfo info;
    if (env.TryLock(handle, LockMode::kShared) != 0 || env.Status(handle, &info) != 0 ||
        !info.isRegularFile) {
      env.Close(handle);
      return nullptr;
    }
    if (NamesFile(env, path, handle)) {
      try {
        std::unique_ptr<LockedReadFile> file(new LockedReadFile(env, handle, info));
        *failure = Failure::kNone;
        return file;
      } catch (...) {
        env.Close(handle);
        throw;
      }
    }
    env.Close(handle);
  }
  return nullptr;
}

int64_t LockedReadFile::Read(void* buffer, size_t size) {
  size_t count = 0;
  m_error = m_env.Read(m_handle, buffer, size, &count);
  return m_error != 0 ? -1 : static_cast<int64_t>(count);
}

// ---- AtomicReplaceFile ---------------------------------------------------

struct AtomicReplaceFile::State {
  explicit State(Env& environment) : env(environment) {}

  ~State() {
    // Removed while still locked, so that no other save takes it for a
    // left-over meanwhile.
    if (created && !committed) env.Unlink(temporaryPath);
    if (temporary != kNoFile) env.Close(temporary);
    if (temporaryLock != kNoFile) env.Close(temporaryLock);
    if (target != kNoFile) env.Close(target);
  }

  Env& env;
  std::u16string targetPath;
  std::u16string folder;  // for listing and flushing
  std::u16string prefix;  // the folder part of targetPath, separator included
  std::u16string name;    // the target's file name
  std::u16string temporaryPath;
  FileHandle target = kNoFile;  // holds the lock on an existing target
  FileHandle temporary = kNoFile;
  // Keeps the temporary file locked after its handle is closed for good.
  FileHandle temporaryLock = kNoFile;
  bool targetExists = false;
  bool created = false;
  bool committed = false;
  FileInfo targetInfo;
  FileInfo written;
  uint64_t offset = 0;  // bytes of the temporary file handed to the system
  int writeError = 0;
};

AtomicReplaceFile::AtomicReplaceFile(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}

AtomicReplaceFile::~AtomicReplaceFile() = default;

bool AtomicReplaceFile::TargetExists() const { return m_state->targetExists; }
const FileInfo& AtomicReplaceFile::Target() const { return m_state->targetInfo; }
const FileInfo& AtomicReplaceFile::Written() const { return m_state->written; }
int AtomicReplaceFile::WriteError() const { return m_state->writeError; }

std::unique_ptr<AtomicReplaceFile> AtomicReplaceFile::Begin(const std::u16string& path) {
  auto state = std::make_unique<State>(CurrentEnv());
  Env& env = state->env;
  const std::u16string::size_type separator = path.rfind(kPathSeparator);
  state->targetPath = path;
  state->prefix = separator == std::u16string::npos ? u"" : path.substr(0, separator + 1);
  state->name = path.substr(state->prefix.size());
  if (state->name.empty()) return nullptr;
  state->folder = state->prefix.empty() ? u"." : state->prefix;
  if (state->folder.size() > 1) state->folder.pop_back();

  const int error = OpenToLock(env, path, &state->target);
  if (error == ENOENT || error == ENOTDIR) {
    return std::unique_ptr<AtomicReplaceFile>(new AtomicReplaceFile(std::move(state)));
  }
  if (error != 0) return nullptr;

  FileInfo& info = state->targetInfo;
  if (env.TryLock(state->target, LockMode::kExclusive) != 0 ||
      env.Status(state->target, &info) != 0 || !info.isRegularFile ||
      (info.permissions & kOwnerWrite) == 0 || !NamesFile(env, path, state->target) ||
      env.CheckWriteAccess(path) != 0) {
    return nullptr;
  }
  // In a sticky folder only the owner of a file, the owner of the folder or
  // a privileged process may rename over it; the rename would be refused at
  // the very end, so refuse now, before anything is written.
  FileInfo folder;
  if (env.PathStatus(state->folder, &folder) != 0) return nullptr;
  const uint32_t user = env.EffectiveUserId();
  if ((folder.permissions & kSticky) != 0 && user != kPrivileged && info.owner != user &&
      folder.owner != user) {
    return nullptr;
  }
  state->targetExists = true;
  return std::unique_ptr<AtomicReplaceFile>(new AtomicReplaceFile(std::move(state)));
}

AtomicReplaceFile::Result AtomicReplaceFile::CreateTemporary() {
  State& state = *m_state;
  Env& env = state.env;
  if (state.created) return {Outcome::kFailed, EEXIST, "the save has begun already"};
  // Private until it has the target's permission bits.
  const uint32_t permissions =
      state.targetExists ? kPrivatePermissions : kNewFilePermissions;
  for (unsigned attempt = 0; attempt < kTemporaryAttempts && !state.created; ++attempt) {
    const std::u16string candidate = state.prefix + u"." + state.name + kTemporaryInfix +
                                     UniqueHex() + kTemporarySuffix;
    FileHandle file = kNoFile;
    const int error = env.Open(candidate, OpenMode::kCreateNew, permissions, &file);
    if (error == EEXIST) continue;
    if (error != 0) return Failed(error, "the temporary file cannot be created");
    // Another save may have locked (and removed) it as a left-over before
    // this one locked it; that name is then given up.
    if (env.TryLock(file, LockMode::kExclusive) != 0 ||
        !NamesFile(env, candidate, file)) {
      env.Close(file);
      continue;
    }
    state.temporary = file;
    state.temporaryPath = candidate;
    state.created = true;
  }
  if (!state.created) return {Outcome::kFailed, EEXIST, "no temporary name is free"};

  if (state.targetExists) {
    const FileInfo& target = state.targetInfo;
    int error = env.SetOwner(state.temporary, target.owner, target.group);
    if (error == EPERM) {
      // Not privileged: keep at least the group where the process is in it.
      FileInfo created;
      if (env.Status(state.temporary, &created) == 0) {
        error = env.SetOwner(state.temporary, created.owner, target.group);
      }
    }
    if (error != 0 && error != EPERM && error != EINVAL) {
      return {Outcome::kFailed, error,
              "the temporary file cannot take the target's owner"};
    }
    // After the owner: a change of owner clears the set-id bits.
    error = env.SetPermissions(state.temporary, target.permissions);
    if (error != 0) {
      return {Outcome::kFailed, error,
              "the temporary file cannot take the target's permissions"};
    }
  }

  RemoveLeftovers();
  return {};
}

void AtomicReplaceFile::RemoveLeftovers() {
  State& state = *m_state;
  Env& env = state.env;
  std::vector<std::u16string> names;
  if (env.ListFolder(state.folder, &names) != 0) return;
  for (const std::u16string& name : names) {
    if (!IsTemporaryOf(name, state.name)) continue;
    const std::u16string path = state.prefix + name;
    if (path == state.temporaryPath) continue;
    FileHandle file = kNoFile;
    if (OpenToLock(env, path, &file) != 0) continue;
    // A save still running holds its lock: only the dead ones' files go.
    if (env.TryLock(file, LockMode::kExclusive) == 0 && NamesFile(env, path, file)) {
      env.Unlink(path);
    }
    env.Close(file);
  }
}

bool AtomicReplaceFile::Write(const void* data, size_t size) {
  State& state = *m_state;
  if (state.temporary == kNoFile || state.committed || state.writeError != 0)
    return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  const uint64_t start = state.offset;
  const size_t total = size;
  while (size > 0) {
    size_t count = 0;
    const int error = state.env.Write(state.temporary, bytes, size, &count);
    if (error != 0 || count == 0) {
      state.writeError = error != 0 ? error : EIO;
      return false;
    }
    bytes += count;
    size -= count;
  }
  state.offset = start + total;
  // Start putting the block on the disk while the rest is produced; the
  // sync of Commit then waits only for what is still in flight.
  state.env.StartWriteBack(state.temporary, start, total);
  return true;
}

void AtomicReplaceFile::FlushWritten() {
  State& state = *m_state;
  if (state.temporary == kNoFile || state.committed) return;
  // Its result does not matter: Commit's sync reports any failure.
  state.env.Sync(state.temporary, SyncMode::kData);
}

AtomicReplaceFile::Result AtomicReplaceFile::KeepReplaced(const std::u16string& suffix,
                                                          std::u16string* kept) {
  State& state = *m_state;
  Env& env = state.env;
  for (unsigned attempt = 0; attempt < kKeepAttempts; ++attempt) {
    std::u16string candidate = state.targetPath + suffix;
    if (attempt > 0) {
      for (const char digit : std::to_string(attempt)) candidate += char16_t(digit);
    }
    int error = env.Link(state.targetPath, candidate);
    // Without hard links (or the right to make one) a copy keeps the bytes.
    if (error != 0 && error != EEXIST) error = CopyTarget(candidate);
    if (error == EEXIST) continue;
    if (error != 0) {
      return {Outcome::kRefused, error, "the replaced file cannot be kept"};
    }
    *kept = candidate;
    return {};
  }
  return {Outcome::kRefused, EEXIST, "no name is free to keep the replaced file"};
}

int AtomicReplaceFile::CopyTarget(const std::u16string& copy) {
  State& state = *m_state;
  Env& env = state.env;
  FileHandle in = kNoFile;
  int error = env.Open(state.targetPath, OpenMode::kReadExisting, 0, &in);
  if (error != 0) return error;
  FileHandle out = kNoFile;
  error = env.Open(copy, OpenMode::kCreateNew, kPrivatePermissions, &out);
  if (error != 0) {
    env.Close(in);
    return error;
  }
  std::array<unsigned char, size_t{64} * 1024> buffer;
  for (;;) {
    size_t got = 0;
    error = env.Read(in, buffer.data(), buffer.size(), &got);
    if (error != 0 || got == 0) break;
    for (size_t done = 0; done < got && error == 0;) {
      size_t put = 0;
      error = env.Write(out, buffer.data() + done, got - done, &put);
      if (error == 0 && put == 0) error = EIO;
      done += put;
    }
    if (error != 0) break;
  }
  if (error == 0) error = env.SetPermissions(out, state.targetInfo.permissions);
  if (error == 0) error = env.Sync(out, SyncMode::kAll);
  const int closed = env.Close(out);
  if (error == 0) error = closed;
  env.Close(in);
  // EEXIST would read as "name taken": report the copy's failure as such.
  if (error == EEXIST) error = EIO;
  if (error != 0) env.Unlink(copy);
  return error;
}

AtomicReplaceFile::Result AtomicReplaceFile::Commit(
    const std::u16string& keepReplacedAs) {
  State& state = *m_state;
  Env& env = state.env;
  if (state.temporary == kNoFile || state.committed) {
    return {Outcome::kFailed, EBADF, "the temporary file is not open"};
  }
  if (state.writeError != 0) {
    return {Outcome::kFailed, state.writeError, "the temporary file cannot be written"};
  }
  int error = env.Sync(state.temporary, SyncMode::kAll);
  if (error != 0) {
    return {Outcome::kFailed, error, "the temporary file cannot be flushed to the disk"};
  }
  error = env.Status(state.temporary, &state.written);
  if (error != 0) {
    return {Outcome::kFailed, error, "the temporary file cannot be examined"};
  }
  // close() may report a delayed write error, so it comes before the rename;
  // the duplicate keeps the file locked until it has its final name.
  error = env.Duplicate(state.temporary, &state.temporaryLock);
  if (error != 0) {
    return {Outcome::kFailed, error, "the temporary file cannot stay locked"};
  }
  error = env.Close(state.temporary);
  state.temporary = kNoFile;
  if (error != 0) {
    return {Outcome::kFailed, error, "the temporary file cannot be closed"};
  }

  std::u16string kept;
  if (!keepReplacedAs.empty() && state.targetExists) {
    const Result keep = KeepReplaced(keepReplacedAs, &kept);
    if (keep.outcome != Outcome::kDone) return keep;
  }
  // A target that Begin did not find may have been made meanwhile by someone
  // else; it is never replaced.
  error = env.Rename(state.temporaryPath, state.targetPath,
                     state.targetExists ? RenameMode::kReplace : RenameMode::kNoReplace);
  if (error != 0) {
    if (!kept.empty()) env.Unlink(kept);
    return Failed(error, "the temporary file cannot be renamed over the target");
  }
  state.committed = true;
  env.Close(state.temporaryLock);
  state.temporaryLock = kNoFile;

  // Makes the rename itself durable. Its failure is not reported: the new
  // file is in place and whole, every reader sees it, and the caller must not
  // be told that the previous version stays. A crash before the folder
  // reaches the disk may bring back the previous version, also whole, as a
  // crash just before the save would.
  env.SyncFolder(state.folder);
  return {};
}

}  // namespace NrvPlatform
