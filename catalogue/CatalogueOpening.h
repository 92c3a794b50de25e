// How the application and its Genius managers open the catalogue objects
// they own. A host getter hands an object out with its folders made and its
// file loaded, or written empty when there is none; a lookup opens one by a
// load alone, which creates nothing and never raises. Dictionaries are
// matched to languages by id. Owners hold what they open in Released
// owners (catalogue/Releasing.h).
#ifndef RVRESOURCE_CATALOGUE_CATALOGUE_OPENING_H_
#define RVRESOURCE_CATALOGUE_CATALOGUE_OPENING_H_

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/Releasing.h"
#include "core/Paths.h"
#include "core/ProjectConfinement.h"
#include "fileops/NameRules.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Language.h"
#include "rvResource/ResultCodes.h"

namespace NrvCore {
namespace internal {

// Creates the folder when nothing is found there, unless its parent resolves
// outside the project: no folder is made through a link out of it. False
// when the folder was missing and still is. Callers that do not ask see the
// failure later, in the file operation that needs the folder.
inline bool EnsureFolder(const std::u16string& projectFolder,
                         const std::u16string& folder) {
  if (CrvFileOperHelper::FileDirCheck(folder) != 0) return true;
  if (!StaysInProject(projectFolder, folder, /*followLast=*/false)) {
    return false;
  }
  return CrvFileOperHelper::CreateDir(folder) != 0;
}

// The files folder of a file catalogue or dictionary, then its category
// folders, in this order.
template <class FileCatalogue>
void EnsureCategoryFolders(FileCatalogue& catalogue) {
  const std::u16string project = ProjectFolderOf(catalogue.GetApplication());
  const std::u16string files = catalogue.GetFolder(RES_FILE_ALL);
  EnsureFolder(project, files);
  for (const char16_t* category : {u"Audios", u"Videos", u"Documents", u"Other"}) {
    EnsureFolder(project, JoinPath(files, category));
  }
}

// Readies a catalogue object at a host getter's call, handedOut telling
// whether a getter did so before. The first time: its folders, then a load
// (unless a lookup's load has read the file already), then an empty save
// when the load found no file. Later calls load again only when the last
// load was refused. Results are not looked at: a catalogue that cannot be
// read or written stays in use with what it holds. A damaged file raises
// out of the load; handedOut is set by then, so that later calls return the
// object as it is.
template <class Catalogue, class MakeFolders>
void HandOut(Catalogue& catalogue, bool& handedOut, MakeFolders makeFolders) {
  const CatalogueFileState& state = catalogue.FileState();
  const bool first = !handedOut;
  handedOut = true;
  if (first) makeFolders();
  const bool inSync = state.status() == CatalogueFileState::Status::kInSync;
  if (first ? !inSync : state.IsRefused()) {
    catalogue.Load();
    if (state.IsMissing()) catalogue.Save();
  }
}

// Opens a catalogue object for a lookup: a load, which creates nothing.
// Whatever the load raises is its file's damage, which the lookup answers
// as an empty catalogue.
template <class Catalogue>
void OpenForLookup(Catalogue& catalogue) {
  try {
    catalogue.Load();
  } catch (...) {
  }
}

// The catalogue object open already, or else the one that list makes and
// lists (touching no file), opened by a load alone.
template <class Catalogue, class List>
Catalogue& OpenedForLookup(Catalogue* open, List list) {
  if (open != nullptr) return *open;
  Catalogue& listed = list();
  OpenForLookup(listed);
  return listed;
}

// The catalogue object open already, or else one of its own that make
// gives, read by a load alone (creating nothing, listed nowhere) and
// released when this goes.
template <class Catalogue>
class OpenOrLoaded {
 public:
  template <class Make>
  OpenOrLoaded(Catalogue* open, Make make) : m_catalogue(open) {
    if (m_catalogue != nullptr) return;
    m_own = make();
    m_catalogue = m_own.get();
    // What a damaged file held before its damage is what can be known of it.
    OpenForLookup(*m_catalogue);
  }
  Catalogue& operator*() const { return *m_catalogue; }
  Catalogue* operator->() const { return m_catalogue; }

 private:
  Released<Catalogue> m_own;
  Catalogue* m_catalogue;
};

// Whether a lookup may answer from the catalogue: not from what a damaged
// file left in it.
template <class Catalogue>
bool Answers(const Catalogue& catalogue) {
  return !catalogue.FileState().IsDamaged();
}

// Deletes a catalogue file when it is there, unless its folder resolves
// outside the project. A file that is a link is removed itself, never what
// it points at.
inline void RemoveFileIfPresent(const std::u16string& projectFolder,
                                const std::u16string& path) {
  if (!StaysInProject(projectFolder, path, /*followLast=*/false)) {
    return;
  }
  if (CrvFileOperHelper::FileDirCheck(path) != 0) CrvFileOperHelper::FileRemove(path);
}

// The first entry of an open dictionary whose own language has the
// language's id. Entries have an object, the dictionary.
template <class Entry>
Entry* FindByLanguageId(std::vector<Entry>& dictionaries,
                        NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  const int32_t id = language->GetId();
  for (Entry& entry : dictionaries) {
    if (entry.object->GetLanguage()->GetId() == id) return &entry;
  }
  return nullptr;
}

// Takes the entry out of its list, then releases its dictionary.
template <class Entry>
void Forget(std::vector<Entry>& dictionaries, Entry* entry) {
  auto dictionary = std::move(entry->object);  // released on return
  dictionaries.erase(dictionaries.begin() + (entry - dictionaries.data()));
}

// The Genius-name rule stands with the other name rules.

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_CATALOGUE_OPENING_H_
