#include "rvResource/ResourceApplication.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "catalogue/CatalogueOpening.h"
#include "catalogue/Removals.h"
#include "core/Paths.h"
#include "catalogue/ProjectCommit.h"
#include "core/QueryInterface.h"
#include "images/CrvGusImageResDictionary.h"
#include "images/CrvGusResDicMgr.h"
#include "images/CrvImageFileDictionary.h"
#include "images/CrvImageFileManager.h"
#include "language/CrvLanguage.h"
#include "language/CrvLanguageManager.h"
#include "platform/Env.h"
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

using NrvCore::internal::JoinPath;
using NrvCore::internal::ProjectFolderOf;
using NrvResource::internal::Answers;
using NrvResource::internal::DeleteStoredFileWith;
using NrvResource::internal::EnsureCategoryFolders;
using NrvResource::internal::EnsureFolder;
using NrvResource::internal::FindByLanguageId;
using NrvResource::internal::Forget;
using NrvResource::internal::HandOut;
using NrvResource::internal::OpenForLookup;
using NrvResource::internal::RemoveFoldersLeftEmptyWith;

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

// The language's open dictionary, or else one of its own read by a load
// alone (created nothing, opened nothing in the application), released
// when this goes.
template <class Concrete>
class UnopenedOr {
 public:
  template <class Entry>
  UnopenedOr(std::vector<Entry>& dictionaries, CrvResourceApplication* application,
             NrvResource::IrvLanguage* language) {
    if (Entry* open = FindByLanguageId(dictionaries, language)) {
      m_dictionary = &ObjectOf<Concrete>(*open);
      return;
    }
    m_own.reset(new Concrete(application, language));
    m_dictionary = m_own.get();
    // What a damaged file held before its damage is what can be known of it.
    OpenForLookup(*m_dictionary);
  }
  Concrete* operator->() { return m_dictionary; }

 private:
  struct Releaser {
    void operator()(Concrete* dictionary) const { dictionary->Release(); }
  };
  std::unique_ptr<Concrete, Releaser> m_own;
  Concrete* m_dictionary = nullptr;
};

// Whether a dictionary's file is there but could not be read, so that
// nothing tells which files it names. One that resolves out of the project
// is never read: what it names is left alone (a link itself is deleted).
bool Unreadable(const std::u16string& project,
                const NrvCore::internal::CatalogueFileState& state,
                const std::u16string& catalogue) {
  return state.IsRefused() &&
         NrvCore::internal::StaysInProject(project, catalogue, /*followLast=*/true);
}

