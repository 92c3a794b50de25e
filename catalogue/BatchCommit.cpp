#include "catalogue/BatchCommit.h"

#include <utility>

#include "core/ProjectConfinement.h"

namespace NrvCore {
namespace internal {

BatchCommit::BatchCommit(std::u16string projectFolder)
    : m_commit(std::move(projectFolder)) {}

// m_undo runs what it still holds as it goes.
BatchCommit::~BatchCommit() = default;

void BatchCommit::Join(ProjectCommit& commit, UndoList& undo) {
  m_commit.Absorb(commit);
  undo.MoveTo(m_undo);
}

bool BatchCommit::FirstSaveOf(const void* catalogue) {
  return catalogue == nullptr || m_saved.insert(catalogue).second;
}

void BatchCommit::JoinChange(std::function<void()> undo,
                             const std::function<void(ProjectCommit&)>& save,
                             const void* catalogue) {
  m_undo.Add(std::move(undo));
  if (FirstSaveOf(catalogue)) save(m_commit);
}

void BatchCommit::JoinSave(const std::function<void(ProjectCommit&)>& save,
                           const void* catalogue) {
  if (FirstSaveOf(catalogue)) save(m_commit);
}

NrvPlatform::ConfinedFolder* BatchCommit::HeldImportFolder(
    const std::u16string& projectFolder, const std::u16string& folder) {
  auto held = m_importFolders.find(folder);
  if (held == m_importFolders.end()) return nullptr;
  // A folder moved away or removed since the last import, itself or a
  // folder above it, is let go: the copy goes where the path leads now,
  // judged anew.
  if (held->second.projectFolder == projectFolder &&
      held->second.folder->CheckNotMoved() == 0) {
    return held->second.folder.get();
  }
  m_importFolders.erase(held);
  return nullptr;
}

NrvPlatform::ConfinedFolder* BatchCommit::ImportFolder(
    const std::u16string& projectFolder, const std::u16string& folder, int* error) {
  *error = 0;
  if (NrvPlatform::ConfinedFolder* held = HeldImportFolder(projectFolder, folder)) {
    return held;
  }
  HeldFolder opened;
  *error = OpenFolderInProject(projectFolder, folder, &opened.folder);
  if (*error != 0) return nullptr;
  opened.folder->NoteLocation();
  opened.projectFolder = projectFolder;
  return m_importFolders.emplace(folder, std::move(opened)).first->second.folder.get();
}

void BatchCommit::ReleaseImportFolder(const std::u16string& folder) {
  m_importFolders.erase(folder);
}

int32_t BatchCommit::Commit() {
  // The imports are over: nothing of the commit copies into the folders.
  m_importFolders.clear();
  int32_t result = 0;
  try {
    // The files were checked when each operation joined; asked again, as the
    // disk may have changed since.
    result = m_commit.Check();
    if (result == 0 && !m_commit.Empty()) result = m_commit.Commit();
  } catch (...) {
    m_undo.Undo();
    throw;
  }
  if (result == 0) {
    m_undo.Keep();
  } else {
    m_undo.Undo();
  }
  return result;
}

int32_t CommitOrJoin(BatchCommit* batch, ProjectCommit& commit, UndoList& undo) {
  if (batch != nullptr) {
    batch->Join(commit, undo);
    return 0;
  }
  const int32_t result = commit.Commit();
  if (result == 0) undo.Keep();
  return result;
}

}  // namespace internal
}  // namespace NrvCore
