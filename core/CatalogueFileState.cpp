/*
 * Loads and saves one catalogue file and keeps its condition in the caller's CatalogueFileState.
 * Both directions first ask StaysInProject whether the path stays in the project folder. A load
 * records its outcome in the state, and a save consults that state before it writes.
 */
#include "core/CatalogueFileState.h"

#include "core/ProjectConfinement.h"
#include "platform/Platform.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/host/Project.h"

namespace NrvCore {
namespace internal {

std::u16string ProjectFolderOf(NrvResource::IrvResourceApplication* application) {
  NrvCore::IrvProject* project =
      application == nullptr ? nullptr : application->GetProject();
  return project == nullptr ? std::u16string() : project->GetProjectPath();
}

int32_t LoadCatalogue(const std::u16string& projectFolder, const std::u16string& path,
                      CatalogueFileState& state,
                      const CrvCatalogueFile::Serializer& serialize) {
  if (!StaysInProject(projectFolder, path, /*followLast=*/true)) {
    state.Set(CatalogueFileState::Status::kRefused);
    return RES_E_OPEN_FILE;
  }
  // Missing and refused files both return RES_E_OPEN_FILE, so only the state tells them apart.
  if (!NrvPlatform::PathExists(path)) {
    state.Set(CatalogueFileState::Status::kMissing);
    return RES_E_OPEN_FILE;
  }
  int32_t result = 0;
  try {
    result = CrvCatalogueFile::Load(path, serialize);
  } catch (...) {
    // The exception goes on to the caller, so the state must be set before the rethrow.
    state.Set(CatalogueFileState::Status::kDamaged);
    throw;
  }
  state.Set(result == 0 ? CatalogueFileState::Status::kInSync
                        : CatalogueFileState::Status::kRefused);
  return result;
}

int32_t SaveCatalogue(const std::u16string& projectFolder, const std::u16string& path,
                      CatalogueFileState& state,
                      const CrvCatalogueFile::Serializer& serialize) {
  if (!StaysInProject(projectFolder, path, /*followLast=*/true)) return RES_E_OPEN_FILE;
  if (state.IsRefused()) return RES_E_OPEN_FILE;
  const int32_t result = CrvCatalogueFile::Save(path, serialize);
  // A failed save leaves the earlier status standing.
  if (result == 0) state.Set(CatalogueFileState::Status::kInSync);
  return result;
}

}  // namespace internal
}  // namespace NrvCore
