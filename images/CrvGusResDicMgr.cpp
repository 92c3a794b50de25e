/*
 * Keeps the open image dictionaries of one genius name in a single list, at most one per language
 * id, and creates them on demand. GetDictionary and the lookups both go through EntryFor, which
 * searches the list by id and appends a dictionary when none matches; they differ in how it is
 * then loaded and whether it counts as handed out. Removal gathers all file deletions into one
 * ProjectCommit and swaps the list inside that commit, so memory and disk change together or not
 * at all. DeleteLanguageWith only adds to a caller's commit and leaves the list alone; Forget
 * takes the dictionary off it.
 */
#include "images/CrvGusResDicMgr.h"

#include <algorithm>

#include "catalogue/CatalogueOpening.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/Releasing.h"
#include "catalogue/Removals.h"
#include "core/Paths.h"
#include "core/ProjectConfinement.h"
#include "core/QueryInterface.h"
#include "images/CrvGusImageResDictionary.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Language.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::MakeReleased;
using NrvCore::internal::TopFolderKind;

CrvGusResDicMgr::CrvGusResDicMgr(NrvCore::internal::CatalogueContext& context,
                                 const std::u16string& geniusName)
    : m_context(context), m_name(NrvCore::internal::Trimmed(geniusName)) {}

CrvGusResDicMgr::~CrvGusResDicMgr() = default;

int32_t CrvGusResDicMgr::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvGusResDicMgr*>(this), iid, object, RES_E_NULL_POINTER);
}

int32_t CrvGusResDicMgr::Release() {
  // The manager must live on the heap, and every dictionary pointer it gave out dies with it.
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvGusResDicMgr::GetApplication() {
  return m_context.Application();
}

std::u16string CrvGusResDicMgr::GetName() { return m_name; }

std::u16string CrvGusResDicMgr::GetGeniusNameFolder() {
  // No separator is added here, so the path relies on TopFolder ending in one.
  return m_context.TopFolder(TopFolderKind::kGenius) + m_name;
}

// Returns the list's size when no dictionary has the id, so callers compare the result with size()
// before using it. The language is dereferenced unchecked and must not be null.
size_t CrvGusResDicMgr::IndexOf(NrvResource::IrvLanguage* language) const {
  // Matched by id: two language records of one id are one language.
  const int32_t id = language->GetId();
  for (size_t i = 0; i < m_dictionaries.size(); ++i) {
    if (m_dictionaries[i].dictionary->LanguageId() == id) return i;
  }
  return m_dictionaries.size();
}

// The returned reference lasts only until the list next grows or shrinks. The dictionary behind it
// does not move, because an Entry holds just a pointer to it.
CrvGusResDicMgr::Entry& CrvGusResDicMgr::EntryFor(NrvResource::IrvLanguage* language) {
  const size_t index = IndexOf(language);
  if (index < m_dictionaries.size()) return m_dictionaries[index];
  // Listed before any disk work: one whose file is damaged stays open.
  m_dictionaries.push_back(
      Entry{MakeReleased<CrvGusImageResDictionary>(m_context, this, language), false});
  return m_dictionaries.back();
}

NrvResource::IrvImageFileDictionary* CrvGusResDicMgr::GetDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  Entry& entry = EntryFor(language);
  CrvGusImageResDictionary& dictionary = *entry.dictionary;
  // Its language folder is made by the save that writes a missing file.
  NrvCore::internal::HandOut(dictionary, entry.handedOut, [] {});
  return &dictionary;
}

CrvGusImageResDictionary& CrvGusResDicMgr::OpenForLookup(
    NrvResource::IrvLanguage* language) {
  // The null pointer says that nothing is open yet; the lambda then lists the new dictionary. Its
  // handedOut flag stays false, since GetDictionary alone passes that flag to HandOut.
  return NrvCore::internal::OpenedForLookup(
      static_cast<CrvGusImageResDictionary*>(nullptr),
      [&]() -> CrvGusImageResDictionary& { return *EntryFor(language).dictionary; });
}

