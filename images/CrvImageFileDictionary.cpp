/*
 * Holds the translated images of one language by reusing the image catalogue's machinery in
 * CrvImageFileManager. What differs is a language record of its own, whose id selects the folder
 * and catalogue file, and an import that accepts only names the application's catalogue already
 * has. Removals and renames act on this dictionary alone. In the archive the language record comes
 * first and the base class's content follows, so loading and storing must keep that order.
 */
#include "images/CrvImageFileDictionary.h"

#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "rvResource/Application.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::DecimalText;
using NrvCore::internal::JoinPath;
using NrvCore::internal::TopFolderKind;

CrvImageFileDictionary::CrvImageFileDictionary(
    NrvCore::internal::CatalogueContext& context, NrvResource::IrvLanguage* language)
    : CrvImageFileManager(context), m_language(std::u16string(), 0) {
  // Name and id are copied, so later changes to the caller's language do not reach this dictionary
  // or move its folder.
  m_language.SetName(language->GetName());
  m_language.SetId(language->GetId());
}

CrvImageFileDictionary::~CrvImageFileDictionary() = default;

int32_t CrvImageFileDictionary::QueryInterface(const NrvCore::RvGuid& iid,
                                               void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvImageFileDictionary*>(this), iid, object);
}

int32_t CrvImageFileDictionary::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvImageFileDictionary::GetApplication() {
  return m_context.Application();
}

NrvResource::IrvLanguage* CrvImageFileDictionary::GetLanguage() { return &m_language; }

// ---- Translating images -------------------------------------------------

int32_t CrvImageFileDictionary::AddImage(const std::u16string& /*name*/,
                                         const std::u16string& /*fileName*/,
                                         NrvGDI::Style::CrvImage* /*image*/,
                                         NrvResource::IrvImageFile** /*record*/) {
  // Fails before anything is touched: the record pointer is neither checked nor written.
  return RES_E_NO_INTERFACE;
}

int32_t CrvImageFileDictionary::ImportImage(const std::u16string& name,
                                            const std::u16string& sourcePath,
                                            const std::u16string& fileName,
                                            NrvResource::IrvImageFile** record) {
  // Checked first, so a null record pointer is reported as such even when the name is unknown too.
  if (record == nullptr) return RES_E_INVALID_ARG;
  // Only an image of the catalogue can have a translation.
  NrvResource::IrvImageFileManager* catalogue =
      m_context.Application()->GetImageFileManager();
  // The name is looked up in the application's catalogue, not here: a name that only this
  // dictionary holds is still refused with RES_E_RESOURCE_NOT_EXIST, and the record pointer is
  // left unwritten.
  if (catalogue == nullptr || catalogue->FindByName(name) == nullptr) {
    return RES_E_RESOURCE_NOT_EXIST;
  }
  return CrvImageFileManager::ImportImage(name, sourcePath, fileName, record);
}

int32_t CrvImageFileDictionary::RemoveImage(NrvResource::IrvImageFile* record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  // The name alone selects what is removed. GetName returns a copy that lasts through the call, so
  // the name stays usable while the record it came from is deleted.
  return RemoveByName(record->GetName());
}

// Renames and removals come from the catalogue, which carries them into
// every language: none of them cascades from here. A removal deletes a file,
// so it saves this dictionary with it; a rename changes memory only and
// waits for Save.

int32_t CrvImageFileDictionary::RemoveByName(const std::u16string& name) {
  return RemoveRecord(name);
}

int32_t CrvImageFileDictionary::Rename(const std::u16string& oldName,
                                       const std::u16string& newName) {
  return RenameRecord(oldName, newName);
}

int32_t CrvImageFileDictionary::RemoveAll() {
  // One commit: the dictionary is saved, then every stored file deleted.
  std::vector<NrvCore::internal::RemovalKey> keys;
  // The keys are copied out first, since each one is only a view and the removal changes the map
  // being walked. Marking them withTranslations=false keeps the removal within this language.
  m_records.ForEachInOrder([&keys](std::u16string_view key, const CrvImageFile&) {
    keys.push_back({std::u16string(key), /*withTranslations=*/false});
  });
  return RemoveKeys(keys);
}

// ---- As the catalogue ---------------------------------------------------

NrvResource::IrvImageFile* CrvImageFileDictionary::FindByFileName(
    const std::u16string& fileName) {
  // The qualified name calls the base version directly; without it this override would call itself
  // without end. The other forwarding methods down to Save depend on the same thing.
  return CrvImageFileManager::FindByFileName(fileName);
}

NrvResource::IrvImageFile* CrvImageFileDictionary::FindByName(
    const std::u16string& name) {
  return CrvImageFileManager::FindByName(name);
}

int32_t CrvImageFileDictionary::GetCount() { return CrvImageFileManager::GetCount(); }

NrvResource::IrvImageFile* CrvImageFileDictionary::GetAt(int32_t index) {
  return CrvImageFileManager::GetAt(index);
}

int32_t CrvImageFileDictionary::GetAll(std::vector<NrvResource::IrvImageFile*>& records) {
  return CrvImageFileManager::GetAll(records);
}

int32_t CrvImageFileDictionary::Load() { return CrvImageFileManager::Load(); }

int32_t CrvImageFileDictionary::Save() { return CrvImageFileManager::Save(); }

// ---- Folder and catalogue file -----------------------------------------
// All follow the id of the dictionary's own language.

std::u16string CrvImageFileDictionary::GetFolder() {
  // For id 7 this is the language top folder, then 7, then Images. The language's name plays no
  // part, so renaming the language leaves the pictures where they are.
  return JoinPath(
      m_context.TopFolder(TopFolderKind::kLanguage) + DecimalText(m_language.GetId()),
      u"Images");
}

std::u16string CrvImageFileDictionary::FolderPath() {
  // Must name the same folder as GetFolder; it differs only in asking TopFolderPath for the top
  // folder.
  return JoinPath(
      m_context.TopFolderPath(TopFolderKind::kLanguage) + DecimalText(m_language.GetId()),
      u"Images");
}

std::u16string CrvImageFileDictionary::GetCatalogueFilePath() {
  // The catalogue file sits beside the Images folder, not in it, so it cannot collide with a
  // picture's file name.
  return JoinPath(
      m_context.TopFolder(TopFolderKind::kLanguage) + DecimalText(m_language.GetId()),
      u"Images.rvp");
}

std::u16string CrvImageFileDictionary::CatalogueFileToRead() {
  // Has to match GetCatalogueFilePath in everything but the top folder call, or a load would read
  // another file than the one a save writes.
  return JoinPath(
      m_context.TopFolderPath(TopFolderKind::kLanguage) + DecimalText(m_language.GetId()),
      u"Images.rvp");
}

void CrvImageFileDictionary::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    // This order is the file format: marker, language record, then the image records written by
    // the base class. The loading branch reads the same sequence.
    NrvCore::internal::WriteMarker(archive);
    m_language.Serialize(archive);
    CrvImageFileManager::Serialize(archive);
    return;
  }
  // Without a marker nothing further is read, and the language and records stay as they were.
  if (!NrvCore::internal::ReadMarker(archive)) return;
  // The constructor has already set the language, but its record must still be read, because the
  // base class's content starts right after it in the archive.
  m_language.LoadAsOwnRecord(archive);
  CrvImageFileManager::Serialize(archive);
}
