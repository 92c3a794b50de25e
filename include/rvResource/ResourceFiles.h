// Resource files: records with categories, the project's categorised file
// catalogue and the per-language file dictionaries.
//
// Files are kept by category (RES_FILE_AUDIO, _VIDEO, _DOCUMENT, _OTHER, or
// RES_FILE_ALL for the files folder itself). A name is found through the
// current language's dictionary first and the catalogue second (the
// application's FindResourceFile). Record pointers are borrowed.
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
  virtual int32_t SetName(const std::u16string& name) = 0;
  virtual std::u16string GetFileName() = 0;
  // Renames the stored file inside its category folder, keeping its extension.
  // RES_E_FILE_RENAME where a link leads the folder or the file out of the
  // project.
  virtual int32_t RenameFile(const std::u16string& fileName) = 0;
  // The holder's folder of the category, a separator and the file name;
  // empty when the stored name names no file inside the folder (a catalogue
  // file can hold such a name) or the file resolves outside the project
  // through a link.
  virtual std::u16string GetFilePath() = 0;

 protected:
  ~IrvResourceFile() = default;
};

class IrvResourceFileManager : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  virtual int32_t ImportFile(const std::u16string& name, int32_t type,
                             const std::u16string& sourcePath,
                             const std::u16string& fileName,
                             IrvResourceFile** record) = 0;
  virtual int32_t RemoveFile(IrvResourceFile* record) = 0;
  virtual int32_t RemoveByName(const std::u16string& name) = 0;
  virtual int32_t Rename(const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  virtual int32_t RemoveAll() = 0;
  virtual IrvResourceFile* FindByFileName(const std::u16string& fileName) = 0;
  virtual IrvResourceFile* FindByName(const std::u16string& name) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvResourceFile* GetAt(int32_t index) = 0;
  // Appends, in name order, every record whose type shares a bit with mask;
  // returns 0.
  virtual int32_t GetByType(int32_t mask, std::vector<IrvResourceFile*>& records) = 0;
  // The folder of a category, without a trailing separator.
  virtual std::u16string GetFolder(int32_t type) = 0;
  virtual int32_t Load() = 0;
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
