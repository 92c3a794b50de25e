// CrvResourceApplication: the concrete resource application.
//
// Hosts reach the operations that are not part of IrvResourceApplication by
// converting the interface pointer they were given:
//
//   auto* concrete = static_cast<CrvResourceApplication*>(app);
//   std::u16string resources = concrete->GetResourcesFolder();
//
// An application made for an owner object has no project folder: its folder
// getters return an empty string, its manager and dictionary getters and its
// finds return null, TranslateString returns the text and RemoveGenius
// returns RES_E_INVALID_ARG.
//
// The getters the host calls make what they hand out: the folders of the
// object and, when its file is missing, the file written empty; they raise
// as Application.h tells. The lookups (TranslateString and the finds) only
// read: they create no folder and no file and never raise. A catalogue they
// open without a file, or with one that cannot be read or is damaged,
// answers as empty, and the host's first getter call for it still makes its
// folders and file.
#ifndef RVRESOURCE_RESOURCE_APPLICATION_H_
#define RVRESOURCE_RESOURCE_APPLICATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rvResource/Application.h"
#include "rvResource/Export.h"

class CrvStringDictionary;
namespace NrvCore {
namespace internal {
class ProjectCommit;
}  // namespace internal
}  // namespace NrvCore
namespace NrvResource {
namespace internal {
class ApplicationContext;
struct OwnedCatalogues;
}  // namespace internal
}  // namespace NrvResource

