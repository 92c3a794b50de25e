#include "core/ProjectConfinement.h"

#include "platform/Beneath.h"
#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

namespace {

// Paths are the project path with names appended, so the folder they are
// built in is the project path up to its last separator (all of it, as a
// project path ends with one). Empty when there is no folder to keep to.
std::u16string ConfinementRoot(const std::u16string& projectFolder) {
  const std::u16string::size_type separator =
      projectFolder.find_last_of(NrvPlatform::kPathSeparators);
  if (separator == std::u16string::npos) return std::u16string();
  return projectFolder.substr(0, separator + 1);
}

}  // namespace

bool StaysInProject(const std::u16string& projectFolder, const std::u16string& path,
                    bool followLast) {
  if (projectFolder.empty()) return true;
  const std::u16string root = ConfinementRoot(projectFolder);
  if (root.empty()) return true;
  return NrvPlatform::ResolvesBeneath(root, path, followLast);
}

int OpenFolderInProject(const std::u16string& projectFolder, const std::u16string& folder,
                        std::unique_ptr<NrvPlatform::ConfinedFolder>* opened) {
  std::u16string root = ConfinementRoot(projectFolder);
  if (root.empty()) root = folder;
  return NrvPlatform::ConfinedFolder::Open(root, folder, opened);
}

}  // namespace internal
}  // namespace NrvCore
