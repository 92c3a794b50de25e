// The file operations of Platform.h on Windows, which the Windows Env hands
// its calls to. Nothing here throws: an allocation failure reads as a failed
// call.
#ifndef RVRESOURCE_PLATFORM_WIN32_FILE_SYSTEM_WIN32_H_
#define RVRESOURCE_PLATFORM_WIN32_FILE_SYSTEM_WIN32_H_

#include <string>

#include "platform/Platform.h"

namespace NrvPlatform {
namespace win32 {

bool GetFileStatus(const std::u16string& path, FileStatus* status);
bool PathExists(const std::u16string& path);
bool MatchesAnyEntry(const std::u16string& pattern);
bool MakeDirectory(const std::u16string& path);
bool CopyFileExclusive(const std::u16string& source, const std::u16string& target);
bool IsReadOnly(const std::u16string& path);
bool MakeWritable(const std::u16string& path);
bool RemoveFile(const std::u16string& path);
bool RenameNoReplace(const std::u16string& oldPath, const std::u16string& newPath);

// Seconds and nanoseconds since the epoch of a FILETIME's two halves.
int64_t EpochNanoseconds(uint32_t low, uint32_t high);

}  // namespace win32
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_WIN32_FILE_SYSTEM_WIN32_H_
