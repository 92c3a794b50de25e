// CrvImageFile: one image resource, a resource name and the name of the file
// that holds the picture inside its container's images folder.
//
// The container (image catalogue, language image dictionary or Genius image
// dictionary) owns the record; the record borrows the container to build its
// path. Deleting a record deletes its picture object, never its file.
//
// Compact, because a catalogue holds a million of them: in a record map the
// record reads its name and file name from its entry there (RecordText),
// the object itself comes from a pool of its size, and the picture object
// GetImage makes is kept beside the records, not in them. Thread use: as
// its container.
//
// Archive form: int32 marker 1, string name, string file name. A marker of 0
// reads nothing more.
#ifndef RVRESOURCE_IMAGES_CRV_IMAGE_FILE_H_
#define RVRESOURCE_IMAGES_CRV_IMAGE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/RecordText.h"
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

  // The sized delete below is the matching one: records of another size
  // (a derived class) go back to the heap through it.
  static void* operator new(std::size_t size);  // NOLINT(cert-dcl54-cpp)
  static void operator delete(void* block, std::size_t size) noexcept;

  void Serialize(NrvCore::CrvArchive& archive);
  // The folder, a separator and the file name as stored, whatever it names:
  // for the removals, which check the name before they use the path.
  std::u16string StoredFilePath();
  // The folder of the project the container belongs to ("" when none).
  std::u16string ProjectFolder();
  // The name and the file name, where the record map finds them.
  NrvCore::internal::RecordText& Text() { return m_text; }

 private:
  std::u16string_view FileNameView() const { return m_text.Payload(); }

  NrvResource::IrvImageFileManager* m_manager;
  // The name; the file name is the payload.
  NrvCore::internal::RecordText m_text;
};

#endif  // RVRESOURCE_IMAGES_CRV_IMAGE_FILE_H_
