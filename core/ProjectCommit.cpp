/*
 * Queues catalogue saves, file renames and file deletions, and touches the disk for them only in
 * Commit. The queues live in Pending, which Save, Rename and Delete fill. Check looks for rename
 * conflicts without changing anything; Commit does not call it.
 */
#include "core/ProjectCommit.h"

#include <utility>

#include "platform/Platform.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

namespace NrvCore {
namespace internal {

const char16_t kCommitFileName[] = u"rvResource.commit";

struct ProjectCommit::Pending {
  struct Catalogue {
    std::u16string path;
    // Borrowed: the state must outlive the Commit that updates it.
    CatalogueFileState* state;
    CrvCatalogueFile::Serializer serialize;
  };
  std::vector<Catalogue> catalogues;
  std::vector<std::pair<std::u16string, std::u16string>> renames;
  std::vector<std::u16string> deletions;
};

ProjectCommit::ProjectCommit(std::u16string projectFolder)
    : m_projectFolder(std::move(projectFolder)), m_pending(std::make_unique<Pending>()) {}

// Defined here, where Pending is complete, as unique_ptr needs that to delete it. Uncommitted work
// is dropped.
ProjectCommit::~ProjectCommit() = default;

void ProjectCommit::Save(const std::u16string& path, CatalogueFileState& state,
                         CrvCatalogueFile::Serializer serialize) {
  // Saving a path again replaces its state and serializer but keeps its place in the order. Paths
  // are compared as plain text.
  for (Pending::Catalogue& catalogue : m_pending->catalogues) {
    if (catalogue.path == path) {
      catalogue.state = &state;
      catalogue.serialize = std::move(serialize);
      return;
    }
  }
  m_pending->catalogues.push_back({path, &state, std::move(serialize)});
}

void ProjectCommit::Delete(const std::u16string& path) {
  m_pending->deletions.push_back(path);
}

void ProjectCommit::Rename(const std::u16string& oldPath, const std::u16string& newPath) {
  m_pending->renames.emplace_back(oldPath, newPath);
}

bool ProjectCommit::Empty() const {
  return m_pending->catalogues.empty() && m_pending->renames.empty() &&
         m_pending->deletions.empty();
}

// Not yet all or nothing: the catalogues are saved one after the other, then
// the files are renamed and deleted.
int32_t ProjectCommit::Check() const {
  for (const auto& [oldPath, newPath] : m_pending->renames) {
    // Judged by the disk as it is now: with a to b and b to c queued, an existing b is still a
    // conflict.
    if (NrvPlatform::PathExists(newPath)) return RES_E_FILE_RENAME;
  }
  return 0;
}

int32_t ProjectCommit::Commit() {
  // StaysInProject accepts every path when the folder is empty, so without this test the saves
  // would be unconfined.
  if (m_projectFolder.empty()) return RES_E_INVALID_ARG;
  int32_t first = 0;
  for (Pending::Catalogue& catalogue : m_pending->catalogues) {
    const int32_t result = SaveCatalogue(m_projectFolder, catalogue.path,
                                         *catalogue.state, catalogue.serialize);
    // A failure does not stop the remaining saves; the first error is kept, and it holds back all
    // renames and deletions.
    if (first == 0) first = result;
  }
  if (first != 0) return first;
  for (const auto& [oldPath, newPath] : m_pending->renames) {
    CrvFileOperHelper::FileRename(oldPath, newPath);
  }
  for (const std::u16string& path : m_pending->deletions) {
    if (NrvPlatform::PathExists(path)) CrvFileOperHelper::FileRemove(path);
  }
  return 0;
}

bool CompleteUnfinishedCommit(const std::u16string& /*projectFolder*/) { return false; }

}  // namespace internal
}  // namespace NrvCore
