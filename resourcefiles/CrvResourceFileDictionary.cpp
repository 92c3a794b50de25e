#include "resourcefiles/CrvResourceFileDictionary.h"

#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "rvResource/Application.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::DecimalText;
using NrvCore::internal::JoinPath;
using NrvCore::internal::TopFolderKind;

// Every operation is declared here, so that a call through the catalogue part
// and one through the dictionary interface reach the same code; those that
// behave as the catalogue's forward to it, and the catalogue's algorithms in
// turn reach this class's overrides.

CrvResourceFileDictionary::CrvResourceFileDictionary(
    NrvCore::internal::CatalogueContext& context, NrvResource::IrvLanguage* language)
    : CrvResourceFileManager(context), m_language(std::u16string(), 0) {
  m_language.SetName(language->GetName());
  m_language.SetId(language->GetId());
}

CrvResourceFileDictionary::~CrvResourceFileDictionary() = default;

int32_t CrvResourceFileDictionary::QueryInterface(const NrvCore::RvGuid& iid,
                                                  void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvResourceFileDictionary*>(this), iid, object);
}

int32_t CrvResourceFileDictionary::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvResourceFileDictionary::GetApplication() {
  return m_context.Application();
}

NrvResource::IrvLanguage* CrvResourceFileDictionary::GetLanguage() { return &m_language; }

// ---- Folders and file ----------------------------------------------------

std::u16string CrvResourceFileDictionary::GetFolder(int32_t type) {
  const std::u16string languageFolder =
      m_context.TopFolder(TopFolderKind::kLanguage) + DecimalText(m_language.GetId());
  return CategoryFolder(JoinPath(languageFolder, u"Files"), type);
}

std::u16string CrvResourceFileDictionary::FolderPath(int32_t type) {
  const std::u16string languageFolder =
      m_context.TopFolderPath(TopFolderKind::kLanguage) + DecimalText(m_language.GetId());
  return CategoryFolder(JoinPath(languageFolder, u"Files"), type);
}

std::u16string CrvResourceFileDictionary::GetCatalogueFilePath() {
  return JoinPath(
      m_context.TopFolder(TopFolderKind::kLanguage) + DecimalText(m_language.GetId()),
      u"Files.rvp");
}

std::u16string CrvResourceFileDictionary::CatalogueFileToRead() {
  return JoinPath(
      m_context.TopFolderPath(TopFolderKind::kLanguage) + DecimalText(m_language.GetId()),
      u"Files.rvp");
}

// ---- Changes -------------------------------------------------------------

int32_t CrvResourceFileDictionary::ImportFile(const std::u16string& name, int32_t type,
                                              const std::u16string& sourcePath,
                                              const std::u16string& fileName,
                                              NrvResource::IrvResourceFile** record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  // A translation needs a resource of that name in the project's catalogue.
  NrvResource::IrvResourceFileManager* catalogue =
      m_context.Application()->GetResourceFileManager();
  if (catalogue == nullptr || catalogue->FindByName(name) == nullptr) {
    return RES_E_RESOURCE_NOT_EXIST;
  }
  return CrvResourceFileManager::ImportFile(name, type, sourcePath, fileName, record);
}

int32_t CrvResourceFileDictionary::RemoveFile(NrvResource::IrvResourceFile* record) {
  return CrvResourceFileManager::RemoveFile(record);
}

int32_t CrvResourceFileDictionary::RemoveByName(const std::u16string& name) {
  // A translation has no translations of its own to visit; the dictionary is
  // saved with the deletion of its file.
  return RemoveRecord(name);
}

int32_t CrvResourceFileDictionary::Rename(const std::u16string& oldName,
                                          const std::u16string& newName) {
  // This language alone: a numbered translation name can be absent from the
  // catalogue, so the new name is tested here; nothing is saved.
  return RenameRecord(oldName, newName);
}

int32_t CrvResourceFileDictionary::RemoveAll() {
  // One commit: the dictionary is saved, then every stored file deleted.
  std::vector<NrvCore::internal::RemovalKey> keys;
  m_records.ForEachInOrder([&keys](std::u16string_view key, const CrvResourceFile&) {
    keys.push_back({std::u16string(key), /*withTranslations=*/false});
  });
  return RemoveKeys(keys);
}

// ---- Lookups -------------------------------------------------------------

NrvResource::IrvResourceFile* CrvResourceFileDictionary::FindByFileName(
    const std::u16string& fileName) {
  return CrvResourceFileManager::FindByFileName(fileName);
}

NrvResource::IrvResourceFile* CrvResourceFileDictionary::FindByName(
    const std::u16string& name) {
  return CrvResourceFileManager::FindByName(name);
}

int32_t CrvResourceFileDictionary::GetCount() {
  return CrvResourceFileManager::GetCount();
}

NrvResource::IrvResourceFile* CrvResourceFileDictionary::GetAt(int32_t index) {
  return CrvResourceFileManager::GetAt(index);
}

int32_t CrvResourceFileDictionary::GetByType(
    int32_t mask, std::vector<NrvResource::IrvResourceFile*>& records) {
  return CrvResourceFileManager::GetByType(mask, records);
}

// ---- Dictionary file -----------------------------------------------------

int32_t CrvResourceFileDictionary::Load() { return CrvResourceFileManager::Load(); }

int32_t CrvResourceFileDictionary::Save() { return CrvResourceFileManager::Save(); }

void CrvResourceFileDictionary::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteMarker(archive);
    m_language.Serialize(archive);
    CrvResourceFileManager::Serialize(archive);
    return;
  }
  if (!NrvCore::internal::ReadMarker(archive)) return;
  m_language.LoadAsOwnRecord(archive);
  CrvResourceFileManager::Serialize(archive);
}
