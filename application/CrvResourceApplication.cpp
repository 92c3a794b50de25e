#include "rvResource/ResourceApplication.h"

#include <algorithm>
#include <memory>

#include "application/CatalogueOpening.h"
#include "core/QueryInterface.h"
#include "images/CrvGusResDicMgr.h"
#include "images/CrvImageFileDictionary.h"
#include "images/CrvImageFileManager.h"
#include "language/CrvLanguageManager.h"
#include "platform/Platform.h"
#include "resourcefiles/CrvResourceFileDictionary.h"
#include "resourcefiles/CrvResourceFileManager.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Images.h"
#include "rvResource/Language.h"
#include "rvResource/ResourceFiles.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/Strings.h"
#include "rvResource/host/Project.h"
#include "strings/CrvStringDictionary.h"
#include "strings/CrvStringManager.h"

using NrvResource::internal::EnsureCategoryFolders;
using NrvResource::internal::EnsureFolder;
using NrvResource::internal::FindByLanguageId;
using NrvResource::internal::Forget;
using NrvResource::internal::LoadOrCreate;
using NrvResource::internal::RemoveFileIfPresent;

namespace {

template <class T>
void ReleaseIfPresent(T* object) {
  if (object != nullptr) object->Release();
}

}  // namespace

// ---- Lifetime and identity ---------------------------------------------

CrvResourceApplication::CrvResourceApplication(NrvCore::IrvProject* project, void* owner)
    : m_project(project), m_owner(owner) {}

CrvResourceApplication::~CrvResourceApplication() {
  // Nothing is saved: unsaved changes are dropped with their objects.
  ReleaseIfPresent(m_languageManager);
  ReleaseIfPresent(m_stringManager);
  ReleaseIfPresent(m_imageFileManager);
  ReleaseIfPresent(m_resourceFileManager);
  for (NrvResource::IrvStringDictionary* dictionary : m_stringDictionaries) {
    ReleaseIfPresent(dictionary);
  }
  for (NrvResource::IrvImageFileDictionary* dictionary : m_imageFileDictionaries) {
    ReleaseIfPresent(dictionary);
  }
  for (NrvResource::IrvResourceFileDictionary* dictionary : m_resourceFileDictionaries) {
    ReleaseIfPresent(dictionary);
  }
  // The map keeps its names in ascending code-unit order.
  for (auto& [name, manager] : m_geniusManagers) ReleaseIfPresent(manager);
}

int32_t CrvResourceApplication::QueryInterface(const NrvCore::RvGuid& iid,
                                               void** object) {
  return NrvCore::internal::AnswerQueryInterface(
      static_cast<NrvResource::IrvResourceApplication*>(this), iid, object,
      {NrvCore::IID_IrvUnknown, NrvResource::IID_IrvResourceApplication},
      RES_E_INVALID_ARG);
}

int32_t CrvResourceApplication::Release() {
  delete this;
  return 0;
}

NrvCore::IrvProject* CrvResourceApplication::GetProject() { return m_project; }

void* CrvResourceApplication::GetOwner() { return m_owner; }

NrvResource::IrvLanguage* CrvResourceApplication::GetCurrentLanguage() {
  return m_currentLanguage;
}

void CrvResourceApplication::SetCurrentLanguage(NrvResource::IrvLanguage* language) {
  m_currentLanguage = language;
}

// ---- Project folders ---------------------------------------------------

bool CrvResourceApplication::HasProjectFolder() {
  // An empty path names no folder: building on it would write into the
  // process's working folder.
  return m_project != nullptr && !m_project->GetProjectPath().empty();
}

std::u16string CrvResourceApplication::TopFolder(const char16_t* word) {
  if (m_project == nullptr) return {};
  // Asked anew every time: the host may move its project.
  const std::u16string projectPath = m_project->GetProjectPath();
  if (projectPath.empty()) return {};
  std::u16string folder = projectPath + word;
  if (CrvFileOperHelper::FileDirCheck(folder) == 0) {
    // A folder that cannot be made shows up later, in the file operation
    // that needs it.
    CrvFileOperHelper::CreateDir(folder);
  }
  folder += NrvPlatform::kPathSeparator;
  return folder;
}

std::u16string CrvResourceApplication::GetResourcesFolder() {
  return TopFolder(u"Resources");
}

