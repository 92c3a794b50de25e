// Whether the process may remove an entry of a folder, from what the file
// system told of both: the one rule of the platform layer's removal checks.
#ifndef RVRESOURCE_PLATFORM_REMOVAL_RIGHTS_H_
#define RVRESOURCE_PLATFORM_REMOVAL_RIGHTS_H_

#include <cerrno>
#include <cstdint>

#include "platform/Platform.h"

namespace NrvPlatform {
namespace internal {

constexpr uint32_t kOwnerWriteBit = 0200;
constexpr uint32_t kStickyBit = 01000;
constexpr uint32_t kPrivilegedUser = 0;  // the effective user id that owns every file

// 0 when user may remove entry from folder (whose write access is already
// known to be granted): in a sticky folder only the entry's or the folder's
// owner may; with clearReadOnly, only the entry's owner may set its write bit
// when it is clear. EPERM otherwise.
inline int RemovalAllowed(const FileInfo& folder, const FileInfo& entry, uint32_t user,
                          bool clearReadOnly) {
  if (user == kPrivilegedUser) return 0;
  if ((folder.permissions & kStickyBit) != 0 && entry.owner != user &&
      folder.owner != user) {
    return EPERM;
  }
  if (clearReadOnly && (entry.permissions & kOwnerWriteBit) == 0 && entry.owner != user) {
    return EPERM;
  }
  return 0;
}

}  // namespace internal
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_REMOVAL_RIGHTS_H_
