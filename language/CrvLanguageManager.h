// CrvLanguageManager: the project's language list, kept in language.lcg in
// the project's Language folder.
//
// Ids are chosen by the caller of AddLanguage and kept unique; each language
// gets a folder named after its id, where the per-language dictionaries keep
// their files. Removing a language deletes its files, open or not, and saves
// the list with it as one commit; everything else saves only at Save.
//
// The application's current language never dangles: when a Load or a
// removal destroys records, a current language that was one of them, or
// that has the removed id, becomes the listed record of its id, or null when
// the list holds none. A current language of the host's own, of another id,
// is left alone.
//
// language.lcg: int32 marker 1, int32 count, count language records.
#ifndef RVRESOURCE_LANGUAGE_CRV_LANGUAGE_MANAGER_H_
#define RVRESOURCE_LANGUAGE_CRV_LANGUAGE_MANAGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/Releasing.h"
#include "language/CrvLanguage.h"
#include "rvResource/Archive.h"
#include "rvResource/Language.h"

class CrvLanguageManager : public NrvResource::IrvLanguageManager {
 public:
  // Borrows the context of the application that owns the manager, which
  // outlives it. Touches no file.
  explicit CrvLanguageManager(NrvCore::internal::CatalogueContext& context);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  int32_t AddLanguage(const std::u16string& name, int32_t id,
                      NrvResource::IrvLanguage** language) override;
  int32_t RemoveLanguage(NrvResource::IrvLanguage* language) override;
  int32_t RemoveLanguageById(int32_t id) override;
  NrvResource::IrvLanguage* FindLanguage(int32_t id) override;
  int32_t GetCount() override;
  NrvResource::IrvLanguage* GetAt(int32_t index) override;
  void GetLanguages(std::vector<NrvResource::IrvLanguage*>& languages) override;
  int32_t Load() override;
  int32_t Save() override;

  virtual void Serialize(NrvCore::CrvArchive& archive);
  virtual ~CrvLanguageManager();

  // The Language folder followed by "language.lcg".
  std::u16string GetFilePath();
  // How the last load of the catalogue file ended.
  const NrvCore::internal::CatalogueFileState& FileState() const { return m_fileState; }

 private:
  class CurrentLanguageGuard;

  bool IsListed(const NrvResource::IrvLanguage* language) const;

  NrvCore::internal::CatalogueContext& m_context;
  // How the last load of the catalogue file ended and what it saw.
  NrvCore::internal::CatalogueFileState m_fileState;
  std::vector<std::unique_ptr<CrvLanguage>> m_languages;
};

#endif  // RVRESOURCE_LANGUAGE_CRV_LANGUAGE_MANAGER_H_
