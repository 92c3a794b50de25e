// An Env that fails chosen calls of the real one, or ends the process at
// them, for tests of what the library makes of each failure.
//
// Example:
//
//   rvtest::FaultEnv env;  // in force until it goes
//   env.Fail(rvtest::Call::kSync, ENOSPC);
//   EXPECT_THROW(CrvCatalogueFile::Save(path, body), CrvArchiveException);
//
// Durable steps are the calls that change the disk: creating, writing,
// syncing, renaming, linking, unlinking, removing and copying files, creating
// and syncing folders, changing permissions and owners. They are counted
// across all kinds, so that a test can end or fail an operation at each of
// them in turn (StepRunner.h does).
#ifndef RVRESOURCE_TESTS_SUPPORT_FAULT_ENV_H_
#define RVRESOURCE_TESTS_SUPPORT_FAULT_ENV_H_

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Env.h"

namespace rvtest {

// The calls of an Env; opening splits into opening an existing file and
// creating a new one.
enum class Call {
  kGetFileStatus,
  kPathExists,
  kMatchesAnyEntry,
  kMakeDirectory,
  kCopyFileExclusive,
  kIsReadOnly,
  kMakeWritable,
  kRemoveFile,
  kRenameNoReplace,
  kOpen,
  kCreate,
  kTryLock,
  kRead,
  kWrite,
  kStartWriteBack,
  kSync,
  kSyncData,
  kDuplicate,
  kClose,
  kSetPermissions,
  kSetOwner,
  kStatus,
  kPathStatus,
  kCheckWriteAccess,
  kRename,
  kLink,
  kUnlink,
  kSyncFolder,
  kListFolder,
  kRemoveFolder,
  kOpenFolder,
  kEntryStatus,
};
// The last of the calls, for a loop over all of them.
constexpr Call kLastCall = Call::kEntryStatus;

const char* CallName(Call call);

class FaultEnv : public NrvPlatform::Env {
 public:
  // Wraps the default Env and puts itself in force until destroyed.
  FaultEnv();
  ~FaultEnv() override;

  // Rules count the calls whose path (for a file handle: the path it was
  // opened with) holds pathPart, written with "/" on every platform; the nth
  // of them (from 1) is acted on.
  // Fails that call with error; with every set, each later one as well.
  void Fail(Call call, int error, int nth = 1, const std::u16string& pathPart = u"",
            bool every = false);
  // Ends the process with _exit(status) instead of making that call.
  void ExitAt(Call call, int status, int nth = 1, const std::u16string& pathPart = u"");
  // Runs action just before that call is made.
  void Before(Call call, std::function<void()> action, int nth = 1,
              const std::u16string& pathPart = u"");
  // How many calls of that kind were made, matched or not.
  int Calls(Call call) const;

  // Ends the process with _exit(status) instead of making the kth (from 1)
  // durable step.
  void ExitAtStep(int k, int status);
  // Fails the kth durable step with error; the later ones are made.
  void FailAtStep(int k, int error);
  // How many durable steps were asked for so far (made or not).
  int Steps() const;

  bool GetFileStatus(const std::u16string& path,
                     NrvPlatform::FileStatus* status) override;
  bool PathExists(const std::u16string& path) override;
  bool MatchesAnyEntry(const std::u16string& pattern) override;
  bool MakeDirectory(const std::u16string& path) override;
  bool CopyFileExclusive(const std::u16string& source,
                         const std::u16string& target) override;
  bool IsReadOnly(const std::u16string& path) override;
  bool MakeWritable(const std::u16string& path) override;
  bool RemoveFile(const std::u16string& path) override;
  bool RenameNoReplace(const std::u16string& oldPath,
                       const std::u16string& newPath) override;