// The language id a folder of a genius is named after: its decimal text.
std::optional<int32_t> LanguageIdOfFolder(const std::u16string& name) {
  if (name.empty() || name.size() > 11) return std::nullopt;
  int64_t value = 0;
  size_t at = name[0] == u'-' ? 1 : 0;
  if (at == name.size()) return std::nullopt;
  for (; at < name.size(); ++at) {
    if (name[at] < u'0' || name[at] > u'9') return std::nullopt;
    value = value * 10 + (name[at] - u'0');
  }
  if (name[0] == u'-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  const auto id = static_cast<int32_t>(value);
  // "007" is no language's folder.
  if (NrvCore::internal::DecimalText(id) != name) return std::nullopt;
  return id;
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
  const std::u16string project = ProjectFolderOf(this);
  const std::u16string folder = GeniusFolderPath() + name;
  auto open = m_geniusManagers.find(name);
  CrvGusResDicMgr unopened(this, name);
  auto* manager = open != m_geniusManagers.end()
                      ? static_cast<CrvGusResDicMgr*>(open->second)
                      : &unopened;

  NrvCore::internal::ProjectCommit commit(project);
  std::vector<std::u16string> folders;
  // Every language folder on disk, open or not; a name without a folder has
  // nothing to delete and gets none.
  std::vector<std::u16string> entries;
  if (CrvFileOperHelper::FileDirCheck(folder) != 0) {
    NrvPlatform::CurrentEnv().ListFolder(folder, &entries);
  }
  std::sort(entries.begin(), entries.end());
  for (const std::u16string& entry : entries) {
    const std::optional<int32_t> id = LanguageIdOfFolder(entry);
    if (!id || CrvFileOperHelper::FileDirCheck(JoinPath(folder, entry)) == 0) continue;
    CrvLanguage language(std::u16string(), *id);
    if (const int32_t result = manager->DeleteLanguageWith(&language, commit, folders)) {
      return result;
    }
  }
  folders.push_back(folder);
  if (!entries.empty() || CrvFileOperHelper::FileDirCheck(folder) != 0) {
    RemoveFoldersLeftEmptyWith(commit, folders);
  }

  NrvResource::IrvGusResDicMgr* forgotten = nullptr;
  const int32_t result = NrvResource::internal::CommitChange(
      commit,
      [&] {
        if (open == m_geniusManagers.end()) return;
        forgotten = open->second;
        m_geniusManagers.erase(open);
      },
      [&] {
        if (forgotten != nullptr) m_geniusManagers.emplace(name, forgotten);
        forgotten = nullptr;
      });
  if (result != 0) return result;
  ReleaseIfPresent(forgotten);
  return 0;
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

// ---- Removing a language's dictionaries -----------------------------------

CrvStringDictionary* CrvResourceApplication::StringDictionaryToChange(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  if (FindByLanguageId(m_stringDictionaries, language) == nullptr &&
      !HasProjectFolder()) {
    return nullptr;
  }
  return &DictionaryForLookup<CrvStringDictionary>(m_stringDictionaries, this, language);
}

std::u16string CrvResourceApplication::LanguageIdFolderPath(
    NrvResource::IrvLanguage* language) {
  return LanguageFolderPath() + NrvCore::internal::DecimalText(language->GetId());
}

int32_t CrvResourceApplication::RemoveStringDictionary(
    NrvResource::IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& /*folders*/) {
  // Its records name no stored file.
  NrvResource::internal::DeleteCatalogueWith(
      commit, ProjectFolderOf(this),
      JoinPath(LanguageIdFolderPath(language), u"StringDictionary.rvp"));
  return 0;
}

int32_t CrvResourceApplication::RemoveImageFileDictionary(
    NrvResource::IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& folders) {
  const std::u16string project = ProjectFolderOf(this);
  const std::u16string folder = LanguageIdFolderPath(language);
  const std::u16string catalogue = JoinPath(folder, u"Images.rvp");
  {
    UnopenedOr<CrvImageFileDictionary> dictionary(m_imageFileDictionaries, this,
                                                  language);
    if (Unreadable(project, dictionary->FileState(), catalogue)) return RES_E_OPEN_FILE;
    std::vector<NrvResource::IrvImageFile*> records;
    dictionary->GetAll(records);
    // Removed whole: what lies behind a link out of the project stays there.
    for (NrvResource::IrvImageFile* record : records) {
      DeleteStoredFileWith(commit, project, JoinPath(folder, u"Images"),
                           record->GetFileName());
    }
  }
  NrvResource::internal::DeleteCatalogueWith(commit, project, catalogue);
  folders.push_back(JoinPath(folder, u"Images"));

  // Every genius with a folder of the language's id, whether or not open.
  std::vector<std::u16string> names;
  std::u16string genius = GeniusFolderPath();
  if (!genius.empty()) genius.pop_back();
  NrvPlatform::CurrentEnv().ListFolder(genius, &names);
  std::sort(names.begin(), names.end());
  for (const std::u16string& entry : names) {
    const std::u16string name = NrvResource::internal::GeniusFolderName(entry);
    if (name != entry) continue;
    const std::u16string languageFolder = JoinPath(
        JoinPath(genius, name), NrvCore::internal::DecimalText(language->GetId()));
    if (CrvFileOperHelper::FileDirCheck(languageFolder) == 0) continue;
    auto open = m_geniusManagers.find(name);
    CrvGusResDicMgr unopened(this, name);
    auto* manager = open != m_geniusManagers.end()
                        ? static_cast<CrvGusResDicMgr*>(open->second)
                        : &unopened;
    if (const int32_t result = manager->DeleteLanguageWith(language, commit, folders)) {
      return result;
    }
  }
  return 0;
}

int32_t CrvResourceApplication::RemoveResourceFileDictionary(
    NrvResource::IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& folders) {
  const std::u16string project = ProjectFolderOf(this);
  const std::u16string folder = LanguageIdFolderPath(language);
  const std::u16string catalogue = JoinPath(folder, u"Files.rvp");
  {
    UnopenedOr<CrvResourceFileDictionary> dictionary(m_resourceFileDictionaries, this,
                                                     language);
    if (Unreadable(project, dictionary->FileState(), catalogue)) return RES_E_OPEN_FILE;
    std::vector<NrvResource::IrvResourceFile*> records;
    dictionary->GetByType(RES_FILE_ALL, records);
    for (NrvResource::IrvResourceFile* record : records) {
      // The record's folder is named, not made, by its dictionary.
      DeleteStoredFileWith(commit, project, dictionary->GetFolder(record->GetType()),
                           record->GetFileName());
    }
  }
  NrvResource::internal::DeleteCatalogueWith(commit, project, catalogue);
  const std::u16string files = JoinPath(folder, u"Files");
  for (const char16_t* category : {u"Audios", u"Videos", u"Documents", u"Other"}) {
    folders.push_back(JoinPath(files, category));
  }
  folders.push_back(files);
  return 0;
}

void CrvResourceApplication::ForgetDictionaries(NrvResource::IrvLanguage* language) {
  if (auto* open = FindByLanguageId(m_stringDictionaries, language)) {
    Forget(m_stringDictionaries, open);
  }
  if (auto* open = FindByLanguageId(m_imageFileDictionaries, language)) {
    Forget(m_imageFileDictionaries, open);
  }
  if (auto* open = FindByLanguageId(m_resourceFileDictionaries, language)) {
    Forget(m_resourceFileDictionaries, open);
  }
  for (auto& [name, manager] : m_geniusManagers) {
    static_cast<CrvGusResDicMgr*>(manager)->Forget(language);
  }
}
