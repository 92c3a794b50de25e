// CrvImageFileManager: the project's image catalogue, kept in
// Resources/Images.rvp with the pictures in Resources/Images.
//
// The catalogue is the master list: renaming or removing an image here is
// carried into every language's image dictionary, which is saved at once.
// Imports copy into the images folder at once; the catalogue file changes
// only on Save. The class is also the base of the language image dictionary:
// every internal call goes through the virtual operations, so that inside a
// dictionary the dictionary's overrides take effect.
//
// Images.rvp: int32 marker 1, int32 count, count image records in name order.
#ifndef RVRESOURCE_IMAGES_CRV_IMAGE_FILE_MANAGER_H_
#define RVRESOURCE_IMAGES_CRV_IMAGE_FILE_MANAGER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/RecordCatalogue.h"
#include "images/CrvImageFile.h"
#include "rvResource/Archive.h"
#include "rvResource/Images.h"

class CrvImageFileManager : public NrvResource::IrvImageFileManager {
 public:
  // Borrows the context of the application that owns the catalogue, which
  // outlives it. Touches no file.
  explicit CrvImageFileManager(NrvCore::internal::CatalogueContext& context);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  int32_t AddImage(const std::u16string& name, const std::u16string& fileName,
                   NrvGDI::Style::CrvImage* image,
                   NrvResource::IrvImageFile** record) override;
  int32_t ImportImage(const std::u16string& name, const std::u16string& sourcePath,
                      const std::u16string& fileName,
                      NrvResource::IrvImageFile** record) override;
  int32_t RemoveImage(NrvResource::IrvImageFile* record) override;
  int32_t RemoveByName(const std::u16string& name) override;
  int32_t Rename(const std::u16string& oldName, const std::u16string& newName) override;
  int32_t RemoveAll() override;
  NrvResource::IrvImageFile* FindByFileName(const std::u16string& fileName) override;
  NrvResource::IrvImageFile* FindByName(const std::u16string& name) override;
  int32_t GetCount() override;
  NrvResource::IrvImageFile* GetAt(int32_t index) override;
  int32_t GetAll(std::vector<NrvResource::IrvImageFile*>& records) override;
  std::u16string GetFolder() override;
  int32_t Load() override;
  int32_t Save() override;

  virtual ~CrvImageFileManager();
  // The Resources folder followed by "Images.rvp".
  virtual std::u16string GetCatalogueFilePath();
  // How the last load of the catalogue file ended.
  const NrvCore::internal::CatalogueFileState& FileState() const { return m_fileState; }
  // Reads or writes the catalogue body.
  virtual void Serialize(NrvCore::CrvArchive& archive);

  // The records, for the changes that reach several catalogues as one.
  NrvCore::internal::RecordMap<CrvImageFile>& Records() { return m_records; }
  // Adds this catalogue's new version, written from memory when commit
  // runs, to commit.
  void SaveWith(NrvCore::internal::ProjectCommit& commit);
  // True while a host holds a batch open on the application: a stored
  // file's move (RenameFile) cannot join one and is refused then.
  bool InBatch() { return m_context.OpenBatch() != nullptr; }

 protected:
  // The file GetCatalogueFilePath names, named without making any folder:
  // Load reads it, and a load creates nothing.
  virtual std::u16string CatalogueFileToRead();
  // The folder GetFolder names, named without making any folder.
  virtual std::u16string FolderPath();

  // Removes the records under the given keys with their stored files, and
  // with them their translations where asked, as one commit.
  int32_t RemoveKeys(const std::vector<NrvCore::internal::RemovalKey>& keys);
  // Removes the record of the trimmed name with its stored file, saving
  // this container; no cascade.
  int32_t RemoveRecord(const std::u16string& name);
  void Clear();
  // Rename without the cascade, in memory only: checks both trimmed names
  // against this container's records and re-keys the record.
  int32_t RenameRecord(const std::u16string& oldName, const std::u16string& newName);

  NrvCore::internal::CatalogueContext& m_context;
  // How the last load of the catalogue file ended and what it saw.
  NrvCore::internal::CatalogueFileState m_fileState;
  NrvCore::internal::RecordMap<CrvImageFile> m_records;
};

#endif  // RVRESOURCE_IMAGES_CRV_IMAGE_FILE_MANAGER_H_