  int Open(const std::u16string& path, NrvPlatform::OpenMode mode, uint32_t permissions,
           NrvPlatform::FileHandle* file) override;
  int TryLock(NrvPlatform::FileHandle file, NrvPlatform::LockMode mode) override;
  int Read(NrvPlatform::FileHandle file, void* buffer, size_t size,
           size_t* count) override;
  int Write(NrvPlatform::FileHandle file, const void* data, size_t size,
            size_t* count) override;
  void StartWriteBack(NrvPlatform::FileHandle file, uint64_t offset,
                      uint64_t size) override;
  int Sync(NrvPlatform::FileHandle file, NrvPlatform::SyncMode mode) override;
  int Duplicate(NrvPlatform::FileHandle file, NrvPlatform::FileHandle* copy) override;
  int Close(NrvPlatform::FileHandle file) override;
  int SetPermissions(NrvPlatform::FileHandle file, uint32_t permissions) override;
  int SetOwner(NrvPlatform::FileHandle file, uint32_t owner, uint32_t group) override;
  int Status(NrvPlatform::FileHandle file, NrvPlatform::FileInfo* info) override;
  int PathStatus(const std::u16string& path, NrvPlatform::FileInfo* info) override;
  // Counts as Call::kEntryStatus: an entry looked at, a link not followed.
  int CheckWriteAccess(const std::u16string& path) override;
  int Rename(const std::u16string& oldPath, const std::u16string& newPath,
             NrvPlatform::RenameMode mode) override;
  int Link(const std::u16string& existing, const std::u16string& newPath) override;
  int Unlink(const std::u16string& path) override;
  int SyncFolder(const std::u16string& path) override;
  int RemoveFolder(const std::u16string& path) override;
  int ListFolder(const std::u16string& path, std::vector<std::u16string>* names) override;
  uint32_t EffectiveUserId() override;
  // The calls on an entry of an open folder count as the same calls on its
  // path: unlinking one is Call::kUnlink, setting its write bit
  // Call::kMakeWritable.
  int OpenFolderBeneath(const std::u16string& root, const std::u16string& path,
                        NrvPlatform::FileHandle* folder) override;
  void CloseFolder(NrvPlatform::FileHandle folder) override;
  // Counts as Call::kStatus.
  int FolderStatus(NrvPlatform::FileHandle folder, const std::u16string& folderPath,
                   NrvPlatform::FileInfo* info) override;
  int FolderLocation(NrvPlatform::FileHandle folder, std::string* location) override;
  int EntryStatus(NrvPlatform::FileHandle folder, const std::u16string& folderPath,
                  const std::u16string& name, NrvPlatform::FileInfo* info) override;
  int UnlinkEntry(NrvPlatform::FileHandle folder, const std::u16string& folderPath,
                  const std::u16string& name) override;
  int MakeEntryWritable(NrvPlatform::FileHandle folder, const std::u16string& folderPath,
                        const std::u16string& name) override;
  // Counts as Call::kCopyFileExclusive.
  bool CopyFileIntoFolder(const std::u16string& source, NrvPlatform::FileHandle folder,
                          const std::u16string& folderPath,
                          const std::u16string& name) override;

 private:
  struct Rule {
    Call call = Call::kOpen;
    int nth = 1;
    std::u16string pathPart;
    bool every = false;
    int error = 0;
    int exitStatus = -1;  // -1: do not exit
    std::function<void()> action;
    int seen = 0;
  };

  // The error to report instead of making the call (0: make it).
  int Check(Call call, const std::u16string& path);
  int Check(Call call, NrvPlatform::FileHandle file);

  NrvPlatform::Env& m_base;
  mutable std::mutex m_mutex;
  std::vector<Rule> m_rules;
  std::map<Call, int> m_calls;
  int m_steps = 0;
  int m_exitStep = 0;  // 0: none
  int m_exitStatus = 0;
  int m_failStep = 0;  // 0: none
  int m_failError = 0;
  std::map<NrvPlatform::FileHandle, std::u16string> m_paths;  // open handles
  NrvPlatform::internal::ScopedEnv m_scope;
};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_FAULT_ENV_H_
