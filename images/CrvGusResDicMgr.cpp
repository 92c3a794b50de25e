#include "images/CrvGusResDicMgr.h"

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
    if (m_dictionaries[i]->GetLanguage()->GetId() == id) return i;
  }
  return m_dictionaries.size();
}

NrvResource::IrvImageFileDictionary* CrvGusResDicMgr::GetDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  const size_t index = IndexOf(language);
  if (index < m_dictionaries.size()) return m_dictionaries[index].get();

  auto dictionary = std::make_unique<CrvGusImageResDictionary>(this, language);
  // A failed load or save leaves the dictionary usable, empty; a damaged
  // file throws before the dictionary is listed.
  if (CrvFileOperHelper::FileDirCheck(dictionary->GetCatalogueFilePath()) != 0) {
    dictionary->Load();
  } else {
    dictionary->Save();
  }
  m_dictionaries.push_back(std::move(dictionary));
  return m_dictionaries.back().get();
}

void CrvGusResDicMgr::Drop(CrvGusImageResDictionary& dictionary) {
  // Files that cannot be deleted stay behind with the folders; their
  // records go with the dictionary.
  dictionary.RemoveAll();
  const std::u16string path = dictionary.GetCatalogueFilePath();
  if (CrvFileOperHelper::FileDirCheck(path) != 0) CrvFileOperHelper::FileRemove(path);
}

int32_t CrvGusResDicMgr::RemoveDictionary(NrvResource::IrvLanguage* language) {
  if (language == nullptr) return RES_E_INVALID_ARG;
  const size_t index = IndexOf(language);
  if (index == m_dictionaries.size()) return RES_E_NOT_FOUND;
  Drop(*m_dictionaries[index]);
  m_dictionaries.erase(m_dictionaries.begin() + static_cast<std::ptrdiff_t>(index));
  return 0;
}

int32_t CrvGusResDicMgr::GetCount() {
  return static_cast<int32_t>(m_dictionaries.size());
}

NrvResource::IrvImageFileDictionary* CrvGusResDicMgr::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_dictionaries.size()) return nullptr;
  return m_dictionaries[static_cast<size_t>(index)].get();
}

int32_t CrvGusResDicMgr::RemoveAll() {
  for (const auto& dictionary : m_dictionaries) Drop(*dictionary);
  m_dictionaries.clear();
  return 0;
}
