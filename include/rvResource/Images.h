/// \file
/// Images: image records, the project's image catalogue, the per-language
/// image dictionaries and the Genius image groups.
///
/// The catalogue is the master list: an image is found through the current
/// language's dictionary first and the catalogue second (the application's
/// FindImageFile). Record pointers are borrowed from their container.
///
/// Pictures in the images folders are copied at once by the imports. The
/// removals and renames of the catalogue and of the language dictionaries
/// (RemoveByName, RemoveImage, RemoveAll, the catalogue's Rename, a record's
/// RenameFile) are all or nothing: they first check that every picture they
/// will delete or move can be, then save every catalogue file they change
/// (the one called on included) together with the deletions and moves, as
/// one change; one that reports failure has changed nothing, in memory or on
/// disk. Other catalogue file writes (Resources/Images.rvp,
/// `Language/<id>/Images.rvp`, `Genius/<name>/<id>/Images.rvp`) wait for Save,
/// but that a Genius dictionary's removals and its records' RenameFile save
/// its Images.rvp in one commit with the deletions or the move.
/// Load and Save behave, refuse and
/// raise as every catalogue's do (Application.h); nothing else here raises,
/// but for what the application's getters raise where an operation uses
/// them (the cascades, a dictionary's import).
///
/// No symbolic link is followed out of the project folder: an images folder
/// or catalogue file that resolves outside it is refused (RES_E_FILE_COPY for
/// an import, RES_E_IMAGE_SAVE for AddImage, RES_E_DELETE_FILE for a removal,
/// RES_E_OPEN_FILE for Load and Save); a Genius dictionary's import does not
/// check its folder. A stored file that is itself a link is removed as a
/// link; what it points at stays.
///
/// Example:
///
/// \code
/// NrvResource::IrvImageFileManager* images = app->GetImageFileManager();
/// NrvResource::IrvImageFile* logo = nullptr;
/// if (images->ImportImage(u"logo", u"/tmp/logo.png", u"logo.png", &logo) == 0) {
///   images->Save();
/// }
/// \endcode
#ifndef RVRESOURCE_IMAGES_H_
#define RVRESOURCE_IMAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

/// An image record: a name and the file name of its picture in the images
/// folder of its container (the catalogue, a language dictionary or a Genius
/// dictionary). Owned by its container; the host borrows it until the record is
/// removed, the container is loaded, or the container is released.
class IrvImageFile : public NrvCore::IrvUnknown {
 public:
  /// The container holding the record; borrowed.
  virtual IrvImageFileManager* GetManager() = 0;
  /// The record's name (trimmed when it was added).
  virtual std::u16string GetName() = 0;
  /// Stores the trimmed name in memory and returns 0; RES_E_RESOURCE_NAME when
  /// it is no valid resource name. Does not re-key the container, so FindByName
  /// no longer finds the record under either name: use the container's Rename.
  /// Saves nothing.
  virtual int32_t SetName(const std::u16string& name) = 0;
  /// The stored file name, as kept in the catalogue file (no folder).
  virtual std::u16string GetFileName() = 0;
  /// Renames the stored file on disk inside its folder to the trimmed file name
  /// and saves the holder's catalogue file with it, as one commit: the
  /// catalogue's or language dictionary's Images.rvp, or the Genius
  /// dictionary's.
  ///
  /// Result codes, in the order checked: RES_E_FILE_NAME_INVALID when the name
  /// is no picture file name (CrvFileOperHelper::IsImageFileNameValid) or its
  /// extension is not exactly the stored file's; RES_E_FILE_RENAME when the
  /// folder of the new name resolves outside the project through a link;
  /// RES_E_FILE_NAME_REPEAT when an entry of the new name exists (never
  /// replaced); RES_E_FILE_RENAME when the stored name names no file inside its
  /// folder, the stored file leads out of the project through a link, is not
  /// there, or cannot be moved; RES_E_OPEN_FILE when the catalogue file's save
  /// is refused or another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed). On any failure the file and
  /// the record keep their name.
  virtual int32_t RenameFile(const std::u16string& fileName) = 0;
  /// The container's folder, a separator and the file name; empty when the
  /// stored name names no file inside the folder (a catalogue file can hold
  /// such a name) or the file resolves outside the project through a link. Goes
  /// through the container's GetFolder, and so makes the folders that makes.
  virtual std::u16string GetFilePath() = 0;
  /// The picture, made from GetFilePath on the first call (one of an empty path
  /// when that is empty); owned by the record and valid as long as it is.
  virtual NrvGDI::Style::CrvImage* GetImage() = 0;

 protected:
  ~IrvImageFile() = default;
};

