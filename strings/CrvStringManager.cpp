/*
 * Keeps the project's texts in m_entries and moves them to and from the catalogue file. Entry
 * objects are made on request and belong to the table, so a pointer handed out ends when its entry
 * is removed or the table cleared. Both removals meet in RemoveEntries, which gathers the
 * translations, queues the saves and then changes memory with an undo at hand. Loading and saving
 * both pass through Serialize. While the context has an open batch, saves and removals join it
 * instead of committing at once.
 */
#include "strings/CrvStringManager.h"

#include <algorithm>
#include <memory>

#include "catalogue/CatalogueFileState.h"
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

// No references are counted: one call destroys the table and every item it handed out.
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
  const std::u16string_view key = NrvResource::internal::StringKeyView(text);
  // A text of white space alone, or one that starts with U+0000, has an empty key and is refused.
  if (key.empty()) return RES_E_INVALID_ARG;
  if (fixed != 0 && fixed != 1) return RES_E_INVALID_ARG;

  Entries::Ref ref = m_entries.Find(key);
  if (ref == Entries::kNone) {
    ref = m_entries.Append(key, 1, fixed);
    try {
      *item = m_entries.Materialise(ref);
    } catch (...) {
      // Without this the table would keep a counted entry although the call failed.
      m_entries.Remove(ref);
      throw;
    }
    return 0;
  }
  // Made before the counts change, so that a failed allocation leaves them as they were.
  CrvStringItem* entry = m_entries.Materialise(ref);
  // A fixed entry is counted once for being fixed; every non-fixed use, and
  // a use with another flag read from a file, adds one.
  const int32_t current = m_entries.Fixed(ref);
  // For example, an entry with count 2 and flag 0 that is added as fixed gets flag 1 and count 3.
  // Adding it as fixed again leaves 3, and adding it as non-fixed gives 4. The flag never goes
  // back to 0 here.
  if (current == 0) {
    if (fixed == 1) m_entries.Fixed(ref) = 1;
    ++m_entries.ReferenceCount(ref);
  } else if (fixed != current) {
    ++m_entries.ReferenceCount(ref);
  }
  *item = entry;
  // The caller gets this code together with a valid item, so it does not mean that the add was
  // refused.
  return RES_E_RESOURCE_NAME_REPEAT;
}

// Removes the entry whatever its reference count. The Find below also meets the precondition of
// RemoveEntries.
int32_t CrvStringManager::RemoveString(const std::u16string& text) {
  const std::u16string key = NrvResource::internal::StringKey(text);
  if (key.empty()) return RES_E_INVALID_ARG;
  if (m_entries.Find(key) == Entries::kNone) return RES_E_RESOURCE_NOT_EXIST;
  return RemoveEntries({key});
}

int32_t CrvStringManager::RemoveEntries(const std::vector<std::u16string>& keys) {
  // Every translation of the keys, in every language, open or not.
  struct Removed {
    CrvStringDictionary* dictionary;
    std::u16string key;
    std::u16string translation;
  };
  // Copied before anything changes, because either undo below needs them to put the dictionaries
  // back.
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
          // Listing a dictionary twice would gather, remove and restore its translations twice and
          // queue its save twice.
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
    // A dictionary that loses no translation is left out of the commit. Queuing before the removal
    // is right, as the contents are written only when the commit runs.
    if (changed) dictionary->SaveWith(commit);
  }
  SaveWith(commit);

  std::vector<Entries::Ref> entries;
  entries.reserve(keys.size());
  for (const std::u16string& key : keys) entries.push_back(m_entries.Find(key));
  // Hidden entries are found by binary search over their numbers, and key order need not be number
  // order: 7, 3 must become 3, 7.
  std::sort(entries.begin(), entries.end());

  if (NrvCore::internal::BatchCommit* batch = m_context.OpenBatch()) {
    // The batch commits later, so the entries go now; its undo, which may
    // run long after this returns, adds them back from copies of its own.
    if (const int32_t checked = commit.Check()) return checked;
    struct RemovedEntry {
      std::u16string text;
      int32_t referenceCount;
      int32_t fixed;
    };
    auto removedEntries = std::make_shared<std::vector<RemovedEntry>>();
    removedEntries->reserve(entries.size());
    for (Entries::Ref ref : entries) {
      removedEntries->push_back({std::u16string(m_entries.Text(ref)),
                                 m_entries.ReferenceCount(ref), m_entries.Fixed(ref)});
    }
    auto removed = std::make_shared<std::vector<Removed>>(std::move(translations));
    NrvCore::internal::UndoList log;
    // The undo is logged before the first change. It holds shared copies, but borrows this manager
    // and the dictionaries, which must still exist when it runs. Entries it adds back are new
    // ones: item pointers from before the removal stay dead.
    log.Add([this, removedEntries, removed] {
      for (const RemovedEntry& entry : *removedEntries) {
        m_entries.Append(entry.text, entry.referenceCount, entry.fixed);
      }
      for (const Removed& translation : *removed) {
        translation.dictionary->Restore(translation.key, translation.translation);
      }
    });
    for (const Removed& translation : *removed) {
      translation.dictionary->RemoveItem(translation.key);
    }
    for (Entries::Ref ref : entries) m_entries.Remove(ref);
    batch->Join(commit, log);
    // Success here means that the removal has joined the batch, not that the files are written.
    return 0;
  }

  // The entries are hidden while the commit runs, so that the table saved
  // lacks them and a failed commit gives back the very same entries.
  std::vector<Entries::Ref> hidden = entries;
  // The commit gets a copy of the list because Hide takes its vector over, while entries is still
  // needed for the final removal. Hide comes last and cannot fail.
  const auto change = [&] {
    for (const Removed& removed : translations) {
      removed.dictionary->RemoveItem(removed.key);
    }
    m_entries.Hide(std::move(hidden));
  };
  const auto undo = [&] {
    m_entries.ShowAll();
    for (const Removed& removed : translations) {
      removed.dictionary->Restore(removed.key, removed.translation);
    }
  };
  const int32_t result = NrvCore::internal::CommitChange(commit, change, undo);
  if (result == 0) {
    // Remove requires entries that are not hidden, and Size subtracts the hidden list: with 10
    // entries and 2 hidden it gives 8, but removing those 2 with the list still in place would
    // give 6.
    m_entries.ShowAll();
    for (Entries::Ref ref : entries) m_entries.Remove(ref);
  }
  return result;
}

