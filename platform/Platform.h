// The platform layer: every operating-system call of the library.
//
// The subsystems never include an operating-system header; they reach files,
// folders, locks, time stamps and code pages only through these functions.
// Files and folders go through the Env in force (Env.h), which tests may
// replace.
// Paths are the library's UTF-16 strings, handed over unchanged (no
// normalisation, no separator added or removed); each implementation turns
// them into its native form. Every function reports failure by its result
// and never throws, except where a comment says otherwise.
#ifndef RVRESOURCE_PLATFORM_PLATFORM_H_
#define RVRESOURCE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NrvPlatform {

// The separator that joins folder and file names on this platform.
extern const char16_t kPathSeparator;
// Every unit that ends a folder name in a path here: the separator, and on
// Windows "/" too, which a host may hand over.
extern const char16_t kPathSeparators[];
// Whether path, appended to a folder's path, names something relative to
// that folder: not empty, not from a root, and on Windows without a drive or
// a stream (no ":").
bool IsRelativePath(const std::u16string& path);

// ---- Files and folders -------------------------------------------------

struct FileStatus {
  uint64_t size = 0;
  int64_t modificationSeconds = 0;  // whole seconds since the epoch
  bool isDirectory = false;
  bool isRegularFile = false;
};

// Status of the file or folder at path (symbolic links followed).
bool GetFileStatus(const std::u16string& path, FileStatus* status);
// True when a directory entry of that name exists (links not followed).
bool PathExists(const std::u16string& path);
// True when the last component of pattern, holding "*" or "?", matches an
// entry of the folder named by the rest.
bool MatchesAnyEntry(const std::u16string& pattern);
// Creates one folder with default permissions; false when it exists or the
// parent is missing.
bool MakeDirectory(const std::u16string& path);
// Copies a regular file to a new target (exclusive create), keeping the
// source's times and its rwxrwxrwx bits only (never set-user-id, set-group-id
// or sticky); removes a partial target.
bool CopyFileExclusive(const std::u16string& source, const std::u16string& target);
// "Read-only" is the owner's write permission bit being clear.
bool IsReadOnly(const std::u16string& path);
// Sets the owner's write permission bit.
bool MakeWritable(const std::u16string& path);
// Deletes a file (never a folder).
bool RemoveFile(const std::u16string& path);
// Moves a file or folder; fails when the new path exists (never replaces).
bool RenameNoReplace(const std::u16string& oldPath, const std::u16string& newPath);

// ---- Catalogue files ---------------------------------------------------

class Env;
using FileHandle = intptr_t;

// What the file system tells of a file.
struct FileInfo {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modificationNanoseconds = 0;  // since the epoch
  uint32_t permissions = 0;             // the 07777 bits
  uint32_t owner = 0;
  uint32_t group = 0;
  bool isRegularFile = false;
  bool isDirectory = false;
  bool isLink = false;  // only where links are not followed
};

// A file opened for reading under a shared, non-blocking lock: readers never
// fail one another, and the exclusive lock of a save refuses them. Closed
// (and unlocked) when destroyed.
class LockedReadFile {
 public:
  enum class Failure {
    kNone,
    kMissing,  // no such file, or a folder of the path is missing
    kRefused,  // cannot be opened or read, not a regular file, or held by a save
  };
  // Null on failure, which *failure tells.
  static std::unique_ptr<LockedReadFile> Open(const std::u16string& path,
                                              Failure* failure);
  ~LockedReadFile();
  LockedReadFile(const LockedReadFile&) = delete;
  LockedReadFile& operator=(const LockedReadFile&) = delete;

  // The opened file as it was when it was locked.
  const FileInfo& Info() const { return m_info; }
  uint64_t Size() const { return m_info.size; }
  // Reads up to size bytes; returns the count (0 at the end) or -1 on error,
  // whose errno value Error() then gives.
  int64_t Read(void* buffer, size_t size);
  int Error() const { return m_error; }

 private:
  LockedReadFile(Env& env, FileHandle handle, const FileInfo& info);
  Env& m_env;
  FileHandle m_handle;
  FileInfo m_info;
  int m_error = 0;
};

// The replacement of a file by a complete new version: the bytes go to a
// temporary file beside the target, which Commit makes durable and renames
// over the target. Destroying an uncommitted file removes the temporary one,
// so the target keeps its previous bytes.
//
// The temporary file is named ".<target name>.rvsave-<hex>.tmp" and is
// locked (exclusive) for its whole life, so that a later save can tell the
// left-overs of an interrupted save from the file of a save still running.
class AtomicReplaceFile {
 public:
  enum class Outcome {
    kDone,
    kRefused,  // the file system or the process's rights refuse; nothing changed
    kFailed,   // a write, sync or close failed; nothing changed
  };
  struct Result {
    Outcome outcome = Outcome::kDone;
    int error = 0;          // the errno value of the failed call
    const char* step = "";  // what failed, for messages
  };

