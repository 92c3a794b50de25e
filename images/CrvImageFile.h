// CrvImageFile: one image resource, a resource name and the name of the file
// that holds the picture inside its container's images folder.
//
// The container (image catalogue, language image dictionary or Genius image
// dictionary) owns the record; the record borrows the container to build its
// path. Deleting a record deletes its picture object, never its file.
//
// Archive form: int32 marker 1, string name, string file name. A marker of 0
// reads nothing more.
#ifndef RVRESOURCE_IMAGES_CRV_IMAGE_FILE_H_
#define RVRESOURCE_IMAGES_CRV_IMAGE_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "rvResource/Archive.h"
#include "rvResource/Images.h"
#include "rvResource/host/Image.h"

class CrvImageFile : public NrvResource::IrvImageFile {
 public:
  // Stores the three unchanged: no trimming, no checks.
  CrvImageFile(NrvResource::IrvImageFileManager* manager, const std::u16string& name,
               const std::u16string& fileName);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvImageFileManager* GetManager() override;
  std::u16string GetName() override;
  int32_t SetName(const std::u16string& name) override;
  std::u16string GetFileName() override;
  int32_t RenameFile(const std::u16string& fileName) override;
  std::u16string GetFilePath() override;
  NrvGDI::Style::CrvImage* GetImage() override;

  virtual ~CrvImageFile();

  void Serialize(NrvCore::CrvArchive& archive);
  // The folder, a separator and the file name as stored, whatever it names:
  // for the removals, which check the name before they use the path.
  std::u16string StoredFilePath();
  // The folder of the project the container belongs to ("" when none).
  std::u16string ProjectFolder();

 private:
  NrvResource::IrvImageFileManager* m_manager;
  std::u16string m_name;
  std::u16string m_fileName;
  std::unique_ptr<NrvGDI::Style::CrvImage> m_image;
};

#endif  // RVRESOURCE_IMAGES_CRV_IMAGE_FILE_H_
