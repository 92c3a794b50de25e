#include "rvResource/ResourceApplication.h"

#include <algorithm>
#include <memory>

#include "application/CatalogueOpening.h"
#include "core/QueryInterface.h"
#include "images/CrvGusImageResDictionary.h"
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

using NrvCore::internal::ProjectFolderOf;
using NrvResource::internal::Answers;
using NrvResource::internal::EnsureCategoryFolders;
using NrvResource::internal::EnsureFolder;
using NrvResource::internal::FindByLanguageId;
using NrvResource::internal::Forget;
using NrvResource::internal::HandOut;
using NrvResource::internal::OpenForLookup;
using NrvResource::internal::RemoveFileIfPresent;

namespace {

template <class T>
void ReleaseIfPresent(T* object) {
  if (object != nullptr) object->Release();
}

// The concrete object of an entry; the application made every one of them.
template <class Concrete, class Entry>
Concrete& ObjectOf(Entry& entry) {
  return static_cast<Concrete&>(*entry.object);
}

// The entry of the manager, made (touching no file) when there is none yet.
template <class Concrete, class Entry>
Entry& MakeManager(Entry& entry, CrvResourceApplication* application) {
  if (entry.object == nullptr) entry.object = new Concrete(application);
  return entry;
}

// The entry of the language's dictionary, made (touching no file) and
// listed when there is none yet. The dictionary is listed before any disk
// work: one whose file is damaged stays open.
template <class Concrete, class Entry>
Entry& MakeDictionary(std::vector<Entry>& dictionaries,
                      CrvResourceApplication* application,
                      NrvResource::IrvLanguage* language) {
  if (Entry* open = FindByLanguageId(dictionaries, language)) return *open;
  auto made = std::make_unique<Concrete>(application, language);
  Entry& entry = dictionaries.emplace_back(Entry{nullptr, false});
  entry.object = made.release();
  return entry;
}

// The project's top folder of that name, with a trailing separator; empty
// without a project path.
std::u16string TopFolderIn(const std::u16string& projectPath, const char16_t* word) {
  if (projectPath.empty()) return {};
  std::u16string folder = projectPath + word;
  folder += NrvPlatform::kPathSeparator;
  return folder;
}

// The manager for a lookup: one made here is opened by a load alone.
template <class Concrete, class Entry>
Concrete& ManagerForLookup(Entry& entry, CrvResourceApplication* application) {
  if (entry.object == nullptr) {
    OpenForLookup(ObjectOf<Concrete>(MakeManager<Concrete>(entry, application)));
  }
  return ObjectOf<Concrete>(entry);
}

// The language's dictionary for a lookup: one made here is opened by a load
// alone.
template <class Concrete, class Entry>
Concrete& DictionaryForLookup(std::vector<Entry>& dictionaries,
                              CrvResourceApplication* application,
                              NrvResource::IrvLanguage* language) {
  if (Entry* open = FindByLanguageId(dictionaries, language))
    return ObjectOf<Concrete>(*open);
  auto& made =
      ObjectOf<Concrete>(MakeDictionary<Concrete>(dictionaries, application, language));
  OpenForLookup(made);
  return made;
}

}  // namespace

// ---- Lifetime and identity ---------------------------------------------

CrvResourceApplication::CrvResourceApplication(NrvCore::IrvProject* project, void* owner)
    : m_project(project), m_owner(owner) {}