  // Opens the existing target and takes its exclusive, non-blocking lock,
  // then checks that the path still names the locked file. Null when the
  // target is locked elsewhere, not a regular file, read-only (owner write
  // bit clear), not writable by the process or, in a sticky folder, not
  // replaceable by it; or when the path has no file name.
  //
  // With commitRecord set the file is part of a project commit: its temporary
  // is named ".<target name>.rvcommit-<hex>.tmp", and the temporaries that
  // stopped commits of the same target left are removed too, but only while
  // no file exists at commitRecord (the intent record that may name them).
  static std::unique_ptr<AtomicReplaceFile> Begin(
      const std::u16string& path, const std::u16string& commitRecord = std::u16string());
  ~AtomicReplaceFile();
  AtomicReplaceFile(const AtomicReplaceFile&) = delete;
  AtomicReplaceFile& operator=(const AtomicReplaceFile&) = delete;

  // Whether Begin found a target, and what it was.
  bool TargetExists() const;
  const FileInfo& Target() const;

  // Creates the temporary file, with the target's permission bits (and owner
  // and group where the process may set them), then removes the temporary
  // files that interrupted saves of the same target left behind.
  Result CreateTemporary();

  // Appends all size bytes; false on failure (full disk, size limit, ...),
  // whose errno value WriteError() then gives.
  bool Write(const void* data, size_t size);
  int WriteError() const;
  // Puts the bytes written so far on the disk, so that Commit has less to
  // wait for. Only a head start: Commit decides whether the file is durable.
  void FlushWritten();

  // Flushes and closes the temporary file, renames it over the target (or,
  // when Begin found none, to the target's name unless that is taken by
  // now) and flushes the folder. With keepReplacedAs set, the replaced file
  // first gets a second name <target><keepReplacedAs>[<n>] that no file had;
  // when that cannot be done the commit is refused. The target is unchanged
  // unless the result is kDone.
  Result Commit(const std::u16string& keepReplacedAs = std::u16string());
  // Commit in two steps, for a commit of several files: Prepare flushes and
  // closes the temporary file (still locked) and keeps the replaced file as
  // Commit does; Install renames it over the target and, with syncFolder,
  // flushes the folder. The target is unchanged unless Install gives kDone.
  Result Prepare(const std::u16string& keepReplacedAs = std::u16string());
  Result Install(bool syncFolder = true);
  // The prepared temporary file, and the folder that holds it.
  const std::u16string& TemporaryPath() const;
  const std::u16string& Folder() const;
  // Destroying the object now leaves the prepared temporary file (and the
  // replaced file's second name) on the disk, for a later Install by name.
  void KeepTemporary();
  // The new file, taken after its last write (kDone only).
  const FileInfo& Written() const;

 private:
  struct State;
  explicit AtomicReplaceFile(std::unique_ptr<State> state);
  void RemoveLeftovers();
  Result KeepReplaced(const std::u16string& suffix, std::u16string* kept);
  int CopyTarget(const std::u16string& copy);
  std::unique_ptr<State> m_state;
};

// ---- Project commits ----------------------------------------------------

// The intent record of a commit of several files: a small file that exists,
// whole and durable, only while a commit is under way or unfinished. The
// process that runs the commit holds it under an exclusive lock for the
// whole commit, so that a stopped commit can be told from a live one.
class CommitRecord {
 public:
  // Writes bytes durably to a temporary file beside path, locks it, gives it
  // the name path unless that is taken (kRefused, EEXIST: another commit) and
  // flushes the folder. On failure nothing is left behind.
  static AtomicReplaceFile::Result Create(const std::u16string& path,
                                          const std::vector<uint8_t>& bytes,
                                          std::unique_ptr<CommitRecord>* record);
  // The record at path, locked and read, when there is one that no live
  // process holds; waits up to waitMilliseconds for a holder to let go.
  // *found tells whether a record was there at all.
  static std::unique_ptr<CommitRecord> Claim(const std::u16string& path,
                                             unsigned waitMilliseconds,
                                             std::vector<uint8_t>* bytes, bool* found);
  ~CommitRecord();
  CommitRecord(const CommitRecord&) = delete;
  CommitRecord& operator=(const CommitRecord&) = delete;

  // Removes the record and flushes its folder (errno value, 0 on success);
  // the lock goes with the object.
  int Remove();

 private:
  CommitRecord(Env& env, FileHandle handle, std::u16string path);
  Env& m_env;
  FileHandle m_handle;
  std::u16string m_path;
};

// Removes the ".<name>.rvcommit-<hex>.tmp" files beside target that commits
// stopped before they recorded their intent left: those no live process
// holds locked. Nothing goes while a record at recordPath exists, which may
// name them, unless target is recordPath itself (no record names its own
// temporaries).
void RemoveStoppedCommitFiles(const std::u16string& target,
                              const std::u16string& recordPath);

