// The one commit of a batch: what many operations change, saved together.
//
// While a host holds a batch open on an application, every operation that
// would commit on its own hands its ProjectCommit and its undo log to the
// application's BatchCommit instead (CommitOrJoin), and an operation that
// changes memory only logs its undo and the save of its catalogue here
// (JoinChange). Commit then runs one ProjectCommit for all of them: each
// catalogue written once, the stored files deleted and moved once, all or
// nothing. A batch that fails to commit, or is destroyed before it commits,
// runs every undo, last first, so that memory is as it was before the batch.
//
// The imports of a batch copy into folders the batch opens once and holds
// until it commits or goes, each confined to the project when it was opened
// and looked up again by its path before every later copy into it.
//
// Owned by the application while the batch is open; it borrows the
// catalogue objects whose saves it holds, which the application keeps for
// as long. Used from the application's thread only.
//
//   if (NrvCore::internal::BatchCommit* batch = m_context.OpenBatch()) {
//     batch->JoinChange([this, key] { m_records.Erase(key); },
//                       [this](NrvCore::internal::ProjectCommit& commit) {
//                       SaveWith(commit); });
//   }
#ifndef RVRESOURCE_CATALOGUE_BATCH_COMMIT_H_
#define RVRESOURCE_CATALOGUE_BATCH_COMMIT_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "catalogue/ProjectCommit.h"
#include "catalogue/UndoList.h"
#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

class BatchCommit {
 public:
  // REQUIRES: projectFolder ends with the separator (see ProjectCommit).
  explicit BatchCommit(std::u16string projectFolder);
  // Not committed: every change of the batch is undone in memory; nothing
  // was written.
  ~BatchCommit();
  BatchCommit(const BatchCommit&) = delete;
  BatchCommit& operator=(const BatchCommit&) = delete;

  // Takes over what an operation would have committed and the undo of its
  // changes, which stay in memory until the batch ends. REQUIRES: commit
  // checked (ProjectCommit::Check) and its changes made.
  void Join(ProjectCommit& commit, UndoList& undo);
  // A change made in memory only: its undo, and what saves its catalogue.
  // With catalogue given (the object saved), a save that object already
  // joined is not asked for again: it writes what memory holds at the
  // batch's commit anyway.
  void JoinChange(std::function<void()> undo,
                  const std::function<void(ProjectCommit&)>& save,
                  const void* catalogue = nullptr);
  // Adds the save of a catalogue whose change needs no undo of its own.
  void JoinSave(const std::function<void(ProjectCommit&)>& save,
                const void* catalogue = nullptr);

  // The folder at folder, opened inside the project of projectFolder, for
  // an import of the batch to copy into: the one an earlier import opened
  // while its path still names it, else opened now and held. Null, with the
  // errno value of the open (EXDEV: it leads out of the project), when it
  // cannot be opened. The folder stays the batch's; the pointer is good
  // until the next call.
  NrvPlatform::ConfinedFolder* ImportFolder(const std::u16string& projectFolder,
                                            const std::u16string& folder, int* error);
  // The folder at folder that an earlier import of the batch opened inside
  // the project of projectFolder, when its path still names it; else null
  // (one moved or removed is let go). Opens nothing: a held folder in place
  // shows that the folders above it are there, so nothing needs making.
  NrvPlatform::ConfinedFolder* HeldImportFolder(const std::u16string& projectFolder,
                                                const std::u16string& folder);
  // Lets go of the held folder at folder, which the next import opens again
  // (after a copy into it failed).
  void ReleaseImportFolder(const std::u16string& folder);

  // Drops everything joined without undoing it: for an application that
  // goes, its catalogues with it.
  void Forget() { m_undo.Keep(); }

  // Commits everything joined, as one: the codes of ProjectCommit::Check and
  // ProjectCommit::Commit. On a refusal every change is undone and its code
  // returned; one that raises is undone and rethrown. REQUIRES: called once.
  int32_t Commit();

 private:
  // Whether the save of catalogue is still to be joined (and now is).
  bool FirstSaveOf(const void* catalogue);

  struct HeldFolder {
    std::u16string projectFolder;
    std::unique_ptr<NrvPlatform::ConfinedFolder> folder;
  };

  ProjectCommit m_commit;
  UndoList m_undo;
  std::set<const void*> m_saved;
  std::map<std::u16string, HeldFolder> m_importFolders;  // by folder path
};

// Runs commit on its own, keeping the changes logged in undo only when it
// succeeds (a commit that raises undoes them on the way out); or, inside a
// batch, hands both to the batch and returns 0.
int32_t CommitOrJoin(BatchCommit* batch, ProjectCommit& commit, UndoList& undo);

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_BATCH_COMMIT_H_