/// The project's image catalogue, kept in `Resources/Images.rvp` with its
/// pictures in `Resources/Images/`; also the interface of the language and
/// Genius image dictionaries (IrvImageFileDictionary). Owned by the
/// application; borrowed by the host. It owns its records.
class IrvImageFileManager : public NrvCore::IrvUnknown {
 public:
  /// The application that owns this container; borrowed.
  virtual IrvResourceApplication* GetApplication() = 0;
  /// Writes a picture object into the images folder as a new file and adds its
  /// record; saves no catalogue file. The picture stays the caller's.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null record;
  /// RES_E_RESOURCE_NAME for a trimmed name that is no valid resource name;
  /// RES_E_RESOURCE_NAME_REPEAT when it is taken (no numbering);
  /// RES_E_FILE_NAME_INVALID when the trimmed file name is no picture file
  /// name; RES_E_INVALID_IMAGE for a null image; RES_E_IMAGE_SAVE when the
  /// images folder resolves outside the project; RES_E_FILE_NAME_REPEAT when an
  /// entry of the file name exists (never written over); RES_E_IMAGE_SAVE when
  /// the picture cannot be written (a partial file is removed);
  /// RES_E_OUT_OF_MEMORY. In a language or Genius dictionary:
  /// RES_E_NO_INTERFACE, always.
  virtual int32_t AddImage(const std::u16string& name, const std::u16string& fileName,
                           NrvGDI::Style::CrvImage* image, IrvImageFile** record) = 0;
  /// Copies a picture file into the images folder (never over an existing
  /// entry, keeping its modification time) and adds its record; saves no
  /// catalogue file. On success *record is the new record, borrowed.
  ///
  /// Result codes of the catalogue and a language dictionary, in the order
  /// checked: RES_E_INVALID_ARG for a null record; in a language dictionary
  /// RES_E_RESOURCE_NOT_EXIST when the catalogue, reached through the
  /// application's getter, holds no image of the name; RES_E_RESOURCE_NAME for
  /// a trimmed name that is no valid resource name; RES_E_RESOURCE_NAME_REPEAT
  /// when the name is taken and no numbered name (name1, name2, ...) is free;
  /// RES_E_SOURCE_FILE_INVALID when the trimmed source is not found;
  /// RES_E_FILE_NAME_INVALID when the trimmed file name is no picture file name
  /// or has another extension than the source; RES_E_FILE_COPY when the images
  /// folder resolves outside the project; RES_E_FILE_NAME_REPEAT when the file
  /// name is taken and no numbered one (stem1.ext, ...) is free;
  /// RES_E_FILE_COPY when the copy fails (a partial copy is removed);
  /// RES_E_OUT_OF_MEMORY (the copy is removed).
  ///
  /// A Genius dictionary makes its folders, keeps names as given (a name may
  /// repeat) and numbers nothing: RES_E_INVALID_ARG, RES_E_RESOURCE_NAME,
  /// RES_E_SOURCE_FILE_INVALID, RES_E_FILE_NAME_INVALID, RES_E_FILE_COPY for a
  /// folder out of the project; a taken file name gives
  /// RES_E_FILE_ALREADY_EXISTS when it has the source's size and modification
  /// time, else RES_E_FILE_NAME_REPEAT; then RES_E_FILE_COPY,
  /// RES_E_OUT_OF_MEMORY.
  virtual int32_t ImportImage(const std::u16string& name,
                              const std::u16string& sourcePath,
                              const std::u16string& fileName, IrvImageFile** record) = 0;
  /// RemoveByName for the record's name: the same effects and codes, and
  /// RES_E_INVALID_ARG for a null record. The record is destroyed on success.
  virtual int32_t RemoveImage(IrvImageFile* record) = 0;
  /// The catalogue's removal cascade: drops the record and its translation in
  /// every project language's dictionary (opened through the application's
  /// getter), saves the catalogue and each dictionary that held a translation,
  /// then deletes their pictures, as one commit.
  ///
  /// Result codes of the catalogue, in the order checked: RES_E_INVALID_ARG for
  /// an empty name; RES_E_RESOURCE_NOT_EXIST for a trimmed name the catalogue
  /// does not hold; RES_E_DELETE_TRANSLATION when a translated picture cannot
  /// be deleted (or lies behind a link out of the project); RES_E_DELETE_FILE
  /// when the catalogue's cannot; RES_E_DELETE_FILE when the commit's check
  /// finds a file it cannot delete; RES_E_OPEN_FILE when a catalogue file is
  /// refused or another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed). On any failure every record,
  /// translation and picture stays, in memory and on disk.
  ///
  /// In a language dictionary: drops the record, saves the dictionary and
  /// deletes the picture as one commit, no cascade; RES_E_RESOURCE_NOT_EXIST
  /// for an empty or unknown trimmed name, then RES_E_DELETE_FILE and
  /// RES_E_OPEN_FILE as above. In a Genius dictionary the same, but
  /// RES_E_RESOURCE_NAME for an empty name. Removed records are destroyed.
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  /// The catalogue's rename cascade: renames the record and the translation in
  /// every project language's dictionary, and saves together, as one commit,
  /// the catalogue and each dictionary that renamed it or had no translation of
  /// it; a dictionary that already holds the new name keeps its translation
  /// under the old one, unsaved. No stored file is renamed.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG when either trimmed
  /// name is no valid resource name; RES_E_RESOURCE_NOT_EXIST for an unknown
  /// old name; RES_E_RESOURCE_NAME_REPEAT when the new name is taken (the same
  /// name included); RES_E_OPEN_FILE when a catalogue file is refused or
  /// another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed). On any failure nothing has
  /// changed.
  ///
  /// In a language dictionary: this dictionary alone, in memory, with the same
  /// first three codes; saves nothing. A Genius dictionary renames nothing:
  /// RES_E_NULL_POINTER.
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  /// Removes every record as RemoveByName does (the catalogue's cascades
  /// included), as one commit: one save of every catalogue file it changes,
  /// then the deletions. A record under a key no name reaches (empty, or not
  /// trimmed) goes with its picture; its translations stay. RES_E_DELETE_FILE
  /// when any picture cannot be deleted, RES_E_OPEN_FILE when a catalogue file
  /// is refused or another commit is under way; a failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed): nothing has changed then. An
  /// empty container returns 0 and writes nothing. Every record is destroyed on
  /// success.
  virtual int32_t RemoveAll() = 0;
  /// The first record in name order whose stored file name is the trimmed file
  /// name (in a Genius dictionary: the first added); null when there is none or
  /// it is empty. Borrowed.
  virtual IrvImageFile* FindByFileName(const std::u16string& fileName) = 0;
  /// The record of the trimmed name, or null (also for an empty name).
  /// Borrowed.
  virtual IrvImageFile* FindByName(const std::u16string& name) = 0;
  /// The number of records.
  virtual int32_t GetCount() = 0;
  /// The record at index in name order (UTF-16 code unit order; in a Genius
  /// dictionary, the order added); null for an index out of range. Borrowed.
  virtual IrvImageFile* GetAt(int32_t index) = 0;
  /// Appends every record to records in name order and returns 0; a Genius
  /// dictionary replaces the contents of records, in the order added. Borrowed.
  virtual int32_t GetAll(std::vector<IrvImageFile*>& records) = 0;
  /// The images folder, without a trailing separator. Makes Resources/ (for
  /// a language dictionary Language/) when it is missing, not the images
  /// folder; a Genius dictionary makes its whole chain down to Images/.
  virtual std::u16string GetFolder() = 0;
  /// Empties the container, then reads its Images.rvp; creates and writes
  /// nothing. Every record pointer handed out before becomes invalid.
  /// RES_E_OPEN_FILE when the file is missing or cannot be read
  /// (Application.h). A damaged file raises NrvCore::CrvArchiveException; the
  /// records read before the damage stay.
  virtual int32_t Load() = 0;
  /// Writes the container's Images.rvp and nothing else. RES_E_OPEN_FILE as
  /// Application.h tells; a failed write raises
  /// CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvImageFileManager() = default;
};