// The single steps of a commit, each an errno value (0: done).
// A second name for a file; EEXIST when newPath exists.
int LinkFile(const std::u16string& existing, const std::u16string& newPath);
// Puts a prepared temporary file in place over target.
int InstallFile(const std::u16string& temporary, const std::u16string& target);
// Removes one name of a file (a link itself, never what it leads to).
int UnlinkFile(const std::u16string& path);
// Makes the entries of a folder durable.
int SyncFolder(const std::u16string& folder);
// Whether both paths name one file (links followed).
bool SameFile(const std::u16string& a, const std::u16string& b);
// Whether the process could remove the existing file at path: its folder
// writable by it and, in a sticky folder, the file or folder its own; with
// clearReadOnly, also whether it may set the file's owner write bit.
int CheckRemovable(const std::u16string& path, bool clearReadOnly);
// Whether the process could make a new entry at path: its folder writable
// by it and the name free (EEXIST).
int CheckCreatable(const std::u16string& path);

// ---- Folders opened once ----------------------------------------------

// A folder of the project, opened once and confined then: it resolves
// inside the root it was opened under. The files in it are looked at and
// removed by name relative to the open folder, so that a link swapped in for
// the folder (or one of the folders above it) after the open cannot lead the
// call anywhere else, and no separate check of each file's path is needed.
// A name is one entry of the folder (no separator, not "." or ".."); an
// entry that is a link is looked at and removed itself, never followed.
// Closed when destroyed. Not shared between threads.
class ConfinedFolder {
 public:
  // Opens the folder at path, which begins with root, when it resolves
  // inside root (links below root followed while they stay inside; root
  // itself may be a link). The errno value on failure: ENOENT or ENOTDIR
  // when it is missing, EXDEV when it leads out of root.
  static int Open(const std::u16string& root, const std::u16string& path,
                  std::unique_ptr<ConfinedFolder>* folder);
  ~ConfinedFolder();
  ConfinedFolder(const ConfinedFolder&) = delete;
  ConfinedFolder& operator=(const ConfinedFolder&) = delete;

  const std::u16string& Path() const { return m_path; }

  // Status of the entry name, a link not followed (FileInfo::isLink).
  int EntryStatus(const std::u16string& name, FileInfo* info);
  // Removes the entry name, a link itself; never a folder (EISDIR).
  int RemoveEntry(const std::u16string& name);
  // Sets the owner write bit of the entry name; ELOOP for a link.
  int MakeEntryWritable(const std::u16string& name);
  // Copies the regular file at source to the new entry name, as
  // CopyFileExclusive does (exclusive create, never through a link, a
  // partial copy removed). False on failure.
  bool CopyInto(const std::u16string& source, const std::u16string& name);
  // Notes where the folder is, as judged inside the project when opened.
  void NoteLocation();
  // 0 while the open folder is still where NoteLocation found it, so that
  // what was judged then holds; ENOENT when it, or a folder above it, was
  // moved or removed since (the path may lead elsewhere by now: a link put
  // in its place), or when the place could not be told, or the errno value
  // of the look.
  int CheckNotMoved();
  // Whether the process could remove the entry whose status is entry: the
  // folder writable by it (asked once) and, in a sticky folder, the entry or
  // the folder its own; with clearReadOnly, also whether it may set the
  // entry's owner write bit.
  int CheckRemovable(const FileInfo& entry, bool clearReadOnly);

 private:
  ConfinedFolder(Env& env, FileHandle handle, std::u16string path);
  Env& m_env;
  FileHandle m_handle;
  std::u16string m_path;
  std::string m_location;  // NoteLocation's answer
  bool m_knowsLocation = false;
  // Asked at the first check of a removal, which alone needs them.
  FileInfo m_info;
  int m_writeAccess = -1;  // -1: not asked yet
  uint32_t m_user = 0;
  bool m_knowsUser = false;
};

// ---- Text --------------------------------------------------------------

// Chooses the Windows ANSI code page that DecodeAnsiText decodes with, for
// the whole process. False, with the code page unchanged, when this build
// cannot decode it.
bool SetAnsiCodePage(int32_t codePage);
// The code page in force: the platform's default (Windows-1252 on POSIX)
// until SetAnsiCodePage chooses another.
int32_t GetAnsiCodePage();
// Decodes 8-bit text with the code page in force, as Windows decodes it,
// whatever the locale: a byte that a single-byte code page leaves unassigned
// is the control character of the same value, and each byte of an invalid
// multi-byte sequence becomes one U+FFFD.
std::u16string DecodeAnsiText(const unsigned char* bytes, size_t size);

}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_PLATFORM_H_
