// The resource service and the per-project resource application.
//
// The host gets the service from its service manager and asks it for an
// application per project; the caller owns each application and destroys it
// with Release. The application creates its managers and per-language
// dictionaries on first request, owns them, and resolves names through the
// current language first and the language-neutral catalogues second. Every
// pointer returned by a getter or a find is borrowed.
//
// Every catalogue object (language list, string table, image and file
// catalogues, their per-language dictionaries, Genius dictionaries) keeps one
// file and loads and saves it the same way. Nothing saves by itself, and no
// Release saves anything: only Save, and the cascades below that say so,
// write catalogue files.
//
//   Load empties the object, then reads its file under a shared lock; it
//   writes no file. RES_E_OPEN_FILE when the file is missing or cannot be
//   read (held by someone else's save, no right to read it, not a regular
//   file, or reached through a link that leads out of the project). A damaged
//   file raises NrvCore::CrvArchiveException (kEndOfFile, kReadFailed,
//   kOutOfMemory); what was read before the damage stays in the object.
//
//   Save writes the object's own file and nothing else (but the project's
//   Resources or Language folder, made on the way when missing), through a
//   temporary file renamed over it, so that the file on disk is whole, old
//   or new. It returns RES_E_OPEN_FILE, having written nothing, when the
//   file is held by someone else's save; was changed, made or deleted on
//   disk since this object last loaded or saved it (load again and apply
//   the change again); may not be written by the process, or its folder is
//   missing; leads out of the project through a symbolic link; or the
//   object's last load found the file but could not read it (its saves stay
//   refused until a Load succeeds). The first Save after a load that raised
//   keeps the damaged file as "<file>.damaged" (".damaged1", ... when taken;
//   RES_E_OPEN_FILE when no copy can be made). A failed write raises
//   CrvArchiveException(kWriteFailed) naming the system's reason, whose
//   errno GetSystemError() gives; the previous file stays intact.
//
// The getters make what they hand out: the object's folders and, when its
// file is missing, the file written empty; otherwise they load the file. A
// load that was refused (the file held by someone else, or not readable) is
// tried again at the getter's next call; until one succeeds the object holds
// nothing of the file and its saves are refused. A getter raises what its
// load or that empty save raises, the damage of a file only at the call that
// first loads it: the object is kept, later calls return it, and its own
// Load raises again while the file stays damaged. Operations that reach
// other catalogues through these getters (the cascades, SetTranslation, a
// dictionary's import) can raise in the same way.
//
// The lookups (TranslateString, FindImageFile, FindResourceFile,
// FindGeniusImageFile) only read: they create no folder, write no file and
// never raise. A catalogue without a file, or whose file cannot be read or
// is damaged, answers as empty, so that texts stay untranslated and names
// fall back as they would without it; a read-only project answers them all.
//
// Example:
//
//   rvf_InitializeResource();
//   NrvCore::IrvUnknown* unknown = nullptr;
//   rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
//                                       &unknown);
//   void* object = nullptr;
//   unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object);
//   auto* service = static_cast<NrvResource::IrvResourceService*>(object);
//
//   NrvCore::CrvFolderProject project(u"/srv/hmi/plant1/");
//   NrvResource::IrvResourceApplication* app = nullptr;
//   service->CreateApplicationForProject(&project, &app);
//   std::u16string text = app->TranslateString(u"Pump on");
//   app->Release();
#ifndef RVRESOURCE_APPLICATION_H_
#define RVRESOURCE_APPLICATION_H_

#include <cstdint>
#include <string>

#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

class IrvResourceApplication : public NrvCore::IrvUnknown {
 public:
  // Null for an application made for an owner object.
  virtual NrvCore::IrvProject* GetProject() = 0;
  // Null for an application made for a project.
  virtual void* GetOwner() = 0;
  // The getters below can raise CrvArchiveException (see above). Each makes
  // the folders named and writes its file empty when it is missing.
  //
  // Language/ and Language/language.lcg.
  virtual IrvLanguageManager* GetLanguageManager() = 0;
  // Resources/, Resources/Images/ and Resources/Images.rvp.
  virtual IrvImageFileManager* GetImageFileManager() = 0;
  // Resources/, Resources/Files/ with Audios, Videos, Documents and Other,
  // and Resources/Files.rvp.
  virtual IrvResourceFileManager* GetResourceFileManager() = 0;
  // Resources/ and Resources/string.rvp.
  virtual IrvStringManager* GetStringManager() = 0;
  // Genius/ and Genius/<name>/ (at every call), then Genius/<name>/<id>/ and
  // its Images.rvp. Null for a genius name that cannot be a folder name.
  virtual IrvImageFileDictionary* GetGeniusImageDictionary(
      const std::u16string& geniusName, IrvLanguage* language) = 0;
  // The language dictionaries do not make Language/<id>/ (AddLanguage does):
  // without it they make no folder below it and write no file.
  //
  // Language/<id>/Images/ and Language/<id>/Images.rvp.
  virtual IrvImageFileDictionary* GetImageFileDictionary(IrvLanguage* language) = 0;
  // Language/<id>/Files/ with its category folders, and Language/<id>/Files.rvp.
  virtual IrvResourceFileDictionary* GetResourceFileDictionary(IrvLanguage* language) = 0;
  // Language/ and Language/<id>/StringDictionary.rvp.
  virtual IrvStringDictionary* GetStringDictionary(IrvLanguage* language) = 0;
  // The language manager keeps it valid: when its Load or a removal destroys
  // the record, the current language becomes the listed record of that id,
  // or null.
  virtual IrvLanguage* GetCurrentLanguage() = 0;
  // Stores the pointer unchanged (null included); it stays borrowed.
  virtual void SetCurrentLanguage(IrvLanguage* language) = 0;
  // Null without a current language, and for a genius name that has no
  // folder (none is made). The lookups below never write and never raise.
  virtual IrvImageFile* FindGeniusImageFile(const std::u16string& geniusName,
                                            const std::u16string& imageName) = 0;
  virtual IrvImageFile* FindImageFile(const std::u16string& name) = 0;
  virtual IrvResourceFile* FindResourceFile(const std::u16string& name) = 0;
  // The current language's translation of text, or text itself.
  virtual std::u16string TranslateString(const std::u16string& text) = 0;
  // Deletes the stored pictures and the Images.rvp of every language of the
  // genius, every Genius/<name>/<id> on disk whether or not its dictionary
  // is open here, as one commit; then forgets the genius and removes its
  // folders left empty. A name without a folder creates nothing and returns
  // 0. Before anything changes every file is checked to be deletable: when
  // one is not, RES_E_DELETE_FILE and everything stays. RES_E_OPEN_FILE when
  // a dictionary's file cannot be read or another commit is under way; a
  // failed write raises CrvArchiveException, changing nothing.
  // RES_E_INVALID_ARG for an invalid name.
  virtual int32_t RemoveGenius(const std::u16string& geniusName) = 0;

 protected:
  ~IrvResourceApplication() = default;
};

class IrvResourceService : public NrvCore::IrvUnknown {
 public:
  // The two below make an application and touch no folder and no file.
  //
  // A new application that stores owner and has no project folder.
  // RES_E_NULL_POINTER for a null owner.
  virtual int32_t CreateApplicationForOwner(void* owner,
                                            IrvResourceApplication** application) = 0;
  // A new application for the project object (borrowed, never released).
  // RES_E_NULL_POINTER for a null project.
  virtual int32_t CreateApplicationForProject(NrvCore::IrvProject* project,
                                              IrvResourceApplication** application) = 0;

 protected:
  ~IrvResourceService() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_APPLICATION_H_
