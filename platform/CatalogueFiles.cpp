// Catalogue loads and saves, built on the primitive calls of the Env in
// force: the same code on every platform decides what each result means.
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Env.h"
#include "platform/Platform.h"
#include "platform/RemovalRights.h"
#include "platform/TemporaryNames.h"

namespace NrvPlatform {
namespace {

constexpr uint32_t kOwnerWrite = internal::kOwnerWriteBit;
constexpr uint32_t kSticky = internal::kStickyBit;
constexpr uint32_t kPrivileged = internal::kPrivilegedUser;
constexpr uint32_t kNewFilePermissions = 0666;  // less the process's mask
constexpr uint32_t kPrivatePermissions = 0600;  // until the target's are set
constexpr unsigned kOpenAttempts = 3;
constexpr unsigned kTemporaryAttempts = 100;
constexpr unsigned kKeepAttempts = 1000;

const std::u16string kSaveTemporaryInfix(kSaveInfix);
const std::u16string kCommitTemporaryInfix(kCommitInfix);
const std::u16string kTemporaryEnd(kTemporarySuffix);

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

// ".<target><infix><hex>.tmp", and nothing else.
bool IsTemporaryOf(const std::u16string& entry, const std::u16string& target,
                   TemporaryKind wanted) {
  std::u16string_view of;
  return TemporaryKindOf(std::u16string_view(entry), &of) == wanted && of == target;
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
    if (created && !committed && !keepTemporary) {
      env.Unlink(temporaryPath);
      if (!kept.empty()) env.Unlink(kept);
    }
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
  std::u16string commitRecord;  // set for the files of a project commit
  std::u16string kept;          // the replaced file's second name, once made
  FileHandle target = kNoFile;  // holds the lock on an existing target
  FileHandle temporary = kNoFile;
  // Keeps the temporary file locked after its handle is closed for good.
  FileHandle temporaryLock = kNoFile;
  bool targetExists = false;
  bool created = false;
  bool committed = false;
  bool prepared = false;
  bool keepTemporary = false;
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
const std::u16string& AtomicReplaceFile::TemporaryPath() const {
  return m_state->temporaryPath;
}
const std::u16string& AtomicReplaceFile::Folder() const { return m_state->folder; }
void AtomicReplaceFile::KeepTemporary() { m_state->keepTemporary = true; }

std::unique_ptr<AtomicReplaceFile> AtomicReplaceFile::Begin(
    const std::u16string& path, const std::u16string& commitRecord) {
  auto state = std::make_unique<State>(CurrentEnv());
  Env& env = state->env;
  state->commitRecord = commitRecord;
  const std::u16string::size_type separator = path.find_last_of(kPathSeparators);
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
    const std::u16string candidate =
        state.prefix + u"." + state.name +
        (state.commitRecord.empty() ? kSaveTemporaryInfix : kCommitTemporaryInfix) +
        UniqueHex() + kTemporaryEnd;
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
    const bool ofCommit = IsTemporaryOf(name, state.name, TemporaryKind::kCommit);
    // Only a commit knows its intent record; a single save leaves them all.
    if (ofCommit && state.commitRecord.empty()) continue;
    if (!ofCommit && !IsTemporaryOf(name, state.name, TemporaryKind::kSave)) continue;
    const std::u16string path = state.prefix + name;
    if (path == state.temporaryPath) continue;
    FileHandle file = kNoFile;
    if (OpenToLock(env, path, &file) != 0) continue;
    // A save still running holds its lock: only the dead ones' files go.
    // A stopped commit's file stays while an intent record may name it; with
    // this lock held, no commit can name it later.
    if (env.TryLock(file, LockMode::kExclusive) == 0 && NamesFile(env, path, file) &&
        (!ofCommit || !env.PathExists(state.commitRecord))) {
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
  const Result prepared = Prepare(keepReplacedAs);
  if (prepared.outcome != Outcome::kDone) return prepared;
  return Install();
}

AtomicReplaceFile::Result AtomicReplaceFile::Prepare(
    const std::u16string& keepReplacedAs) {
  State& state = *m_state;
  Env& env = state.env;
  if (state.temporary == kNoFile || state.committed || state.prepared) {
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

  if (!keepReplacedAs.empty() && state.targetExists) {
    const Result keep = KeepReplaced(keepReplacedAs, &state.kept);
    if (keep.outcome != Outcome::kDone) return keep;
  }
  state.prepared = true;
  return {};
}

AtomicReplaceFile::Result AtomicReplaceFile::Install(bool syncFolder) {
  State& state = *m_state;
  Env& env = state.env;
  if (!state.prepared || state.committed) {
    return {Outcome::kFailed, EBADF, "the temporary file is not prepared"};
  }
  // A target that Begin did not find may have been made meanwhile by someone
  // else; it is never replaced.
  const int error =
      env.Rename(state.temporaryPath, state.targetPath,
                 state.targetExists ? RenameMode::kReplace : RenameMode::kNoReplace);
  if (error != 0)
    return Failed(error, "the temporary file cannot be renamed over the target");
  state.committed = true;
  env.Close(state.temporaryLock);
  state.temporaryLock = kNoFile;

  // Makes the rename itself durable. Its failure is not reported: the new
  // file is in place and whole, every reader sees it, and the caller must not
  // be told that the previous version stays. A crash before the folder
  // reaches the disk may bring back the previous version, also whole, as a
  // crash just before the save would.
  if (syncFolder) env.SyncFolder(state.folder);
  return {};
}

// ---- Project commits ----------------------------------------------------

namespace {

// The folder part of path, for listing and flushing ("." when none).
std::u16string FolderOf(const std::u16string& path) {
  const std::u16string::size_type separator = path.find_last_of(kPathSeparators);
  if (separator == std::u16string::npos) return u".";
  if (separator == 0) return path.substr(0, 1);
  return path.substr(0, separator);
}

// Removes the ".<name>.rvcommit-<hex>.tmp" files beside target that no
// process holds locked, but keep.
void RemoveUnlockedCommitFiles(Env& env, const std::u16string& target,
                               const std::u16string& keep) {
  const std::u16string::size_type separator = target.find_last_of(kPathSeparators);
  const std::u16string prefix =
      separator == std::u16string::npos ? u"" : target.substr(0, separator + 1);
  const std::u16string name = target.substr(prefix.size());
  std::vector<std::u16string> names;
  if (env.ListFolder(FolderOf(target), &names) != 0) return;
  for (const std::u16string& entry : names) {
    const std::u16string other = prefix + entry;
    if (!IsTemporaryOf(entry, name, TemporaryKind::kCommit) || other == keep) continue;
    FileHandle left = kNoFile;
    if (OpenToLock(env, other, &left) != 0) continue;
    if (env.TryLock(left, LockMode::kExclusive) == 0 && NamesFile(env, other, left)) {
      env.Unlink(other);
    }
    env.Close(left);
  }
}

}  // namespace

void RemoveStoppedCommitFiles(const std::u16string& target,
                              const std::u16string& recordPath) {
  Env& env = CurrentEnv();
  // A record may name the new versions of catalogues; its own temporaries
  // no record ever names.
  if (target != recordPath && env.PathExists(recordPath)) return;
  RemoveUnlockedCommitFiles(env, target, u"");
}

CommitRecord::CommitRecord(Env& env, FileHandle handle, std::u16string path)
    : m_env(env), m_handle(handle), m_path(std::move(path)) {}

CommitRecord::~CommitRecord() { m_env.Close(m_handle); }

AtomicReplaceFile::Result CommitRecord::Create(const std::u16string& path,
                                               const std::vector<uint8_t>& bytes,
                                               std::unique_ptr<CommitRecord>* record) {
  Env& env = CurrentEnv();
  const std::u16string::size_type separator = path.find_last_of(kPathSeparators);
  const std::u16string prefix =
      separator == std::u16string::npos ? u"" : path.substr(0, separator + 1);
  const std::u16string name = path.substr(prefix.size());
  FileHandle file = kNoFile;
  std::u16string temporary;
  int error = 0;
  for (unsigned attempt = 0; attempt < kTemporaryAttempts && file == kNoFile; ++attempt) {
    temporary = prefix;
    temporary += u'.';
    temporary += name;
    temporary += kCommitTemporaryInfix;
    temporary += UniqueHex();
    temporary += kTemporarySuffix;
    const int opened =
        env.Open(temporary, OpenMode::kCreateNew, kNewFilePermissions, &file);
    if (opened == EEXIST) continue;
    if (opened != 0) return Failed(opened, "the commit record cannot be created");
    // Taken before the record has its name, so that no other process ever
    // finds the record unlocked while this commit lives. Another process may
    // have locked (and removed) it as a left-over before this one locked it;
    // that name is then given up.
    error = env.TryLock(file, LockMode::kExclusive);
    if (error == 0 && !NamesFile(env, temporary, file)) {
      env.Close(file);
      file = kNoFile;
    }
  }
  if (file == kNoFile) {
    return {AtomicReplaceFile::Outcome::kFailed, EEXIST, "no temporary name is free"};
  }
  const char* step = "the commit record cannot be locked";
  // What commits stopped before their record had its name left behind:
  // nothing ever names those files, and a live commit holds its own locked.
  if (error == 0) RemoveUnlockedCommitFiles(env, path, temporary);
  for (size_t done = 0; error == 0 && done < bytes.size();) {
    size_t put = 0;
    error = env.Write(file, bytes.data() + done, bytes.size() - done, &put);
    if (error == 0 && put == 0) error = EIO;
    done += put;
    step = "the commit record cannot be written";
  }
  if (error == 0) {
    error = env.Sync(file, SyncMode::kAll);
    step = "the commit record cannot be flushed to the disk";
  }
  bool named = false;
  if (error == 0) {
    error = env.Rename(temporary, path, RenameMode::kNoReplace);
    step = "another commit of the project is under way";
    named = error == 0;
  }
  if (error == 0) {
    error = env.SyncFolder(FolderOf(path));
    step = "the commit record cannot be flushed to the disk";
  }
  if (error != 0) {
    env.Unlink(named ? path : temporary);
    if (named) env.SyncFolder(FolderOf(path));
    env.Close(file);
    // A taken name is a refusal: another commit holds it.
    if (error == EEXIST) return {AtomicReplaceFile::Outcome::kRefused, error, step};
    return {AtomicReplaceFile::Outcome::kFailed, error, step};
  }
  try {
    record->reset(new CommitRecord(env, file, path));
  } catch (...) {
    env.Unlink(path);
    env.Close(file);
    return {AtomicReplaceFile::Outcome::kFailed, ENOMEM, "out of memory"};
  }
  return {};
}

std::unique_ptr<CommitRecord> CommitRecord::Claim(const std::u16string& path,
                                                  unsigned waitMilliseconds,
                                                  std::vector<uint8_t>* bytes,
                                                  bool* found) {
  Env& env = CurrentEnv();
  *found = false;
  // Missing is the common case: one stat and nothing else.
  FileInfo info;
  if (env.PathStatus(path, &info) != 0) return nullptr;
  *found = true;
  FileHandle file = kNoFile;
  if (env.Open(path, OpenMode::kReadExisting, 0, &file) != 0) {
    *found = env.PathStatus(path, &info) == 0;
    return nullptr;
  }
  constexpr unsigned kPause = 10;
  int error = env.TryLock(file, LockMode::kExclusive);
  for (unsigned waited = 0; error != 0 && waited < waitMilliseconds; waited += kPause) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPause));
    error = env.TryLock(file, LockMode::kExclusive);
  }
  // Held by a live commit, or completed and removed by another process.
  if (error != 0 || !NamesFile(env, path, file)) {
    env.Close(file);
    *found = error != 0;
    return nullptr;
  }
  std::array<unsigned char, 4096> buffer;
  for (;;) {
    size_t got = 0;
    error = env.Read(file, buffer.data(), buffer.size(), &got);
    if (error != 0 || got == 0) break;
    bytes->insert(bytes->end(), buffer.data(), buffer.data() + got);
  }
  if (error != 0) {
    env.Close(file);
    return nullptr;
  }
  try {
    return std::unique_ptr<CommitRecord>(new CommitRecord(env, file, path));
  } catch (...) {
    env.Close(file);
    return nullptr;
  }
}

int CommitRecord::Remove() {
  const int error = m_env.Unlink(m_path);
  if (error != 0) return error;
  return m_env.SyncFolder(FolderOf(m_path));
}

int LinkFile(const std::u16string& existing, const std::u16string& newPath) {
  return CurrentEnv().Link(existing, newPath);
}

int InstallFile(const std::u16string& temporary, const std::u16string& target) {
  return CurrentEnv().Rename(temporary, target, RenameMode::kReplace);
}

int UnlinkFile(const std::u16string& path) { return CurrentEnv().Unlink(path); }

int SyncFolder(const std::u16string& folder) { return CurrentEnv().SyncFolder(folder); }

bool SameFile(const std::u16string& a, const std::u16string& b) {
  Env& env = CurrentEnv();
  FileInfo first;
  FileInfo second;
  return env.PathStatus(a, &first) == 0 && env.PathStatus(b, &second) == 0 &&
         SameFile(first, second);
}

int CheckRemovable(const std::u16string& path, bool clearReadOnly) {
  Env& env = CurrentEnv();
  const std::u16string folderPath = FolderOf(path);
  FileInfo folder;
  int error = env.PathStatus(folderPath, &folder);
  if (error == 0) error = env.CheckWriteAccess(folderPath);
  if (error != 0) return error;
  FileInfo file;
  error = env.PathStatus(path, &file);
  // A link that leads nowhere can still be removed.
  if (error == ENOENT) return 0;
  if (error != 0) return error;
  return internal::RemovalAllowed(folder, file, env.EffectiveUserId(), clearReadOnly);
}

int CheckCreatable(const std::u16string& path) {
  Env& env = CurrentEnv();
  if (env.PathExists(path)) return EEXIST;
  return env.CheckWriteAccess(FolderOf(path));
}

}  // namespace NrvPlatform
