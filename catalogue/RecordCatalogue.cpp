#include "catalogue/RecordCatalogue.h"

#include <cstdint>
#include <memory>

#include "catalogue/ImportChecks.h"
#include "core/Paths.h"
#include "core/ProjectConfinement.h"
#include "platform/Env.h"
#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

std::u16string Trimmed(const std::u16string& text) {
  std::u16string copy = text;
  CrvFileOperHelper::Trim(copy);
  return copy;
}

bool HasEntry(const std::u16string& path) { return NrvPlatform::PathExists(path); }

std::optional<std::u16string> MakeUniqueName(
    const std::u16string& base,
    const std::function<bool(const std::u16string&)>& isTaken) {
  for (int32_t k = 1; k < INT32_MAX; ++k) {
    const std::u16string candidate = base + DecimalText(k);
    if (CrvFileOperHelper::IsResNameValid(candidate) == 0) return std::nullopt;
    if (!isTaken(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::u16string> MakeUniqueFileName(
    const std::u16string& folder, const std::u16string& fileName,
    const std::function<bool(const std::u16string&)>& isValid) {
  const std::u16string::size_type dot = fileName.rfind(u'.');
  const std::u16string stem =
      dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
  const std::u16string extension =
      dot == std::u16string::npos ? std::u16string() : fileName.substr(dot);
  for (int32_t k = 1; k < INT32_MAX; ++k) {
    std::u16string candidate = stem;
    candidate += DecimalText(k);
    candidate += extension;
    if (!isValid(candidate)) return std::nullopt;
    if (!HasEntry(JoinPath(folder, candidate))) return candidate;
  }
  return std::nullopt;
}

namespace {

// Copies source into the open folder under *file; the copy's exclusive
// create is the test of the name: only when it fails is the name looked at,
// and a taken one numbered (*file then changed). A source not yet found
// (sourceFound false) is looked for first when the copy fails.
int32_t CopyIntoFolder(NrvPlatform::ConfinedFolder& opened, const std::u16string& source,
                       bool sourceFound, const std::u16string& destination,
                       const std::function<bool(const std::u16string&)>& isCandidateValid,
                       std::u16string* file) {
  if (opened.CopyInto(source, *file)) return 0;
  if (!sourceFound) {
    if (const int32_t refused = SourceRefusal(source)) return refused;
  }
  NrvPlatform::FileInfo existing;
  if (opened.EntryStatus(*file, &existing) != 0) return RES_E_FILE_COPY;
  const std::optional<std::u16string> free =
      MakeUniqueFileName(destination, *file, isCandidateValid);
  if (!free) return RES_E_FILE_NAME_REPEAT;
  if (!opened.CopyInto(source, *free)) return RES_E_FILE_COPY;
  *file = *free;
  return 0;
}

}  // namespace

int32_t PrepareImport(const std::u16string& projectFolder, const std::u16string& name,
                      const std::u16string& sourcePath, const std::u16string& fileName,
                      const std::function<bool(const std::u16string&)>& isNameTaken,
                      const std::function<bool(const std::u16string&)>& isFileNameValid,
                      const std::function<bool(const std::u16string&)>& isCandidateValid,
                      const std::function<std::u16string()>& folder,
                      const std::function<std::u16string()>& folderPath,
                      BatchCommit* batch, PreparedImport* prepared) {
  CheckedImport checked;
  const auto numberTakenName = [&isNameTaken](std::u16string& key) -> int32_t {
    if (!isNameTaken(key)) return 0;
    const std::optional<std::u16string> free = MakeUniqueName(key, isNameTaken);
    if (!free) return RES_E_RESOURCE_NAME_REPEAT;
    key = *free;
    return 0;
  };
  // Inside a batch the copy's own open of the source finds it.
  if (const int32_t refused = CheckImport(
          name, sourcePath, fileName, isFileNameValid, numberTakenName, &checked,
          batch != nullptr ? SourceLook::kByTheCopy : SourceLook::kNow)) {
    return refused;
  }
  std::u16string key = std::move(checked.name);
  const std::u16string source = std::move(checked.source);
  std::u16string file = std::move(checked.fileName);
  bool sourceFound = checked.sourceFound;
  // The folder is opened once, inside the project (once for a whole batch):
  // the look at the name and the copy are made relative to it, so no link
  // swapped in meanwhile can lead the copy out. A folder a batch holds in
  // place is there, and so are the folders above it: nothing to make.
  std::u16string destination;
  std::unique_ptr<NrvPlatform::ConfinedFolder> ownFolder;
  NrvPlatform::ConfinedFolder* opened = nullptr;
  if (batch != nullptr) {
    destination = folderPath();
    opened = batch->HeldImportFolder(projectFolder, destination);
  }
  if (opened == nullptr) {
    // Nothing is made for a source that is not there.
    if (!sourceFound) {
      if (const int32_t refused = SourceRefusal(source)) return refused;
      sourceFound = true;
    }
    destination = folder();
    if (batch != nullptr) {
      int error = 0;
      opened = batch->ImportFolder(projectFolder, destination, &error);
    } else if (OpenFolderInProject(projectFolder, destination, &ownFolder) == 0) {
      opened = ownFolder.get();
    }
  }
  if (opened == nullptr) return RES_E_FILE_COPY;
  // A file of that name is never overwritten, nor compared with the source,
  // whether a record names it or not.
  if (const int32_t refused = CopyIntoFolder(*opened, source, sourceFound, destination,
                                             isCandidateValid, &file)) {
    // A copy refused for want of a source says nothing of the folder.
    if (batch != nullptr && refused != RES_E_SOURCE_FILE_INVALID) {
      batch->ReleaseImportFolder(destination);
    }
    return refused;
  }
  std::u16string target = JoinPath(destination, file);
  prepared->name = std::move(key);
  prepared->fileName = std::move(file);
  prepared->target = std::move(target);
  return 0;
}

bool CanChangeStoredFile(const std::u16string& projectFolder, const std::u16string& path,
                         const std::u16string* newPath) {
  ProjectCommit probe(projectFolder);
  if (newPath == nullptr) {
    probe.Delete(path);
  } else {
    probe.Rename(path, *newPath);
  }
  if (probe.Check() != 0) return false;
  // Only a file is deleted or moved: a folder in its place stays, and so
  // does the record naming it. A file that is not there cannot be moved.
  NrvPlatform::FileStatus status;
  if (NrvPlatform::PathExists(path)) {
    if (NrvPlatform::GetFileStatus(path, &status) && status.isDirectory) return false;
  } else if (newPath != nullptr) {
    return false;
  }
  // Deleting or moving an entry takes write access to its folder; asked
  // here as well, so that no commit starts that would end with the file
  // left where it was.
  const std::u16string::size_type separator =
      path.find_last_of(NrvPlatform::kPathSeparators);
  if (separator == std::u16string::npos) return false;
  return NrvPlatform::CurrentEnv().CheckWriteAccess(path.substr(0, separator)) == 0;
}

bool ForEachProjectLanguage(CatalogueContext& context,
                            const std::function<bool(NrvResource::IrvLanguage*)>& visit) {
  NrvResource::IrvLanguageManager* languages = context.ProjectLanguages();
  if (languages == nullptr) return true;
  for (int32_t i = 0; i < languages->GetCount(); ++i) {
    if (!visit(languages->GetAt(i))) return false;
  }
  return true;
}

int32_t MoveStoredFile(const std::u16string& projectFolder,
                       const std::u16string& storedName,
                       const std::function<void(const std::u16string&)>& setStoredName,
                       const std::u16string& oldPath, const std::u16string& newPath,
                       const std::u16string& newName,
                       const std::function<void(ProjectCommit&)>& saveHolder) {
  if (!StaysInProject(projectFolder, newPath, /*followLast=*/false)) {
    return RES_E_FILE_RENAME;
  }
  if (HasEntry(newPath)) return RES_E_FILE_NAME_REPEAT;
  if (!NrvCore::internal::NamesEntryInFolder(storedName) ||
      !StaysInProject(projectFolder, oldPath, /*followLast=*/true)) {
    return RES_E_FILE_RENAME;
  }
  ProjectCommit commit(projectFolder);
  commit.Rename(oldPath, newPath);
  // The same checks as the commit's own, asked before anything changes.
  if (!CanChangeStoredFile(projectFolder, oldPath, &newPath)) return RES_E_FILE_RENAME;
  UndoList undo;
  // A copy: setStoredName changes what storedName refers to.
  undo.Add([&setStoredName, oldName = storedName] { setStoredName(oldName); });
  setStoredName(newName);
  saveHolder(commit);
  return CommitOrJoin(nullptr, commit, undo);
}

}  // namespace internal
}  // namespace NrvCore
