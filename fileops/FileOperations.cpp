// The file operations of CrvFileOperHelper: thin rules over the platform
// layer, which does every system call and never throws.
#include <string>

#include "platform/Platform.h"
#include "rvResource/FileOperHelper.h"

namespace {

// Only the last component is a pattern; folders above it are taken as named.
bool LastComponentHasWildcard(const std::u16string& path) {
  const std::u16string::size_type separator =
      path.find_last_of(NrvPlatform::kPathSeparators);
  const std::u16string::size_type start =
      separator == std::u16string::npos ? 0 : separator + 1;
  return path.find_first_of(u"*?", start) != std::u16string::npos;
}

// A read-only file is made writable before it is deleted or moved; whether
// that worked is not asked, the operation itself tells.
void MakeWritableIfReadOnly(const std::u16string& path) {
  if (NrvPlatform::IsReadOnly(path)) NrvPlatform::MakeWritable(path);
}

}  // namespace

int32_t CrvFileOperHelper::CreateDir(const std::u16string& path) {
  return NrvPlatform::MakeDirectory(path) ? 1 : 0;
}

int32_t CrvFileOperHelper::FileCompare(const std::u16string& first,
                                       const std::u16string& second) {
  NrvPlatform::FileStatus firstStatus;
  if (!NrvPlatform::GetFileStatus(first, &firstStatus)) return 0;
  NrvPlatform::FileStatus secondStatus;
  if (!NrvPlatform::GetFileStatus(second, &secondStatus)) return 0;
  return firstStatus.size == secondStatus.size &&
                 firstStatus.modificationSeconds == secondStatus.modificationSeconds
             ? 1
             : 0;
}

int32_t CrvFileOperHelper::FileDirCheck(const std::u16string& path) {
  // A plain name is one directory entry to look up; only a pattern needs the
  // folder read, and then its first match is enough.
  if (LastComponentHasWildcard(path)) return NrvPlatform::MatchesAnyEntry(path) ? 1 : 0;
  return NrvPlatform::PathExists(path) ? 1 : 0;
}

int32_t CrvFileOperHelper::FileCopy(const std::u16string& source,
                                    const std::u16string& target) {
  return NrvPlatform::CopyFileExclusive(source, target) ? 1 : 0;
}

int32_t CrvFileOperHelper::FileRemove(const std::u16string& path) {
  MakeWritableIfReadOnly(path);
  return NrvPlatform::RemoveFile(path) ? 1 : 0;
}

int32_t CrvFileOperHelper::FileRename(const std::u16string& oldPath,
                                      const std::u16string& newPath) {
  // The write bit stays set when the move then fails.
  MakeWritableIfReadOnly(oldPath);
  return NrvPlatform::RenameNoReplace(oldPath, newPath) ? 1 : 0;
}
