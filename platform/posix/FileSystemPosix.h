// The file operations of Platform.h on POSIX systems, which the POSIX Env
// hands its calls to.
#ifndef RVRESOURCE_PLATFORM_POSIX_FILE_SYSTEM_POSIX_H_
#define RVRESOURCE_PLATFORM_POSIX_FILE_SYSTEM_POSIX_H_

#include <string>

#include "platform/Platform.h"

namespace NrvPlatform {
namespace posix {

bool GetFileStatus(const std::u16string& path, FileStatus* status);
bool PathExists(const std::u16string& path);
bool MatchesAnyEntry(const std::u16string& pattern);
bool MakeDirectory(const std::u16string& path);
bool CopyFileExclusive(const std::u16string& source, const std::u16string& target);
// CopyFileExclusive to the new entry name of the open folder descriptor.
bool CopyFileIntoFolder(const std::u16string& source, int folder,
                        const std::u16string& name);
bool IsReadOnly(const std::u16string& path);
bool MakeWritable(const std::u16string& path);
bool RemoveFile(const std::u16string& path);
bool RenameNoReplace(const std::u16string& oldPath, const std::u16string& newPath);

}  // namespace posix
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_POSIX_FILE_SYSTEM_POSIX_H_
