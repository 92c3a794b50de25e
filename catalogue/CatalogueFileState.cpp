#include "catalogue/CatalogueFileState.h"

#include <memory>
#include <string>

#include "catalogue/CatalogueDevices.h"
#include "catalogue/ProjectCommit.h"
#include "core/ProjectConfinement.h"
#include "platform/Platform.h"
#include "platform/TemporaryNames.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"
#include "rvResource/host/Project.h"

namespace NrvCore {
namespace internal {

namespace {

using Status = CatalogueFileState::Status;
using NrvPlatform::AtomicReplaceFile;

}  // namespace

// Whether the target is still what the state last saw: nothing may be
// written over a file that the object has not read. A project commit checks
// its catalogues with it too.
bool TargetAsExpected(const CatalogueFileState& state, const std::u16string& path,
                      const AtomicReplaceFile& file) {
  // The object's file has moved: it has read nothing at the new place.
  if (state.status() != Status::kUnknown && state.status() != Status::kRefused &&
      state.path() != path) {
    return !file.TargetExists();
  }
  switch (state.status()) {
    case Status::kUnknown:
      return true;
    case Status::kMissing:
      return !file.TargetExists();
    case Status::kInSync:
    case Status::kDamaged:
      return file.TargetExists() && VersionOf(file.Target()) == state.version();
    case Status::kRefused:
      return false;
  }
  return false;
}

std::u16string ProjectFolderOf(NrvResource::IrvResourceApplication* application) {
  NrvCore::IrvProject* project =
      application == nullptr ? nullptr : application->GetProject();
  return project == nullptr ? std::u16string() : project->GetProjectPath();
}

int32_t LoadCatalogue(const std::u16string& projectFolder, const std::u16string& path,
                      CatalogueFileState& state,
                      const CrvCatalogueFile::Serializer& serialize) {
  // A commit that a stopped process left is completed before anything of the
  // project is read, so that no catalogue is seen half-committed.
  CompleteUnfinishedCommit(projectFolder);
  // Through a link that leads out of the project nothing is read.
  if (!StaysInProject(projectFolder, path, /*followLast=*/true)) {
    state.Set(CatalogueFileState::Status::kRefused, FileVersion(), path);
    return RES_E_OPEN_FILE;
  }
  // A commit stopped before it recorded its intent changed nothing; the new
  // versions it wrote of this catalogue, and its unnamed intent, go.
  if (!projectFolder.empty()) {
    const std::u16string record = projectFolder + kCommitFileName;
    NrvPlatform::RemoveStoppedCommitFiles(record, record);
    NrvPlatform::RemoveStoppedCommitFiles(path, record);
  }
  return LoadCatalogueFile(path, state, serialize);
}

int32_t SaveCatalogue(const std::u16string& projectFolder, const std::u16string& path,
                      CatalogueFileState& state,
                      const CrvCatalogueFile::Serializer& serialize) {
  CompleteUnfinishedCommit(projectFolder);
  // Nor written.
  if (!StaysInProject(projectFolder, path, /*followLast=*/true)) return RES_E_OPEN_FILE;
  return SaveCatalogueFile(path, state, serialize);
}

int32_t LoadCatalogueFile(const std::u16string& path, CatalogueFileState& state,
                          const CrvCatalogueFile::Serializer& serialize) {
  NrvPlatform::LockedReadFile::Failure failure;
  std::unique_ptr<NrvPlatform::LockedReadFile> file =
      NrvPlatform::LockedReadFile::Open(path, &failure);
  if (!file) {
    const bool missing = failure == NrvPlatform::LockedReadFile::Failure::kMissing;
    state.Set(missing ? Status::kMissing : Status::kRefused, FileVersion(), path);
    return RES_E_OPEN_FILE;
  }
  const FileVersion version = VersionOf(file->Info());
  const std::string name = Utf16ToUtf8(path);
  CrvReadFileDevice device(*file, name);
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  try {
    RunSerializer(serialize, archive, name);
    archive.Close();
  } catch (...) {
    state.Set(Status::kDamaged, version, path);
    throw;
  }
  state.Set(Status::kInSync, version, path);
  return 0;
}

int32_t SaveCatalogueFile(const std::u16string& path, CatalogueFileState& state,
                          const CrvCatalogueFile::Serializer& serialize) {
  if (state.IsRefused()) return RES_E_OPEN_FILE;
  std::unique_ptr<AtomicReplaceFile> file = AtomicReplaceFile::Begin(path);
  if (!file || !TargetAsExpected(state, path, *file)) return RES_E_OPEN_FILE;

  const std::string name = Utf16ToUtf8(path);
  const AtomicReplaceFile::Result created = file->CreateTemporary();
  if (created.outcome != AtomicReplaceFile::Outcome::kDone) {
    return ReportSaveStep(created, name, 0);
  }
  // Any exception from here on destroys the uncommitted file, which removes
  // the temporary copy and leaves the target as it was.
  CrvReplaceFileDevice device(*file, name);
  {
    CrvArchive archive(device, CrvArchive::Mode::kStore);
    RunSerializer(serialize, archive, name);
    archive.Close();
  }
  device.Finish();
  const AtomicReplaceFile::Result committed = file->Commit(
      state.IsDamaged() ? std::u16string(NrvPlatform::kDamagedSuffix) : std::u16string());
  if (committed.outcome != AtomicReplaceFile::Outcome::kDone) {
    return ReportSaveStep(committed, name, device.Size());
  }
  state.Set(Status::kInSync, VersionOf(file->Written()), path);
  return 0;
}

}  // namespace internal
}  // namespace NrvCore
