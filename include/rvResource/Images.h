// Images: image records, the project's image catalogue, the per-language
// image dictionaries and the Genius image groups.
//
// The catalogue is the master list: an image is found through the current
// language's dictionary first and the catalogue second (the application's
// FindImageFile). Record pointers are borrowed from their container.
//
// Pictures in the images folders are copied at once by the imports. The
// removals and renames of the catalogue and of the language dictionaries
// (RemoveByName, RemoveImage, RemoveAll, the catalogue's Rename, a record's
// RenameFile) are all or nothing: they first check that every picture they
// will delete or move can be, then save every catalogue file they change
// (the one called on included) together with the deletions and moves, as
// one change; one that reports failure has changed nothing, in memory or on
// disk. Other catalogue file writes (Resources/Images.rvp,
// Language/<id>/Images.rvp, Genius/<name>/<id>/Images.rvp) wait for Save.
// Load and Save behave, refuse and
// raise as every catalogue's do (Application.h); nothing else here raises,
// but for what the application's getters raise where an operation uses
// them (the cascades, a dictionary's import).
//
// No symbolic link is followed out of the project folder: an images folder
// or catalogue file that resolves outside it is refused (RES_E_FILE_COPY for
// an import, RES_E_IMAGE_SAVE for AddImage, RES_E_DELETE_FILE for a removal,
// RES_E_OPEN_FILE for Load and Save); a Genius dictionary's import does not
// check its folder. A stored file that is itself a link is removed as a
// link; what it points at stays.
//
// Example:
//
//   NrvResource::IrvImageFileManager* images = app->GetImageFileManager();
//   NrvResource::IrvImageFile* logo = nullptr;
//   if (images->ImportImage(u"logo", u"/tmp/logo.png", u"logo.png", &logo) == 0) {
//     images->Save();
//   }
#ifndef RVRESOURCE_IMAGES_H_
#define RVRESOURCE_IMAGES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

class IrvImageFile : public NrvCore::IrvUnknown {
 public:
  virtual IrvImageFileManager* GetManager() = 0;
  virtual std::u16string GetName() = 0;
  // Stores the trimmed name (RES_E_RESOURCE_NAME when it is invalid), in
  // memory. Does not re-key the container: use the container's Rename.
  virtual int32_t SetName(const std::u16string& name) = 0;
  virtual std::u16string GetFileName() = 0;
  // Renames the stored file on disk inside its folder, keeping its extension,
  // and never over an existing entry (RES_E_FILE_NAME_REPEAT), and saves the
  // catalogue file of the catalogue or language dictionary holding the
  // record with it (a Genius dictionary's file waits for its Save).
  // RES_E_FILE_RENAME when the file is not there or cannot be moved, or a
  // link leads the folder or the file out of the project; RES_E_OPEN_FILE
  // when the catalogue file is refused; a failed write raises. On failure
  // the file and the record keep their name.
  virtual int32_t RenameFile(const std::u16string& fileName) = 0;
  // The container's folder, a separator and the file name; empty when the
  // stored name names no file inside the folder (a catalogue file can hold
  // such a name) or the file resolves outside the project through a link.
  // Goes through the container's GetFolder, with the folders it makes.
  virtual std::u16string GetFilePath() = 0;
  // The picture, made on the first call; owned by the record.
  virtual NrvGDI::Style::CrvImage* GetImage() = 0;

 protected:
  ~IrvImageFile() = default;
};

