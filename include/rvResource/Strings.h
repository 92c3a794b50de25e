/// \file
/// Strings: the project's table of translatable texts and the per-language
/// string dictionaries.
///
/// Texts that serve as keys are trimmed by the operations that receive them
/// and compared exactly, UTF-16 code unit by code unit. The table counts the
/// uses of each text; a dictionary translates only texts of the table.
/// Entry and item pointers are borrowed from their container.
///
/// The table lives in Resources/string.rvp, a language's dictionary in
/// `Language/<id>/StringDictionary.rvp`. Only Save writes them, and
/// RemoveString and RemoveUnreferenced, which save the table with the
/// dictionaries they change; Load and Save
/// behave, refuse and raise as every catalogue's do (Application.h).
///
/// Example:
///
/// \code
/// CrvStringItem* item = nullptr;
/// app->GetStringManager()->AddString(u"Pump on", 0, &item);
/// NrvResource::CrvStringTranslateItem* translation = nullptr;
/// app->GetStringDictionary(german)->SetTranslation(u"Pump on",
///                                                 u"Pumpe an", &translation);
/// app->SetCurrentLanguage(german);
/// std::u16string shown = app->TranslateString(u"Pump on");  // u"Pumpe an"
/// \endcode
#ifndef RVRESOURCE_STRINGS_H_
#define RVRESOURCE_STRINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Export.h"
#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {
namespace internal {
class StringTableEntries;
}  // namespace internal
}  // namespace NrvResource

/// An entry of the string table: a text, its reference count and its fixed flag
/// (1: the entry holds one reference of its own that survives
/// ResetReferenceCounts). Owned by the string table; the host borrows it until
/// the text is removed, the table is loaded or cleared, or the table is
/// released.
///
/// An entry of the table is a small view of the table's own record: the text
/// is kept once, by the table, and the string GetText returns is made on its
/// first call and lives as long as the entry. An entry made by its
/// constructor (or copied) holds its own text, count and flag; an assignment
/// to it or a read into it replaces them, and with them the string handed out
/// before.
class RVRESOURCE_EXPORT CrvStringItem {
 public:
  /// An entry of text with reference count 1; the text and flag are stored as
  /// given.
  CrvStringItem(const std::u16string& text, int32_t fixed);
  /// An entry of its own with the text, count and flag of other.
  CrvStringItem(const CrvStringItem& other);
  /// Takes the count and flag of other; an entry of its own takes the text
  /// too (the text of a table's entry is its key there).
  CrvStringItem& operator=(const CrvStringItem& other);
  /// Frees the text of an entry of its own; an entry of the table is the
  /// table's to end.
  ~CrvStringItem();

  /// The text, the entry's key in the table. The reference stays valid as
  /// long as the entry. May raise std::bad_alloc on the first call.
  const std::u16string& GetText() const;
  /// The number of uses counted (as stored in the file after a load).
  int32_t GetReferenceCount() const;
  /// Adds 1 to the count and returns the count before the addition.
  int32_t IncrementReferenceCount();
  /// Sets the count to 0, the fixed reference included.
  void ResetReferenceCount();
  /// The fixed flag: 0 or 1 as added; a load gives the byte read.
  int32_t GetFixed() const;
  /// Replaces the flag, in memory; the count is left as it is.
  void SetFixed(int32_t fixed);

  /// Reads or writes the entry record: int32 marker 1, string text, int32
  /// count, byte fixed (the flag's low 8 bits). A marker of 0 reads nothing
  /// more. Raises what the archive raises. Reading into an entry of the table
  /// keeps its text (its key there) and takes the count and flag.
  void Serialize(NrvCore::CrvArchive& archive);

 private:
  friend class NrvResource::internal::StringTableEntries;
  // An entry of the table's entry number entry.
  CrvStringItem(NrvResource::internal::StringTableEntries* table,
                uint32_t entry) noexcept;

  // Where the entry is: the string table's entries, borrowed, or the
  // entry's own one-entry table.
  NrvResource::internal::StringTableEntries* m_table;
  uint32_t m_entry;
  bool m_ownsTable;
};

