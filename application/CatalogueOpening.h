// How the application opens the catalogues it owns: folders made when
// missing, a catalogue file loaded when it exists or written empty when it
// does not, dictionaries matched to languages by id.
#ifndef RVRESOURCE_APPLICATION_CATALOGUE_OPENING_H_
#define RVRESOURCE_APPLICATION_CATALOGUE_OPENING_H_

#include <algorithm>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Language.h"
#include "rvResource/ResultCodes.h"

namespace NrvResource {
namespace internal {

// Creates the folder when nothing is found there; a failure shows up later,
// in the file operation that needs the folder.
inline void EnsureFolder(const std::u16string& folder) {
  if (CrvFileOperHelper::FileDirCheck(folder) == 0) CrvFileOperHelper::CreateDir(folder);
}

// The files folder of a file catalogue or dictionary, then its category
// folders, in this order.
template <class FileCatalogue>
void EnsureCategoryFolders(FileCatalogue& catalogue) {
  const std::u16string files = catalogue.GetFolder(RES_FILE_ALL);
  EnsureFolder(files);
  for (const char16_t* category : {u"Audios", u"Videos", u"Documents", u"Other"}) {
    EnsureFolder(NrvCore::internal::JoinPath(files, category));
  }
}

// Loads the catalogue when its file exists, else saves it empty (which
// creates the file). The result is not looked at: a catalogue that cannot
// be read or written stays in use with what it holds.
template <class Catalogue>
void LoadOrCreate(Catalogue& catalogue, const std::u16string& path) {
  if (CrvFileOperHelper::FileDirCheck(path) != 0) {
    catalogue.Load();
  } else {
    catalogue.Save();
  }
}

inline void RemoveFileIfPresent(const std::u16string& path) {
  if (CrvFileOperHelper::FileDirCheck(path) != 0) CrvFileOperHelper::FileRemove(path);
}

// The first open dictionary whose own language has the language's id.
template <class Dictionary>
Dictionary* FindByLanguageId(const std::vector<Dictionary*>& dictionaries,
                             IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  const int32_t id = language->GetId();
  for (Dictionary* dictionary : dictionaries) {
    if (dictionary->GetLanguage()->GetId() == id) return dictionary;
  }
  return nullptr;
}

// Releases an open dictionary and takes it out of its list.
template <class Dictionary>
void Forget(std::vector<Dictionary*>& dictionaries, Dictionary* dictionary) {
  dictionaries.erase(std::find(dictionaries.begin(), dictionaries.end(), dictionary));
  dictionary->Release();
}

// The trimmed genius name, or empty when it cannot name a folder inside the
// Genius folder (no valid resource name, or "." or "..").
inline std::u16string GeniusFolderName(const std::u16string& geniusName) {
  std::u16string name = geniusName;
  CrvFileOperHelper::Trim(name);
  if (CrvFileOperHelper::IsResNameValid(name) == 0 || name == u"." || name == u"..") {
    return {};
  }
  return name;
}

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_APPLICATION_CATALOGUE_OPENING_H_
