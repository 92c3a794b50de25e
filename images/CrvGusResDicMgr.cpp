#include "images/CrvGusResDicMgr.h"

#include "application/CatalogueOpening.h"
#include "core/QueryInterface.h"
#include "core/RecordCatalogue.h"
#include "images/CrvGusImageResDictionary.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Language.h"
#include "rvResource/ResourceApplication.h"
#include "rvResource/ResultCodes.h"

CrvGusResDicMgr::CrvGusResDicMgr(NrvResource::IrvResourceApplication* application,
                                 const std::u16string& geniusName)
    : m_application(application), m_name(NrvCore::internal::Trimmed(geniusName)) {}

CrvGusResDicMgr::~CrvGusResDicMgr() = default;

int32_t CrvGusResDicMgr::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvGusResDicMgr*>(this), iid, object, RES_E_NULL_POINTER);
}

int32_t CrvGusResDicMgr::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvGusResDicMgr::GetApplication() {
  return m_application;
}

std::u16string CrvGusResDicMgr::GetName() { return m_name; }

std::u16string CrvGusResDicMgr::GetGeniusNameFolder() {
  return static_cast<CrvResourceApplication*>(m_application)->GetGeniusFolder() + m_name;
}

size_t CrvGusResDicMgr::IndexOf(NrvResource::IrvLanguage* language) const {
  // Matched by id: two language records of one id are one language.
  const int32_t id = language->GetId();
  for (size_t i = 0; i < m_dictionaries.size(); ++i) {
    if (m_dictionaries[i].dictionary->GetLanguage()->GetId() == id) return i;
  }
  return m_dictionaries.size();
}

CrvGusResDicMgr::Entry& CrvGusResDicMgr::EntryFor(NrvResource::IrvLanguage* language) {
  const size_t index = IndexOf(language);
  if (index < m_dictionaries.size()) return m_dictionaries[index];
  // Listed before any disk work: one whose file is damaged stays open.
  m_dictionaries.push_back(
      Entry{std::make_unique<CrvGusImageResDictionary>(this, language), false});
  return m_dictionaries.back();
}

NrvResource::IrvImageFileDictionary* CrvGusResDicMgr::GetDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  Entry& entry = EntryFor(language);
  CrvGusImageResDictionary& dictionary = *entry.dictionary;
  // Its language folder is made by the save that writes a missing file.
  NrvResource::internal::HandOut(dictionary, entry.handedOut, [] {});
  return &dictionary;
}

CrvGusImageResDictionary& CrvGusResDicMgr::DictionaryForLookup(
    NrvResource::IrvLanguage* language) {
  const size_t index = IndexOf(language);
  if (index < m_dictionaries.size()) return *m_dictionaries[index].dictionary;
  CrvGusImageResDictionary& dictionary = *EntryFor(language).dictionary;
  NrvResource::internal::OpenForLookup(dictionary);
  return dictionary;
}

void CrvGusResDicMgr::Drop(CrvGusImageResDictionary& dictionary) {
  // Files that cannot be deleted stay behind with the folders; their
  // records go with the dictionary.
  dictionary.RemoveAll();
  NrvResource::internal::RemoveFileIfPresent(
      NrvCore::internal::ProjectFolderOf(dictionary.GetApplication()),
      dictionary.GetCatalogueFilePath());
}

int32_t CrvGusResDicMgr::RemoveDictionary(NrvResource::IrvLanguage* language) {
  if (language == nullptr) return RES_E_INVALID_ARG;
  const size_t index = IndexOf(language);
  if (index == m_dictionaries.size()) return RES_E_NOT_FOUND;
  Drop(*m_dictionaries[index].dictionary);
  m_dictionaries.erase(m_dictionaries.begin() + static_cast<std::ptrdiff_t>(index));
  return 0;
}

int32_t CrvGusResDicMgr::GetCount() {
  return static_cast<int32_t>(m_dictionaries.size());
}

NrvResource::IrvImageFileDictionary* CrvGusResDicMgr::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_dictionaries.size()) return nullptr;
  return m_dictionaries[static_cast<size_t>(index)].dictionary.get();
}

int32_t CrvGusResDicMgr::RemoveAll() {
  for (const Entry& entry : m_dictionaries) Drop(*entry.dictionary);
  m_dictionaries.clear();
  return 0;
}
