#include "resourcefiles/CrvResourceFile.h"

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "core/Paths.h"
#include "core/ProjectConfinement.h"
#include "core/QueryInterface.h"
#include "fileops/NameRules.h"
#include "resourcefiles/CrvResourceFileManager.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::JoinPath;
using NrvCore::internal::NamesEntryInFolder;
using NrvCore::internal::StaysInProject;
using NrvCore::internal::Trimmed;

CrvResourceFile::CrvResourceFile(NrvResource::IrvResourceFileManager* manager,
                                 int32_t type, const std::u16string& name,
                                 const std::u16string& fileName)
    : m_manager(manager), m_type(type), m_name(name), m_fileName(fileName) {}

CrvResourceFile::~CrvResourceFile() = default;

int32_t CrvResourceFile::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvResourceFile*>(this), iid, object);
}

int32_t CrvResourceFile::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceFileManager* CrvResourceFile::GetManager() { return m_manager; }

std::u16string CrvResourceFile::GetName() { return m_name; }

int32_t CrvResourceFile::GetType() { return m_type; }

int32_t CrvResourceFile::SetName(const std::u16string& name) {
  const std::u16string trimmed = Trimmed(name);
  if (CrvFileOperHelper::IsResNameValid(trimmed) == 0) return RES_E_RESOURCE_NAME;
  m_name = trimmed;
  return 0;
}

std::u16string CrvResourceFile::GetFileName() { return m_fileName; }

int32_t CrvResourceFile::RenameFile(const std::u16string& fileName) {
  // The file on disk and the record both take the trimmed form, so that the
  // name that was checked is the name that is used.
  const std::u16string newName = Trimmed(fileName);
  if (CrvFileOperHelper::IsFileNameValid(m_type, newName) == 0) {
    return RES_E_FILE_NAME_INVALID;
  }
  const std::u16string oldPath = StoredFilePath();
  if (CrvFileOperHelper::IsSameFileType(oldPath, newName) == 0) {
    return RES_E_FILE_TYPE_CHANGED;
  }
  const std::u16string newPath = JoinPath(m_manager->GetFolder(m_type), newName);
  // The move happens on disk before the catalogues are put in place: later
  // operations of a batch would not see it.
  if (auto* catalogue = dynamic_cast<CrvResourceFileManager*>(m_manager);
      catalogue != nullptr && catalogue->InBatch()) {
    return RES_E_INVALID_ARG;
  }
  // Saved with the move, so that the container never names a file that is
  // not there.
  return NrvCore::internal::MoveStoredFile(
      ProjectFolder(), m_fileName, oldPath, newPath, newName,
      [this](NrvCore::internal::ProjectCommit& commit) {
        if (auto* catalogue = dynamic_cast<CrvResourceFileManager*>(m_manager))
          catalogue->SaveWith(commit);
      });
}

std::u16string CrvResourceFile::GetFilePath() {
  // A stored name that leaves the folder, or a file that a link leads out of
  // the project, gives no path at all: no host reads a file wherever a
  // crafted catalogue or a link points.
  if (!NamesEntryInFolder(m_fileName)) return {};
  std::u16string path = StoredFilePath();
  if (!StaysInProject(ProjectFolder(), path, /*followLast=*/true)) return {};
  return path;
}

std::u16string CrvResourceFile::StoredFilePath() {
  return JoinPath(m_manager->GetFolder(m_type), m_fileName);
}

std::u16string CrvResourceFile::ProjectFolder() {
  return NrvCore::internal::ProjectFolderOf(m_manager->GetApplication());
}

void CrvResourceFile::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteResourceFileRecord(archive, m_type, m_name, m_fileName);
    return;
  }
  NrvCore::internal::ReadResourceFileRecord(archive, m_type, m_name, m_fileName);
}
