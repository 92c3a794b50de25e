#include "images/CrvGusImageResDictionary.h"

#include <new>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/EmptyRecord.h"
#include "catalogue/ImportChecks.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/Removals.h"
#include "catalogue/TextKey.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "images/CrvGusResDicMgr.h"
#include "platform/Platform.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::DecimalText;
using NrvCore::internal::EnsureFolder;
using NrvCore::internal::JoinPath;
using NrvCore::internal::TopFolderKind;
using NrvCore::internal::Trimmed;
using NrvCore::internal::TrimmedView;

CrvGusImageResDictionary::CrvGusImageResDictionary(
    NrvCore::internal::CatalogueContext& context, CrvGusResDicMgr* manager,
    NrvResource::IrvLanguage* language)
    : m_context(context), m_manager(manager), m_language(std::u16string(), 0) {
  m_language.SetName(language->GetName());
  m_language.SetId(language->GetId());
}

CrvGusImageResDictionary::~CrvGusImageResDictionary() = default;

int32_t CrvGusImageResDictionary::QueryInterface(const NrvCore::RvGuid& iid,
                                                 void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvImageFileDictionary*>(this), iid, object);
}

int32_t CrvGusImageResDictionary::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvGusImageResDictionary::GetApplication() {
  return m_context.Application();
}

NrvResource::IrvLanguage* CrvGusImageResDictionary::GetLanguage() { return &m_language; }

// ---- Importing and removing ---------------------------------------------

int32_t CrvGusImageResDictionary::AddImage(const std::u16string& /*name*/,
                                           const std::u16string& /*fileName*/,
                                           NrvGDI::Style::CrvImage* /*image*/,
                                           NrvResource::IrvImageFile** /*record*/) {
  return RES_E_NO_INTERFACE;
}

int32_t CrvGusImageResDictionary::Rename(const std::u16string& /*oldName*/,
                                         const std::u16string& /*newName*/) {
  return RES_E_NULL_POINTER;
}

int32_t CrvGusImageResDictionary::ImportImage(const std::u16string& name,
                                              const std::u16string& sourcePath,
                                              const std::u16string& fileName,
                                              NrvResource::IrvImageFile** record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  // Names may repeat in a genius: a taken name is not looked at.
  NrvCore::internal::CheckedImport checked;
  if (const int32_t refused = NrvCore::internal::CheckImport(
          name, sourcePath, fileName,
          [](const std::u16string& file) {
            return CrvFileOperHelper::IsImageFileNameValid(file) != 0;
          },
          nullptr, &checked)) {
    return refused;
  }
  const std::u16string& key = checked.name;
  const std::u16string& source = checked.source;
  const std::u16string& file = checked.fileName;

  // No numbered file name here: a taken file name is either this very
  // source imported before or a clash the caller must resolve.
  const std::u16string target = JoinPath(GetFolder(), file);
  // Nothing is copied into a folder that a link leads out of the project.
  if (!NrvCore::internal::StaysInProject(m_context.ProjectFolder(), target,
                                         /*followLast=*/false)) {
    return RES_E_FILE_COPY;
  }
  if (NrvCore::internal::HasEntry(target)) {
    return CrvFileOperHelper::FileCompare(source, target) != 0 ? RES_E_FILE_ALREADY_EXISTS
                                                               : RES_E_FILE_NAME_REPEAT;
  }
  if (CrvFileOperHelper::FileCopy(source, target) == 0) return RES_E_FILE_COPY;

  CrvGusImageFile* added = nullptr;
  try {
    auto created = std::make_unique<CrvGusImageFile>(this, key, file);
    added = created.get();
    m_records.push_back(std::move(created));
  } catch (const std::bad_alloc&) {
    CrvFileOperHelper::FileRemove(target);
    return RES_E_OUT_OF_MEMORY;
  }
  m_names.Appended(*added);
  *record = added;
  return 0;
}

int32_t CrvGusImageResDictionary::RemoveImage(NrvResource::IrvImageFile* record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  return RemoveByName(record->GetName());
}