namespace NrvResource {

namespace internal {
class TranslationTable;
}  // namespace internal

/// A translation of one text of the string table into one language. Owned by
/// its string dictionary; the host borrows it until the item is removed, the
/// dictionary is loaded or cleared, or the dictionary is released.
///
/// An item of a dictionary is a small view of the dictionary's own entry:
/// the texts are kept once, by the dictionary, and the strings GetSource and
/// GetTranslation return are made on their first call and live as long as
/// the item. An item made by its constructor (or copied) holds its own texts;
/// an assignment to it or a read into it replaces them, and with them the
/// strings handed out before.
class RVRESOURCE_EXPORT CrvStringTranslateItem final {
 public:
  /// An item translating source into translation, both kept as given.
  CrvStringTranslateItem(const std::u16string& source, const std::u16string& translation);
  /// An item of its own with the texts of other.
  CrvStringTranslateItem(const CrvStringTranslateItem& other);
  /// Takes the texts of other; an item of a dictionary takes the translation
  /// only, since its source is its key there.
  CrvStringTranslateItem& operator=(const CrvStringTranslateItem& other);
  /// Frees the texts of an item of its own; an item of a dictionary is the
  /// dictionary's to end.
  ~CrvStringTranslateItem();

  /// Reads or writes the item record: int32 marker 1, string source, string
  /// translation. A marker of 0 reads nothing more. Raises what the archive
  /// raises. Reading into an item of a dictionary keeps its source (its key
  /// there) and takes the translation.
  virtual void Serialize(NrvCore::CrvArchive& archive);

  /// The text of the string table this item translates (its key, trimmed).
  /// The reference stays valid as long as the item. May raise std::bad_alloc
  /// on the first call.
  const std::u16string& GetSource() const;
  /// The translation, as given. The reference stays valid as long as the
  /// item and shows the translation as it changes. May raise std::bad_alloc
  /// on the first call.
  const std::u16string& GetTranslation() const;
  /// Replaces the translation in memory, unchecked; saves nothing.
  /// IrvStringDictionary::SetTranslation is the checked way.
  void SetTranslationText(const std::u16string& translation);

 private:
  friend class internal::TranslationTable;
  // An item of the table's entry number entry.
  CrvStringTranslateItem(internal::TranslationTable* table, uint32_t entry) noexcept;

