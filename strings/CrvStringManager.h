// CrvStringManager: the project's table of translatable texts, kept in
// string.rvp in the project's Resources folder.
//
// Each text occurs once with a reference count and a fixed flag. Adding a
// text that is present counts one more use; ResetReferenceCounts followed by
// adds and RemoveUnreferenced drops the texts nobody counted again. Both
// removals take the texts' translations out of every language's dictionary,
// open or not, and save the table with the dictionaries they changed as one
// commit before they return; when it fails, texts and translations all
// stay. Nothing else saves by itself: call Save.
//
// string.rvp: int32 marker 1, int32 count, count entry records in key order.
#ifndef RVRESOURCE_STRINGS_CRV_STRING_MANAGER_H_
#define RVRESOURCE_STRINGS_CRV_STRING_MANAGER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "rvResource/Archive.h"
#include "rvResource/Strings.h"
#include "strings/StringTableEntries.h"

class CrvStringManager : public NrvResource::IrvStringManager {
 public:
  // Borrows the context of the application that owns the table, which
  // outlives it. Touches no file.
  explicit CrvStringManager(NrvCore::internal::CatalogueContext& context);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  int32_t AddString(const std::u16string& text, int32_t fixed,
                    CrvStringItem** item) override;
  int32_t RemoveString(const std::u16string& text) override;
  CrvStringItem* FindString(const std::u16string& text) override;
  int32_t Clear() override;
  int32_t GetCount() override;
  CrvStringItem* GetAt(int32_t index) override;
  void GetStrings(std::vector<CrvStringItem*>& strings) override;
  int32_t ResetReferenceCounts() override;
  int32_t RemoveUnreferenced() override;
  int32_t Load() override;
  int32_t Save() override;

  virtual void Serialize(NrvCore::CrvArchive& archive);
  virtual ~CrvStringManager();

  // The Resources folder followed by "string.rvp".
  std::u16string GetFilePath();
  // How the last load of the catalogue file ended.
  const NrvCore::internal::CatalogueFileState& FileState() const { return m_fileState; }
  // Returns true iff the table holds exactly that text. Unlike FindString
  // it makes no entry object, so that checking every text costs nothing.
  bool HoldsText(std::u16string_view text) const {
    return m_entries.Find(text) != Entries::kNone;
  }
  // Returns true iff the next lookup does no index work first; a load
  // leaves the table so.
  bool ReadyForLookups() const { return m_entries.ReadyForLookups(); }
  // Adds the table's new version, written from memory when commit runs, to
  // commit.
  void SaveWith(NrvCore::internal::ProjectCommit& commit);

 private:
  // Removes the entries of the keys and their translations in every
  // language, saving the table and the changed dictionaries as one commit.
  // On failure everything stays, in memory and on disk. REQUIRES: every key
  // is an entry's.
  int32_t RemoveEntries(const std::vector<std::u16string>& keys);

  NrvCore::internal::CatalogueContext& m_context;
  // How the last load of the catalogue file ended and what it saw.
  NrvCore::internal::CatalogueFileState m_fileState;
  using Entries = NrvResource::internal::StringTableEntries;
  // Ordered by UTF-16 code unit, exactly and case-sensitively; entries
  // are made only for the texts callers ask for.
  Entries m_entries;
};

#endif  // RVRESOURCE_STRINGS_CRV_STRING_MANAGER_H_
