#include "images/CrvImageFile.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/RecordPool.h"
#include "core/ArchiveWindow.h"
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

namespace {

// The picture objects GetImage made, by record: few records of a catalogue
// are ever drawn, so none carries the room for one.
class Pictures {
 public:
  static Pictures& Get() {
    static Pictures* pictures = new Pictures;  // records may outlive statics
    return *pictures;
  }
  // The picture of record, made from path() the first time.
  template <class Path>
  NrvGDI::Style::CrvImage* Of(const CrvImageFile* record, Path path) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      const auto at = m_made.find(record);
      if (at != m_made.end()) return at->second.get();
    }
    // Made without the lock: the path asks the file system.
    auto made = std::make_unique<NrvGDI::Style::CrvImage>(path().c_str(), 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::unique_ptr<NrvGDI::Style::CrvImage>& picture = m_made[record];
    if (!picture) picture = std::move(made);
    m_count.store(m_made.size());
    return picture.get();
  }
  void Forget(const CrvImageFile* record) noexcept {
    if (m_count.load() == 0) return;  // the common case: no lock
    std::unique_ptr<NrvGDI::Style::CrvImage> gone;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto at = m_made.find(record);
    if (at == m_made.end()) return;
    gone = std::move(at->second);
    m_made.erase(at);
    m_count.store(m_made.size());
  }

 private:
  std::mutex m_mutex;
  std::unordered_map<const CrvImageFile*, std::unique_ptr<NrvGDI::Style::CrvImage>>
      m_made;
  std::atomic<size_t> m_count{0};
};

}  // namespace

CrvImageFile::CrvImageFile(NrvResource::IrvImageFileManager* manager,
                           const std::u16string& name, const std::u16string& fileName)
    : m_manager(manager), m_text(name, fileName) {}

CrvImageFile::~CrvImageFile() { Pictures::Get().Forget(this); }

void* CrvImageFile::operator new(std::size_t size) {  // NOLINT(cert-dcl54-cpp)
  return NrvCore::internal::RecordNew<CrvImageFile>(size);
}

void CrvImageFile::operator delete(void* block, std::size_t size) noexcept {
  NrvCore::internal::RecordDelete<CrvImageFile>(block, size);
}

int32_t CrvImageFile::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvImageFile*>(this), iid, object);
}

int32_t CrvImageFile::Release() {
  delete this;
  return 0;
}

NrvResource::IrvImageFileManager* CrvImageFile::GetManager() { return m_manager; }

std::u16string CrvImageFile::GetName() { return std::u16string(m_text.Name()); }

int32_t CrvImageFile::SetName(const std::u16string& name) {
  const std::u16string trimmed = Trimmed(name);
  if (CrvFileOperHelper::IsResNameValid(trimmed) == 0) return RES_E_RESOURCE_NAME;
  m_text.Set(trimmed, FileNameView());
  return 0;
}

std::u16string CrvImageFile::GetFileName() { return std::u16string(FileNameView()); }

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
      ProjectFolder(), GetFileName(),
      [this](const std::u16string& stored) { m_text.Set(m_text.Name(), stored); },
      oldPath, newPath, newName,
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
  if (!NamesEntryInFolder(FileNameView())) return {};
  std::u16string path = StoredFilePath();
  if (!StaysInProject(ProjectFolder(), path, /*followLast=*/true)) return {};
  return path;
}

std::u16string CrvImageFile::StoredFilePath() {
  return JoinPath(m_manager->GetFolder(), GetFileName());
}

std::u16string CrvImageFile::ProjectFolder() {
  return NrvCore::internal::ProjectFolderOf(m_manager->GetApplication());
}

NrvGDI::Style::CrvImage* CrvImageFile::GetImage() {
  // Where GetFilePath gives no path, a picture of nothing.
  return Pictures::Get().Of(this, [this] { return GetFilePath(); });
}

void CrvImageFile::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteImageRecord(archive, m_text.Name(), FileNameView());
    return;
  }
  // Taken as stored: the containers decide what to do with odd names. A
  // record of two short UTF-16 texts is taken straight from the file's
  // bytes; any other is read into buffers that a load reuses.
  NrvCore::internal::ArchiveWindow window(archive);
  NrvCore::internal::TwoTexts texts;
  if (NrvCore::internal::TakeTwoTextRecord(window, texts)) {
    m_text.SetLoadedUnits(texts.first, texts.firstCount, texts.second, texts.secondCount);
    return;
  }
  thread_local std::u16string name;
  thread_local std::u16string fileName;
  if (NrvCore::internal::ReadImageRecord(archive, name, fileName)) {
    m_text.SetLoaded(name, fileName);
  }
}
