#include "resourcefiles/CrvResourceFileManager.h"

#include <memory>
#include <new>

#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResourceApplication.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::JoinPath;
using NrvCore::internal::Trimmed;

CrvResourceFileManager::CrvResourceFileManager(
    NrvResource::IrvResourceApplication* application)
    : m_application(application) {}

CrvResourceFileManager::~CrvResourceFileManager() { Clear(); }

int32_t CrvResourceFileManager::QueryInterface(const NrvCore::RvGuid& iid,
                                               void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvResourceFileManager*>(this), iid, object);
}

int32_t CrvResourceFileManager::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvResourceFileManager::GetApplication() {
  return m_application;
}

CrvResourceApplication* CrvResourceFileManager::Application() {
  return static_cast<CrvResourceApplication*>(m_application);
}

// ---- Folders and file ----------------------------------------------------

std::u16string CrvResourceFileManager::CategoryFolder(const std::u16string& filesFolder,
                                                      int32_t type) {
  switch (type) {
    case RES_FILE_AUDIO:
      return JoinPath(filesFolder, u"Audios");
    case RES_FILE_VIDEO:
      return JoinPath(filesFolder, u"Videos");
    case RES_FILE_DOCUMENT:
      return JoinPath(filesFolder, u"Documents");
    case RES_FILE_OTHER:
      return JoinPath(filesFolder, u"Other");
    default:
      // RES_FILE_ALL, and any value that is no single category.
      return filesFolder;
  }
}

std::u16string CrvResourceFileManager::GetFolder(int32_t type) {
  return CategoryFolder(Application()->GetResourcesFolder() + u"Files", type);
}

std::u16string CrvResourceFileManager::GetCatalogueFilePath() {
  return Application()->GetResourcesFolder() + u"Files.rvp";
}

// ---- Import --------------------------------------------------------------

int32_t CrvResourceFileManager::ImportFile(const std::u16string& name, int32_t type,
                                           const std::u16string& sourcePath,
                                           const std::u16string& fileName,
                                           NrvResource::IrvResourceFile** record) {
  if (record == nullptr) return RES_E_INVALID_ARG;

  std::u16string resourceName = Trimmed(name);
  if (CrvFileOperHelper::IsResNameValid(resourceName) == 0) return RES_E_RESOURCE_NAME;
  if (FindByName(resourceName) != nullptr) {
    const std::optional<std::u16string> free = MakeUniqueName(resourceName);
    if (!free) return RES_E_RESOURCE_NAME_REPEAT;
    resourceName = *free;
  }

  const std::u16string source = Trimmed(sourcePath);
  if (CrvFileOperHelper::FileDirCheck(source) == 0) return RES_E_SOURCE_FILE_INVALID;

  std::u16string storedName = Trimmed(fileName);
  if (CrvFileOperHelper::IsFileNameValid(type, storedName) == 0 ||
      CrvFileOperHelper::IsSameFileType(source, storedName) == 0) {
    return RES_E_FILE_NAME_INVALID;
  }

  const std::u16string folder = GetFolder(type);
  std::u16string target = JoinPath(folder, storedName);
  if (CrvFileOperHelper::FileDirCheck(target) != 0) {
    // A file of that name is never overwritten, whether a record names it or not.
    const std::optional<std::u16string> free = MakeUniqueFileName(folder, storedName, type);
    if (!free) return RES_E_FILE_NAME_REPEAT;
    storedName = *free;
    target = JoinPath(folder, storedName);
  }

  if (CrvFileOperHelper::FileCopy(source, target) == 0) return RES_E_FILE_COPY;

  try {
    auto created = std::make_unique<CrvResourceFile>(this, type, resourceName, storedName);
    *record = created.get();
    m_records.Insert(resourceName, std::move(created));
  } catch (const std::bad_alloc&) {
    // The copy would otherwise stay behind with no record naming it.
    *record = nullptr;
    CrvFileOperHelper::FileRemove(target);
    return RES_E_OUT_OF_MEMORY;
  }
  return 0;
}

std::optional<std::u16string> CrvResourceFileManager::MakeUniqueName(
    const std::u16string& base) {
  return NrvCore::internal::MakeUniqueName(
      base, [this](const std::u16string& candidate) {
        return FindByName(candidate) != nullptr;
      });
}

std::optional<std::u16string> CrvResourceFileManager::MakeUniqueFileName(
    const std::u16string& folder, const std::u16string& fileName, int32_t type) {
  return NrvCore::internal::MakeUniqueFileName(
      folder, fileName, [type](const std::u16string& candidate) {
        return CrvFileOperHelper::IsFileNameValid(type, candidate) != 0;
      });
}

// ---- Removal -------------------------------------------------------------

