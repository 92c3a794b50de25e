#include "strings/CrvStringManager.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/EmptyRecord.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/Removals.h"
#include "core/QueryInterface.h"
#include "rvResource/Language.h"
#include "rvResource/ResultCodes.h"
#include "strings/CrvStringDictionary.h"
#include "strings/StringKey.h"

CrvStringManager::CrvStringManager(NrvCore::internal::CatalogueContext& context)
    : m_context(context) {}

CrvStringManager::~CrvStringManager() = default;

int32_t CrvStringManager::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvStringManager*>(this), iid, object);
}

int32_t CrvStringManager::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvStringManager::GetApplication() {
  return m_context.Application();
}

std::u16string CrvStringManager::GetFilePath() {
  return m_context.TopFolder(NrvCore::internal::TopFolderKind::kResources) +
         u"string.rvp";
}

int32_t CrvStringManager::AddString(const std::u16string& text, int32_t fixed,
                                    CrvStringItem** item) {
  if (item == nullptr) return RES_E_INVALID_ARG;
  const std::u16string key = NrvResource::internal::StringKey(text);
  if (key.empty()) return RES_E_INVALID_ARG;
  if (fixed != 0 && fixed != 1) return RES_E_INVALID_ARG;

  auto found = m_entries.find(key);
  if (found == m_entries.end()) {
    auto entry = std::make_unique<CrvStringItem>(key, fixed);
    *item = entry.get();
    m_entries.emplace(key, std::move(entry));
    m_cursor.Invalidate();
    return 0;
  }
  // A fixed entry is counted once for being fixed; every non-fixed use, and
  // a use with another flag read from a file, adds one.
  CrvStringItem& entry = *found->second;
  const int32_t current = entry.GetFixed();

  if (current == 0) {
    if (fixed == 1) entry.SetFixed(1);
    entry.IncrementReferenceCount();
  } else if (fixed != current) {
    entry.IncrementReferenceCount();
  }
  *item = &entry;
  return RES_E_RESOURCE_NAME_REPEAT;
}

int32_t CrvStringManager::RemoveString(const std::u16string& text) {
  const std::u16string key = NrvResource::internal::StringKey(text);
  if (key.empty()) return RES_E_INVALID_ARG;
  if (m_entries.find(key) == m_entries.end()) return RES_E_RESOURCE_NOT_EXIST;
  return RemoveEntries({key});
}

int32_t CrvStringManager::RemoveEntries(const std::vector<std::u16string>& keys) {
  // Every translation of the keys, in every language, open or not.
  struct Removed {
    CrvStringDictionary* dictionary;
    std::u16string key;
    std::u16string translation;
  };
  std::vector<Removed> translations;
  std::vector<CrvStringDictionary*> dictionaries;
  NrvCore::internal::ForEachProjectLanguage(
      m_context, [&](NrvResource::IrvLanguage* language) {
        // The string dictionaries of the context are this layer's own.
        auto* dictionary = static_cast<CrvStringDictionary*>(
            m_context.StringDictionaryToChange(language));
        // Two records of one id share their dictionary.
        if (dictionary == nullptr || std::find(dictionaries.begin(), dictionaries.end(),
                                               dictionary) != dictionaries.end()) {
          return true;
        }
        dictionaries.push_back(dictionary);
        for (const std::u16string& key : keys) {
          std::u16string translation;
          if (dictionary->Translate(key, translation) == 0) {
            translations.push_back({dictionary, key, std::move(translation)});
          }
        }
        return true;
      });

  NrvCore::internal::ProjectCommit commit(m_context.ProjectFolder());
  for (CrvStringDictionary* dictionary : dictionaries) {
    const bool changed = std::any_of(translations.begin(), translations.end(),
                                     [dictionary](const Removed& removed) {
                                       return removed.dictionary == dictionary;
                                     });
    if (changed) dictionary->SaveWith(commit);
  }
  SaveWith(commit);

  // Shared with the undo, which a batch may run long after this returns.
  auto entries = std::make_shared<std::vector<std::unique_ptr<CrvStringItem>>>();
  auto removed = std::make_shared<std::vector<Removed>>(std::move(translations));
  const auto change = [this, &keys, entries, removed] {
    for (const Removed& translation : *removed) {
      translation.dictionary->RemoveItem(translation.key);
    }
    for (const std::u16string& key : keys) {
      auto found = m_entries.find(key);
      entries->push_back(std::move(found->second));
      m_entries.erase(found);
    }
    m_cursor.Invalidate();
  };
  const auto undo = [this, entries, removed] {
    for (std::unique_ptr<CrvStringItem>& entry : *entries) {
      std::u16string key = entry->GetText();
      m_entries.emplace(std::move(key), std::move(entry));
    }
    entries->clear();
    m_cursor.Invalidate();
    for (const Removed& translation : *removed) {
      translation.dictionary->Restore(translation.key, translation.translation);
    }
  };
  return NrvCore::internal::CommitChangeOrJoin(m_context.OpenBatch(), commit, change,
                                               undo);
}

