#include "rvResource/ResourceApplication.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "application/ApplicationContext.h"
#include "application/OwnedCatalogues.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/Releasing.h"
#include "catalogue/Removals.h"
#include "catalogue/TextKey.h"
#include "core/Paths.h"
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

using NrvCore::internal::Answers;
using NrvCore::internal::CatalogueContext;
using NrvCore::internal::DeleteStoredFileWith;
using NrvCore::internal::EnsureCategoryFolders;
using NrvCore::internal::EnsureFolder;
using NrvCore::internal::FindByLanguageId;
using NrvCore::internal::FindByTrimmedName;
using NrvCore::internal::Forget;
using NrvCore::internal::HandOut;
using NrvCore::internal::JoinPath;
using NrvCore::internal::MakeReleased;
using NrvCore::internal::OpenedForLookup;
using NrvCore::internal::OpenOrLoaded;
using NrvCore::internal::ProjectFolderOf;
using NrvCore::internal::RemoveFoldersLeftEmptyWith;
using NrvResource::internal::ApplicationContext;
using NrvResource::internal::Opened;
using NrvResource::internal::OwnedCatalogues;

namespace {

// The entry of the manager, made (touching no file) when there is none yet.
template <class Concrete>
Opened<Concrete>& MakeManager(Opened<Concrete>& entry, CatalogueContext& context) {
  if (entry.object == nullptr) entry.object = MakeReleased<Concrete>(context);
  return entry;
}

// The entry of the language's dictionary, made (touching no file) and
// listed when there is none yet. The dictionary is listed before any disk
// work: one whose file is damaged stays open.
template <class Concrete>
Opened<Concrete>& MakeDictionary(std::vector<Opened<Concrete>>& dictionaries,
                                 CatalogueContext& context,
                                 NrvResource::IrvLanguage* language) {
  if (Opened<Concrete>* open = FindByLanguageId(dictionaries, language)) return *open;
  auto made = MakeReleased<Concrete>(context, language);
  return dictionaries.emplace_back(Opened<Concrete>{std::move(made), false});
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
template <class Concrete>
Concrete& ManagerForLookup(Opened<Concrete>& entry, CatalogueContext& context) {
  return OpenedForLookup(entry.object.get(), [&]() -> Concrete& {
    return *MakeManager(entry, context).object;
  });
}

// The open dictionary of the language id, or null; asks each dictionary
// without a virtual call (Concrete has LanguageId), for the lookups that a
// screen makes at every image it draws.
template <class Concrete>
Concrete* OpenOfLanguageId(std::vector<Opened<Concrete>>& dictionaries, int32_t id) {
  for (auto& entry : dictionaries) {
    if (entry.object->LanguageId() == id) return entry.object.get();
  }
  return nullptr;
}

// The language's dictionary for a lookup: one made here is opened by a load
// alone.
template <class Concrete>
Concrete& DictionaryForLookup(std::vector<Opened<Concrete>>& dictionaries,
                              CatalogueContext& context,
                              NrvResource::IrvLanguage* language) {
  Opened<Concrete>* open = FindByLanguageId(dictionaries, language);
  return OpenedForLookup(open == nullptr ? nullptr : open->object.get(),
                         [&]() -> Concrete& {
                           return *MakeDictionary(dictionaries, context, language).object;
                         });
}

// The language's open dictionary, or else one of its own read by a load
// alone (created nothing, opened nothing in the application), released
// when the result goes.
template <class Concrete>
OpenOrLoaded<Concrete> UnopenedOr(std::vector<Opened<Concrete>>& dictionaries,
                                  CatalogueContext& context,
                                  NrvResource::IrvLanguage* language) {
  Opened<Concrete>* open = FindByLanguageId(dictionaries, language);
  return OpenOrLoaded<Concrete>(open == nullptr ? nullptr : open->object.get(), [&] {
    return MakeReleased<Concrete>(context, language);
  });
}

// The open Genius manager of the trimmed name, or a new one listed for it,
// touching no file.
CrvGusResDicMgr& ListedGeniusManager(OwnedCatalogues& owned, CatalogueContext& context,
                                     const std::u16string& name) {
  auto found = owned.geniusManagers.find(name);
  if (found != owned.geniusManagers.end()) return *found->second;
  auto made = MakeReleased<CrvGusResDicMgr>(context, name);
  return *owned.geniusManagers.emplace(name, std::move(made)).first->second;
}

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
    : m_project(project),
      m_owner(owner),
      m_context(std::make_unique<ApplicationContext>(*this)),
      m_catalogues(std::make_unique<OwnedCatalogues>()) {}

// Nothing is saved: unsaved changes are dropped with their objects, in the
// order OwnedCatalogues gives. A batch still open goes unrun: there is no
// memory left to undo it in.
CrvResourceApplication::~CrvResourceApplication() { m_context->ForgetBatch(); }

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
  auto& owned = m_catalogues->languageManager;
  if (owned.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager(owned, *m_context);
  auto& manager = *entry.object;
  HandOut(manager, entry.handedOut, [this] { GetLanguageFolder(); });
  return &manager;
}

NrvResource::IrvStringManager* CrvResourceApplication::GetStringManager() {
  auto& owned = m_catalogues->stringManager;
  if (owned.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager(owned, *m_context);
  auto& manager = *entry.object;
  HandOut(manager, entry.handedOut, [this] { GetResourcesFolder(); });
  return &manager;
}

NrvResource::IrvImageFileManager* CrvResourceApplication::GetImageFileManager() {
  auto& owned = m_catalogues->imageFileManager;
  if (owned.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager(owned, *m_context);
  auto& manager = *entry.object;
  HandOut(manager, entry.handedOut,
          [this, &manager] { EnsureFolder(ProjectFolderOf(this), manager.GetFolder()); });
  return &manager;
}

NrvResource::IrvResourceFileManager* CrvResourceApplication::GetResourceFileManager() {
  auto& owned = m_catalogues->resourceFileManager;
  if (owned.object == nullptr && !HasProjectFolder()) return nullptr;
  auto& entry = MakeManager(owned, *m_context);
  auto& manager = *entry.object;
  HandOut(manager, entry.handedOut, [&manager] { EnsureCategoryFolders(manager); });
  return &manager;
}

// ---- Per-language dictionaries -------------------------------------------
// One per language id, matched by id, never by pointer, listed before any
// disk work and then handed out as the managers are.

NrvResource::IrvStringDictionary* CrvResourceApplication::GetStringDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  auto& dictionaries = m_catalogues->stringDictionaries;
  if (FindByLanguageId(dictionaries, language) == nullptr && !HasProjectFolder()) {
    return nullptr;
  }
  auto& entry = MakeDictionary(dictionaries, *m_context, language);
  auto& dictionary = *entry.object;
  HandOut(dictionary, entry.handedOut,
          [this, language] { MakeLanguageFolders(language); });
  return &dictionary;
}

NrvResource::IrvImageFileDictionary* CrvResourceApplication::GetImageFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  auto& dictionaries = m_catalogues->imageFileDictionaries;
  if (FindByLanguageId(dictionaries, language) == nullptr && !HasProjectFolder()) {
    return nullptr;
  }
  auto& entry = MakeDictionary(dictionaries, *m_context, language);
  auto& dictionary = *entry.object;
  HandOut(dictionary, entry.handedOut, [this, language, &dictionary] {
    MakeLanguageFolders(language);
    EnsureFolder(ProjectFolderOf(this), dictionary.GetFolder());
  });
  return &dictionary;
}

NrvResource::IrvResourceFileDictionary* CrvResourceApplication::GetResourceFileDictionary(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  auto& dictionaries = m_catalogues->resourceFileDictionaries;
  if (FindByLanguageId(dictionaries, language) == nullptr && !HasProjectFolder()) {
    return nullptr;
  }
  auto& entry = MakeDictionary(dictionaries, *m_context, language);
  auto& dictionary = *entry.object;
  HandOut(dictionary, entry.handedOut, [this, language, &dictionary] {
    MakeLanguageFolders(language);
    EnsureCategoryFolders(dictionary);
  });
  return &dictionary;
}

// ---- Genius managers -------------------------------------------------------

NrvResource::IrvGusResDicMgr* CrvResourceApplication::GetGeniusManager(
    const std::u16string& geniusName) {
  const std::u16string name = NrvCore::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return nullptr;
  EnsureFolder(ProjectFolderOf(this), GetGeniusFolder() + name);
  return &ListedGeniusManager(*m_catalogues, *m_context, name);
}

NrvResource::IrvGusResDicMgr* CrvResourceApplication::FindGeniusManager(
    const std::u16string& geniusName) {
  // An open manager is found without a copy of the name or a look at the
  // disk. A new name gets its manager whether or not its folder is there:
  // the load of its dictionary at the first lookup reads the disk, once,
  // and a name without a folder then finds nothing as cheaply as any other.
  OwnedCatalogues& owned = *m_catalogues;
  const std::u16string_view trimmed = NrvCore::internal::TrimmedView(geniusName);
  if (owned.lastGeniusManager != nullptr &&
      NrvCore::internal::SameText(owned.lastGeniusManager->Name(), trimmed)) {
    return owned.lastGeniusManager;
  }
  const auto open = owned.geniusManagers.find(trimmed);
  if (open != owned.geniusManagers.end()) {
    owned.lastGeniusManager = open->second.get();
    return owned.lastGeniusManager;
  }
  const std::u16string name = NrvCore::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return nullptr;
  owned.lastGeniusManager = &ListedGeniusManager(owned, *m_context, name);
  return owned.lastGeniusManager;
}

NrvResource::IrvImageFileDictionary* CrvResourceApplication::GetGeniusImageDictionary(
    const std::u16string& geniusName, NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  NrvResource::IrvGusResDicMgr* manager = GetGeniusManager(geniusName);
  return manager == nullptr ? nullptr : manager->GetDictionary(language);
}

int32_t CrvResourceApplication::RemoveGenius(const std::u16string& geniusName) {
  const std::u16string name = NrvCore::internal::GeniusFolderName(geniusName);
  if (name.empty() || !HasProjectFolder()) return RES_E_INVALID_ARG;
  const std::u16string project = ProjectFolderOf(this);
  const std::u16string folder = GeniusFolderPath() + name;
  auto& managers = m_catalogues->geniusManagers;
  auto open = managers.find(name);
  CrvGusResDicMgr unopened(*m_context, name);
  CrvGusResDicMgr* manager = open != managers.end() ? open->second.get() : &unopened;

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

  NrvCore::internal::Released<CrvGusResDicMgr> forgotten;
  const int32_t result = NrvCore::internal::CommitChange(
      commit,
      [&] {
        if (open == managers.end()) return;
        if (m_catalogues->lastGeniusManager == open->second.get())
          m_catalogues->lastGeniusManager = nullptr;
        forgotten = std::move(open->second);
        managers.erase(open);
      },
      [&] {
        if (forgotten != nullptr) managers.emplace(name, std::move(forgotten));
        forgotten.reset();
      });
  return result;
}

// ---- Lookups through the current language ------------------------------
// They open what they need by a load alone and answer from what could be
// read: no folder, no file, no exception.

// The name is trimmed and hashed once for both finds. The language's
// dictionary, nearly always open, is found by id as in TranslateString.
NrvResource::IrvImageFile* CrvResourceApplication::FindImageFile(
    const std::u16string& name) {
  if (m_catalogues->imageFileManager.object == nullptr && !HasProjectFolder()) {
    return nullptr;
  }
  auto& catalogue = ManagerForLookup(m_catalogues->imageFileManager, *m_context);
  const NrvCore::internal::TrimmedLookup key = NrvCore::internal::TrimmedLookupOf(name);
  if (m_currentLanguage != nullptr) {
    auto& dictionaries = m_catalogues->imageFileDictionaries;
    CrvImageFileDictionary* dictionary =
        OpenOfLanguageId(dictionaries, m_currentLanguage->GetId());
    if (dictionary == nullptr) {
      dictionary = &DictionaryForLookup(dictionaries, *m_context, m_currentLanguage);
    }
    if (Answers(*dictionary)) {
      if (auto* found = FindByTrimmedName(dictionary->Records(), key)) return found;
    }
  }
  return Answers(catalogue) ? FindByTrimmedName(catalogue.Records(), key) : nullptr;
}

NrvResource::IrvResourceFile* CrvResourceApplication::FindResourceFile(
    const std::u16string& name) {
  if (m_catalogues->resourceFileManager.object == nullptr && !HasProjectFolder()) {
    return nullptr;
  }
  auto& catalogue = ManagerForLookup(m_catalogues->resourceFileManager, *m_context);
  // Trimmed and hashed once for both finds, as in FindImageFile.
  const NrvCore::internal::TrimmedLookup key = NrvCore::internal::TrimmedLookupOf(name);
  if (m_currentLanguage != nullptr) {
    auto& dictionaries = m_catalogues->resourceFileDictionaries;
    CrvResourceFileDictionary* dictionary =
        OpenOfLanguageId(dictionaries, m_currentLanguage->GetId());
    if (dictionary == nullptr) {
      dictionary = &DictionaryForLookup(dictionaries, *m_context, m_currentLanguage);
    }
    if (Answers(*dictionary)) {
      if (auto* found = FindByTrimmedName(dictionary->Records(), key)) return found;
    }
  }
  return Answers(catalogue) ? FindByTrimmedName(catalogue.Records(), key) : nullptr;
}

NrvResource::IrvImageFile* CrvResourceApplication::FindGeniusImageFile(
    const std::u16string& geniusName, const std::u16string& imageName) {
  const std::u16string_view image = NrvCore::internal::TrimmedView(imageName);
  // No fallback to the image catalogue; no current language finds nothing.
  if (image.empty() || m_currentLanguage == nullptr) return nullptr;
  // A screen draws the images of one genius after another: the manager of
  // the last lookup is tried here, inline, before FindGeniusManager.
  CrvGusResDicMgr* manager = m_catalogues->lastGeniusManager;
  if (manager == nullptr ||
      !NrvCore::internal::SameText(manager->Name(),
                                   NrvCore::internal::TrimmedView(geniusName))) {
    manager = static_cast<CrvGusResDicMgr*>(FindGeniusManager(geniusName));
    if (manager == nullptr) return nullptr;
  }
  // Read from the disk once, at the first lookup of the language; answered
  // from memory after that.
  CrvGusImageResDictionary& dictionary = manager->DictionaryForLookup(m_currentLanguage);
  return Answers(dictionary) ? dictionary.FindNamed(image) : nullptr;
}

std::u16string CrvResourceApplication::TranslateString(const std::u16string& text) {
  if (m_currentLanguage == nullptr) return text;
  auto& dictionaries = m_catalogues->stringDictionaries;
  // Asked at every text a screen draws: the open dictionary is looked for
  // once, without a virtual call per dictionary; the answer is made straight
  // from a view of the translation.
  CrvStringDictionary* dictionary =
      OpenOfLanguageId(dictionaries, m_currentLanguage->GetId());
  if (dictionary == nullptr) {
    if (!HasProjectFolder()) return text;
    dictionary = &DictionaryForLookup(dictionaries, *m_context, m_currentLanguage);
  }
  std::u16string_view translation;
  if (Answers(*dictionary) && dictionary->LookUp(text, translation)) {
    return std::u16string(translation);
  }
  return text;
}

// ---- Removing a language's dictionaries -----------------------------------

CrvStringDictionary* CrvResourceApplication::StringDictionaryToChange(
    NrvResource::IrvLanguage* language) {
  if (language == nullptr) return nullptr;
  auto& dictionaries = m_catalogues->stringDictionaries;
  if (FindByLanguageId(dictionaries, language) == nullptr && !HasProjectFolder()) {
    return nullptr;
  }
  return &DictionaryForLookup(dictionaries, *m_context, language);
}

// The language folders a dictionary's files live in: made again by its
// getter when another program deleted them, or every save would be refused.
void CrvResourceApplication::MakeLanguageFolders(NrvResource::IrvLanguage* language) {
  GetLanguageFolder();
  EnsureFolder(ProjectFolderOf(this), LanguageIdFolderPath(language));
}

std::u16string CrvResourceApplication::LanguageIdFolderPath(
    NrvResource::IrvLanguage* language) {
  return LanguageFolderPath() + NrvCore::internal::DecimalText(language->GetId());
}

int32_t CrvResourceApplication::RemoveStringDictionary(
    NrvResource::IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& /*folders*/) {
  // The first part of removing a language: a batch may hold changes of the
  // language's dictionaries, which the removal would delete under it.
  if (m_context->OpenBatch() != nullptr) return RES_E_INVALID_ARG;
  // Its records name no stored file.
  NrvCore::internal::DeleteCatalogueWith(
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
    auto dictionary =
        UnopenedOr(m_catalogues->imageFileDictionaries, *m_context, language);
    if (Unreadable(project, dictionary->FileState(), catalogue)) return RES_E_OPEN_FILE;
    std::vector<NrvResource::IrvImageFile*> records;
    dictionary->GetAll(records);
    // Removed whole: what lies behind a link out of the project stays there.
    for (NrvResource::IrvImageFile* record : records) {
      DeleteStoredFileWith(commit, project, JoinPath(folder, u"Images"),
                           record->GetFileName());
    }
  }
  NrvCore::internal::DeleteCatalogueWith(commit, project, catalogue);
  folders.push_back(JoinPath(folder, u"Images"));

  // Every genius with a folder of the language's id, whether or not open.
  std::vector<std::u16string> names;
  std::u16string genius = GeniusFolderPath();
  if (!genius.empty()) genius.pop_back();
  NrvPlatform::CurrentEnv().ListFolder(genius, &names);
  std::sort(names.begin(), names.end());
  auto& managers = m_catalogues->geniusManagers;
  for (const std::u16string& entry : names) {
    const std::u16string name = NrvCore::internal::GeniusFolderName(entry);
    if (name != entry) continue;
    const std::u16string languageFolder = JoinPath(
        JoinPath(genius, name), NrvCore::internal::DecimalText(language->GetId()));
    if (CrvFileOperHelper::FileDirCheck(languageFolder) == 0) continue;
    auto open = managers.find(name);
    CrvGusResDicMgr unopened(*m_context, name);
    CrvGusResDicMgr* manager = open != managers.end() ? open->second.get() : &unopened;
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
    auto dictionary =
        UnopenedOr(m_catalogues->resourceFileDictionaries, *m_context, language);
    if (Unreadable(project, dictionary->FileState(), catalogue)) return RES_E_OPEN_FILE;
    std::vector<NrvResource::IrvResourceFile*> records;
    dictionary->GetByType(RES_FILE_ALL, records);
    for (NrvResource::IrvResourceFile* record : records) {
      // The record's folder is named, not made, by its dictionary.
      DeleteStoredFileWith(commit, project, dictionary->GetFolder(record->GetType()),
                           record->GetFileName());
    }
  }
  NrvCore::internal::DeleteCatalogueWith(commit, project, catalogue);
  const std::u16string files = JoinPath(folder, u"Files");
  for (const char16_t* category : {u"Audios", u"Videos", u"Documents", u"Other"}) {
    folders.push_back(JoinPath(files, category));
  }
  folders.push_back(files);
  return 0;
}

void CrvResourceApplication::ForgetDictionaries(NrvResource::IrvLanguage* language) {
  OwnedCatalogues& owned = *m_catalogues;
  if (auto* open = FindByLanguageId(owned.stringDictionaries, language)) {
    Forget(owned.stringDictionaries, open);
  }
  if (auto* open = FindByLanguageId(owned.imageFileDictionaries, language)) {
    Forget(owned.imageFileDictionaries, open);
  }
  if (auto* open = FindByLanguageId(owned.resourceFileDictionaries, language)) {
    Forget(owned.resourceFileDictionaries, open);
  }
  for (auto& [name, manager] : owned.geniusManagers) manager->Forget(language);
}
