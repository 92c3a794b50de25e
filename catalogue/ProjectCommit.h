// One change of several files of a project, committed as one.
//
// An operation that changes more than one catalogue, or deletes or renames
// stored files besides saving catalogues (the renames and removals and their
// cascades into every language), collects what it changes in a ProjectCommit
// and commits it once. The commit is all or nothing, even across a crash:
// every new catalogue version is first written durably to a temporary file
// beside its target, then a small intent file names them, then they are put
// in place, then the stored files are renamed and deleted and the folders
// that leaves empty removed, then the intent file goes. A process that finds
// an intent file completes it before it reads any catalogue of the project,
// so the next application sees either the state before the operation or the
// state after it, never a mix. A commit of one catalogue and nothing else
// (a batch of imports, say) is that file's own whole save, which needs no
// intent file; it is refused as any commit is while another one is under
// way.
//
// The intent file is "rvResource.commit" in the project folder, in the
// archive encoding: int32 marker 1; int32 count, then count pairs of strings
// (temporary file, catalogue file it becomes); int32 count, then count pairs
// of strings (stored file, its new name); int32 count, then count strings
// (files to delete; one that ends with the separator is a folder, removed
// when it is empty by then). Paths are relative to the project folder. Temporary
// files of a commit are named ".<catalogue file name>.rvcommit-<unique>.tmp"
// (the intent file's own ".rvResource.commit.rvcommit-<unique>.tmp"). The
// process that runs a commit holds the intent file under an exclusive lock,
// so that a later one tells a stopped commit from a live one.
//
// Example:
//
//   NrvCore::internal::ProjectCommit commit(ProjectFolderOf(m_application));
//   commit.Save(GetCatalogueFilePath(), m_fileState,
//               [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
//   commit.Delete(record->GetFilePath());
//   if (const int32_t checked = commit.Check()) return checked;
//   // ... change the records in memory ...
//   const int32_t result = commit.Commit();  // on failure: undo in memory
#ifndef RVRESOURCE_CATALOGUE_PROJECT_COMMIT_H_
#define RVRESOURCE_CATALOGUE_PROJECT_COMMIT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueFileState.h"
#include "platform/TemporaryNames.h"
#include "rvResource/Archive.h"

namespace NrvPlatform {
class AtomicReplaceFile;
}

namespace NrvCore {
namespace internal {

// The name of the intent file in the project folder.
inline constexpr const char16_t* kCommitFileName = NrvPlatform::kCommitIntentName;

class ProjectCommit {
 public:
  // REQUIRES: projectFolder ends with the separator (an empty one means no
  // project: nothing is committed and Commit returns RES_E_INVALID_ARG).
  explicit ProjectCommit(std::u16string projectFolder);
  // An uncommitted commit leaves no file behind.
  ~ProjectCommit();
  ProjectCommit(const ProjectCommit&) = delete;
  ProjectCommit& operator=(const ProjectCommit&) = delete;

  // A new version of the catalogue file at path, written by serialize when
  // the commit runs; state is the catalogue object's own (a file changed
  // since the object read it is refused; the state follows the commit).
  // A path given twice is saved once, with the later serializer.
  void Save(const std::u16string& path, CatalogueFileState& state,
            CrvCatalogueFile::Serializer serialize);
  // A stored file that the committed catalogues no longer name: deleted once
  // they are in place. A file that is not there is no failure.
  void Delete(const std::u16string& path);
  // Delete once the file is known to be removable as Check asks it, and
  // only when it is there. RES_E_DELETE_FILE, adding nothing, when it cannot
  // be deleted (a folder in its place, a folder that leads out of the
  // project included); otherwise 0. The folder is opened once for every file
  // of the commit that it holds.
  int32_t DeleteIfRemovable(const std::u16string& path);
  // A stored file that moves: the new name holds it before the catalogues are
  // put in place, the old one is removed after, so that at no moment does no
  // name hold it.
  void Rename(const std::u16string& oldPath, const std::u16string& newPath);
  // A folder that the deletions may leave empty: removed after them when it
  // is empty (folders in the order given, the deepest first). One that still
  // holds anything, or lies behind a link out of the project, stays; that is
  // no failure.
  void RemoveFolderIfEmpty(const std::u16string& path);

  // Takes over everything added to other, after what this one holds (a
  // catalogue saved by both is saved once, with other's serializer); other
  // is then empty. For a batch, which commits many operations as one.
  void Absorb(ProjectCommit& other);

  // True when nothing was added.
  bool Empty() const;

  // Checks, before anything changes, that every file to delete or rename can
  // be: inside the project, its folder writable by the process, a read-only
  // bit settable, a new name still free. RES_E_DELETE_FILE for a deletion and
  // RES_E_FILE_RENAME for a rename that cannot be done; otherwise 0. Changes
  // nothing on disk.
  int32_t Check() const;

  // Commits everything added, as one. Returns 0; or RES_E_OPEN_FILE when a
  // catalogue is refused (held by someone else, changed on disk since its
  // object read it, not writable, behind a link out of the project) or
  // another commit of the project is under way — nothing has changed then.
  // RES_E_INVALID_ARG, changing nothing, for a path outside projectFolder.
  // A failed write raises CrvArchiveException(kWriteFailed) — nothing has
  // changed then either. Once the intent is recorded the commit completes
  // and returns 0, every state following its catalogue: a step that fails
  // then leaves the intent file for the next application to complete; a file
  // that cannot be deleted even then stays, named by no record.
  // A commit that a stopped process left is completed first.
  // REQUIRES: called once.
  int32_t Commit();

 private:
  struct Pending;
  std::u16string m_projectFolder;
  std::unique_ptr<Pending> m_pending;
};

// Completes the commit that a stopped process left in projectFolder, if any:
// the intent file's new names are made (where the old name still exists and
// the new one does not), its temporaries that still exist are put in place,
// the old names and the deletions are removed, and the intent file goes,
// whatever failed on the way. An intent file that a live commit holds is
// waited for a short, bounded time, then left to it. Returns true when one
// was completed. Never raises. An empty projectFolder has none.
bool CompleteUnfinishedCommit(const std::u16string& projectFolder);

// Whether the target of a save is still what the state last saw (the single
// save's rule, which a commit applies to each of its catalogues).
bool TargetAsExpected(const CatalogueFileState& state, const std::u16string& path,
                      const NrvPlatform::AtomicReplaceFile& file);

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_PROJECT_COMMIT_H_
