/*
 * Puts an Env between the library and the default one, so that a test can count, fail, delay or
 * cut short the calls that pass. Nearly every method first hands its kind and path to Check, which
 * counts the call, weighs it against the step limits and the rules, and returns an error to report
 * or 0 to go on to m_base. Calls on a handle find their path in m_paths, which Open and Duplicate
 * fill and Close empties. One mutex guards the counters, rules and paths; it is never held while
 * an action or a call of m_base runs.
 */
#include "tests/support/FaultEnv.h"

#include <errno.h>

#include <cstdlib>
#include <utility>

#include "tests/support/TestFiles.h"

namespace rvtest {

using NrvPlatform::FileHandle;

// There is no default case, so a compiler that checks switches over enums can point out a Call
// added without a name. The "?" is reached only by a value outside the enum.
const char* CallName(Call call) {
  switch (call) {
    case Call::kGetFileStatus:
      return "GetFileStatus";
    case Call::kPathExists:
      return "PathExists";
    case Call::kMatchesAnyEntry:
      return "MatchesAnyEntry";
    case Call::kMakeDirectory:
      return "MakeDirectory";
    case Call::kCopyFileExclusive:
      return "CopyFileExclusive";
    case Call::kIsReadOnly:
      return "IsReadOnly";
    case Call::kMakeWritable:
      return "MakeWritable";
    case Call::kRemoveFile:
      return "RemoveFile";
    case Call::kRenameNoReplace:
      return "RenameNoReplace";
    case Call::kOpen:
      return "Open";
    case Call::kCreate:
      return "Create";
    case Call::kTryLock:
      return "TryLock";
    case Call::kRead:
      return "Read";
    case Call::kWrite:
      return "Write";
    case Call::kStartWriteBack:
      return "StartWriteBack";
    case Call::kSync:
      return "Sync";
    case Call::kSyncData:
      return "SyncData";
    case Call::kDuplicate:
      return "Duplicate";
    case Call::kClose:
      return "Close";
    case Call::kSetPermissions:
      return "SetPermissions";
    case Call::kSetOwner:
      return "SetOwner";
    case Call::kStatus:
      return "Status";
    case Call::kPathStatus:
      return "PathStatus";
    case Call::kCheckWriteAccess:
      return "CheckWriteAccess";
    case Call::kRename:
      return "Rename";
    case Call::kLink:
      return "Link";
    case Call::kUnlink:
      return "Unlink";
    case Call::kSyncFolder:
      return "SyncFolder";
    case Call::kListFolder:
      return "ListFolder";
    case Call::kRemoveFolder:
      return "RemoveFolder";
    case Call::kOpenFolder:
      return "OpenFolder";
    case Call::kEntryStatus:
      return "EntryStatus";
  }
  return "?";
}

// m_scope is declared last in the class, so it is built after the mutex, rules and maps that Check
// needs, and destroyed before them. Keep it last, or calls could arrive while that state is not
// there.
FaultEnv::FaultEnv() : m_base(NrvPlatform::DefaultEnv()), m_scope(*this) {}

FaultEnv::~FaultEnv() = default;

// A rule starts with seen at 0, so calls made before it was added do not count towards nth. An
// empty pathPart matches each path. An error of 0 makes a rule that counts but fails nothing, as
// Check takes 0 for "go on".
void FaultEnv::Fail(Call call, int error, int nth, const std::u16string& pathPart,
                    bool every) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  Rule rule;
  rule.call = call;
  rule.nth = nth;
  rule.pathPart = NativePath16(pathPart);
  rule.every = every;
  rule.error = error;
  m_rules.push_back(std::move(rule));
}

void FaultEnv::ExitAt(Call call, int status, int nth, const std::u16string& pathPart) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  Rule rule;
  rule.call = call;
  rule.nth = nth;
  rule.pathPart = NativePath16(pathPart);
  // Check exits for a status of 0 or more; a negative one leaves the rule without effect.
  rule.exitStatus = status;
  m_rules.push_back(std::move(rule));
}