// Compares the text as given, without the trimming AddString does: a text stored as "Hi" is not
// found by " Hi".
CrvStringItem* CrvStringManager::FindString(const std::u16string& text) {
  const Entries::Ref ref = m_entries.Find(text);
  return ref == Entries::kNone ? nullptr : m_entries.Materialise(ref);
}

int32_t CrvStringManager::Clear() {
  m_entries.Clear();
  return 0;
}

int32_t CrvStringManager::GetCount() { return static_cast<int32_t>(m_entries.Size()); }

CrvStringItem* CrvStringManager::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_entries.Size()) return nullptr;
  return m_entries.Materialise(m_entries.At(static_cast<size_t>(index)));
}

// Appends to strings without clearing it, and makes an item for every entry that has none yet.
void CrvStringManager::GetStrings(std::vector<CrvStringItem*>& strings) {
  m_entries.ForEachInOrder(
      [&](Entries::Ref ref) { strings.push_back(m_entries.Materialise(ref)); });
}

int32_t CrvStringManager::ResetReferenceCounts() {
  m_entries.ForEachInOrder([&](Entries::Ref ref) {
    const int32_t fixed = m_entries.Fixed(ref);
    if (fixed == 0) {
      m_entries.ReferenceCount(ref) = 0;
    } else if (fixed == 1) {
      // AddString does not count a fixed use of an entry already fixed, so from 0 such an entry
      // would stay at 0 and be dropped by RemoveUnreferenced. Flags other than 0 and 1 keep their
      // count.
      m_entries.ReferenceCount(ref) = 1;
    }
  });
  return 0;
}

int32_t CrvStringManager::RemoveUnreferenced() {
  std::vector<std::u16string> keys;
  m_entries.ForEachInOrder([&](Entries::Ref ref) {
    // The key is copied because a view from Text lasts only until the entries change.
    if (m_entries.ReferenceCount(ref) == 0) keys.emplace_back(m_entries.Text(ref));
  });
  if (keys.empty()) return 0;
  return RemoveEntries(keys);
}

int32_t CrvStringManager::Load() {
  // Ends all items handed out earlier, which FinishLoad relies on when it drops repeated texts.
  // The old entries are gone even if the load then fails.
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
    // The count and the walk both pass over hidden entries, so they agree during a removal: 5
    // entries with 2 hidden give a count of 3 and three records.
    NrvCore::internal::WriteListHeader(archive, GetCount());
    m_entries.ForEachInOrder([&](Entries::Ref ref) {
      NrvCore::internal::WriteStringEntryRecord(archive, m_entries.Text(ref),
                                                m_entries.ReferenceCount(ref),
                                                m_entries.Fixed(ref));
    });
    return;
  }
  int32_t count = 0;
  if (!NrvCore::internal::ReadListHeader(archive, count)) return;
  const NrvResource::internal::LoadReservation room =
      NrvResource::internal::ReservationForLoad(archive.GetRemaining(), count);
  m_entries.Reserve(room.units, room.entries);
  // An empty record stands for an entry of the empty text, counted once and
  // not fixed; once that text is taken, further empty records are dropped
  // at once.
  bool emptyTextTaken = false;
  std::u16string text;
  try {
    for (int32_t i = 0; i < count; ++i) {
      // Set anew for each record, so that an empty one does not inherit the numbers of the record
      // before it.
      int32_t referenceCount = 1;
      int32_t fixed = 0;
      if (!NrvCore::internal::ReadStringEntryRecord(archive, text, referenceCount,
                                                    fixed)) {
        if (emptyTextTaken) continue;
        // The string is reused between records and may still hold the previous text.
        text.clear();
      }
      emptyTextTaken = emptyTextTaken || text.empty();
      // Repeated texts may go in here only because FinishLoad follows on both ways out.
      m_entries.Append(text, referenceCount, fixed);
    }
  } catch (...) {
    // What was read stays, as consistent as a complete load.
    m_entries.FinishLoad();
    throw;
  }
  // The first record of a text wins; the counts are kept as stored.
  m_entries.FinishLoad();
}