/// The resource application of one project (or of one owner object): the
/// implementation of IrvResourceApplication that the resource service makes,
/// with the folder getters and the parts of removing a language besides.
/// Owned by whoever created it, who ends it with Release; it owns its
/// managers, dictionaries and Genius managers and borrows the project object.
/// Not safe for use by several threads at once.
class RVRESOURCE_EXPORT CrvResourceApplication
    : public NrvResource::IrvResourceApplication {
 public:
  /// Records both pointers (borrowed; either may be null); touches no folder
  /// and no file. Hosts get applications from IrvResourceService instead.
  CrvResourceApplication(NrvCore::IrvProject* project, void* owner);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  /// Releases the managers, then the dictionaries, then the Genius managers,
  /// without saving anything, and destroys the application: changes not saved
  /// are lost. Writes and deletes no file. Returns 0.
  int32_t Release() override;
  NrvCore::IrvProject* GetProject() override;
  void* GetOwner() override;
  NrvResource::IrvLanguageManager* GetLanguageManager() override;
  NrvResource::IrvImageFileManager* GetImageFileManager() override;
  NrvResource::IrvResourceFileManager* GetResourceFileManager() override;
  NrvResource::IrvStringManager* GetStringManager() override;
  NrvResource::IrvImageFileDictionary* GetGeniusImageDictionary(
      const std::u16string& geniusName, NrvResource::IrvLanguage* language) override;
  NrvResource::IrvImageFileDictionary* GetImageFileDictionary(
      NrvResource::IrvLanguage* language) override;
  NrvResource::IrvResourceFileDictionary* GetResourceFileDictionary(
      NrvResource::IrvLanguage* language) override;
  NrvResource::IrvStringDictionary* GetStringDictionary(
      NrvResource::IrvLanguage* language) override;
  NrvResource::IrvLanguage* GetCurrentLanguage() override;
  void SetCurrentLanguage(NrvResource::IrvLanguage* language) override;
  NrvResource::IrvImageFile* FindGeniusImageFile(
      const std::u16string& geniusName, const std::u16string& imageName) override;
  NrvResource::IrvImageFile* FindImageFile(const std::u16string& name) override;
  NrvResource::IrvResourceFile* FindResourceFile(const std::u16string& name) override;
  std::u16string TranslateString(const std::u16string& text) override;
  int32_t RemoveGenius(const std::u16string& geniusName) override;

  /// What Release does: releases everything the application owns, saving
  /// nothing; the project object is not released.
  virtual ~CrvResourceApplication();
  /// Not copyable: the application owns its catalogue objects.
  CrvResourceApplication(const CrvResourceApplication&) = delete;
  /// Not assignable, for the same reason.
  CrvResourceApplication& operator=(const CrvResourceApplication&) = delete;

  /// The project folder followed by "Resources" and a separator; the folder
  /// is created when missing, at every call (not through a link out of the
  /// project; a folder that cannot be made shows in the operation that needs
  /// it). Empty without a project folder.
  std::u16string GetResourcesFolder();
  /// The same for "Language".
  std::u16string GetLanguageFolder();
  /// The same for "Genius".
  std::u16string GetGeniusFolder();
  /// The project folder followed by "Resources" and a separator, naming the
  /// folder without creating it: what loads and lookups build on. Empty
  /// without a project folder.
  std::u16string ResourcesFolderPath();
  /// The same for "Language".
  std::u16string LanguageFolderPath();
  /// The same for "Genius".
  std::u16string GeniusFolderPath();
  /// The Genius manager of the trimmed name, made on first request and owned
  /// by the application (borrowed); `Genius/` and `Genius/<name>/` are
  /// created when missing, at every call. Null for a name that cannot be a
  /// folder name (no valid resource name, "." or "..") and without a project
  /// folder.
  NrvResource::IrvGusResDicMgr* GetGeniusManager(const std::u16string& geniusName);
  /// The open string dictionary of the language's id, or one opened by a
  /// load alone, which creates nothing and never raises; owned by the
  /// application. Null without a project or language. What RemoveString
  /// and RemoveUnreferenced change.
  CrvStringDictionary* StringDictionaryToChange(NrvResource::IrvLanguage* language);
  /// The first of the three parts of removing a language, which the language
  /// manager runs in this order. Each adds to commit the deletion of the
  /// catalogue files of the language's id and of the stored files they name,
  /// whether or not the dictionary is open (one that is not is read by a load
  /// alone, which creates nothing), and appends to folders, deepest first,
  /// the folders that may be left empty once the commit is done; what lies
  /// behind a link out of the project is left out. None changes anything
  /// else. This one adds `Language/<id>/StringDictionary.rvp` alone (its
  /// records name no stored file): it reads nothing, appends no folder and
  /// returns 0; while a CrvResourceBatch is open it adds nothing and returns
  /// RES_E_INVALID_ARG, so that no language is removed inside a batch.
  int32_t RemoveStringDictionary(NrvResource::IrvLanguage* language,
                                 NrvCore::internal::ProjectCommit& commit,
                                 std::vector<std::u16string>& folders);
  /// The second part: `Language/<id>/Images.rvp` and the pictures it names,
  /// and every `Genius/<name>/<id>` on disk with its Images.rvp and pictures;
  /// appends `Language/<id>/Images` and the Genius folders. RES_E_OPEN_FILE
  /// when one of these catalogue files cannot be read.
  int32_t RemoveImageFileDictionary(NrvResource::IrvLanguage* language,
                                    NrvCore::internal::ProjectCommit& commit,
                                    std::vector<std::u16string>& folders);
  /// The third part: `Language/<id>/Files.rvp` and the stored files it
  /// names; appends the category folders and `Language/<id>/Files`.
  /// RES_E_OPEN_FILE when Files.rvp cannot be read.
  int32_t RemoveResourceFileDictionary(NrvResource::IrvLanguage* language,
                                       NrvCore::internal::ProjectCommit& commit,
                                       std::vector<std::u16string>& folders);
  /// Releases the open dictionaries of the language's id, the Genius ones
  /// included, without saving and without touching any file: what removing
  /// the language does once its commit is done. Their pointers become
  /// invalid.
  void ForgetDictionaries(NrvResource::IrvLanguage* language);

 private:
  friend class NrvResource::internal::ApplicationContext;

  bool HasProjectFolder();
  // Language/<id> of the language's id, named without making any folder.
  std::u16string LanguageIdFolderPath(NrvResource::IrvLanguage* language);
  // Language/ and Language/<id> of the language's id, made where missing.
  void MakeLanguageFolders(NrvResource::IrvLanguage* language);
  std::u16string TopFolderPath(const char16_t* word);
  std::u16string TopFolder(const char16_t* word);
  // The manager of the trimmed name for a lookup: the open one, else one
  // listed now (touching no file) when the name can be a folder name and the
  // project has a folder; null otherwise.
  NrvResource::IrvGusResDicMgr* FindGeniusManager(const std::u16string& geniusName);

  NrvCore::IrvProject* m_project;
  void* m_owner;
  NrvResource::IrvLanguage* m_currentLanguage = nullptr;
  // What the catalogues are given instead of the application; declared
  // before them so that it outlives them.
  std::unique_ptr<NrvResource::internal::ApplicationContext> m_context;
  // Every catalogue object the application owns; destroying it releases
  // them in the order Release() tells.
  std::unique_ptr<NrvResource::internal::OwnedCatalogues> m_catalogues;
};

#endif  // RVRESOURCE_RESOURCE_APPLICATION_H_