class IrvImageFileManager : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // Writes a picture object into the images folder as a new file (never over
  // an existing one: RES_E_FILE_NAME_REPEAT) and adds its record; saves no
  // catalogue file. RES_E_NO_INTERFACE in a dictionary.
  virtual int32_t AddImage(const std::u16string& name, const std::u16string& fileName,
                           NrvGDI::Style::CrvImage* image, IrvImageFile** record) = 0;
  // Copies a picture file into the images folder and adds its record; saves
  // no catalogue file. The catalogue and a language dictionary number away a
  // taken name or file name; a language dictionary takes only names of the
  // catalogue, which it reaches through the application's getter. A Genius
  // dictionary makes its folders, keeps names as given and numbers nothing:
  // a taken file name gives RES_E_FILE_ALREADY_EXISTS when it has the
  // source's size and time, else RES_E_FILE_NAME_REPEAT.
  virtual int32_t ImportImage(const std::u16string& name,
                              const std::u16string& sourcePath,
                              const std::u16string& fileName, IrvImageFile** record) = 0;
  virtual int32_t RemoveImage(IrvImageFile* record) = 0;
  // The catalogue's removal cascade: drops the record and its translation
  // in every project language's dictionary (opened through the
  // application's getter), saves the catalogue and each dictionary that held
  // a translation, then deletes their pictures. Checked first:
  // RES_E_INVALID_ARG for an empty name, RES_E_RESOURCE_NOT_EXIST for a name
  // the catalogue does not hold, RES_E_DELETE_TRANSLATION when a translated
  // picture cannot be deleted, RES_E_DELETE_FILE when the catalogue's cannot;
  // then RES_E_OPEN_FILE when a catalogue file is refused, and a failed write
  // raises. On any failure every record, translation and picture stays.
  // In a dictionary: drops the record, saves the dictionary and deletes the
  // picture, no cascade, with the same checks.
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  // The catalogue's rename cascade: renames the record and the translation
  // in every project language's dictionary, and saves together the
  // catalogue and each dictionary that renamed it or had no translation of
  // it; a dictionary that already holds the new name keeps its translation
  // under the old one, unsaved. No stored file is renamed. RES_E_OPEN_FILE
  // when a catalogue file is refused, and a failed write raises: nothing has
  // changed then.
  // In a language dictionary: this dictionary alone, in memory. A Genius
  // dictionary renames nothing: RES_E_NULL_POINTER.
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  // Removes every record as RemoveByName does (the catalogue's cascades
  // included), as one change: one save of every catalogue file it changes,
  // then the deletions. A record under a key no name reaches (empty, or not
  // trimmed) goes with its picture, its translations stay. RES_E_DELETE_FILE
  // when any picture cannot be deleted, RES_E_OPEN_FILE when a catalogue
  // file is refused: nothing has changed then.
  virtual int32_t RemoveAll() = 0;
  virtual IrvImageFile* FindByFileName(const std::u16string& fileName) = 0;
  virtual IrvImageFile* FindByName(const std::u16string& name) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvImageFile* GetAt(int32_t index) = 0;
  // Appends every record in name order; returns 0.
  virtual int32_t GetAll(std::vector<IrvImageFile*>& records) = 0;
  // The images folder, without a trailing separator. Makes Resources/ (for
  // a language dictionary Language/) when it is missing, not the images
  // folder; a Genius dictionary makes its whole chain down to Images/.
  virtual std::u16string GetFolder() = 0;
  // Reads the Images.rvp of the container. A damaged file raises
  // CrvArchiveException.
  virtual int32_t Load() = 0;
  // Writes the container's Images.rvp and nothing else. RES_E_OPEN_FILE as
  // Application.h tells; a failed write raises
  // CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvImageFileManager() = default;
};

class IrvImageFileDictionary : public IrvImageFileManager {
 public:
  // The dictionary's own language record; never release it.
  virtual IrvLanguage* GetLanguage() = 0;

 protected:
  ~IrvImageFileDictionary() = default;
};

// The Genius image dictionaries of one genius name, one per language.
class IrvGusResDicMgr : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // The trimmed genius name.
  virtual std::u16string GetName() = 0;
  // Opens (creating when needed) the dictionary of the language's id, as the
  // application's getters do: a missing Images.rvp is written empty, with
  // its folder, and a damaged one raises CrvArchiveException at the call
  // that first loads it.
  virtual IrvImageFileDictionary* GetDictionary(IrvLanguage* language) = 0;
  // Drops the open dictionary of the language's id, deleting its stored
  // pictures and its Images.rvp as one commit; folders stay. Checked before
  // anything changes: a picture or catalogue that cannot be deleted gives
  // RES_E_DELETE_FILE, another commit under way RES_E_OPEN_FILE, and the
  // dictionary stays open with its records and files. RES_E_NOT_FOUND when
  // no dictionary of the id is open.
  virtual int32_t RemoveDictionary(IrvLanguage* language) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvImageFileDictionary* GetAt(int32_t index) = 0;
  // RemoveDictionary for every open dictionary, as one commit: all of them
  // go, or none (then the code RemoveDictionary would give); 0 when done.
  virtual int32_t RemoveAll() = 0;

 protected:
  ~IrvGusResDicMgr() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_IMAGES_H_