// The rule keeps error 0 and exitStatus -1, so by itself it lets the call go on once the action
// has run.
void FaultEnv::Before(Call call, std::function<void()> action, int nth,
                      const std::u16string& pathPart) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  Rule rule;
  rule.call = call;
  rule.nth = nth;
  rule.pathPart = NativePath16(pathPart);
  rule.action = std::move(action);
  m_rules.push_back(std::move(rule));
}

int FaultEnv::Calls(Call call) const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  const auto found = m_calls.find(call);
  // A kind that was not called yet has no entry and counts as 0. Calls that were failed are
  // included, since Check counts before it decides.
  return found == m_calls.end() ? 0 : found->second;
}

void FaultEnv::ExitAtStep(int k, int status) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  // Compared for equality with m_steps, which runs from the construction of this object: after 5
  // steps, a k of 5 or less is not met any more. A second call replaces the first k.
  m_exitStep = k;
  m_exitStatus = status;
}

void FaultEnv::FailAtStep(int k, int error) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  // Kept apart from the exit step, so both can be set; if they name the same step, the exit comes
  // first in Check.
  m_failStep = k;
  m_failError = error;
}

int FaultEnv::Steps() const {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return m_steps;
}

namespace {

// Decides what m_steps counts, and so which call a given k stands for: adding a kind here shifts
// the numbers of the steps after it. Creating a file is a step and opening one is not, which is
// why Open tells the two apart.
bool ChangesDisk(Call call) {
  switch (call) {
    case Call::kMakeDirectory:
    case Call::kCopyFileExclusive:
    case Call::kMakeWritable:
    case Call::kRemoveFile:
    case Call::kRenameNoReplace:
    case Call::kCreate:
    case Call::kWrite:
    case Call::kSync:
    case Call::kSyncData:
    case Call::kSetPermissions:
    case Call::kSetOwner:
    case Call::kRename:
    case Call::kLink:
    case Call::kUnlink:
    case Call::kSyncFolder:
      return true;
    default:
      return false;
  }
}

}  // namespace

int FaultEnv::Check(Call call, const std::u16string& path) {
  // Actions are copied out of the rules, because they run after the lock is released and may
  // themselves add rules, which can move the elements of m_rules.
  std::vector<std::function<void()>> actions;
  int error = 0;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    ++m_calls[call];
    if (ChangesDisk(call)) {
      ++m_steps;
      // std::_Exit runs no destructors and flushes no streams, so the process stops much as in a
      // crash: the steps before this one were passed on, this one is not made.
      if (m_steps == m_exitStep) std::_Exit(m_exitStatus);
      if (m_steps == m_failStep) error = m_failError;
    }
    // The rules are gone through even if the step has already failed, so that their seen counts
    // stay right and their actions run.
    for (Rule& rule : m_rules) {
      if (rule.call != call || path.find(rule.pathPart) == std::u16string::npos) continue;
      ++rule.seen;
      // With nth 2, a plain rule acts on the 2nd match alone; with every set it acts on the 2nd,
      // 3rd, 4th and so on.
      if (rule.seen != rule.nth && !(rule.every && rule.seen > rule.nth)) continue;
      if (rule.exitStatus >= 0) std::_Exit(rule.exitStatus);
      if (rule.action) actions.push_back(rule.action);
      // The first error found stands: that of FailAtStep before that of a rule, and an earlier
      // rule before a later one.
      if (rule.error != 0 && error == 0) error = rule.error;
    }
  }
  // Outside the lock: an action may use the file system through this Env.
  for (const auto& action : actions) action();
  // Returned after the actions have run, so an action set with Before runs even if the call is
  // then failed.
  return error;
}

