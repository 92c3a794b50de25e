// Resource files: records with categories, the project's categorised file
// catalogue and the per-language file dictionaries.
//
// Files are kept by category (RES_FILE_AUDIO, _VIDEO, _DOCUMENT, _OTHER, or
// RES_FILE_ALL for the files folder itself). A name is found through the
// current language's dictionary first and the catalogue second (the
// application's FindResourceFile). Record pointers are borrowed.
//
// Stored files are copied at once by the imports. The removals and renames
// of the catalogue and of the language dictionaries (RemoveByName,
// RemoveFile, RemoveAll, the catalogue's Rename, a record's RenameFile) are
// all or nothing: they first check that every file they will delete or move
// can be, then save every catalogue file they change (the one called on
// included) together with the deletions and moves, as one change; one that
// reports failure has changed nothing, in memory or on disk. Other catalogue
// file writes (Resources/Files.rvp, Language/<id>/Files.rvp) wait for Save.
// Load and Save behave, refuse and raise as
// every catalogue's do (Application.h); nothing else here raises, but for
// what the application's getters raise where an operation uses them (the
// cascades, a dictionary's import).
//
// No symbolic link is followed out of the project folder: a files folder or
// catalogue file that resolves outside it is refused (RES_E_FILE_COPY for an
// import, RES_E_DELETE_FILE for a removal, RES_E_OPEN_FILE for Load and
// Save). A stored file that is itself a link is removed as a link.
//
// Example:
//
//   NrvResource::IrvResourceFileManager* files = app->GetResourceFileManager();
//   NrvResource::IrvResourceFile* bell = nullptr;
//   files->ImportFile(u"Alarm", RES_FILE_AUDIO, u"/tmp/bell.wav", u"bell.wav",
//                     &bell);
//   files->Save();
#ifndef RVRESOURCE_RESOURCE_FILES_H_
#define RVRESOURCE_RESOURCE_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

class IrvResourceFile : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceFileManager* GetManager() = 0;
  virtual std::u16string GetName() = 0;
  // The category value, kept as given.
  virtual int32_t GetType() = 0;
  // Stores the trimmed name (RES_E_RESOURCE_NAME when it is invalid), in
  // memory. Does not re-key the container: use the container's Rename.
  virtual int32_t SetName(const std::u16string& name) = 0;
  virtual std::u16string GetFileName() = 0;
  // Renames the stored file on disk inside its category folder; the
  // extension must stay (RES_E_FILE_TYPE_CHANGED) and no existing entry is
  // replaced (RES_E_FILE_NAME_REPEAT). The catalogue file of the holder is
  // saved with it. RES_E_FILE_RENAME when the file is not there or cannot be
  // moved, or a link leads the folder or the file out of the project;
  // RES_E_OPEN_FILE when the catalogue file is refused; a failed write
  // raises. On failure the file and the record keep their name.
  virtual int32_t RenameFile(const std::u16string& fileName) = 0;
  // The holder's folder of the category, a separator and the file name;
  // empty when the stored name names no file inside the folder (a catalogue
  // file can hold such a name) or the file resolves outside the project
  // through a link. Goes through the holder's GetFolder, with the folders
  // it makes.
  virtual std::u16string GetFilePath() = 0;

 protected:
  ~IrvResourceFile() = default;
};

class IrvResourceFileManager : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // Copies a file into the category's folder (numbering away a taken name or
  // file name, never overwriting) and adds its record; saves no catalogue
  // file. A dictionary takes only names of the catalogue, which it reaches
  // through the application's getter.
  virtual int32_t ImportFile(const std::u16string& name, int32_t type,
                             const std::u16string& sourcePath,
                             const std::u16string& fileName,
                             IrvResourceFile** record) = 0;
  virtual int32_t RemoveFile(IrvResourceFile* record) = 0;
  // The catalogue's removal cascade: drops the record and its translation
  // in every project language's dictionary (opened through the
  // application's getter), saves the catalogue and each dictionary that held
  // a translation, then deletes their files. Checked first:
  // RES_E_INVALID_ARG for an empty trimmed name, RES_E_RESOURCE_NOT_EXIST
  // for a name the catalogue does not hold, RES_E_DELETE_TRANSLATION when a
  // translated file cannot be deleted, RES_E_DELETE_FILE when the
  // catalogue's cannot; then RES_E_OPEN_FILE when a catalogue file is
  // refused, and a failed write raises. On any failure every record,
  // translation and file stays. In a dictionary: drops the record, saves the
  // dictionary and deletes the file, no cascade, with the same checks.
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  // The catalogue's rename cascade, as the image catalogue's: renames the
  // record and the translation in every project language's dictionary, and
  // saves together the catalogue and each dictionary that renamed it or had
  // no translation of it; a dictionary that already holds the new name keeps
  // its translation under the old one, unsaved. No stored file is renamed.
  // RES_E_OPEN_FILE when a catalogue file is refused, and a failed write
  // raises: nothing has changed then. In a dictionary: this dictionary
  // alone, in memory.
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  // Removes every record as RemoveByName does (the catalogue's cascades
  // included), as one change: one save of every catalogue file it changes,
  // then the deletions. A record under a key no name reaches (empty, or not
  // trimmed) goes with its file, its translations stay. RES_E_DELETE_FILE
  // when any file cannot be deleted, RES_E_OPEN_FILE when a catalogue file
  // is refused: nothing has changed then.
  virtual int32_t RemoveAll() = 0;
  virtual IrvResourceFile* FindByFileName(const std::u16string& fileName) = 0;
  virtual IrvResourceFile* FindByName(const std::u16string& name) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvResourceFile* GetAt(int32_t index) = 0;
  // Appends, in name order, every record whose type shares a bit with mask;
  // returns 0.
  virtual int32_t GetByType(int32_t mask, std::vector<IrvResourceFile*>& records) = 0;
  // The folder of a category, without a trailing separator. Makes
  // Resources/ (for a dictionary Language/) when it is missing, not the
  // files folders.
  virtual std::u16string GetFolder(int32_t type) = 0;
  // Reads the Files.rvp of the holder. A damaged file raises
  // CrvArchiveException.
  virtual int32_t Load() = 0;
  // Writes the holder's Files.rvp and nothing else. RES_E_OPEN_FILE as
  // Application.h tells; a failed write raises
  // CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvResourceFileManager() = default;
};

class IrvResourceFileDictionary : public IrvResourceFileManager {
 public:
  // The dictionary's own language record; never release it.
  virtual IrvLanguage* GetLanguage() = 0;

 protected:
  ~IrvResourceFileDictionary() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_RESOURCE_FILES_H_
