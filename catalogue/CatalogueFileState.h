// What one catalogue object knows about its file between its loads and saves,
// and the load and save that every catalogue object runs through.
//
// A catalogue object (language list, string table, a dictionary, ...) owns one
// CatalogueFileState and passes it to every LoadCatalogue and SaveCatalogue of
// its file. The state remembers how the last load ended and which version of
// the file the object last read or wrote, so that a save never writes over
// what the object has not read:
//
//   - a file that exists but could not be opened for reading (held by a save
//     of someone else, no right to read it, not a regular file) leaves the
//     object refused: its saves return RES_E_OPEN_FILE until a load succeeds;
//   - a file that was changed on disk since the object last read or wrote it
//     is never replaced: the save returns RES_E_OPEN_FILE;
//   - a damaged file (the load raised) is kept as "<file>.damaged" (or
//     ".damaged1", ...) by the first save, so that no byte of it is lost.
//
// Neither function creates a folder; LoadCatalogue creates nothing at all.
//
// Example:
//
//   int32_t CrvStringManager::Save() {
//     return NrvCore::internal::SaveCatalogue(
//         NrvCore::internal::ProjectFolderOf(m_application), GetFilePath(),
//         m_fileState,
//         [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
//   }
#ifndef RVRESOURCE_CATALOGUE_CATALOGUE_FILE_STATE_H_
#define RVRESOURCE_CATALOGUE_CATALOGUE_FILE_STATE_H_

#include <cstdint>
#include <string>

#include "rvResource/Application.h"
#include "rvResource/Archive.h"

namespace NrvCore {
namespace internal {

// The version of a file as the file system identifies it.
struct FileVersion {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modificationNanoseconds = 0;

  bool operator==(const FileVersion& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modificationNanoseconds == other.modificationNanoseconds;
  }
  bool operator!=(const FileVersion& other) const { return !(*this == other); }
};

class CatalogueFileState {
 public:
  enum class Status {
    kUnknown,  // never loaded or saved: a save replaces whatever is there
    kInSync,   // the last load or save succeeded; version() is what it saw
    kMissing,  // the last load found no file: a save expects none
    kRefused,  // the last load found a file it could not read: saves refused
    kDamaged,  // the last load raised; version() is the damaged file's
  };

  Status status() const { return m_status; }
  const FileVersion& version() const { return m_version; }
  // The file that status() and version() tell of ("" when none). A save to
  // another path (an object whose file moved) expects no file there.
  const std::u16string& path() const { return m_path; }

  // True when the last load found no file.
  bool IsMissing() const { return m_status == Status::kMissing; }
  // True when the last load found a file it could not read.
  bool IsRefused() const { return m_status == Status::kRefused; }
  // True when the last load raised and no save has moved the file aside yet.
  bool IsDamaged() const { return m_status == Status::kDamaged; }

  // Forgets everything: the next save replaces whatever is there.
  void Reset() {
    m_status = Status::kUnknown;
    m_version = FileVersion();
    m_path.clear();
  }

  // For LoadCatalogue and SaveCatalogue.
  void Set(Status status, const FileVersion& version = FileVersion(),
           const std::u16string& path = std::u16string()) {
    m_status = status;
    m_version = version;
    m_path = path;
  }

 private:
  Status m_status = Status::kUnknown;
  FileVersion m_version;
  std::u16string m_path;
};

// The folder of the application's project ("" when it has none). Every
// catalogue file lies under it, and nothing that resolves outside it is read
// or written.
std::u16string ProjectFolderOf(NrvResource::IrvResourceApplication* application);

// Reads the file at path (under projectFolder) through serialize on a loading archive,
// under a shared lock. Returns RES_E_OPEN_FILE, having read and created nothing, when the
// file is missing (state: kMissing) or cannot be opened or locked for reading (kRefused);
// otherwise 0 (kInSync). A damaged file raises CrvArchiveException out of this call
// (kDamaged); what serialize read before it stays with the caller's object.
// First completes a commit that a stopped process left, and removes what
// commits stopped before they recorded their intent wrote: their versions of
// this file and their unnamed intent files.
int32_t LoadCatalogue(const std::u16string& projectFolder, const std::u16string& path,
                      CatalogueFileState& state,
                      const CrvCatalogueFile::Serializer& serialize);

// Writes the body through serialize into a temporary file beside the target
// and puts it in place atomically and durably. Returns RES_E_OPEN_FILE,
// having changed nothing, when the state is kRefused, when the target is held
// by someone else, may not be written by this process, or was changed (or
// created, or deleted) on disk since the state's version; otherwise 0
// (kInSync, with the new file's version). A failed write raises
// CrvArchiveException(kWriteFailed) naming its cause; the target then keeps
// its previous bytes.
int32_t SaveCatalogue(const std::u16string& projectFolder, const std::u16string& path,
                      CatalogueFileState& state,
                      const CrvCatalogueFile::Serializer& serialize);

// The load and save of one file, without regard to a project: what
// LoadCatalogue and SaveCatalogue do once the path is accepted, and what
// CrvCatalogueFile::Load and Save do with a state of their own.
int32_t LoadCatalogueFile(const std::u16string& path, CatalogueFileState& state,
                          const CrvCatalogueFile::Serializer& serialize);
int32_t SaveCatalogueFile(const std::u16string& path, CatalogueFileState& state,
                          const CrvCatalogueFile::Serializer& serialize);

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_CATALOGUE_FILE_STATE_H_