CrvResourceApplication::~CrvResourceApplication() {
  // Nothing is saved: unsaved changes are dropped with their objects.
  ReleaseIfPresent(m_languageManager.object);
  ReleaseIfPresent(m_stringManager.object);
  ReleaseIfPresent(m_imageFileManager.object);
  ReleaseIfPresent(m_resourceFileManager.object);
  for (auto& entry : m_stringDictionaries) ReleaseIfPresent(entry.object);
  for (auto& entry : m_imageFileDictionaries) ReleaseIfPresent(entry.object);
  for (auto& entry : m_resourceFileDictionaries) ReleaseIfPresent(entry.object);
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

std::u16string CrvResourceApplication::TopFolderPath(const char16_t* word) {
  // Asked anew every time: the host may move its project.
  return TopFolderIn(ProjectFolderOf(this), word);
}

std::u16string CrvResourceApplication::TopFolder(const char16_t* word) {
  // Asked once, so that the folder is judged in the project it is named in.
  const std::u16string projectPath = ProjectFolderOf(this);
  std::u16string folder = TopFolderIn(projectPath, word);
  // A folder that cannot be made shows up later, in the file operation that
  // needs it.
  if (!folder.empty()) EnsureFolder(projectPath, folder.substr(0, folder.size() - 1));
  return folder;
}

std::u16string CrvResourceApplication::GetResourcesFolder() {
  return TopFolder(u"Resources");
}

std::u16string CrvResourceApplication::GetLanguageFolder() {
  return TopFolder(u"Language");
}

std::u16string CrvResourceApplication::GetGeniusFolder() { return TopFolder(u"Genius"); }

std::u16string CrvResourceApplication::ResourcesFolderPath() {
  return TopFolderPath(u"Resources");
}

std::u16string CrvResourceApplication::LanguageFolderPath() {
  return TopFolderPath(u"Language");
}

std::u16string CrvResourceApplication::GeniusFolderPath() {
  return TopFolderPath(u"Genius");
}

// ---- Managers ------------------------------------------------------------
// Each is made once and stored before any disk work, then handed out (its
// folders made, its file loaded or written empty). A damaged file raises out
// of the first call only; later calls return the manager as it is.

NrvResource::IrvLanguageManager* CrvResourceApplication::GetLanguageManager() {
  if (m_languageManager.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager<CrvLanguageManager>(m_languageManager, this);
  auto& manager = ObjectOf<CrvLanguageManager>(entry);
  HandOut(manager, entry.handedOut, [this] { GetLanguageFolder(); });
  return &manager;
}

NrvResource::IrvStringManager* CrvResourceApplication::GetStringManager() {
  if (m_stringManager.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager<CrvStringManager>(m_stringManager, this);
  auto& manager = ObjectOf<CrvStringManager>(entry);
  HandOut(manager, entry.handedOut, [this] { GetResourcesFolder(); });
  return &manager;
}

NrvResource::IrvImageFileManager* CrvResourceApplication::GetImageFileManager() {
  if (m_imageFileManager.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager<CrvImageFileManager>(m_imageFileManager, this);
  auto& manager = ObjectOf<CrvImageFileManager>(entry);
  HandOut(manager, entry.handedOut,
          [this, &manager] { EnsureFolder(ProjectFolderOf(this), manager.GetFolder()); });
  return &manager;
}

NrvResource::IrvResourceFileManager* CrvResourceApplication::GetResourceFileManager() {
  if (m_resourceFileManager.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager<CrvResourceFileManager>(m_resourceFileManager, this);
  auto& manager = ObjectOf<CrvResourceFileManager>(entry);
  HandOut(manager, entry.handedOut, [&manager] { EnsureCategoryFolders(manager); });
  return &manager;
}

// ---- Per-language dictionaries -------------------------------------------
// One per language id, matched by id, never by pointer, listed before any
// disk work and then handed out as the managers are.

NrvResource::IrvStringDictionary* CrvResourceApplication::GetStringDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  if (FindByLanguageId(m_stringDictionaries, language) == nullptr &&
      !HasProjectFolder()) {
    return nullptr;
  }
  auto& entry = MakeDictionary<CrvStringDictionary>(m_stringDictionaries, this, language);
  auto& dictionary = ObjectOf<CrvStringDictionary>(entry);
  HandOut(dictionary, entry.handedOut, [this] { GetLanguageFolder(); });
  return &dictionary;
}

NrvResource::IrvImageFileDictionary* CrvResourceApplication::GetImageFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  if (FindByLanguageId(m_imageFileDictionaries, language) == nullptr &&
      !HasProjectFolder()) {
    return nullptr;
  }
  auto& entry =
      MakeDictionary<CrvImageFileDictionary>(m_imageFileDictionaries, this, language);
  auto& dictionary = ObjectOf<CrvImageFileDictionary>(entry);
  HandOut(dictionary, entry.handedOut, [this, &dictionary] {
    EnsureFolder(ProjectFolderOf(this), dictionary.GetFolder());
  });
  return &dictionary;
}

NrvResource::IrvResourceFileDictionary* CrvResourceApplication::GetResourceFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  if (FindByLanguageId(m_resourceFileDictionaries, language) == nullptr &&
      !HasProjectFolder()) {
    return nullptr;
  }
  auto& entry = MakeDictionary<CrvResourceFileDictionary>(m_resourceFileDictionaries,
                                                          this, language);
  auto& dictionary = ObjectOf<CrvResourceFileDictionary>(entry);
  HandOut(dictionary, entry.handedOut,
          [&dictionary] { EnsureCategoryFolders(dictionary); });
  return &dictionary;
}

// ---- Genius managers -------------------------------------------------------

NrvResource::IrvGusResDicMgr* CrvResourceApplication::GetGeniusManager(
    const std::u16string& geniusName) {
  const std::u16string name = NrvResource::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return nullptr;
  EnsureFolder(ProjectFolderOf(this), GetGeniusFolder() + name);
  auto found = m_geniusManagers.find(name);
  if (found != m_geniusManagers.end()) return found->second;
  auto manager = std::make_unique<CrvGusResDicMgr>(this, name);
  m_geniusManagers.emplace(name, manager.get());
  return manager.release();
}

NrvResource::IrvGusResDicMgr* CrvResourceApplication::FindGeniusManager(
    const std::u16string& geniusName) {
  const std::u16string name = NrvResource::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return nullptr;
  auto found = m_geniusManagers.find(name);
  if (found != m_geniusManagers.end()) return found->second;
  // A name without a folder has no images: nothing is opened for it.
  if (CrvFileOperHelper::FileDirCheck(GeniusFolderPath() + name) == 0) return nullptr;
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
// They open what they need by a load alone and answer from what could be
// read: no folder, no file, no exception.

NrvResource::IrvImageFile* CrvResourceApplication::FindImageFile(
    const std::u16string& name) {
  if (m_imageFileManager.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& catalogue = ManagerForLookup<CrvImageFileManager>(m_imageFileManager, this);
  if (m_currentLanguage != nullptr) {
    auto& dictionary = DictionaryForLookup<CrvImageFileDictionary>(
        m_imageFileDictionaries, this, m_currentLanguage);
    if (Answers(dictionary)) {
      if (auto* found = dictionary.FindByName(name)) return found;
    }
  }
  return Answers(catalogue) ? catalogue.FindByName(name) : nullptr;
}

NrvResource::IrvResourceFile* CrvResourceApplication::FindResourceFile(
    const std::u16string& name) {
  if (m_resourceFileManager.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& catalogue = ManagerForLookup<CrvResourceFileManager>(m_resourceFileManager, this);
  if (m_currentLanguage != nullptr) {
    auto& dictionary = DictionaryForLookup<CrvResourceFileDictionary>(
        m_resourceFileDictionaries, this, m_currentLanguage);
    if (Answers(dictionary)) {
      if (auto* found = dictionary.FindByName(name)) return found;
    }
  }
  return Answers(catalogue) ? catalogue.FindByName(name) : nullptr;
}

NrvResource::IrvImageFile* CrvResourceApplication::FindGeniusImageFile(
    const std::u16string& geniusName, const std::u16string& imageName) {
  std::u16string image = imageName;
  CrvFileOperHelper::Trim(image);
  // No fallback to the image catalogue; no current language finds nothing.
  if (image.empty() || m_currentLanguage == nullptr) return nullptr;
  auto* manager = static_cast<CrvGusResDicMgr*>(FindGeniusManager(geniusName));
  if (manager == nullptr) return nullptr;
  CrvGusImageResDictionary& dictionary = manager->DictionaryForLookup(m_currentLanguage);
  return Answers(dictionary) ? dictionary.FindByName(image) : nullptr;
}

std::u16string CrvResourceApplication::TranslateString(const std::u16string& text) {
  if (m_currentLanguage == nullptr) return text;
  if (FindByLanguageId(m_stringDictionaries, m_currentLanguage) == nullptr &&
      !HasProjectFolder()) {
    return text;
  }
  auto& dictionary = DictionaryForLookup<CrvStringDictionary>(m_stringDictionaries, this,
                                                              m_currentLanguage);
  std::u16string translation;
  if (Answers(dictionary) && dictionary.Translate(text, translation) == 0) {
    return translation;
  }
  return text;
}

// ---- Dropping a removed language's dictionaries --------------------------

void CrvResourceApplication::RemoveStringDictionary(NrvResource::IrvLanguage* language) {
  auto* open = FindByLanguageId(m_stringDictionaries, language);
  if (open == nullptr) return;
  RemoveFileIfPresent(ProjectFolderOf(this),
                      ObjectOf<CrvStringDictionary>(*open).GetFilePath());
  Forget(m_stringDictionaries, open);
}

void CrvResourceApplication::RemoveImageFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (auto* open = FindByLanguageId(m_imageFileDictionaries, language)) {
    auto& dictionary = ObjectOf<CrvImageFileDictionary>(*open);
    dictionary.RemoveAll();
    RemoveFileIfPresent(ProjectFolderOf(this), dictionary.GetCatalogueFilePath());
    Forget(m_imageFileDictionaries, open);
  }
  // Whether or not a dictionary was open, every genius drops that language.
  for (auto& [name, manager] : m_geniusManagers) manager->RemoveDictionary(language);
}

void CrvResourceApplication::RemoveResourceFileDictionary(
    NrvResource::IrvLanguage* language) {
  auto* open = FindByLanguageId(m_resourceFileDictionaries, language);
  if (open == nullptr) return;
  auto& dictionary = ObjectOf<CrvResourceFileDictionary>(*open);
  dictionary.RemoveAll();
  RemoveFileIfPresent(ProjectFolderOf(this), dictionary.GetCatalogueFilePath());
  Forget(m_resourceFileDictionaries, open);
}
