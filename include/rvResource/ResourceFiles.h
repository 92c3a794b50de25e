/// \file
/// Resource files: records with categories, the project's categorised file
/// catalogue and the per-language file dictionaries.
///
/// Files are kept by category (RES_FILE_AUDIO, _VIDEO, _DOCUMENT, _OTHER, or
/// RES_FILE_ALL for the files folder itself). A name is found through the
/// current language's dictionary first and the catalogue second (the
/// application's FindResourceFile). Record pointers are borrowed.
///
/// Stored files are copied at once by the imports. The removals and renames
/// of the catalogue and of the language dictionaries (RemoveByName,
/// RemoveFile, RemoveAll, the catalogue's Rename, a record's RenameFile) are
/// all or nothing: they first check that every file they will delete or move
/// can be, then save every catalogue file they change (the one called on
/// included) together with the deletions and moves, as one change; one that
/// reports failure has changed nothing, in memory or on disk. Other catalogue
/// file writes (Resources/Files.rvp, `Language/<id>/Files.rvp`) wait for Save.
/// Load and Save behave, refuse and raise as
/// every catalogue's do (Application.h); nothing else here raises, but for
/// what the application's getters raise where an operation uses them (the
/// cascades, a dictionary's import).
///
/// No symbolic link is followed out of the project folder: a files folder or
/// catalogue file that resolves outside it is refused (RES_E_FILE_COPY for an
/// import, RES_E_DELETE_FILE for a removal, RES_E_OPEN_FILE for Load and
/// Save). A stored file that is itself a link is removed as a link.
///
/// Example:
///
/// \code
/// NrvResource::IrvResourceFileManager* files = app->GetResourceFileManager();
/// NrvResource::IrvResourceFile* bell = nullptr;
/// files->ImportFile(u"Alarm", RES_FILE_AUDIO, u"/tmp/bell.wav", u"bell.wav",
///                   &bell);
/// files->Save();
/// \endcode
#ifndef RVRESOURCE_RESOURCE_FILES_H_
#define RVRESOURCE_RESOURCE_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

/// A resource-file record: a name, a category and the file name of its stored
/// file in the category's folder of its holder (the catalogue or a language
/// dictionary). Owned by its holder; the host borrows it until the record is
/// removed, the holder is loaded, or the holder is released.
class IrvResourceFile : public NrvCore::IrvUnknown {
 public:
  /// The holder of the record; borrowed.
  virtual IrvResourceFileManager* GetManager() = 0;
  /// The record's name (trimmed when it was added).
  virtual std::u16string GetName() = 0;
  /// The category value (RES_FILE_*), kept as given at the import or read from
  /// the file.
  virtual int32_t GetType() = 0;
  /// Stores the trimmed name in memory and returns 0; RES_E_RESOURCE_NAME when
  /// it is no valid resource name. Does not re-key the holder, so FindByName no
  /// longer finds the record under either name: use the holder's Rename. Saves
  /// nothing.
  virtual int32_t SetName(const std::u16string& name) = 0;
  /// The stored file name, as kept in the catalogue file (no folder).
  virtual std::u16string GetFileName() = 0;
  /// Renames the stored file on disk inside its category folder to the trimmed
  /// file name and saves the holder's Files.rvp with it, as one commit.
  ///
  /// Result codes, in the order checked: RES_E_FILE_NAME_INVALID when the name
  /// does not fit the record's category (CrvFileOperHelper::IsFileNameValid);
  /// RES_E_FILE_TYPE_CHANGED when its extension is not exactly the stored
  /// file's; RES_E_FILE_RENAME when the folder of the new name resolves outside
  /// the project through a link; RES_E_FILE_NAME_REPEAT when an entry of the
  /// new name exists (never replaced); RES_E_FILE_RENAME when the stored name
  /// names no file inside its folder, the stored file leads out of the project
  /// through a link, is not there, or cannot be moved; RES_E_OPEN_FILE when the
  /// catalogue file's save is refused or another commit is under way. A failed
  /// write raises NrvCore::CrvArchiveException(kWriteFailed). On any failure
  /// the file and the record keep their name.
  virtual int32_t RenameFile(const std::u16string& fileName) = 0;
  /// The holder's folder of the category, a separator and the file name; empty
  /// when the stored name names no file inside the folder (a catalogue file can
  /// hold such a name) or the file resolves outside the project through a link.
  /// Goes through the holder's GetFolder, and so makes the folders that makes.
  virtual std::u16string GetFilePath() = 0;

 protected:
  ~IrvResourceFile() = default;
};