// The lookup has its own locked block, since the other Check takes the same mutex, which is not
// recursive. A handle that is not in m_paths gets an empty path and so meets only rules with an
// empty pathPart.
int FaultEnv::Check(Call call, FileHandle file) {
  std::u16string path;
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_paths.find(file);
    if (found != m_paths.end()) path = found->second;
  }
  return Check(call, path);
}

// ---- File operations ------------------------------------------------------

#define RVTEST_FAIL_BOOL(call, path)         \
  if (const int error = Check(call, path)) { \
    errno = error;                           \
    return false;                            \
  }

// For the calls that return bool, the macro puts the injected error into errno and returns false
// before m_base is reached; *status is then left as it was.
bool FaultEnv::GetFileStatus(const std::u16string& path,
                             NrvPlatform::FileStatus* status) {
  RVTEST_FAIL_BOOL(Call::kGetFileStatus, path);
  return m_base.GetFileStatus(path, status);
}

// An injected failure looks like a missing path, apart from errno.
bool FaultEnv::PathExists(const std::u16string& path) {
  RVTEST_FAIL_BOOL(Call::kPathExists, path);
  return m_base.PathExists(path);
}

bool FaultEnv::MatchesAnyEntry(const std::u16string& pattern) {
  RVTEST_FAIL_BOOL(Call::kMatchesAnyEntry, pattern);
  return m_base.MatchesAnyEntry(pattern);
}

bool FaultEnv::MakeDirectory(const std::u16string& path) {
  RVTEST_FAIL_BOOL(Call::kMakeDirectory, path);
  return m_base.MakeDirectory(path);
}

bool FaultEnv::CopyFileExclusive(const std::u16string& source,
                                 const std::u16string& target) {
  // Rules are matched against the target, not the source.
  RVTEST_FAIL_BOOL(Call::kCopyFileExclusive, target);
  return m_base.CopyFileExclusive(source, target);
}

bool FaultEnv::IsReadOnly(const std::u16string& path) {
  RVTEST_FAIL_BOOL(Call::kIsReadOnly, path);
  return m_base.IsReadOnly(path);
}

bool FaultEnv::MakeWritable(const std::u16string& path) {
  RVTEST_FAIL_BOOL(Call::kMakeWritable, path);
  return m_base.MakeWritable(path);
}

bool FaultEnv::RemoveFile(const std::u16string& path) {
  RVTEST_FAIL_BOOL(Call::kRemoveFile, path);
  return m_base.RemoveFile(path);
}

bool FaultEnv::RenameNoReplace(const std::u16string& oldPath,
                               const std::u16string& newPath) {
  // Matched by the old path, unlike Rename, which is matched by the new one.
  RVTEST_FAIL_BOOL(Call::kRenameNoReplace, oldPath);
  return m_base.RenameNoReplace(oldPath, newPath);
}

#undef RVTEST_FAIL_BOOL

// ---- Primitive calls --------------------------------------------------------

int FaultEnv::Open(const std::u16string& path, NrvPlatform::OpenMode mode,
                   uint32_t permissions, FileHandle* file) {
  *file = NrvPlatform::kNoFile;
  // Only kCreateNew counts as kCreate, and so as a durable step; each other mode is kOpen, even if
  // it is opened for writing.
  const Call call =
      mode == NrvPlatform::OpenMode::kCreateNew ? Call::kCreate : Call::kOpen;
  if (const int error = Check(call, path)) return error;
  const int error = m_base.Open(path, mode, permissions, file);
  if (error == 0) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded only on success, for the later calls on the handle. Assignment replaces an entry
    // left under a handle value that is used again.
    m_paths[*file] = path;
  }
  return error;
}

int FaultEnv::TryLock(FileHandle file, NrvPlatform::LockMode mode) {
  if (const int error = Check(Call::kTryLock, file)) return error;
  return m_base.TryLock(file, mode);
}

int FaultEnv::Read(FileHandle file, void* buffer, size_t size, size_t* count) {
  *count = 0;
  if (const int error = Check(Call::kRead, file)) return error;
  return m_base.Read(file, buffer, size, count);
}

