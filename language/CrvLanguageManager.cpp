#include "language/CrvLanguageManager.h"

#include <algorithm>
#include <optional>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/EmptyRecord.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/Removals.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "rvResource/Application.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::TopFolderKind;

// Repoints the application's current language at the listed record of its
// id (null when there is none) once a change to the list is over, returned
// or raised, when the change may destroy it: when it is a listed record, or
// has the id of a language being removed (a dictionary's own record then
// goes with the dictionary).
class CrvLanguageManager::CurrentLanguageGuard {
 public:
  CurrentLanguageGuard(CrvLanguageManager& manager, std::optional<int32_t> removedId)
      : m_manager(manager) {
    NrvResource::IrvLanguage* current =
        manager.m_context.Application()->GetCurrentLanguage();
    if (current == nullptr) return;
    const int32_t id = current->GetId();
    if (manager.IsListed(current) || removedId == id) m_id = id;
  }
  ~CurrentLanguageGuard() {
    if (!m_id) return;
    m_manager.m_context.Application()->SetCurrentLanguage(m_manager.FindLanguage(*m_id));
  }
  CurrentLanguageGuard(const CurrentLanguageGuard&) = delete;
  CurrentLanguageGuard& operator=(const CurrentLanguageGuard&) = delete;

 private:
  CrvLanguageManager& m_manager;
  std::optional<int32_t> m_id;
};

CrvLanguageManager::CrvLanguageManager(NrvCore::internal::CatalogueContext& context)
    : m_context(context) {}

bool CrvLanguageManager::IsListed(const NrvResource::IrvLanguage* language) const {
  return std::any_of(m_languages.begin(), m_languages.end(),
                     [language](const std::unique_ptr<CrvLanguage>& record) {
                       return record.get() == language;
                     });
}

CrvLanguageManager::~CrvLanguageManager() = default;

int32_t CrvLanguageManager::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvLanguageManager*>(this), iid, object);
}

int32_t CrvLanguageManager::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvLanguageManager::GetApplication() {
  return m_context.Application();
}

std::u16string CrvLanguageManager::GetFilePath() {
  return m_context.TopFolder(TopFolderKind::kLanguage) + u"language.lcg";
}

int32_t CrvLanguageManager::AddLanguage(const std::u16string& name, int32_t id,
                                        NrvResource::IrvLanguage** language) {
  if (language == nullptr) return RES_E_INVALID_ARG;
  if (FindLanguage(id) != nullptr) return RES_E_LANGUAGE_REPEAT;

  auto record = std::make_unique<CrvLanguage>(name, id);
  // An existing folder, for instance one left by an earlier language of this
  // id with its dictionary files, is taken over unchanged. None is made
  // through a link out of the project.
  const std::u16string folder = m_context.TopFolder(TopFolderKind::kLanguage) +
                                NrvCore::internal::DecimalText(record->GetId());
  if (!NrvCore::internal::EnsureFolder(m_context.ProjectFolder(), folder)) {
    *language = nullptr;
    return RES_E_CREATE_DIRECTORY;
  }
  *language = record.get();
  m_languages.push_back(std::move(record));
  return 0;
}

int32_t CrvLanguageManager::RemoveLanguage(NrvResource::IrvLanguage* language) {
  if (language == nullptr) return RES_E_INVALID_ARG;
  if (language == m_context.Application()->GetCurrentLanguage()) return RES_E_INVALID_ARG;
  // Pointer identity: a dictionary's own copy of a listed language's id is
  // not in the list.
  auto isRecord = [language](const std::unique_ptr<CrvLanguage>& record) {
    return static_cast<NrvResource::IrvLanguage*>(record.get()) == language;
  };
  if (std::find_if(m_languages.begin(), m_languages.end(), isRecord) ==
      m_languages.end()) {
    return RES_E_RESOURCE_NOT_EXIST;
  }

  const std::u16string project = m_context.ProjectFolder();
  NrvCore::internal::ProjectCommit commit(project);
  std::vector<std::u16string> folders;
  for (auto part : {&NrvCore::internal::CatalogueContext::RemoveStringDictionary,
                    &NrvCore::internal::CatalogueContext::RemoveImageFileDictionary,
                    &NrvCore::internal::CatalogueContext::RemoveResourceFileDictionary}) {
    if (const int32_t result = (m_context.*part)(language, commit, folders)) {
      return result;
    }
  }
  folders.push_back(m_context.TopFolderPath(TopFolderKind::kLanguage) +
                    NrvCore::internal::DecimalText(language->GetId()));
  commit.Save(GetFilePath(), m_fileState,
              [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
  NrvCore::internal::RemoveFoldersLeftEmptyWith(commit, folders);

  const int32_t id = language->GetId();
  const CurrentLanguageGuard guard(*this, id);
  std::unique_ptr<CrvLanguage> removed;
  size_t position = 0;
  const int32_t result = NrvCore::internal::CommitChange(
      commit,
      [&] {
        auto it = std::find_if(m_languages.begin(), m_languages.end(), isRecord);
        position = static_cast<size_t>(it - m_languages.begin());
        removed = std::move(*it);
        m_languages.erase(it);
      },
      [&] {
        m_languages.insert(m_languages.begin() + static_cast<std::ptrdiff_t>(position),
                           std::move(removed));
      });
  if (result != 0) return result;
  CrvLanguage gone(std::u16string(), id);
  m_context.ForgetDictionaries(&gone);
  return 0;
}

int32_t CrvLanguageManager::RemoveLanguageById(int32_t id) {
  return RemoveLanguage(FindLanguage(id));
}

NrvResource::IrvLanguage* CrvLanguageManager::FindLanguage(int32_t id) {
  for (const auto& record : m_languages) {
    if (record->GetId() == id) return record.get();
  }
  return nullptr;
}

int32_t CrvLanguageManager::GetCount() {
  return static_cast<int32_t>(m_languages.size());
}

NrvResource::IrvLanguage* CrvLanguageManager::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_languages.size()) {
    return nullptr;
  }
  return m_languages[static_cast<size_t>(index)].get();
}

void CrvLanguageManager::GetLanguages(std::vector<NrvResource::IrvLanguage*>& languages) {
  languages.clear();
  for (const auto& record : m_languages) languages.push_back(record.get());
}

int32_t CrvLanguageManager::Load() {
  const CurrentLanguageGuard guard(*this, std::nullopt);
  m_languages.clear();
  return NrvCore::internal::LoadCatalogue(
      m_context.ProjectFolder(), GetFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

int32_t CrvLanguageManager::Save() {
  return NrvCore::internal::SaveCatalogue(
      m_context.ProjectFolder(), GetFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvLanguageManager::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteListHeader(archive, GetCount());
    for (const auto& record : m_languages) record->Serialize(archive);
    return;
  }
  int32_t count = 0;
  if (!NrvCore::internal::ReadListHeader(archive, count)) return;
  // Each record reads at least its marker, so a count larger than the file
  // ends at the end of the data instead of allocating ahead. The first empty
  // record stays in the list as the blank language it reads as; later ones
  // would only repeat it and are dropped, their object reused.
  bool keptEmpty = false;
  std::unique_ptr<CrvLanguage> record;
  for (int32_t i = 0; i < count; ++i) {
    if (!record) record = std::make_unique<CrvLanguage>(std::u16string(), 0);
    const bool empty = NrvCore::internal::LoadRecordIsEmpty(archive, *record);
    if (empty && keptEmpty) continue;
    keptEmpty = keptEmpty || empty;
    m_languages.push_back(std::move(record));
    record.reset();  // given to the list: the next record needs a new object
  }
}
