// Resource files: records with categories, the project's categorised file
// catalogue and the per-language file dictionaries.
//
// Files are kept by category (RES_FILE_AUDIO, _VIDEO, _DOCUMENT, _OTHER, or
// RES_FILE_ALL for the files folder itself). A name is found through the
// current language's dictionary first and the catalogue second (the
// application's FindResourceFile). Record pointers are borrowed.
//
// Stored files are copied, renamed and deleted at once, by the operations
// that say so. Catalogue files (Resources/Files.rvp, Language/<id>/Files.rvp)
// are written only by Save and by the removal cascades of the catalogue's
// RemoveByName, RemoveFile and RemoveAll, which save the language
// dictionaries they change. Unlike the image catalogue's, the rename
// cascade saves no dictionary. Load and Save behave, refuse and raise as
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
  // replaced (RES_E_FILE_NAME_REPEAT). Saves nothing: until the container's
  // Save its catalogue file names the old file. RES_E_FILE_RENAME where a
  // link leads the folder or the file out of the project.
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
  // The catalogue's removal cascade: first, in every project language, it
  // removes the translation from that language's dictionary, deleting the
  // translated file, and saves that dictionary; then it deletes the stored
  // file and drops the record. The catalogue's own file is not saved.
  // RES_E_DELETE_TRANSLATION at a language whose file cannot be deleted (the
  // record stays; the languages before keep their change); RES_E_DELETE_FILE
  // when the catalogue's file cannot be deleted (the record stays, its
  // translations are gone). The translations go even for a name the
  // catalogue does not hold (RES_E_RESOURCE_NOT_EXIST then). A refused
  // dictionary save is not reported. In a dictionary: deletes its file and
  // drops the record, no cascade, nothing saved.
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  // The catalogue's rename cascade: renames the record, then the translation
  // in every project language's dictionary, all in memory. It saves nothing,
  // neither the catalogue nor the dictionaries (the image catalogue's rename
  // saves them): each waits for its own Save. No stored file is renamed. In
  // a dictionary: this dictionary alone.
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  // Removes every record as RemoveByName does (the catalogue's cascades
  // included), deleting the stored files. Ends at the first failure with
  // RES_E_DELETE_FILE, whichever file could not be deleted. Saves no file
  // but what the cascades save.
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