int32_t CrvGusImageResDictionary::RemoveByName(const std::u16string& name) {
  if (name.empty()) return RES_E_RESOURCE_NAME;
  const std::u16string_view key = TrimmedView(name);
  // A blank argument finds nothing, as in FindByName, even where a file
  // holds a record without a name.
  if (key.empty()) return RES_E_RESOURCE_NOT_EXIST;
  for (size_t i = 0; i < m_records.size(); ++i) {
    if (NrvCore::internal::SameText(m_records[i]->Name(), key)) return RemoveAt(i);
  }
  return RES_E_RESOURCE_NOT_EXIST;
}

int32_t CrvGusImageResDictionary::RemoveAt(size_t index) {
  const std::u16string project = m_context.ProjectFolder();
  NrvCore::internal::ProjectCommit commit(project);
  if (!NrvCore::internal::DeleteStoredFileWith(commit, project, ImagesFolderPath(),
                                               m_records[index]->GetFileName())) {
    return RES_E_DELETE_FILE;
  }
  SaveWith(commit);
  std::unique_ptr<CrvGusImageFile> removed;
  const auto position = m_records.begin() + static_cast<std::ptrdiff_t>(index);
  // The removed record lives on in removed, so the index may still view its
  // name while it moves to the next record of that name.
  const int32_t result = NrvCore::internal::CommitChange(
      commit,
      [&] {
        removed = std::move(m_records[index]);
        m_records.erase(position);
        m_names.Refresh(removed->Name(), m_records);
      },
      [&] {
        m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(index),
                         std::move(removed));
        m_names.Refresh(m_records[index]->Name(), m_records);
      });
  return result;
}

int32_t CrvGusImageResDictionary::RemoveAll() {
  if (m_records.empty()) return 0;
  const std::u16string project = m_context.ProjectFolder();
  NrvCore::internal::ProjectCommit commit(project);
  for (const auto& record : m_records) {
    if (!NrvCore::internal::DeleteStoredFileWith(commit, project, ImagesFolderPath(),
                                                 record->GetFileName())) {
      return RES_E_DELETE_FILE;
    }
  }
  SaveWith(commit);
  std::vector<std::unique_ptr<CrvGusImageFile>> removed;
  const auto swap = [&] {
    m_names.Reset();
    removed.swap(m_records);
  };
  return NrvCore::internal::CommitChange(commit, swap, swap);
}

void CrvGusImageResDictionary::DeleteWith(NrvCore::internal::ProjectCommit& commit,
                                          std::vector<std::u16string>& folders) {
  const std::u16string project = m_context.ProjectFolder();
  // Removed whole: what lies behind a link out of the project stays there.
  for (const auto& record : m_records) {
    NrvCore::internal::DeleteStoredFileWith(commit, project, ImagesFolderPath(),
                                            record->GetFileName());
  }
  NrvCore::internal::DeleteCatalogueWith(commit, project,
                                         JoinPath(LanguageFolderPath(), u"Images.rvp"));
  folders.push_back(ImagesFolderPath());
  folders.push_back(LanguageFolderPath());
}

