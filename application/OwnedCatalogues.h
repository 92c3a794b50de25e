// OwnedCatalogues: every catalogue object one resource application owns,
// each with whether a host getter has handed it out.
//
// A private member of the application. A lookup opens objects by a load
// alone; the host's first getter call then makes their folders and, when
// the file is missing, writes it. Destroying the whole releases every
// object without saving and without touching a file, in the order the
// application's Release() promises (see the members). Used from the
// application's thread only.
#ifndef RVRESOURCE_APPLICATION_OWNED_CATALOGUES_H_
#define RVRESOURCE_APPLICATION_OWNED_CATALOGUES_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/Releasing.h"
#include "images/CrvGusResDicMgr.h"
#include "images/CrvImageFileDictionary.h"
#include "images/CrvImageFileManager.h"
#include "language/CrvLanguageManager.h"
#include "resourcefiles/CrvResourceFileDictionary.h"
#include "resourcefiles/CrvResourceFileManager.h"
#include "strings/CrvStringDictionary.h"
#include "strings/CrvStringManager.h"

namespace NrvResource {
namespace internal {

// An owned catalogue object (null until made) and whether a host getter has
// handed it out.
template <class Catalogue>
struct Opened {
  NrvCore::internal::Released<Catalogue> object;
  bool handedOut = false;
};

// One open dictionary per language id, in the order they were opened.
template <class Dictionary>
using OpenedList = NrvCore::internal::ReleasedInOrder<std::vector<Opened<Dictionary>>>;

struct OwnedCatalogues {
  // Members die in the reverse of their order here, and each list first to
  // last: the language manager, the string table, the image catalogue and
  // the resource-file catalogue; then the string, image and resource-file
  // dictionaries; then the Genius managers in ascending code-unit order of
  // their names. Keep that order: Release() is documented with it.
  // Looked up by a view of the name too (std::less<>), so that a lookup
  // copies no name.
  NrvCore::internal::ReleasedInOrder<
      std::map<std::u16string, NrvCore::internal::Released<CrvGusResDicMgr>, std::less<>>>
      geniusManagers;
  OpenedList<CrvResourceFileDictionary> resourceFileDictionaries;
  OpenedList<CrvImageFileDictionary> imageFileDictionaries;
  OpenedList<CrvStringDictionary> stringDictionaries;
  Opened<CrvResourceFileManager> resourceFileManager;
  Opened<CrvImageFileManager> imageFileManager;
  Opened<CrvStringManager> stringManager;
  Opened<CrvLanguageManager> languageManager;
  // The Genius manager the last lookup found, one of geniusManagers (null
  // when none, and whenever one leaves the map): a screen asks for many
  // images of one genius in a row.
  CrvGusResDicMgr* lastGeniusManager = nullptr;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_APPLICATION_OWNED_CATALOGUES_H_