int32_t CrvResourceFileManager::RemoveFile(NrvResource::IrvResourceFile* record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  return RemoveByName(record->GetName());
}

int32_t CrvResourceFileManager::RemoveByName(const std::u16string& name) {
  if (Trimmed(name).empty()) return RES_E_INVALID_ARG;
  if (!RemoveTranslations(name)) return RES_E_DELETE_TRANSLATION;
  return RemoveRecord(name);
}

bool CrvResourceFileManager::RemoveTranslations(const std::u16string& name) {
  return NrvCore::internal::ForEachProjectLanguage(
      m_application, [this, &name](NrvResource::IrvLanguage* language) {
        NrvResource::IrvResourceFileDictionary* dictionary =
            m_application->GetResourceFileDictionary(language);
        if (dictionary == nullptr) return true;
        const int32_t result = dictionary->RemoveByName(name);
        if (result == 0) dictionary->Save();
        return result != RES_E_DELETE_FILE;
      });
}

int32_t CrvResourceFileManager::RemoveRecord(const std::u16string& name) {
  return NrvCore::internal::RemoveRecord(m_records, name);
}

int32_t CrvResourceFileManager::RemoveAll() {
  return NrvCore::internal::RemoveAllRecords(
      m_records, [this](const std::u16string& key) { return RemoveByName(key); });
}

void CrvResourceFileManager::Clear() { m_records.Clear(); }

// ---- Rename --------------------------------------------------------------

int32_t CrvResourceFileManager::Rename(const std::u16string& oldName,
                                       const std::u16string& newName) {
  const int32_t result = RenameRecord(oldName, newName);
  if (result != 0) return result;
  RenameTranslations(Trimmed(oldName), Trimmed(newName));
  return 0;
}

int32_t CrvResourceFileManager::RenameRecord(const std::u16string& oldName,
                                             const std::u16string& newName) {
  const std::u16string oldKey = Trimmed(oldName);
  const std::u16string newKey = Trimmed(newName);
  if (CrvFileOperHelper::IsResNameValid(oldKey) == 0 ||
      CrvFileOperHelper::IsResNameValid(newKey) == 0) {
    return RES_E_INVALID_ARG;
  }
  if (FindByName(oldKey) == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  CrvResourceFile* record = m_records.Find(oldKey);
  if (record == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  if (FindByName(newKey) != nullptr) return RES_E_RESOURCE_NAME_REPEAT;
  record->SetName(newKey);
  m_records.Rekey(oldKey, newKey);
  return 0;
}

void CrvResourceFileManager::RenameTranslations(const std::u16string& oldName,
                                                const std::u16string& newName) {
  // Every language is visited whatever its dictionary answers; the changed
  // dictionaries wait for their own Save.
  NrvCore::internal::ForEachProjectLanguage(
      m_application, [this, &oldName, &newName](NrvResource::IrvLanguage* language) {
        NrvResource::IrvResourceFileDictionary* dictionary =
            m_application->GetResourceFileDictionary(language);
        if (dictionary != nullptr) dictionary->Rename(oldName, newName);
        return true;
      });
}

// ---- Lookups -------------------------------------------------------------

NrvResource::IrvResourceFile* CrvResourceFileManager::FindByFileName(
    const std::u16string& fileName) {
  const std::u16string key = Trimmed(fileName);
  return key.empty() ? nullptr : m_records.FindByFileName(key);
}

NrvResource::IrvResourceFile* CrvResourceFileManager::FindByName(
    const std::u16string& name) {
  const std::u16string key = Trimmed(name);
  return key.empty() ? nullptr : m_records.Find(key);
}

int32_t CrvResourceFileManager::GetCount() { return m_records.Count(); }

NrvResource::IrvResourceFile* CrvResourceFileManager::GetAt(int32_t index) {
  return m_records.At(index);
}

int32_t CrvResourceFileManager::GetByType(
    int32_t mask, std::vector<NrvResource::IrvResourceFile*>& records) {
  for (const auto& [key, record] : m_records.Entries()) {
    if ((record->GetType() & mask) != 0) records.push_back(record.get());
  }
  return 0;
}

// ---- Catalogue file ------------------------------------------------------

int32_t CrvResourceFileManager::Load() {
  Clear();
  return NrvCore::CrvCatalogueFile::Load(
      GetCatalogueFilePath(), [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

int32_t CrvResourceFileManager::Save() {
  return NrvCore::CrvCatalogueFile::Save(
      GetCatalogueFilePath(), [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvResourceFileManager::Serialize(NrvCore::CrvArchive& archive) {
  NrvCore::internal::SerializeRecords<CrvResourceFile>(archive, m_records, [this] {
    return std::make_unique<CrvResourceFile>(this, RES_FILE_AUDIO, std::u16string(),
                                             std::u16string());
  });
}