void CrvGusImageResDictionary::SaveWith(NrvCore::internal::ProjectCommit& commit) {
  commit.Save(GetCatalogueFilePath(), m_fileState,
              [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

// ---- Lookups: first in list order ----------------------------------------
// Names go through the index; file names, asked far less often, walk the
// list.

NrvResource::IrvImageFile* CrvGusImageResDictionary::FindByFileName(
    const std::u16string& fileName) {
  const std::u16string file = Trimmed(fileName);
  if (file.empty()) return nullptr;
  for (const auto& record : m_records) {
    if (record->GetFileName() == file) return record.get();
  }
  return nullptr;
}

NrvResource::IrvImageFile* CrvGusImageResDictionary::FindByName(
    const std::u16string& name) {
  const std::u16string_view key = TrimmedView(name);
  return key.empty() ? nullptr : FindNamed(key);
}

void CrvGusImageResDictionary::Renamed(CrvGusImageFile& record, std::u16string name) {
  if (name == record.Name()) return;
  // The old name's slot may view this record's name: dropped before the
  // name changes, then pointed at the first record left of the old name.
  m_names.Forget(record.Name());
  std::u16string old = std::move(record.m_name);
  record.m_name = std::move(name);
  m_names.Refresh(old, m_records);
  m_names.Refresh(record.Name(), m_records);
}

int32_t CrvGusImageResDictionary::GetCount() {
  return static_cast<int32_t>(m_records.size());
}

NrvResource::IrvImageFile* CrvGusImageResDictionary::GetAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_records.size()) return nullptr;
  return m_records[static_cast<size_t>(index)].get();
}

int32_t CrvGusImageResDictionary::GetAll(
    std::vector<NrvResource::IrvImageFile*>& records) {
  records.clear();
  for (const auto& record : m_records) records.push_back(record.get());
  return 0;
}

// ---- Folders and catalogue file ------------------------------------------

std::u16string CrvGusImageResDictionary::GetFolder() {
  // Genius folder, a further separator, then name/id/Images: the same
  // folder as the single-separator form, and the form every record's path
  // shows.
  // Each folder is made when missing and its parent stays inside the
  // project; one that cannot be made shows up in the file operation that
  // needs it.
  std::u16string geniusFolder = m_context.TopFolder(TopFolderKind::kGenius);
  geniusFolder += NrvPlatform::kPathSeparator;
  const std::u16string project = m_context.ProjectFolder();
  const std::u16string nameFolder = geniusFolder + m_manager->GetName();
  EnsureFolder(project, nameFolder);
  const std::u16string languageFolder =
      JoinPath(nameFolder, DecimalText(m_language.GetId()));
  EnsureFolder(project, languageFolder);
  std::u16string imagesFolder = JoinPath(languageFolder, u"Images");
  EnsureFolder(project, imagesFolder);
  return imagesFolder;
}

std::u16string CrvGusImageResDictionary::LanguageFolderPath() {
  return JoinPath(m_context.TopFolderPath(TopFolderKind::kGenius) + m_manager->GetName(),
                  DecimalText(m_language.GetId()));
}

std::u16string CrvGusImageResDictionary::ImagesFolderPath() {
  return JoinPath(LanguageFolderPath(), u"Images");
}

std::u16string CrvGusImageResDictionary::GetCatalogueFilePath() {
  const std::u16string languageFolder =
      JoinPath(m_manager->GetGeniusNameFolder(), DecimalText(m_language.GetId()));
  EnsureFolder(m_context.ProjectFolder(), languageFolder);
  return JoinPath(languageFolder, u"Images.rvp");
}

int32_t CrvGusImageResDictionary::Load() {
  m_names.Reset();
  m_records.clear();
  return NrvCore::internal::LoadCatalogue(
      m_context.ProjectFolder(), JoinPath(LanguageFolderPath(), u"Images.rvp"),
      m_fileState, [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

int32_t CrvGusImageResDictionary::Save() {
  return NrvCore::internal::SaveCatalogue(
      m_context.ProjectFolder(), GetCatalogueFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvGusImageResDictionary::Serialize(NrvCore::CrvArchive& archive) {
  // Unlike a language's Images.rvp there is no catalogue marker between the
  // language record and the count.
  if (archive.IsStoring()) {
    NrvCore::internal::WriteMarker(archive);
    m_language.Serialize(archive);
    archive.WriteInt32(GetCount());
    for (const auto& record : m_records) record->Serialize(archive);
    return;
  }
  // Records read here are indexed at the next lookup.
  m_names.Reset();
  if (!NrvCore::internal::ReadMarker(archive)) return;
  m_language.LoadAsOwnRecord(archive);
  const int32_t count = archive.ReadInt32();
  // Each record reads at least its marker, so a count beyond the data ends
  // at the end of the data instead of allocating ahead. The first empty
  // record stays as the blank record it reads as; later ones would only
  // repeat it and are dropped, their object reused.
  bool keptEmpty = false;
  std::unique_ptr<CrvGusImageFile> record;
  for (int32_t i = 0; i < count; ++i) {
    if (!record)
      record =
          std::make_unique<CrvGusImageFile>(this, std::u16string(), std::u16string());
    const bool empty = NrvCore::internal::LoadRecordIsEmpty(archive, *record);
    if (empty && keptEmpty) continue;
    keptEmpty = keptEmpty || empty;
    m_records.push_back(std::move(record));
    record.reset();  // given to the list: the next record needs a new object
  }
}
