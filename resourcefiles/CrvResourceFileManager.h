// CrvResourceFileManager: the project's resource file catalogue, kept in
// Resources/Files.rvp with the files in Resources/Files and its category
// folders Audios, Videos, Documents and Other.
//
// Removing a resource removes its translation in every language and saves
// the dictionaries it changed; renaming one renames it in every language
// without saving them. Imports copy at once; the catalogue file changes only
// on Save. The class is also the base of the language file dictionary:
// every internal call goes through the virtual operations.
//
// Files.rvp: int32 marker 1, int32 count, count file records in name order.
#ifndef RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_MANAGER_H_
#define RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_MANAGER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/RecordCatalogue.h"
#include "resourcefiles/CrvResourceFile.h"
#include "rvResource/Archive.h"
#include "rvResource/ResourceFiles.h"

class CrvResourceFileManager : public NrvResource::IrvResourceFileManager {
 public:
  // Borrows the context of the application that owns the catalogue, which
  // outlives it. Touches no file.
  explicit CrvResourceFileManager(NrvCore::internal::CatalogueContext& context);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  int32_t ImportFile(const std::u16string& name, int32_t type,
                     const std::u16string& sourcePath, const std::u16string& fileName,
                     NrvResource::IrvResourceFile** record) override;
  int32_t RemoveFile(NrvResource::IrvResourceFile* record) override;
  int32_t RemoveByName(const std::u16string& name) override;
  int32_t Rename(const std::u16string& oldName, const std::u16string& newName) override;
  int32_t RemoveAll() override;
  NrvResource::IrvResourceFile* FindByFileName(const std::u16string& fileName) override;
  NrvResource::IrvResourceFile* FindByName(const std::u16string& name) override;
  int32_t GetCount() override;
  NrvResource::IrvResourceFile* GetAt(int32_t index) override;
  int32_t GetByType(int32_t mask,
                    std::vector<NrvResource::IrvResourceFile*>& records) override;
  std::u16string GetFolder(int32_t type) override;
  int32_t Load() override;
  int32_t Save() override;

  virtual ~CrvResourceFileManager();
  // The Resources folder followed by "Files.rvp".
  virtual std::u16string GetCatalogueFilePath();
  // How the last load of the catalogue file ended.
  const NrvCore::internal::CatalogueFileState& FileState() const { return m_fileState; }
  // Reads or writes the catalogue body.
  virtual void Serialize(NrvCore::CrvArchive& archive);

  // The records, for the changes that reach several catalogues as one.
  NrvCore::internal::RecordMap<CrvResourceFile>& Records() { return m_records; }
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
  virtual std::u16string FolderPath(int32_t type);

  // The files folder with the suffix of the category (none for other types).
  static std::u16string CategoryFolder(const std::u16string& filesFolder, int32_t type);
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
  NrvCore::internal::RecordMap<CrvResourceFile> m_records;
};

#endif  // RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_MANAGER_H_