/// The images of one language: a language dictionary
/// (`Language/<id>/Images.rvp` and `Images/`) or a Genius dictionary
/// (`Genius/<name>/<id>/Images.rvp` and `Images/`). Owned by the application or
/// by its Genius manager; borrowed by the host.
class IrvImageFileDictionary : public IrvImageFileManager {
 public:
  /// The dictionary's own language record (a copy of the id and name it was
  /// opened for); never release it.
  virtual IrvLanguage* GetLanguage() = 0;

 protected:
  ~IrvImageFileDictionary() = default;
};

/// The Genius image dictionaries of one genius name, one per language, under
/// `Genius/<name>/`. Owned by the application
/// (CrvResourceApplication::GetGeniusManager); borrowed by the host. It owns
/// its dictionaries.
class IrvGusResDicMgr : public NrvCore::IrvUnknown {
 public:
  /// The application that owns this manager; borrowed.
  virtual IrvResourceApplication* GetApplication() = 0;
  /// The trimmed genius name.
  virtual std::u16string GetName() = 0;
  /// Opens (creating when needed) the dictionary of the language's id, as the
  /// application's getters do: a missing Images.rvp is written empty, with its
  /// folders, and a damaged one raises NrvCore::CrvArchiveException at the call
  /// that first loads it. Null for a null language. Borrowed.
  virtual IrvImageFileDictionary* GetDictionary(IrvLanguage* language) = 0;
  /// Drops the open dictionary of the language's id, deleting its stored
  /// pictures and its Images.rvp as one commit; the folders stay.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null language;
  /// RES_E_NOT_FOUND when no dictionary of the id is open; RES_E_DELETE_FILE
  /// when a picture or the catalogue cannot be deleted; RES_E_OPEN_FILE when
  /// another commit is under way. On failure the dictionary stays open with its
  /// records and files. The dropped dictionary is destroyed.
  virtual int32_t RemoveDictionary(IrvLanguage* language) = 0;
  /// The number of open dictionaries.
  virtual int32_t GetCount() = 0;
  /// The open dictionary at index, in the order opened; null for an index out
  /// of range. Borrowed.
  virtual IrvImageFileDictionary* GetAt(int32_t index) = 0;
  /// RemoveDictionary for every open dictionary, as one commit: all of them go,
  /// or none (then the code RemoveDictionary would give: RES_E_DELETE_FILE or
  /// RES_E_OPEN_FILE). Returns 0 when done, and at once when none is open.
  virtual int32_t RemoveAll() = 0;

 protected:
  ~IrvGusResDicMgr() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_IMAGES_H_
