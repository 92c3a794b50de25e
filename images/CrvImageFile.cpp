#include "images/CrvImageFile.h"

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "core/Paths.h"
#include "core/ProjectConfinement.h"
#include "core/QueryInterface.h"
#include "fileops/NameRules.h"
#include "images/CrvGusImageResDictionary.h"
#include "images/CrvImageFileManager.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::JoinPath;
using NrvCore::internal::NamesEntryInFolder;
using NrvCore::internal::StaysInProject;
using NrvCore::internal::Trimmed;

CrvImageFile::CrvImageFile(NrvResource::IrvImageFileManager* manager,
                           const std::u16string& name, const std::u16string& fileName)
    : m_manager(manager), m_name(name), m_fileName(fileName) {}

CrvImageFile::~CrvImageFile() = default;

int32_t CrvImageFile::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvImageFile*>(this), iid, object);
}

int32_t CrvImageFile::Release() {
  delete this;
  return 0;
}

NrvResource::IrvImageFileManager* CrvImageFile::GetManager() { return m_manager; }

std::u16string CrvImageFile::GetName() { return m_name; }

int32_t CrvImageFile::SetName(const std::u16string& name) {
  const std::u16string trimmed = Trimmed(name);
  if (CrvFileOperHelper::IsResNameValid(trimmed) == 0) return RES_E_RESOURCE_NAME;
  m_name = trimmed;
  return 0;
}

std::u16string CrvImageFile::GetFileName() { return m_fileName; }

int32_t CrvImageFile::RenameFile(const std::u16string& fileName) {
  // The trimmed form is the one checked, so it is also the one the file and
  // the record get: a padded name never reaches the disk.
  const std::u16string newName = Trimmed(fileName);
  if (CrvFileOperHelper::IsImageFileNameValid(newName) == 0) {
    return RES_E_FILE_NAME_INVALID;
  }
  const std::u16string oldPath = StoredFilePath();
  if (CrvFileOperHelper::IsSameFileType(oldPath, newName) == 0) {
    return RES_E_FILE_NAME_INVALID;
  }
  const std::u16string newPath = JoinPath(m_manager->GetFolder(), newName);
  // The move happens on disk before the catalogues are put in place: later
  // operations of a batch would not see it.
  if (auto* catalogue = dynamic_cast<CrvImageFileManager*>(m_manager);
      catalogue != nullptr && catalogue->InBatch()) {
    return RES_E_INVALID_ARG;
  }
  // Saved with the move, so that the container never names a file that is
  // not there.
  return NrvCore::internal::MoveStoredFile(
      ProjectFolder(), m_fileName, oldPath, newPath, newName,
      [this](NrvCore::internal::ProjectCommit& commit) {
        if (auto* catalogue = dynamic_cast<CrvImageFileManager*>(m_manager)) {
          catalogue->SaveWith(commit);
        } else if (auto* genius = dynamic_cast<CrvGusImageResDictionary*>(m_manager)) {
          genius->SaveWith(commit);
        }
      });
}

std::u16string CrvImageFile::GetFilePath() {
  // A stored name that leaves the images folder, or a file that a link
  // leads out of the project, gives no path at all: no host reads a file
  // wherever a crafted catalogue or a link points.
  if (!NamesEntryInFolder(m_fileName)) return {};
  std::u16string path = StoredFilePath();
  if (!StaysInProject(ProjectFolder(), path, /*followLast=*/true)) return {};
  return path;
}

std::u16string CrvImageFile::StoredFilePath() {
  return JoinPath(m_manager->GetFolder(), m_fileName);
}

std::u16string CrvImageFile::ProjectFolder() {
  return NrvCore::internal::ProjectFolderOf(m_manager->GetApplication());
}

NrvGDI::Style::CrvImage* CrvImageFile::GetImage() {
  if (!m_image) {
    // Where GetFilePath gives no path, a picture of nothing.
    const std::u16string path = GetFilePath();
    m_image = std::make_unique<NrvGDI::Style::CrvImage>(path.c_str(), 0);
  }
  return m_image.get();
}

void CrvImageFile::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteImageRecord(archive, m_name, m_fileName);
    return;
  }
  // Taken as stored: the containers decide what to do with odd names.
  NrvCore::internal::ReadImageRecord(archive, m_name, m_fileName);
}
