// The library follows no symbolic link out of the project folder: every
// catalogue, folder and stored file it reads, writes, copies, renames or
// deletes must resolve inside the project. The project folder itself may be
// a link.
#ifndef RVRESOURCE_CORE_PROJECT_CONFINEMENT_H_
#define RVRESOURCE_CORE_PROJECT_CONFINEMENT_H_

#include <memory>
#include <string>

namespace NrvPlatform {
class ConfinedFolder;
}

namespace NrvCore {
namespace internal {

// True when path, built on projectFolder, stays inside the project once its
// links are resolved (see NrvPlatform::ResolvesBeneath; followLast false
// judges a final link by its folder, for removing the link itself). An empty
// projectFolder, no project, answers true.
bool StaysInProject(const std::u16string& projectFolder, const std::u16string& path,
                    bool followLast);

// Opens folder, built on projectFolder, as a ConfinedFolder of the project:
// the errno value of NrvPlatform::ConfinedFolder::Open (EXDEV when it leads
// out of the project). An empty projectFolder, no project, confines the
// folder to itself.
int OpenFolderInProject(const std::u16string& projectFolder, const std::u16string& folder,
                        std::unique_ptr<NrvPlatform::ConfinedFolder>* opened);

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_PROJECT_CONFINEMENT_H_