int FaultEnv::Write(FileHandle file, const void* data, size_t size, size_t* count) {
  *count = 0;
  // An injected failure writes nothing and leaves *count at 0. One call is one step, whatever its
  // size.
  if (const int error = Check(Call::kWrite, file)) return error;
  return m_base.Write(file, data, size, count);
}

void FaultEnv::StartWriteBack(FileHandle file, uint64_t offset, uint64_t size) {
  // There is no result to carry an error, so a Fail rule changes nothing here; counting, actions
  // and exits still work.
  Check(Call::kStartWriteBack, file);
  m_base.StartWriteBack(file, offset, size);
}

int FaultEnv::Sync(FileHandle file, NrvPlatform::SyncMode mode) {
  // A rule for kSync does not match a data sync, nor the other way round; both are durable steps.
  const Call call = mode == NrvPlatform::SyncMode::kData ? Call::kSyncData : Call::kSync;
  if (const int error = Check(call, file)) return error;
  return m_base.Sync(file, mode);
}

int FaultEnv::Duplicate(FileHandle file, FileHandle* copy) {
  *copy = NrvPlatform::kNoFile;
  if (const int error = Check(Call::kDuplicate, file)) return error;
  const int error = m_base.Duplicate(file, copy);
  if (error == 0) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The copy takes over the path, so rules go on matching through it after the first handle is
    // closed. If the first one is unknown, both get an empty path.
    m_paths[*copy] = m_paths[file];
  }
  return error;
}

int FaultEnv::Close(FileHandle file) {
  // Asked before the entry is erased, as rules for kClose need the path.
  const int injected = Check(Call::kClose, file);
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Erased before the real close: once that is done, another thread's Open may get the same
    // handle value, and its new entry would be lost.
    m_paths.erase(file);
  }
  // A close always releases the handle, as the real one does.
  const int error = m_base.Close(file);
  return injected != 0 ? injected : error;
}

int FaultEnv::SetPermissions(FileHandle file, uint32_t permissions) {
  if (const int error = Check(Call::kSetPermissions, file)) return error;
  return m_base.SetPermissions(file, permissions);
}

int FaultEnv::SetOwner(FileHandle file, uint32_t owner, uint32_t group) {
  if (const int error = Check(Call::kSetOwner, file)) return error;
  return m_base.SetOwner(file, owner, group);
}

int FaultEnv::Status(FileHandle file, NrvPlatform::FileInfo* info) {
  if (const int error = Check(Call::kStatus, file)) return error;
  return m_base.Status(file, info);
}

int FaultEnv::PathStatus(const std::u16string& path, NrvPlatform::FileInfo* info) {
  if (const int error = Check(Call::kPathStatus, path)) return error;
  return m_base.PathStatus(path, info);
}

int FaultEnv::CheckWriteAccess(const std::u16string& path) {
  if (const int error = Check(Call::kCheckWriteAccess, path)) return error;
  return m_base.CheckWriteAccess(path);
}

int FaultEnv::Rename(const std::u16string& oldPath, const std::u16string& newPath,
                     NrvPlatform::RenameMode mode) {
  // Matched by the name the file is to get, as in Link; a rule on oldPath alone does not act.
  if (const int error = Check(Call::kRename, newPath)) return error;
  return m_base.Rename(oldPath, newPath, mode);
}

int FaultEnv::Link(const std::u16string& existing, const std::u16string& newPath) {
  if (const int error = Check(Call::kLink, newPath)) return error;
  return m_base.Link(existing, newPath);
}

int FaultEnv::Unlink(const std::u16string& path) {
  if (const int error = Check(Call::kUnlink, path)) return error;
  return m_base.Unlink(path);
}

int FaultEnv::SyncFolder(const std::u16string& path) {
  if (const int error = Check(Call::kSyncFolder, path)) return error;
  return m_base.SyncFolder(path);
}