/// The project's resource-file catalogue, kept in `Resources/Files.rvp` with
/// its files in `Resources/Files/` by category; also the interface of the
/// language file dictionaries (IrvResourceFileDictionary). Owned by the
/// application; borrowed by the host. It owns its records.
class IrvResourceFileManager : public NrvCore::IrvUnknown {
 public:
  /// The application that owns this holder; borrowed.
  virtual IrvResourceApplication* GetApplication() = 0;
  /// Copies a file into the category's folder (never over an existing entry,
  /// keeping its modification time) and adds its record of that category; saves
  /// no catalogue file. On success *record is the new record, borrowed.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null record;
  /// in a dictionary RES_E_RESOURCE_NOT_EXIST when the catalogue, reached
  /// through the application's getter, holds no file of the name;
  /// RES_E_RESOURCE_NAME for a trimmed name that is no valid resource name;
  /// RES_E_RESOURCE_NAME_REPEAT when the name is taken and no numbered name
  /// (name1, name2, ...) is free; RES_E_SOURCE_FILE_INVALID when the trimmed
  /// source is not found; RES_E_FILE_NAME_INVALID when the trimmed file name
  /// does not fit the category (see the extensions page; any other type value
  /// fits none) or has another extension than the source; RES_E_FILE_COPY when
  /// the folder resolves outside the project; RES_E_FILE_NAME_REPEAT when the
  /// file name is taken and no numbered one (stem1.ext, ...) is free;
  /// RES_E_FILE_COPY when the copy fails (a partial copy is removed);
  /// RES_E_OUT_OF_MEMORY (the copy is removed, *record null).
  virtual int32_t ImportFile(const std::u16string& name, int32_t type,
                             const std::u16string& sourcePath,
                             const std::u16string& fileName,
                             IrvResourceFile** record) = 0;
  /// RemoveByName for the record's name: the same effects and codes, and
  /// RES_E_INVALID_ARG for a null record. The record is destroyed on success.
  virtual int32_t RemoveFile(IrvResourceFile* record) = 0;
  /// The catalogue's removal cascade: drops the record and its translation in
  /// every project language's dictionary (opened through the application's
  /// getter), saves the catalogue and each dictionary that held a translation,
  /// then deletes their files, as one commit.
  ///
  /// Result codes of the catalogue, in the order checked: RES_E_INVALID_ARG for
  /// an empty trimmed name; RES_E_RESOURCE_NOT_EXIST for a name the catalogue
  /// does not hold; RES_E_DELETE_TRANSLATION when a translated file cannot be
  /// deleted (or lies behind a link out of the project); RES_E_DELETE_FILE when
  /// the catalogue's cannot; RES_E_DELETE_FILE when the commit's check finds a
  /// file it cannot delete; RES_E_OPEN_FILE when a catalogue file is refused or
  /// another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed). On any failure every record,
  /// translation and file stays, in memory and on disk.
  ///
  /// In a dictionary: drops the record, saves the dictionary and deletes the
  /// file as one commit, no cascade; RES_E_RESOURCE_NOT_EXIST for an empty or
  /// unknown trimmed name, then RES_E_DELETE_FILE and RES_E_OPEN_FILE as above.
  /// Removed records are destroyed.
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  /// The catalogue's rename cascade, as the image catalogue's: renames the
  /// record and the translation in every project language's dictionary, and
  /// saves together, as one commit, the catalogue and each dictionary that
  /// renamed it or had no translation of it; a dictionary that already holds
  /// the new name keeps its translation under the old one, unsaved. No stored
  /// file is renamed.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG when either trimmed
  /// name is no valid resource name; RES_E_RESOURCE_NOT_EXIST for an unknown
  /// old name; RES_E_RESOURCE_NAME_REPEAT when the new name is taken (the same
  /// name included); RES_E_OPEN_FILE when a catalogue file is refused or
  /// another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed). On any failure nothing has
  /// changed.
  ///
  /// In a dictionary: this dictionary alone, in memory, with the same first
  /// three codes; saves nothing.
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  /// Removes every record as RemoveByName does (the catalogue's cascades
  /// included), as one commit: one save of every catalogue file it changes,
  /// then the deletions. A record under a key no name reaches (empty, or not
  /// trimmed) goes with its file; its translations stay. RES_E_DELETE_FILE when
  /// any file cannot be deleted, RES_E_OPEN_FILE when a catalogue file is
  /// refused or another commit is under way; a failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed): nothing has changed then. An
  /// empty holder returns 0 and writes nothing. Every record is destroyed on
  /// success.
  virtual int32_t RemoveAll() = 0;
  /// The first record in name order whose stored file name is the trimmed file
  /// name, whatever its category; null when there is none or it is empty.
  /// Borrowed.
  virtual IrvResourceFile* FindByFileName(const std::u16string& fileName) = 0;
  /// The record of the trimmed name, or null (also for an empty name).
  /// Borrowed.
  virtual IrvResourceFile* FindByName(const std::u16string& name) = 0;
  /// The number of records, of every category.
  virtual int32_t GetCount() = 0;
  /// The record at index in name order (UTF-16 code unit order); null for an
  /// index out of range. Borrowed.
  virtual IrvResourceFile* GetAt(int32_t index) = 0;
  /// Appends to records, in name order, every record whose type shares a bit
  /// with mask (RES_FILE_ALL: every record of a category); returns 0. Borrowed.
  virtual int32_t GetByType(int32_t mask, std::vector<IrvResourceFile*>& records) = 0;
  /// The folder of a category, without a trailing separator: `Files/Audios`,
  /// `Videos`, `Documents` or `Other`, and the files folder itself for
  /// RES_FILE_ALL and any value that is no single category. Makes Resources/
  /// (for a dictionary Language/) when it is missing, not the files folders.
  virtual std::u16string GetFolder(int32_t type) = 0;
  /// Empties the holder, then reads its Files.rvp; creates and writes nothing.
  /// Every record pointer handed out before becomes invalid. RES_E_OPEN_FILE
  /// when the file is missing or cannot be read (Application.h). A damaged file
  /// raises NrvCore::CrvArchiveException; the records read before the damage
  /// stay.
  virtual int32_t Load() = 0;
  /// Writes the holder's Files.rvp and nothing else. RES_E_OPEN_FILE as
  /// Application.h tells; a failed write raises
  /// CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvResourceFileManager() = default;
};

/// The resource files of one language, kept in `Language/<id>/Files.rvp` with
/// its files in `Language/<id>/Files/` by category. Owned by the application
/// (GetResourceFileDictionary); borrowed by the host.
class IrvResourceFileDictionary : public IrvResourceFileManager {
 public:
  /// The dictionary's own language record (a copy of the id and name it was
  /// opened for); never release it.
  virtual IrvLanguage* GetLanguage() = 0;

 protected:
  ~IrvResourceFileDictionary() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_RESOURCE_FILES_H_
