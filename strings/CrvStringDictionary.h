// CrvStringDictionary: the translations of the string table's texts into one
// language, kept in Language/<id>/StringDictionary.rvp.
//
// A translation can be set only for a text of the string table; it is kept
// as the caller gave it (not trimmed). The dictionary embeds its own copy of
// its language's id and name, written at the head of its file. It belongs to
// that language: a stored record of another id (a copied language folder)
// changes neither the id, the name nor the file path, so that a save writes
// into the language's own folder only. Nothing saves by itself: call Save
// (the string table's removals save the dictionaries they change).
//
// StringDictionary.rvp: the language record (int32 1, string name, int32
// id), int32 marker 1, int32 count, count item records in key order.
#ifndef RVRESOURCE_STRINGS_CRV_STRING_DICTIONARY_H_
#define RVRESOURCE_STRINGS_CRV_STRING_DICTIONARY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "language/CrvLanguage.h"
#include "rvResource/Archive.h"
#include "rvResource/Strings.h"
#include "strings/StringKey.h"
#include "strings/TranslationTable.h"

class CrvStringDictionary : public NrvResource::IrvStringDictionary {
 public:
  // Borrows the context of the application that owns the dictionary, which
  // outlives it. Copies the language's id and name; keeps no pointer to it.
  // Touches no file.
  CrvStringDictionary(NrvCore::internal::CatalogueContext& context,
                      NrvResource::IrvLanguage* language);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  NrvResource::IrvLanguage* GetLanguage() override;
  int32_t Load() override;
  int32_t Save() override;
  int32_t SetTranslation(const std::u16string& source, const std::u16string& translation,
                         NrvResource::CrvStringTranslateItem** item) override;
  NrvResource::CrvStringTranslateItem* FindItem(const std::u16string& source) override;
  int32_t RemoveItem(const std::u16string& source) override;
  int32_t Translate(const std::u16string& source, std::u16string& translation) override;
  int32_t GetItems(std::vector<NrvResource::CrvStringTranslateItem*>& items) override;
  int32_t Clear() override;

  virtual void Serialize(NrvCore::CrvArchive& archive);
  virtual ~CrvStringDictionary();

  // The Language folder, the embedded id, then "/StringDictionary.rvp".
  std::u16string GetFilePath();
  // How the last load of the catalogue file ended.
  const NrvCore::internal::CatalogueFileState& FileState() const { return m_fileState; }
  // Sets translation to a view of the translation of source's key (the text
  // up to a U+0000, trimmed), valid until the next change, and returns true;
  // false when the key is empty or has none. Translate without a string in
  // between, for the application's TranslateString.
  bool LookUp(const std::u16string& source, std::u16string_view& translation) const {
    const std::u16string_view key = NrvResource::internal::StringKeyView(source);
    return !key.empty() && m_table.LookUp(key, translation);
  }
  // The id of the dictionary's own language record, without a virtual call.
  int32_t LanguageId() { return m_language.GetId(); }
  // Returns true iff the next lookup does no index work first; a load
  // leaves the dictionary so.
  bool ReadyForLookups() const { return m_table.ReadyForLookups(); }
  // Adds the save of this dictionary, as it is when the commit runs.
  void SaveWith(NrvCore::internal::ProjectCommit& commit);
  // Puts back an entry that a failed removal took out, translation as given.
  // REQUIRES: no entry has that source.
  void Restore(const std::u16string& source, const std::u16string& translation);

 private:
  // Inside a batch: the undo of the SetTranslation about to change key, and
  // the save of this dictionary at the batch's commit.
  void JoinBatch(NrvCore::internal::BatchCommit& batch, std::u16string_view key);
  // Writes the file now.
  int32_t SaveNow();

  using Item = NrvResource::CrvStringTranslateItem;

  using Table = NrvResource::internal::TranslationTable;

  // The file GetFilePath names, named without making any folder: Load reads
  // it, and a load creates nothing.
  std::u16string FileToRead();
  void LoadBody(NrvCore::CrvArchive& archive);

  NrvCore::internal::CatalogueContext& m_context;
  // How the last load of the catalogue file ended and what it saw.
  NrvCore::internal::CatalogueFileState m_fileState;
  CrvLanguage m_language;
  // Keyed by source; items are made only for the entries callers ask for.
  Table m_table;
};

#endif  // RVRESOURCE_STRINGS_CRV_STRING_DICTIONARY_H_
