// CrvImageFileDictionary: the translated images of one project language,
// kept in Language/<id>/Images.rvp with the pictures in Language/<id>/Images.
//
// A catalogue with its own folder and file, subordinate to the project's
// image catalogue: an image can be translated only when the catalogue holds
// an image of that name, and renames and removals are driven from the
// catalogue. Both views of the object, the dictionary interface and the
// catalogue base, reach the same code. A stored language record of another
// id (a copied language folder) does not change the language: the
// dictionary keeps its own id and name, and with them its folder and file.
//
// Images.rvp of a language: int32 marker 1, the language record, then the
// catalogue body.
#ifndef RVRESOURCE_IMAGES_CRV_IMAGE_FILE_DICTIONARY_H_
#define RVRESOURCE_IMAGES_CRV_IMAGE_FILE_DICTIONARY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "images/CrvImageFileManager.h"
#include "language/CrvLanguage.h"
#include "rvResource/Images.h"

class CrvImageFileDictionary : public NrvResource::IrvImageFileDictionary,
                               public CrvImageFileManager {
 public:
  // Borrows the context of the application that owns the dictionary, which
  // outlives it. Copies the language's name and id; keeps no pointer to it.
  CrvImageFileDictionary(NrvCore::internal::CatalogueContext& context,
                         NrvResource::IrvLanguage* language);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  NrvResource::IrvResourceApplication* GetApplication() override;
  // Not supported: RES_E_NO_INTERFACE.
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
  NrvResource::IrvLanguage* GetLanguage() override;
  // The id of the dictionary's own language record, without a virtual call.
  int32_t LanguageId() { return m_language.GetId(); }

  ~CrvImageFileDictionary() override;
  std::u16string GetCatalogueFilePath() override;
  void Serialize(NrvCore::CrvArchive& archive) override;

 protected:
  std::u16string CatalogueFileToRead() override;
  std::u16string FolderPath() override;

 private:
  CrvLanguage m_language;
};

#endif  // RVRESOURCE_IMAGES_CRV_IMAGE_FILE_DICTIONARY_H_