std::u16string CrvResourceApplication::GetLanguageFolder() {
  return TopFolder(u"Language");
}

std::u16string CrvResourceApplication::GetGeniusFolder() { return TopFolder(u"Genius"); }

// ---- Managers ------------------------------------------------------------
// Each is made once, stored before any disk work (a damaged file then raises
// out of this call, and the next call returns the manager without loading
// again), then loaded when its file exists, else saved empty.

NrvResource::IrvLanguageManager* CrvResourceApplication::GetLanguageManager() {
  if (m_languageManager == nullptr && HasProjectFolder()) {
    auto* manager = new CrvLanguageManager(this);
    m_languageManager = manager;
    LoadOrCreate(*manager, manager->GetFilePath());
  }
  return m_languageManager;
}

NrvResource::IrvStringManager* CrvResourceApplication::GetStringManager() {
  if (m_stringManager == nullptr && HasProjectFolder()) {
    auto* manager = new CrvStringManager(this);
    m_stringManager = manager;
    LoadOrCreate(*manager, manager->GetFilePath());
  }
  return m_stringManager;
}

NrvResource::IrvImageFileManager* CrvResourceApplication::GetImageFileManager() {
  if (m_imageFileManager == nullptr && HasProjectFolder()) {
    auto* manager = new CrvImageFileManager(this);
    m_imageFileManager = manager;
    EnsureFolder(manager->GetFolder());
    LoadOrCreate(*manager, manager->GetCatalogueFilePath());
  }
  return m_imageFileManager;
}

NrvResource::IrvResourceFileManager* CrvResourceApplication::GetResourceFileManager() {
  if (m_resourceFileManager == nullptr && HasProjectFolder()) {
    auto* manager = new CrvResourceFileManager(this);
    m_resourceFileManager = manager;
    EnsureCategoryFolders(*manager);
    LoadOrCreate(*manager, manager->GetCatalogueFilePath());
  }
  return m_resourceFileManager;
}

// ---- Per-language dictionaries -------------------------------------------
// One per language id, matched by id, never by pointer. A new dictionary
// joins its list only after its load or save: one whose file is damaged is
// released as the failure passes, and the next call tries again.

NrvResource::IrvStringDictionary* CrvResourceApplication::GetStringDictionary(
    NrvResource::IrvLanguage* language) {
  if (auto* open = FindByLanguageId(m_stringDictionaries, language)) return open;
  if (language == nullptr || !HasProjectFolder()) return nullptr;
  auto dictionary = std::make_unique<CrvStringDictionary>(this, language);
  LoadOrCreate(*dictionary, dictionary->GetFilePath());
  m_stringDictionaries.push_back(dictionary.get());
  return dictionary.release();
}

NrvResource::IrvImageFileDictionary* CrvResourceApplication::GetImageFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (auto* open = FindByLanguageId(m_imageFileDictionaries, language)) return open;
  if (language == nullptr || !HasProjectFolder()) return nullptr;
  auto dictionary = std::make_unique<CrvImageFileDictionary>(this, language);
  EnsureFolder(dictionary->GetFolder());
  LoadOrCreate(*dictionary, dictionary->GetCatalogueFilePath());
  m_imageFileDictionaries.push_back(dictionary.get());
  return dictionary.release();
}

NrvResource::IrvResourceFileDictionary* CrvResourceApplication::GetResourceFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (auto* open = FindByLanguageId(m_resourceFileDictionaries, language)) return open;
  if (language == nullptr || !HasProjectFolder()) return nullptr;
  auto dictionary = std::make_unique<CrvResourceFileDictionary>(this, language);
  EnsureCategoryFolders(*dictionary);
  LoadOrCreate(*dictionary, dictionary->GetCatalogueFilePath());
  m_resourceFileDictionaries.push_back(dictionary.get());
  return dictionary.release();
}

// ---- Genius managers -------------------------------------------------------

NrvResource::IrvGusResDicMgr* CrvResourceApplication::GetGeniusManager(
    const std::u16string& geniusName) {
  const std::u16string name = NrvResource::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return nullptr;
  EnsureFolder(GetGeniusFolder() + name);
  auto found = m_geniusManagers.find(name);
  if (found != m_geniusManagers.end()) return found->second;
  auto manager = std::make_unique<CrvGusResDicMgr>(this, name);
  m_geniusManagers.emplace(name, manager.get());
  return manager.release();
}

