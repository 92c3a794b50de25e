// CrvGusImageResDictionary: the images of one genius in one language, kept
// in Genius/<name>/<id>/Images.rvp with the pictures beside it in Images.
//
// It stands alone: it does not depend on the image catalogue, keeps its
// records in a plain list (names may repeat; the name operations find the
// first), and supports only importing, finding and removing images. Names
// are found through a hash index of the first record of each name, which
// follows every import, removal, load and a record's SetName: a lookup costs
// the same whatever the number of records, copies no name and touches no
// file. A
// stored language record of another id (a copied folder) does not change
// the language: the dictionary keeps its own id and name, and with them its
// folders and file. Load creates nothing; GetFolder and Save make the
// folders they name. RemoveByName, RemoveImage and RemoveAll save the
// dictionary with the deletion of the pictures, as one commit: when a
// picture cannot be deleted or the save is refused they return its code
// (RES_E_DELETE_FILE, RES_E_OPEN_FILE) and records and files all stay.
//
// Images.rvp of a genius: int32 marker 1, the language record, int32 count,
// count image records in list order (no catalogue marker).
#ifndef RVRESOURCE_IMAGES_CRV_GUS_IMAGE_RES_DICTIONARY_H_
#define RVRESOURCE_IMAGES_CRV_GUS_IMAGE_RES_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "images/CrvGusImageFile.h"
#include "images/FirstOfNameIndex.h"
#include "language/CrvLanguage.h"
#include "rvResource/Archive.h"
#include "rvResource/Images.h"

class CrvGusResDicMgr;

class CrvGusImageResDictionary : public NrvResource::IrvImageFileDictionary {
 public:
  // Borrows the context of the application and the Genius manager that owns
  // the dictionary; both outlive it. Copies the language's name and id;
  // keeps no pointer to it.
  CrvGusImageResDictionary(NrvCore::internal::CatalogueContext& context,
                           CrvGusResDicMgr* manager, NrvResource::IrvLanguage* language);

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
  // Not supported: RES_E_NULL_POINTER.
  int32_t Rename(const std::u16string& oldName, const std::u16string& newName) override;
  int32_t RemoveAll() override;
  NrvResource::IrvImageFile* FindByFileName(const std::u16string& fileName) override;
  NrvResource::IrvImageFile* FindByName(const std::u16string& name) override;
  int32_t GetCount() override;
  NrvResource::IrvImageFile* GetAt(int32_t index) override;
  // Replaces the vector's content by the list; returns 0.
  int32_t GetAll(std::vector<NrvResource::IrvImageFile*>& records) override;
  // Genius folder, a further separator, name/id/Images; created when missing.
  std::u16string GetFolder() override;
  int32_t Load() override;
  int32_t Save() override;
  NrvResource::IrvLanguage* GetLanguage() override;

  virtual ~CrvGusImageResDictionary();

  // Genius/<name>/<id>/Images.rvp, creating the language folder when missing.
  std::u16string GetCatalogueFilePath();
  void Serialize(NrvCore::CrvArchive& archive);
  // The id of the dictionary's own language record, without a virtual call.
  int32_t LanguageId() { return m_language.GetId(); }
  // How the last load of the catalogue file ended.
  const NrvCore::internal::CatalogueFileState& FileState() const { return m_fileState; }
  // Adds to commit the deletion of the pictures the records name and of the
  // catalogue file; appends the Images and language folders, deepest first.
  // Names them without making any folder; changes nothing.
  void DeleteWith(NrvCore::internal::ProjectCommit& commit,
                  std::vector<std::u16string>& folders);
  // Adds the save of this dictionary to commit.
  void SaveWith(NrvCore::internal::ProjectCommit& commit);
  // The first record in list order whose name is exactly name, or null:
  // FindByName without the trimming.
  CrvGusImageFile* FindNamed(std::u16string_view name) {
    return m_names.Find(name, m_records);
  }
  // Gives record its new name and keeps the index in step; record's SetName
  // calls it. REQUIRES: record is one of this dictionary's.
  void Renamed(CrvGusImageFile& record, std::u16string name);

 private:
  // Removes the record at index with its picture as one commit, the
  // dictionary saved without it.
  int32_t RemoveAt(size_t index);
  // Genius/<name>/<id>, named without making any folder.
  std::u16string LanguageFolderPath();
  // Genius/<name>/<id>/Images, named without making any folder.
  std::u16string ImagesFolderPath();

  NrvCore::internal::CatalogueContext& m_context;
  CrvGusResDicMgr* m_manager;
  CrvLanguage m_language;
  std::vector<std::unique_ptr<CrvGusImageFile>> m_records;
  // The first record of each name in m_records.
  NrvResource::internal::FirstOfNameIndex<CrvGusImageFile> m_names;
  // How the last load of the catalogue file ended and what it saw.
  NrvCore::internal::CatalogueFileState m_fileState;
};

#endif  // RVRESOURCE_IMAGES_CRV_GUS_IMAGE_RES_DICTIONARY_H_
