// The platform layer: every operating-system call of the library.
//
// The subsystems never include an operating-system header; they reach files,
// folders, locks, time stamps and code pages only through these functions.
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

namespace NrvPlatform {

// The separator that joins folder and file names on this platform.
extern const char16_t kPathSeparator;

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
bool CreateDirectory(const std::u16string& path);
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

// A file opened for reading with an exclusive, non-blocking lock; closed
// (and unlocked) when destroyed.
class LockedReadFile {
 public:
  // Null when the file is missing, not a regular file or locked elsewhere.
  static std::unique_ptr<LockedReadFile> Open(const std::u16string& path);
  ~LockedReadFile();
  LockedReadFile(const LockedReadFile&) = delete;
  LockedReadFile& operator=(const LockedReadFile&) = delete;

  // The file's size when it was opened.
  uint64_t Size() const { return m_size; }
  // Reads up to size bytes; returns the count (0 at the end) or -1 on error.
  int64_t Read(void* buffer, size_t size);

 private:
  LockedReadFile(intptr_t handle, uint64_t size);
  intptr_t m_handle;
  uint64_t m_size;
};

// The replacement of a file by a complete new version: the bytes go to a
// temporary file beside the target, which Commit makes durable and renames
// over the target. Destroying an uncommitted file removes the temporary one,
// so the target keeps its previous bytes.
class AtomicReplaceFile {
 public:
  // Locks the existing target (exclusive, non-blocking) and creates the
  // temporary file. Null when the target is locked elsewhere, read-only or
  // not a regular file, or the temporary file cannot be created.
  static std::unique_ptr<AtomicReplaceFile> Begin(const std::u16string& path);
  ~AtomicReplaceFile();
  AtomicReplaceFile(const AtomicReplaceFile&) = delete;
  AtomicReplaceFile& operator=(const AtomicReplaceFile&) = delete;

  // Appends all size bytes; false on failure (full disk, size limit, ...).
  bool Write(const void* data, size_t size);
  // Puts the bytes written so far on the disk, so that Commit has less to
  // wait for. Only a head start: Commit decides whether the file is durable.
  void FlushWritten();
  // Flushes the temporary file to the disk, renames it over the target and
  // flushes the folder. False on failure; the target is then unchanged.
  bool Commit();

 private:
  struct State;
  explicit AtomicReplaceFile(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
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

// ---- Memory ------------------------------------------------------------

// A hint that memory [data, data + size) holds a large table read at random
// places, where fewer, larger pages save address translations. Only a hint:
// nothing about the memory's contents or use changes.
void AdviseRandomAccessTable(const void* data, size_t size);

}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_PLATFORM_H_