int32_t CrvGusResDicMgr::Drop(const std::vector<size_t>& indexes) {
  NrvCore::internal::ProjectCommit commit(m_context.ProjectFolder());
  std::vector<std::u16string> folders;
  // The deletions are collected while every dictionary is still at its index; change moves them to
  // other positions.
  for (size_t index : indexes)
    m_dictionaries[index].dictionary->DeleteWith(commit, folders);
  std::vector<Entry> kept;
  std::vector<Entry> dropped;
  // With A, B, C open and indexes {1}, this leaves A, C in the list and B in dropped. The dropped
  // dictionaries stay alive until Drop returns, so undo can still put them back.
  const auto change = [&] {
    for (size_t i = 0; i < m_dictionaries.size(); ++i) {
      const bool drop = std::find(indexes.begin(), indexes.end(), i) != indexes.end();
      (drop ? dropped : kept).push_back(std::move(m_dictionaries[i]));
    }
    m_dictionaries.swap(kept);
  };
  // The list comes back in its order.
  const auto undo = [&] {
    std::vector<Entry> all;
    auto keptAt = m_dictionaries.begin();
    auto droppedAt = dropped.begin();
    // Both lists were filled in ascending order, so one pass merges them: position 0 takes A from
    // the kept ones, 1 takes B from dropped, 2 takes C. The elements are moved out but the sizes
    // stay the same, so the bound holds throughout.
    for (size_t i = 0; i < m_dictionaries.size() + dropped.size(); ++i) {
      const bool drop = std::find(indexes.begin(), indexes.end(), i) != indexes.end();
      all.push_back(std::move(drop ? *droppedAt++ : *keptAt++));
    }
    m_dictionaries.swap(all);
  };
  return NrvCore::internal::CommitChange(commit, change, undo);
}

int32_t CrvGusResDicMgr::RemoveDictionary(NrvResource::IrvLanguage* language) {
  if (language == nullptr) return RES_E_INVALID_ARG;
  // Only open dictionaries are considered: a language that was never opened gives RES_E_NOT_FOUND
  // even when its files are on disk.
  const size_t index = IndexOf(language);
  if (index == m_dictionaries.size()) return RES_E_NOT_FOUND;
  return Drop({index});
}

int32_t CrvGusResDicMgr::DeleteLanguageWith(NrvResource::IrvLanguage* language,
                                            NrvCore::internal::ProjectCommit& commit,
                                            std::vector<std::u16string>& folders) {
  const size_t index = IndexOf(language);
  if (index < m_dictionaries.size()) {
    // For an open dictionary the records in memory decide which pictures go, not what the file
    // last held.
    m_dictionaries[index].dictionary->DeleteWith(commit, folders);
    return 0;
  }
  // A temporary dictionary, never listed: it reads the file to learn the picture names and is gone
  // when this method returns.
  const NrvCore::internal::OpenOrLoaded<CrvGusImageResDictionary> unopened(nullptr, [&] {
    return MakeReleased<CrvGusImageResDictionary>(m_context, this, language);
  });
  // One that resolves out of the project is never read: what it names is
  // left alone.
  const std::u16string catalogue = NrvCore::internal::JoinPath(
      NrvCore::internal::JoinPath(
          m_context.TopFolderPath(TopFolderKind::kGenius) + m_name,
          NrvCore::internal::DecimalText(language->GetId())),
      u"Images.rvp");
  // An unreadable file inside the project stops the deletion, because the pictures it names cannot
  // be known.
  if (unopened->FileState().IsRefused() &&
      NrvCore::internal::StaysInProject(m_context.ProjectFolder(), catalogue,
                                        /*followLast=*/true)) {
    return RES_E_OPEN_FILE;
  }
  unopened->DeleteWith(commit, folders);
  return 0;
}

void CrvGusResDicMgr::Forget(NrvResource::IrvLanguage* language) {
  const size_t index = IndexOf(language);
  if (index < m_dictionaries.size()) {
    // Destroys the dictionary without saving it; pointers to it become invalid and later
    // dictionaries move down one index.
    m_dictionaries.erase(m_dictionaries.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

int32_t CrvGusResDicMgr::GetCount() {
  return static_cast<int32_t>(m_dictionaries.size());
}

NrvResource::IrvImageFileDictionary* CrvGusResDicMgr::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_dictionaries.size()) return nullptr;
  // The manager keeps ownership; the pointer is good until the dictionary is removed or forgotten.
  return m_dictionaries[static_cast<size_t>(index)].dictionary.get();
}

int32_t CrvGusResDicMgr::RemoveAll() {
  std::vector<size_t> indexes;
  for (size_t i = 0; i < m_dictionaries.size(); ++i) indexes.push_back(i);
  // With nothing open there is nothing to commit, and the answer is success.
  return indexes.empty() ? 0 : Drop(indexes);
}