NrvResource::IrvImageFileDictionary* CrvResourceApplication::GetGeniusImageDictionary(
    const std::u16string& geniusName, NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  NrvResource::IrvGusResDicMgr* manager = GetGeniusManager(geniusName);
  return manager == nullptr ? nullptr : manager->GetDictionary(language);
}

int32_t CrvResourceApplication::RemoveGenius(const std::u16string& geniusName) {
  const std::u16string name = NrvResource::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return RES_E_INVALID_ARG;
  // A name not known yet gets its folder and manager first, as any request.
  NrvResource::IrvGusResDicMgr* manager = GetGeniusManager(name);
  const int32_t result = manager->RemoveAll();
  manager->Release();
  m_geniusManagers.erase(name);
  return result;
}

// ---- Lookups through the current language ------------------------------

NrvResource::IrvImageFile* CrvResourceApplication::FindImageFile(
    const std::u16string& name) {
  NrvResource::IrvImageFileManager* catalogue = GetImageFileManager();
  if (catalogue == nullptr) return nullptr;
  if (m_currentLanguage != nullptr) {
    if (auto* found = GetImageFileDictionary(m_currentLanguage)->FindByName(name)) {
      return found;
    }
  }
  return catalogue->FindByName(name);
}

NrvResource::IrvResourceFile* CrvResourceApplication::FindResourceFile(
    const std::u16string& name) {
  NrvResource::IrvResourceFileManager* catalogue = GetResourceFileManager();
  if (catalogue == nullptr) return nullptr;
  if (m_currentLanguage != nullptr) {
    if (auto* found = GetResourceFileDictionary(m_currentLanguage)->FindByName(name)) {
      return found;
    }
  }
  return catalogue->FindByName(name);
}

NrvResource::IrvImageFile* CrvResourceApplication::FindGeniusImageFile(
    const std::u16string& geniusName, const std::u16string& imageName) {
  std::u16string genius = geniusName;
  std::u16string image = imageName;
  CrvFileOperHelper::Trim(genius);
  CrvFileOperHelper::Trim(image);
  // No fallback to the image catalogue; no current language finds nothing.
  if (genius.empty() || image.empty() || m_currentLanguage == nullptr) return nullptr;
  NrvResource::IrvImageFileDictionary* dictionary =
      GetGeniusImageDictionary(genius, m_currentLanguage);
  return dictionary == nullptr ? nullptr : dictionary->FindByName(image);
}

std::u16string CrvResourceApplication::TranslateString(const std::u16string& text) {
  if (m_currentLanguage == nullptr) return text;
  NrvResource::IrvStringDictionary* dictionary = GetStringDictionary(m_currentLanguage);
  std::u16string translation;
  if (dictionary != nullptr && dictionary->Translate(text, translation) == 0) {
    return translation;
  }
  return text;
}

// ---- Dropping a removed language's dictionaries --------------------------

void CrvResourceApplication::RemoveStringDictionary(NrvResource::IrvLanguage* language) {
  auto* open = FindByLanguageId(m_stringDictionaries, language);
  if (open == nullptr) return;
  RemoveFileIfPresent(static_cast<CrvStringDictionary*>(open)->GetFilePath());
  Forget(m_stringDictionaries, open);
}

void CrvResourceApplication::RemoveImageFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (auto* open = FindByLanguageId(m_imageFileDictionaries, language)) {
    auto* dictionary = static_cast<CrvImageFileDictionary*>(open);
    dictionary->RemoveAll();
    RemoveFileIfPresent(dictionary->GetCatalogueFilePath());
    Forget(m_imageFileDictionaries, open);
  }
  // Whether or not a dictionary was open, every genius drops that language.
  for (auto& [name, manager] : m_geniusManagers) manager->RemoveDictionary(language);
}

void CrvResourceApplication::RemoveResourceFileDictionary(
    NrvResource::IrvLanguage* language) {
  auto* open = FindByLanguageId(m_resourceFileDictionaries, language);
  if (open == nullptr) return;
  auto* dictionary = static_cast<CrvResourceFileDictionary*>(open);
  dictionary->RemoveAll();
  RemoveFileIfPresent(dictionary->GetCatalogueFilePath());
  Forget(m_resourceFileDictionaries, open);
}