  // Where the texts are: the dictionary's table, borrowed, or the item's
  // own one-entry table.
  internal::TranslationTable* m_table;
  uint32_t m_entry;
  bool m_ownsTable;
};

/// The project's table of translatable texts, kept in `Resources/string.rvp`.
/// Owned by the application (GetStringManager); borrowed by the host. It owns
/// its entries.
class IrvStringManager : public NrvCore::IrvUnknown {
 public:
  /// The application that owns this table; borrowed.
  virtual IrvResourceApplication* GetApplication() = 0;
  /// Adds a text, or counts one more use of it. The key is the text up to its
  /// first U+0000, trimmed. Saves nothing.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null item, an
  /// empty key, or a fixed value other than 0 and 1; RES_E_RESOURCE_NAME_REPEAT
  /// when the text is in the table already: *item is then set to the entry and
  /// its count grows by 1, except for a fixed entry added fixed again (a
  /// non-fixed entry added fixed becomes fixed). 0 for a new entry (count 1),
  /// *item set to it.
  virtual int32_t AddString(const std::u16string& text, int32_t fixed,
                            CrvStringItem** item) = 0;
  /// Removes a text and its translation from every language's dictionary, open
  /// or not (one not open is read by a load alone, which creates nothing; a
  /// language without a dictionary file gets none), and saves the table with
  /// every dictionary that held a translation, as one commit, before it
  /// returns.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for an empty key
  /// (the text up to its first U+0000, trimmed); RES_E_RESOURCE_NOT_EXIST for a
  /// text the table does not hold; then RES_E_OPEN_FILE when a save is refused
  /// or another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed). On any failure the text and
  /// every translation stay, in memory and on disk. Opens the language list
  /// through the application's getter, so it can raise as that does. The
  /// removed entry and translation items are destroyed.
  virtual int32_t RemoveString(const std::u16string& text) = 0;
  /// The entry of exactly this text (no trimming), or null. Borrowed.
  virtual CrvStringItem* FindString(const std::u16string& text) = 0;
  /// Empties the table in memory and returns 0; the dictionaries and the file
  /// stay. Every entry pointer becomes invalid.
  virtual int32_t Clear() = 0;
  /// The number of entries.
  virtual int32_t GetCount() = 0;
  /// The entry at index in key order (UTF-16 code unit order); null for an
  /// index out of range. Borrowed.
  virtual CrvStringItem* GetAt(int32_t index) = 0;
  /// Appends every entry to strings in key order (what strings held stays).
  /// Borrowed.
  virtual void GetStrings(std::vector<CrvStringItem*>& strings) = 0;
  /// Sets the count of every entry to 0, and of every fixed entry (flag 1) to
  /// 1, in memory; returns 0. Saves nothing.
  virtual int32_t ResetReferenceCounts() = 0;
  /// Drops every entry counted 0 with its translations in every language, saved
  /// as RemoveString saves, all or nothing, with its codes (RES_E_OPEN_FILE; a
  /// failed write raises). Nothing to drop returns 0 and saves nothing.
  virtual int32_t RemoveUnreferenced() = 0;
  /// Empties the table, then reads string.rvp; makes the Resources folder when
  /// it is missing and writes no file. Every entry pointer handed out before
  /// becomes invalid. RES_E_OPEN_FILE when the file is missing or cannot be
  /// read (Application.h). A damaged file raises NrvCore::CrvArchiveException;
  /// the entries read before the damage stay.
  virtual int32_t Load() = 0;
  /// Writes string.rvp and nothing else. RES_E_OPEN_FILE as Application.h
  /// tells; a failed write raises NrvCore::CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvStringManager() = default;
};

/// A language's translations of texts of the string table, kept in
/// `Language/<id>/StringDictionary.rvp`. Owned by the application
/// (GetStringDictionary); borrowed by the host. It owns its items.
class IrvStringDictionary : public NrvCore::IrvUnknown {
 public:
  /// The application that owns this dictionary; borrowed.
  virtual IrvResourceApplication* GetApplication() = 0;
  /// The dictionary's own language record (a copy of the id and name it was
  /// opened for); never release it.
  virtual IrvLanguage* GetLanguage() = 0;
  /// Empties the dictionary, then reads StringDictionary.rvp; creates and
  /// writes nothing. Every item pointer handed out before becomes invalid.
  /// RES_E_OPEN_FILE when the file is missing or cannot be read
  /// (Application.h). A damaged file raises NrvCore::CrvArchiveException; the
  /// items read before the damage stay. The language name stored in the file is
  /// taken only when its id is the dictionary's.
  virtual int32_t Load() = 0;
  /// Writes StringDictionary.rvp (the language record, then the items in key
  /// order) and nothing else; RES_E_OPEN_FILE as Application.h tells, and also
  /// when `Language/<id>/` is missing. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;
  /// Adds or replaces the translation of a text of the string table. The source
  /// is taken up to its first U+0000 and trimmed; the translation is kept as
  /// given, blanks included, up to its first U+0000. Saves nothing.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null item, an
  /// empty source, or a translation that is empty once trimmed;
  /// RES_E_RESOURCE_NOT_EXIST when the string table does not hold the source.
  /// On success *item is the dictionary's item, borrowed. Reaches the table
  /// through the application's GetStringManager, and so can raise
  /// NrvCore::CrvArchiveException as that does.
  virtual int32_t SetTranslation(const std::u16string& source,
                                 const std::u16string& translation,
                                 CrvStringTranslateItem** item) = 0;
  /// The item of the source (up to its first U+0000, trimmed), or null.
  /// Borrowed.
  virtual CrvStringTranslateItem* FindItem(const std::u16string& source) = 0;
  /// Removes the translation of the source (up to its first U+0000, trimmed) in
  /// memory and returns 0; saves nothing. RES_E_RESOURCE_NOT_EXIST when there
  /// is none. The removed item is destroyed.
  virtual int32_t RemoveItem(const std::u16string& source) = 0;
  /// Copies the translation of source (up to its first U+0000, trimmed) into
  /// translation and returns 0. RES_E_INVALID_ARG for an empty source, then
  /// RES_E_RESOURCE_NOT_EXIST when the dictionary has no translation of it;
  /// translation is left untouched then. Touches no file.
  virtual int32_t Translate(const std::u16string& source,
                            std::u16string& translation) = 0;
  /// Appends every item to items in key order (what items held stays); returns
  /// 0. Borrowed.
  virtual int32_t GetItems(std::vector<CrvStringTranslateItem*>& items) = 0;
  /// Empties the dictionary in memory and returns 0; the file stays. Every item
  /// pointer becomes invalid.
  virtual int32_t Clear() = 0;

 protected:
  ~IrvStringDictionary() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_H_
