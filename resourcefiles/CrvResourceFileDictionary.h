// CrvResourceFileDictionary: the translated resource files of one project
// language, kept in Language/<id>/Files.rvp with the files in
// Language/<id>/Files and its category folders.
//
// A catalogue in every respect, with four differences: it belongs to one
// language, whose id names its folders and file; it accepts only names the
// project's catalogue holds; its removals and renames affect itself alone;
// and its file begins with the language record. Both views of the object
// reach the same code. A stored language record of another id (a copied
// language folder) does not change the language: the dictionary keeps its
// own id and name, and with them its folders and file.
//
// Files.rvp of a language: int32 marker 1, the language record, then the
// catalogue body.
#ifndef RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_DICTIONARY_H_
#define RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_DICTIONARY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "resourcefiles/CrvResourceFileManager.h"
#include "rvResource/ResourceFiles.h"

class CrvResourceFileDictionary : public NrvResource::IrvResourceFileDictionary,
                                  public CrvResourceFileManager {
 public:
  // Borrows the context of the application that owns the dictionary, which
  // outlives it. Copies the language's name and id; keeps no pointer to it.
  CrvResourceFileDictionary(NrvCore::internal::CatalogueContext& context,
                            NrvResource::IrvLanguage* language);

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
  NrvResource::IrvLanguage* GetLanguage() override;
  // The id of the dictionary's own language record, without a virtual call.
  int32_t LanguageId() { return m_language.GetId(); }

  ~CrvResourceFileDictionary() override;
  std::u16string GetCatalogueFilePath() override;
  void Serialize(NrvCore::CrvArchive& archive) override;

 protected:
  std::u16string CatalogueFileToRead() override;
  std::u16string FolderPath(int32_t type) override;

 private:
  CrvLanguage m_language;
};

#endif  // RVRESOURCE_RESOURCEFILES_CRV_RESOURCE_FILE_DICTIONARY_H_
