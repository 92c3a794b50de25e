// CrvGusResDicMgr: the Genius image dictionaries of one genius name, one per
// language, under Genius/<name>/<id>.
//
// The application keeps one manager per trimmed genius name, listed at the
// first getter or lookup for the name, whether or not its folder is there.
// The manager owns the dictionaries it opened; releasing it releases them
// without saving and without touching their files. GetDictionary hands a
// dictionary out as the application's getters do (loaded, or written empty
// when its file is missing; a damaged file raises once and the dictionary
// stays open); a lookup opens one by a load alone, which creates nothing and
// never raises.
//
// A lookup reads the disk only when it opens a dictionary: later lookups
// answer from memory, with no file-system call. So a folder or file that
// another program adds later is not seen by this application's lookups until
// GetDictionary loads again a dictionary whose file was missing (or a new
// application opens the project); one removed later leaves the lookups
// answering from what was read.
// GetCount and GetAt list both kinds. RemoveDictionary and RemoveAll delete
// the open dictionaries' pictures and catalogue files as one commit, checked
// first: when a file cannot be deleted they return RES_E_DELETE_FILE and the
// dictionaries, records and files all stay.
#ifndef RVRESOURCE_IMAGES_CRV_GUS_RES_DIC_MGR_H_
#define RVRESOURCE_IMAGES_CRV_GUS_RES_DIC_MGR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/Releasing.h"
#include "images/CrvGusImageResDictionary.h"
#include "rvResource/Images.h"

class CrvGusResDicMgr : public NrvResource::IrvGusResDicMgr {
 public:
  // Borrows the context of the application that owns the manager, which
  // outlives it. Trims the name. Touches no file or folder. REQUIRES: the
  // trimmed name is a valid folder name.
  CrvGusResDicMgr(NrvCore::internal::CatalogueContext& context,
                  const std::u16string& geniusName);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  std::u16string GetName() override;
  NrvResource::IrvImageFileDictionary* GetDictionary(
      NrvResource::IrvLanguage* language) override;
  int32_t RemoveDictionary(NrvResource::IrvLanguage* language) override;
  int32_t GetCount() override;
  NrvResource::IrvImageFileDictionary* GetAt(int32_t index) override;
  int32_t RemoveAll() override;

  virtual ~CrvGusResDicMgr();

  // The trimmed genius name, without a copy.
  const std::u16string& Name() const { return m_name; }
  // The Genius folder followed by the genius name (no trailing separator).
  std::u16string GetGeniusNameFolder();
  // The open dictionary of the language's id, or one opened by a load alone.
  // REQUIRES: language is not null.
  CrvGusImageResDictionary& DictionaryForLookup(NrvResource::IrvLanguage* language) {
    // Inline: asked at every image a screen draws, and nearly always open.
    const int32_t id = language->GetId();
    for (Entry& entry : m_dictionaries) {
      if (entry.dictionary->LanguageId() == id) return *entry.dictionary;
    }
    return OpenForLookup(language);
  }
  // Adds to commit the deletion of the language's Images.rvp of this genius
  // and of the pictures it names: the open dictionary's records, or what a
  // load alone reads (creating nothing, opening nothing here). Appends the
  // folders that may be left empty, deepest first. RES_E_OPEN_FILE when the
  // file is there but cannot be read.
  int32_t DeleteLanguageWith(NrvResource::IrvLanguage* language,
                             NrvCore::internal::ProjectCommit& commit,
                             std::vector<std::u16string>& folders);
  // Releases the open dictionary of the language's id, touching no file.
  void Forget(NrvResource::IrvLanguage* language);

 private:
  struct Entry {
    NrvCore::internal::Released<CrvGusImageResDictionary> dictionary;
    // Whether GetDictionary has handed it out; a lookup's has not been.
    bool handedOut = false;
  };

  // The open dictionary of the language's id, or a new one listed (touching
  // no file) for it.
  Entry& EntryFor(NrvResource::IrvLanguage* language);
  // A dictionary of the language's id listed and opened by a load alone.
  // REQUIRES: none is open.
  CrvGusImageResDictionary& OpenForLookup(NrvResource::IrvLanguage* language);
  // Position of the open dictionary of the language's id; the count when
  // there is none.
  size_t IndexOf(NrvResource::IrvLanguage* language) const;
  // Deletes the files of the open dictionaries at the indexes and drops
  // them, as one commit; the folders stay. Nothing changes on failure.
  int32_t Drop(const std::vector<size_t>& indexes);

  NrvCore::internal::CatalogueContext& m_context;
  std::u16string m_name;
  // Released first to last, as the application releases its dictionaries.
  NrvCore::internal::ReleasedInOrder<std::vector<Entry>> m_dictionaries;
};

#endif  // RVRESOURCE_IMAGES_CRV_GUS_RES_DIC_MGR_H_
