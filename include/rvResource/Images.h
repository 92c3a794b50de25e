// Images: image records, the project's image catalogue, the per-language
// image dictionaries and the Genius image groups.
//
// The catalogue is the master list: an image is found through the current
// language's dictionary first and the catalogue second (the application's
// FindImageFile). Files copied into the images folders change at once;
// catalogue files change only on Save and in the cascades of the catalogue's
// Rename and RemoveByName. Record pointers are borrowed from their container.
//
// No symbolic link is followed out of the project folder: an images folder
// or catalogue file that resolves outside it is refused (RES_E_FILE_COPY for
// an import, RES_E_IMAGE_SAVE for AddImage, RES_E_DELETE_FILE for a removal,
// RES_E_OPEN_FILE for Load and Save). A stored file that is itself a link is
// removed as a link; what it points at stays.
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
  // Stores the trimmed name (RES_E_RESOURCE_NAME when it is invalid). Does
  // not re-key the container: use the container's Rename.
  virtual int32_t SetName(const std::u16string& name) = 0;
  virtual std::u16string GetFileName() = 0;
  // Renames the stored file inside its folder, keeping its extension.
  // RES_E_FILE_RENAME where a link leads the folder or the file out of the
  // project.
  virtual int32_t RenameFile(const std::u16string& fileName) = 0;
  // The container's folder, a separator and the file name; empty when the
  // stored name names no file inside the folder (a catalogue file can hold
  // such a name) or the file resolves outside the project through a link.
  virtual std::u16string GetFilePath() = 0;
  // The picture, made on the first call; owned by the record.
  virtual NrvGDI::Style::CrvImage* GetImage() = 0;

 protected:
  ~IrvImageFile() = default;
};

class IrvImageFileManager : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // Writes a picture object into the images folder and adds its record.
  virtual int32_t AddImage(const std::u16string& name, const std::u16string& fileName,
                           NrvGDI::Style::CrvImage* image, IrvImageFile** record) = 0;
  // Copies a picture file into the images folder (numbering away a taken
  // name or file name) and adds its record.
  virtual int32_t ImportImage(const std::u16string& name,
                              const std::u16string& sourcePath,
                              const std::u16string& fileName, IrvImageFile** record) = 0;
  virtual int32_t RemoveImage(IrvImageFile* record) = 0;
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  virtual int32_t RemoveAll() = 0;
  virtual IrvImageFile* FindByFileName(const std::u16string& fileName) = 0;
  virtual IrvImageFile* FindByName(const std::u16string& name) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvImageFile* GetAt(int32_t index) = 0;
  // Appends every record in name order; returns 0.
  virtual int32_t GetAll(std::vector<IrvImageFile*>& records) = 0;
  // The images folder, without a trailing separator.
  virtual std::u16string GetFolder() = 0;
  virtual int32_t Load() = 0;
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
  // Opens (creating when needed) the dictionary of the language's id.
  virtual IrvImageFileDictionary* GetDictionary(IrvLanguage* language) = 0;
  // Empties and drops the open dictionary of the language's id.
  virtual int32_t RemoveDictionary(IrvLanguage* language) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvImageFileDictionary* GetAt(int32_t index) = 0;
  virtual int32_t RemoveAll() = 0;

 protected:
  ~IrvGusResDicMgr() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_IMAGES_H_
