#include "resourcefiles/CrvResourceFile.h"

#include <cstring>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/RecordPool.h"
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

namespace {

constexpr size_t kTypeUnits = sizeof(int32_t) / sizeof(char16_t);

// The payload of a record: its type, then its file name.
// Writes the payload into payload, reusing its memory.
void WritePayload(std::u16string& payload, int32_t type, std::u16string_view fileName) {
  payload.assign(kTypeUnits, u'\0');
  std::memcpy(&payload[0], &type, sizeof type);
  payload.append(fileName);
}

std::u16string PayloadOf(int32_t type, std::u16string_view fileName) {
  std::u16string payload;
  WritePayload(payload, type, fileName);
  return payload;
}

// The text of a record made with no name and no file name, as a record is
// made to read a file into: one shared per type that is a category mask, so
// that such a record costs no block of its own. Null for another type.
const char16_t* BlankTextOf(int32_t type) {
  constexpr size_t kUnits = 2 + kTypeUnits;
  static const auto* const texts = [] {
    auto* made = new char16_t[(RES_FILE_ALL + 1) * kUnits];
    for (int32_t each = 0; each <= RES_FILE_ALL; ++each) {
      char16_t* text = made + static_cast<size_t>(each) * kUnits;
      text[0] = 0;
      text[1] = static_cast<char16_t>(kTypeUnits);
      std::memcpy(text + 2, &each, sizeof each);
    }
    return made;
  }();
  if (type < 0 || type > RES_FILE_ALL) return nullptr;
  return texts + static_cast<size_t>(type) * kUnits;
}

}  // namespace

CrvResourceFile::CrvResourceFile(NrvResource::IrvResourceFileManager* manager,
                                 int32_t type, const std::u16string& name,
                                 const std::u16string& fileName)
    : m_manager(manager) {
  const char16_t* blank = name.empty() && fileName.empty() ? BlankTextOf(type) : nullptr;
  if (blank != nullptr) {
    m_text.Attach(blank);
  } else {
    m_text.Set(name, PayloadOf(type, fileName));
  }
}

CrvResourceFile::~CrvResourceFile() = default;

void* CrvResourceFile::operator new(std::size_t size) {  // NOLINT(cert-dcl54-cpp)
  return NrvCore::internal::RecordNew<CrvResourceFile>(size);
}

void CrvResourceFile::operator delete(void* block, std::size_t size) noexcept {
  NrvCore::internal::RecordDelete<CrvResourceFile>(block, size);
}

std::u16string_view CrvResourceFile::FileNameView() const {
  const std::u16string_view payload = m_text.Payload();
  return payload.size() < kTypeUnits ? std::u16string_view() : payload.substr(kTypeUnits);
}

void CrvResourceFile::SetFields(int32_t type, std::u16string_view fileName) {
  m_text.Set(m_text.Name(), PayloadOf(type, fileName));
}

int32_t CrvResourceFile::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvResourceFile*>(this), iid, object);
}

int32_t CrvResourceFile::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceFileManager* CrvResourceFile::GetManager() { return m_manager; }

std::u16string CrvResourceFile::GetName() { return std::u16string(m_text.Name()); }

int32_t CrvResourceFile::GetType() {
  // A record made empty (to read a file into) has no payload yet.
  const std::u16string_view payload = m_text.Payload();
  int32_t type = 0;
  if (payload.size() >= kTypeUnits) std::memcpy(&type, payload.data(), sizeof type);
  return type;
}

int32_t CrvResourceFile::SetName(const std::u16string& name) {
  const std::u16string trimmed = Trimmed(name);
  if (CrvFileOperHelper::IsResNameValid(trimmed) == 0) return RES_E_RESOURCE_NAME;
  m_text.Set(trimmed, m_text.Payload());
  return 0;
}

std::u16string CrvResourceFile::GetFileName() { return std::u16string(FileNameView()); }

int32_t CrvResourceFile::RenameFile(const std::u16string& fileName) {
  // The file on disk and the record both take the trimmed form, so that the
  // name that was checked is the name that is used.
  const std::u16string newName = Trimmed(fileName);
  const int32_t type = GetType();
  if (CrvFileOperHelper::IsFileNameValid(type, newName) == 0) {
    return RES_E_FILE_NAME_INVALID;
  }
  const std::u16string oldPath = StoredFilePath();
  if (CrvFileOperHelper::IsSameFileType(oldPath, newName) == 0) {
    return RES_E_FILE_TYPE_CHANGED;
  }
  const std::u16string newPath = JoinPath(m_manager->GetFolder(type), newName);
  // The move happens on disk before the catalogues are put in place: later
  // operations of a batch would not see it.
  if (auto* catalogue = dynamic_cast<CrvResourceFileManager*>(m_manager);
      catalogue != nullptr && catalogue->InBatch()) {
    return RES_E_INVALID_ARG;
  }
  // Saved with the move, so that the container never names a file that is
  // not there.
  return NrvCore::internal::MoveStoredFile(
      ProjectFolder(), GetFileName(),
      [this, type](const std::u16string& stored) { SetFields(type, stored); }, oldPath,
      newPath, newName,
      [this](NrvCore::internal::ProjectCommit& commit) {
        if (auto* catalogue = dynamic_cast<CrvResourceFileManager*>(m_manager))
          catalogue->SaveWith(commit);
      });
}

std::u16string CrvResourceFile::GetFilePath() {
  // A stored name that leaves the folder, or a file that a link leads out of
  // the project, gives no path at all: no host reads a file wherever a
  // crafted catalogue or a link points.
  if (!NamesEntryInFolder(FileNameView())) return {};
  std::u16string path = StoredFilePath();
  if (!StaysInProject(ProjectFolder(), path, /*followLast=*/true)) return {};
  return path;
}

std::u16string CrvResourceFile::StoredFilePath() {
  return JoinPath(m_manager->GetFolder(GetType()), GetFileName());
}

std::u16string CrvResourceFile::ProjectFolder() {
  return NrvCore::internal::ProjectFolderOf(m_manager->GetApplication());
}

void CrvResourceFile::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteResourceFileRecord(archive, GetType(), m_text.Name(),
                                               FileNameView());
    return;
  }
  // Read into buffers that a load reuses for every record.
  int32_t type = 0;
  thread_local std::u16string name;
  thread_local std::u16string fileName;
  thread_local std::u16string payload;
  if (NrvCore::internal::ReadResourceFileRecord(archive, type, name, fileName)) {
    WritePayload(payload, type, fileName);
    m_text.SetLoaded(name, payload);
  }
}
