// Opening a folder confined to a root on POSIX systems, for the Env's
// ConfinedFolder calls (Platform.h).
#ifndef RVRESOURCE_PLATFORM_POSIX_BENEATH_POSIX_H_
#define RVRESOURCE_PLATFORM_POSIX_BENEATH_POSIX_H_

#include <string>

namespace NrvPlatform {
namespace posix {

// Opens the folder at path (O_PATH) when it resolves inside root, as
// ResolvesBeneath judges it; the descriptor is *fd. The errno value on
// failure: ENOENT or ENOTDIR when it is missing, EXDEV when it leads out of
// root or path does not begin with root.
int OpenFolderBeneath(const std::u16string& root, const std::u16string& path, int* fd);

}  // namespace posix
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_POSIX_BENEATH_POSIX_H_
