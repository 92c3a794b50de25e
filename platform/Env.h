// The operating system's file calls as one replaceable object.
//
// Every file and folder call of the library goes through the Env in force:
// the file operations as whole functions, and the catalogue loads and saves
// as the primitive calls they are built of (open, lock, write, sync, close,
// rename, ...). The code that decides what a failed call means sits above
// this interface and is the same on every platform; tests put another Env in
// force to fail any call or to end the process at it.
//
// Errors are errno values (0: success). No function throws: one that cannot
// allocate reports ENOMEM. Paths are the library's UTF-16 strings, as in
// Platform.h.
#ifndef RVRESOURCE_PLATFORM_ENV_H_
#define RVRESOURCE_PLATFORM_ENV_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace NrvPlatform {

// An open file (FileHandle, Platform.h); kNoFile for none.
constexpr FileHandle kNoFile = -1;

enum class OpenMode {
  kReadExisting,   // read; opening never blocks and takes no terminal
  kWriteExisting,  // write without truncating (to lock a file one may not read)
  kCreateNew,      // write a new file; EEXIST when the name is taken
};

enum class LockMode { kShared, kExclusive };
enum class SyncMode { kData, kAll };
enum class RenameMode { kReplace, kNoReplace };

class Env {
 public:
  virtual ~Env();

  // ---- File operations (see Platform.h for their contracts) ----
  virtual bool GetFileStatus(const std::u16string& path, FileStatus* status) = 0;
  virtual bool PathExists(const std::u16string& path) = 0;
  virtual bool MatchesAnyEntry(const std::u16string& pattern) = 0;
  virtual bool MakeDirectory(const std::u16string& path) = 0;
  virtual bool CopyFileExclusive(const std::u16string& source,
                                 const std::u16string& target) = 0;
  virtual bool IsReadOnly(const std::u16string& path) = 0;
  virtual bool MakeWritable(const std::u16string& path) = 0;
  virtual bool RemoveFile(const std::u16string& path) = 0;
  virtual bool RenameNoReplace(const std::u16string& oldPath,
                               const std::u16string& newPath) = 0;

  // ---- Primitive calls ----
  // kCreateNew gives the new file permissions (less the process's mask).
  virtual int Open(const std::u16string& path, OpenMode mode, uint32_t permissions,
                   FileHandle* file) = 0;
  // Never blocks: EWOULDBLOCK when another open file holds a conflicting lock.
  virtual int TryLock(FileHandle file, LockMode mode) = 0;
  // One read or write of at most size bytes; *count is what was moved.
  virtual int Read(FileHandle file, void* buffer, size_t size, size_t* count) = 0;
  virtual int Write(FileHandle file, const void* data, size_t size, size_t* count) = 0;
  // A hint to start putting the range on the disk; nothing waits for it.
  virtual void StartWriteBack(FileHandle file, uint64_t offset, uint64_t size) = 0;
  virtual int Sync(FileHandle file, SyncMode mode) = 0;
  // A second handle on the same open file, sharing its lock.
  virtual int Duplicate(FileHandle file, FileHandle* copy) = 0;
  // The handle is gone even when an error (a delayed write error) is reported.
  virtual int Close(FileHandle file) = 0;
  virtual int SetPermissions(FileHandle file, uint32_t permissions) = 0;
  virtual int SetOwner(FileHandle file, uint32_t owner, uint32_t group) = 0;
  virtual int Status(FileHandle file, FileInfo* info) = 0;
  // Links followed.
  virtual int PathStatus(const std::u16string& path, FileInfo* info) = 0;
  // Whether the process, with its effective ids, may write the file.
  virtual int CheckWriteAccess(const std::u16string& path) = 0;
  virtual int Rename(const std::u16string& oldPath, const std::u16string& newPath,
                     RenameMode mode) = 0;
  // A second name for a file; EEXIST when newPath exists.
  virtual int Link(const std::u16string& existing, const std::u16string& newPath) = 0;
  virtual int Unlink(const std::u16string& path) = 0;
  // Makes the entries of a folder (a rename into it) durable.
  virtual int SyncFolder(const std::u16string& path) = 0;
  // The names in a folder, without "." and "..".
  virtual int ListFolder(const std::u16string& path,
                         std::vector<std::u16string>* names) = 0;
  // Removes an empty folder; ENOTEMPTY (or EEXIST) when it holds anything.
  virtual int RemoveFolder(const std::u16string& path) = 0;
  virtual uint32_t EffectiveUserId() = 0;

  // ---- Folders opened once (ConfinedFolder, Platform.h) ----
  // Opens the folder at path, which begins with root, when it resolves
  // inside root; EXDEV when it leads out, ENOTDIR when it is no folder.
  virtual int OpenFolderBeneath(const std::u16string& root, const std::u16string& path,
                                FileHandle* folder) = 0;
  virtual void CloseFolder(FileHandle folder) = 0;
  // What the open folder itself is.
  virtual int FolderStatus(FileHandle folder, const std::u16string& folderPath,
                           FileInfo* info) = 0;
  // Where the open folder is now, by the system's own record of the handle:
  // a folder moved, or one under a moved folder, tells its new place, a
  // removed one none. Two answers are equal iff the folder is where it was.
  // An error where the system cannot tell.
  virtual int FolderLocation(FileHandle folder, std::string* location) = 0;
  // Calls on one entry of an open folder, named relative to it; folderPath
  // is the path the folder was opened with. Links are never followed.
  virtual int EntryStatus(FileHandle folder, const std::u16string& folderPath,
                          const std::u16string& name, FileInfo* info) = 0;
  virtual int UnlinkEntry(FileHandle folder, const std::u16string& folderPath,
                          const std::u16string& name) = 0;
  // Sets the owner write bit; ELOOP for a link.
  virtual int MakeEntryWritable(FileHandle folder, const std::u16string& folderPath,
                                const std::u16string& name) = 0;
  // CopyFileExclusive to the new entry name.
  virtual bool CopyFileIntoFolder(const std::u16string& source, FileHandle folder,
                                  const std::u16string& folderPath,
                                  const std::u16string& name) = 0;
};

// The operating system itself.
Env& DefaultEnv();
// The Env in force for the whole process.
Env& CurrentEnv();

namespace internal {

// Puts env in force until destroyed (tests only). Not for use while another
// thread calls the library; scopes nest.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* m_previous;
};

}  // namespace internal
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_ENV_H_
