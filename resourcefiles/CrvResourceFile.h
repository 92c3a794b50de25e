// CrvResourceFile: one resource file, a resource name, a category and the
// name of the stored copy inside its holder's folder of that category.
//
// The holder (the file catalogue or a language's file dictionary) owns the
// record; the record asks the holder for its category folder whenever it
// needs a path. Deleting a record never touches the stored file.
//
// Archive form: int32 marker 1, byte type (low 8 bits), string name, string
// file name. A marker of 0 reads nothing more.
#ifndef RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_H_
#define RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_H_

#include <cstdint>
#include <string>

#include "rvResource/Archive.h"
#include "rvResource/ResourceFiles.h"

class CrvResourceFile : public NrvResource::IrvResourceFile {
 public:
  // Stores the four as given: no trimming, no checks.
  CrvResourceFile(NrvResource::IrvResourceFileManager* manager, int32_t type,
                  const std::u16string& name, const std::u16string& fileName);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceFileManager* GetManager() override;
  std::u16string GetName() override;
  int32_t GetType() override;
  int32_t SetName(const std::u16string& name) override;
  std::u16string GetFileName() override;
  int32_t RenameFile(const std::u16string& fileName) override;
  std::u16string GetFilePath() override;

  virtual ~CrvResourceFile();

  void Serialize(NrvCore::CrvArchive& archive);
  // The category folder, a separator and the file name as stored, whatever
  // it names: for the removals, which check the name before they use it.
  std::u16string StoredFilePath();
  // The folder of the project the holder belongs to ("" when none).
  std::u16string ProjectFolder();

 private:
  NrvResource::IrvResourceFileManager* m_manager;
  int32_t m_type;
  std::u16string m_name;
  std::u16string m_fileName;
};

#endif  // RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_H_