int FaultEnv::ListFolder(const std::u16string& path, std::vector<std::u16string>* names) {
  if (const int error = Check(Call::kListFolder, path)) return error;
  return m_base.ListFolder(path, names);
}

int FaultEnv::RemoveFolder(const std::u16string& path) {
  if (const int error = Check(Call::kRemoveFolder, path)) return error;
  return m_base.RemoveFolder(path);
}

// Has no Call of its own, so it is neither counted nor failed.
uint32_t FaultEnv::EffectiveUserId() { return m_base.EffectiveUserId(); }

namespace {

// Builds the path that rules see for an entry of an open folder: with "/" as separator, "a" and
// "b" give "a/b", "a/" and "b" give the same, and an empty folder path gives "b".
std::u16string EntryPath(const std::u16string& folderPath, const std::u16string& name) {
  std::u16string path = folderPath;
  if (!path.empty() && path.back() != NrvPlatform::kPathSeparator) {
    path += NrvPlatform::kPathSeparator;
  }
  return path + name;
}

}  // namespace

int FaultEnv::OpenFolderBeneath(const std::u16string& root, const std::u16string& path,
                                FileHandle* folder) {
  *folder = NrvPlatform::kNoFile;
  // Rules see path, not root. The handle is not put into m_paths, so the folder calls below pass
  // the folder's path along where they have it.
  if (const int error = Check(Call::kOpenFolder, path)) return error;
  return m_base.OpenFolderBeneath(root, path, folder);
}

// Not counted as kClose, and no rule can act on it.
void FaultEnv::CloseFolder(FileHandle folder) { m_base.CloseFolder(folder); }

int FaultEnv::FolderStatus(FileHandle folder, const std::u16string& folderPath,
                           NrvPlatform::FileInfo* info) {
  if (const int error = Check(Call::kStatus, folderPath)) return error;
  return m_base.FolderStatus(folder, folderPath, info);
}

int FaultEnv::FolderLocation(FileHandle folder, std::string* location) {
  // Only the handle is known here, and opening a folder records no path for it, so a rule for
  // kStatus with a pathPart is not expected to match.
  if (const int error = Check(Call::kStatus, folder)) return error;
  return m_base.FolderLocation(folder, location);
}

int FaultEnv::EntryStatus(FileHandle folder, const std::u16string& folderPath,
                          const std::u16string& name, NrvPlatform::FileInfo* info) {
  if (const int error = Check(Call::kEntryStatus, EntryPath(folderPath, name))) {
    return error;
  }
  return m_base.EntryStatus(folder, folderPath, name, info);
}

int FaultEnv::UnlinkEntry(FileHandle folder, const std::u16string& folderPath,
                          const std::u16string& name) {
  // Counts as a durable step just as Unlink does, so step numbers do not depend on which of the
  // two the library uses.
  if (const int error = Check(Call::kUnlink, EntryPath(folderPath, name))) return error;
  return m_base.UnlinkEntry(folder, folderPath, name);
}

bool FaultEnv::CopyFileIntoFolder(const std::u16string& source, FileHandle folder,
                                  const std::u16string& folderPath,
                                  const std::u16string& name) {
  // Reports through errno and false like CopyFileExclusive, whose kind it shares.
  if (const int error = Check(Call::kCopyFileExclusive, EntryPath(folderPath, name))) {
    errno = error;
    return false;
  }
  return m_base.CopyFileIntoFolder(source, folder, folderPath, name);
}

int FaultEnv::MakeEntryWritable(FileHandle folder, const std::u16string& folderPath,
                                const std::u16string& name) {
  // Returns the error itself, whereas MakeWritable, of the same kind, leaves it in errno.
  if (const int error = Check(Call::kMakeWritable, EntryPath(folderPath, name))) {
    return error;
  }
  return m_base.MakeEntryWritable(folder, folderPath, name);
}

}  // namespace rvtest