CrvStringItem* CrvStringManager::FindString(const std::u16string& text) {
  auto found = m_entries.find(text);
  return found == m_entries.end() ? nullptr : found->second.get();
}

int32_t CrvStringManager::Clear() {
  m_entries.clear();
  m_cursor.Invalidate();
  return 0;
}

int32_t CrvStringManager::GetCount() { return static_cast<int32_t>(m_entries.size()); }

CrvStringItem* CrvStringManager::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return nullptr;
  return m_cursor.At(m_entries, static_cast<size_t>(index))->second.get();
}

void CrvStringManager::GetStrings(std::vector<CrvStringItem*>& strings) {
  for (const auto& [key, entry] : m_entries) strings.push_back(entry.get());
}

int32_t CrvStringManager::ResetReferenceCounts() {
  for (const auto& [key, entry] : m_entries) {
    if (entry->GetFixed() == 0) {
      entry->ResetReferenceCount();
    } else if (entry->GetFixed() == 1) {
      entry->ResetReferenceCount();
      entry->IncrementReferenceCount();
    }
  }
  return 0;
}

int32_t CrvStringManager::RemoveUnreferenced() {
  std::vector<std::u16string> keys;
  for (const auto& [key, entry] : m_entries) {
    if (entry->GetReferenceCount() == 0) keys.push_back(key);
  }
  if (keys.empty()) return 0;
  return RemoveEntries(keys);
}

int32_t CrvStringManager::Load() {
  Clear();
  return NrvCore::internal::LoadCatalogue(
      m_context.ProjectFolder(), GetFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

int32_t CrvStringManager::Save() {
  if (NrvCore::internal::BatchCommit* batch = m_context.OpenBatch()) {
    batch->JoinSave(
        [this](NrvCore::internal::ProjectCommit& commit) { SaveWith(commit); });
    return 0;
  }
  return NrvCore::internal::SaveCatalogue(
      m_context.ProjectFolder(), GetFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvStringManager::SaveWith(NrvCore::internal::ProjectCommit& commit) {
  commit.Save(GetFilePath(), m_fileState,
              [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvStringManager::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteListHeader(archive, GetCount());
    for (const auto& [key, entry] : m_entries) entry->Serialize(archive);
    return;
  }
  int32_t count = 0;
  if (!NrvCore::internal::ReadListHeader(archive, count)) return;
  // An empty record reads as an item with the empty text; once that text
  // is taken, further empty records would be refused, so they are dropped
  // at once and their untouched item reads the next record.
  bool emptyTextTaken = false;
  std::unique_ptr<CrvStringItem> unused;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CrvStringItem> entry =
        unused ? std::move(unused) : std::make_unique<CrvStringItem>(std::u16string(), 0);
    if (NrvCore::internal::LoadRecordIsEmpty(archive, *entry) && emptyTextTaken) {
      unused = std::move(entry);
      continue;
    }
    // The first record of a text wins; the counts are kept as stored.
    std::u16string key = entry->GetText();
    emptyTextTaken = emptyTextTaken || key.empty();
    m_entries.try_emplace(m_entries.end(), std::move(key), std::move(entry));
    m_cursor.Invalidate();
  }
}
