// Strings: the project's table of translatable texts and the per-language
// string dictionaries.
//
// Texts that serve as keys are trimmed by the operations that receive them
// and compared exactly, UTF-16 code unit by code unit. The table counts the
// uses of each text; a dictionary translates only texts of the table.
// Entry and item pointers are borrowed from their container.
//
// The table lives in Resources/string.rvp, a language's dictionary in
// Language/<id>/StringDictionary.rvp. Only Save writes them, and
// RemoveString and RemoveUnreferenced, which save the table with the
// dictionaries they change; Load and Save
// behave, refuse and raise as every catalogue's do (Application.h).
//
// Example:
//
//   CrvStringItem* item = nullptr;
//   app->GetStringManager()->AddString(u"Pump on", 0, &item);
//   NrvResource::CrvStringTranslateItem* translation = nullptr;
//   app->GetStringDictionary(german)->SetTranslation(u"Pump on",
//                                                   u"Pumpe an", &translation);
//   app->SetCurrentLanguage(german);
//   std::u16string shown = app->TranslateString(u"Pump on");  // u"Pumpe an"
#ifndef RVRESOURCE_STRINGS_H_
#define RVRESOURCE_STRINGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Export.h"
#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

// An entry of the string table: a text, its reference count and its fixed
// flag (1: the entry holds one reference of its own that survives
// ResetReferenceCounts).
class RVRESOURCE_EXPORT CrvStringItem {
 public:
  // Reference count 1.
  CrvStringItem(const std::u16string& text, int32_t fixed);

  const std::u16string& GetText() const { return m_text; }
  int32_t GetReferenceCount() const { return m_referenceCount; }
  // Adds 1 to the count and returns the count before the addition.
  int32_t IncrementReferenceCount() { return m_referenceCount++; }
  void ResetReferenceCount() { m_referenceCount = 0; }
  int32_t GetFixed() const { return m_fixed; }
  void SetFixed(int32_t fixed) { m_fixed = fixed; }

  // Reads or writes the entry record: int32 marker 1, string text, int32
  // count, byte fixed. A marker of 0 reads nothing more.
  void Serialize(NrvCore::CrvArchive& archive);

 private:
  std::u16string m_text;
  int32_t m_referenceCount;
  int32_t m_fixed;
};

namespace NrvResource {

// A translation of one text of the string table into one language.
class RVRESOURCE_EXPORT CrvStringTranslateItem final {
 public:
  CrvStringTranslateItem(const std::u16string& source, const std::u16string& translation);

  // Reads or writes the item record: int32 marker 1, string source, string
  // translation. A marker of 0 reads nothing more.
  virtual void Serialize(NrvCore::CrvArchive& archive);

  const std::u16string& GetSource() const { return m_source; }
  const std::u16string& GetTranslation() const { return m_translation; }
  void SetTranslationText(const std::u16string& translation) {
    m_translation = translation;
  }

 private:
  std::u16string m_source;
  std::u16string m_translation;
};

class IrvStringManager : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // Adds a trimmed text, or counts one more use of it
  // (RES_E_RESOURCE_NAME_REPEAT, *item set to the entry). fixed is 0 or 1.
  // Saves nothing.
  virtual int32_t AddString(const std::u16string& text, int32_t fixed,
                            CrvStringItem** item) = 0;
  // Removes a text and its translation in every language's dictionary, open
  // or not (one not open is read by a load alone; a language without a
  // dictionary file gets none), and saves the table with every dictionary
  // that held one, as one commit, before it returns. When a save is refused
  // (RES_E_OPEN_FILE) or a write fails (CrvArchiveException, kWriteFailed)
  // the text and every translation stay, in memory and on disk. Opens the
  // language list through the application's getter, so it can raise
  // CrvArchiveException as it does.
  virtual int32_t RemoveString(const std::u16string& text) = 0;
  // Exact lookup, no trimming.
  virtual CrvStringItem* FindString(const std::u16string& text) = 0;
  // Empties the table in memory; the dictionaries and the file stay.
  virtual int32_t Clear() = 0;
  virtual int32_t GetCount() = 0;
  virtual CrvStringItem* GetAt(int32_t index) = 0;
  // Appends every entry in key order.
  virtual void GetStrings(std::vector<CrvStringItem*>& strings) = 0;
  virtual int32_t ResetReferenceCounts() = 0;
  // Drops the entries counted 0 with their translations in every language,
  // saved as RemoveString saves, all or nothing. Nothing to drop saves
  // nothing.
  virtual int32_t RemoveUnreferenced() = 0;
  // Reads string.rvp; makes the Resources folder when it is missing. A
  // damaged file raises CrvArchiveException.
  virtual int32_t Load() = 0;
  // Writes string.rvp and nothing else. RES_E_OPEN_FILE as Application.h
  // tells; a failed write raises CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvStringManager() = default;
};

class IrvStringDictionary : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // The dictionary's own language record; never release it.
  virtual IrvLanguage* GetLanguage() = 0;
  // Reads StringDictionary.rvp. A damaged file raises CrvArchiveException.
  virtual int32_t Load() = 0;
  // Writes StringDictionary.rvp and nothing else; RES_E_OPEN_FILE also when
  // Language/<id>/ is missing. A failed write raises
  // CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;
  // Adds or replaces the translation of a text of the string table; the
  // translation is kept as given. Saves nothing. Reaches the table through
  // the application's GetStringManager, and so can raise as it does.
  virtual int32_t SetTranslation(const std::u16string& source,
                                 const std::u16string& translation,
                                 CrvStringTranslateItem** item) = 0;
  virtual CrvStringTranslateItem* FindItem(const std::u16string& source) = 0;
  // Removes the translation in memory; saves nothing.
  virtual int32_t RemoveItem(const std::u16string& source) = 0;
  // Copies the translation of source into translation and returns 0, or
  // returns a failure code and leaves translation untouched.
  virtual int32_t Translate(const std::u16string& source,
                            std::u16string& translation) = 0;
  // Appends every item in key order; returns 0.
  virtual int32_t GetItems(std::vector<CrvStringTranslateItem*>& items) = 0;
  // Empties the dictionary in memory; the file stays.
  virtual int32_t Clear() = 0;

 protected:
  ~IrvStringDictionary() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_H_
