#include "core/ProjectConfinement.h"

#include "platform/Beneath.h"
#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

bool StaysInProject(const std::u16string& projectFolder, const std::u16string& path,
                    bool followLast) {
  if (projectFolder.empty()) return true;
  // Paths are the project path with names appended, so the folder they are
  // built in is the project path up to its last separator (all of it, as a
  // project path ends with one).
  const std::u16string::size_type separator =
      projectFolder.find_last_of(NrvPlatform::kPathSeparators);
  if (separator == std::u16string::npos) return true;  // no folder to keep to
  return NrvPlatform::ResolvesBeneath(projectFolder.substr(0, separator + 1), path,
                                      followLast);
}

}  // namespace internal
}  // namespace NrvCore
