// What the removals of texts, languages and genius groups share: a commit
// run with its in-memory change undone on failure, the stored files of
// records added to a commit, and the folders left empty afterwards.
#ifndef RVRESOURCE_CATALOGUE_REMOVALS_H_
#define RVRESOURCE_CATALOGUE_REMOVALS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/BatchCommit.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/UndoList.h"
#include "core/ProjectConfinement.h"
#include "fileops/NameRules.h"
#include "platform/Env.h"

namespace NrvCore {
namespace internal {

// Checks the commit, makes the change in memory, commits; undoes the change
// when the commit is refused (its code returned) or raises (rethrown). A
// failed check returns before anything changes.
template <class Change, class Undo>
int32_t CommitChange(ProjectCommit& commit, Change change, Undo undo) {
  if (const int32_t checked = commit.Check()) return checked;
  change();
  int32_t result = 0;
  try {
    result = commit.Commit();
  } catch (...) {
    undo();
    throw;
  }
  if (result != 0) undo();
  return result;
}

// CommitChange on its own; inside a batch, checks the commit, makes the
// change and hands the commit and undo (which must own what it needs: it
// runs when the batch is dropped) to the batch, returning 0.
template <class Change>
int32_t CommitChangeOrJoin(BatchCommit* batch, ProjectCommit& commit, Change change,
                           std::function<void()> undo) {
  if (batch == nullptr) return CommitChange(commit, change, undo);
  if (const int32_t checked = commit.Check()) return checked;
  UndoList log;
  log.Add(std::move(undo));
  change();
  batch->Join(commit, log);
  return 0;
}

// Whether path lies inside the project, its last component not followed:
// nothing behind a link out of it is deleted (a link itself may be).
inline bool StaysInside(const std::u16string& projectFolder, const std::u16string& path) {
  return StaysInProject(projectFolder, path, /*followLast=*/false);
}

// Adds the deletion of the file a record names in folder. False, adding
// nothing, when it lies behind a link out of the project. A stored name that
// names no entry of the folder (a crafted catalogue) is never handed on.
inline bool DeleteStoredFileWith(ProjectCommit& commit,
                                 const std::u16string& projectFolder,
                                 const std::u16string& folder,
                                 const std::u16string& fileName) {
  if (!NamesEntryInFolder(fileName)) return true;
  std::u16string path = folder;
  if (!path.empty() && path.back() != NrvPlatform::kPathSeparator) {
    path += NrvPlatform::kPathSeparator;
  }
  path += fileName;
  if (!StaysInside(projectFolder, path)) return false;
  commit.Delete(path);
  return true;
}

// Adds the deletion of a catalogue file of something removed whole, unless
// it lies behind a link out of the project: that one is left alone.
inline void DeleteCatalogueWith(ProjectCommit& commit,
                                const std::u16string& projectFolder,
                                const std::u16string& path) {
  if (StaysInside(projectFolder, path)) commit.Delete(path);
}

// Adds the removal of the folders that the commit leaves empty, in the
// order given (deepest first): part of the commit, so that the application
// that completes a stopped one removes them too.
inline void RemoveFoldersLeftEmptyWith(ProjectCommit& commit,
                                       const std::vector<std::u16string>& folders) {
  for (const std::u16string& folder : folders) commit.RemoveFolderIfEmpty(folder);
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_REMOVALS_H_
