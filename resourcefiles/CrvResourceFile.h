// CrvResourceFile: one resource file, a resource name, a category and the
// name of the stored copy inside its holder's folder of that category.
//
// The holder (the file catalogue or a language's file dictionary) owns the
// record; the record asks the holder for its category folder whenever it
// needs a path. Deleting a record never touches the stored file.
//
// Compact, because a catalogue holds a million of them: in a record map the
// record reads its name, type and file name from its entry there
// (RecordText), and the object itself comes from a pool of its size. Thread
// use: as its holder.
//
// Archive form: int32 marker 1, byte type (low 8 bits), string name, string
// file name. A marker of 0 reads nothing more.
#ifndef RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_H_
#define RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/RecordText.h"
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

  // The sized delete below is the matching one: records of another size
  // (a derived class) go back to the heap through it.
  static void* operator new(std::size_t size);  // NOLINT(cert-dcl54-cpp)
  static void operator delete(void* block, std::size_t size) noexcept;

  void Serialize(NrvCore::CrvArchive& archive);
  // The category folder, a separator and the file name as stored, whatever
  // it names: for the removals, which check the name before they use it.
  std::u16string StoredFilePath();
  // The folder of the project the holder belongs to ("" when none).
  std::u16string ProjectFolder();
  // The name, type and file name, where the record map finds them.
  NrvCore::internal::RecordText& Text() { return m_text; }

 private:
  std::u16string_view FileNameView() const;
  // Gives the record these fields, keeping its name.
  void SetFields(int32_t type, std::u16string_view fileName);

  NrvResource::IrvResourceFileManager* m_manager;
  // The name; the payload is the type (two code units), then the file name.
  NrvCore::internal::RecordText m_text;
};

#endif  // RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_H_
