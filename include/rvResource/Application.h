// The resource service and the per-project resource application.
//
// The host gets the service from its service manager and asks it for an
// application per project; the caller owns each application and destroys it
// with Release. The application creates its managers and per-language
// dictionaries on first request, owns them, and resolves names through the
// current language first and the language-neutral catalogues second. Every
// pointer returned by a getter or a find is borrowed.
//
// The getters make what they hand out: the object's folders and, when its
// file is missing, the file written empty; otherwise they load the file. A
// load that was refused (the file held by someone else, or not readable) is
// tried again at the getter's next call; until one succeeds the object holds
// nothing of the file and its saves are refused. A damaged file raises out
// of the first getter call only: the object is kept, later calls return it,
// and its own Load raises again while the file stays damaged.
//
// The lookups (TranslateString, FindImageFile, FindResourceFile,
// FindGeniusImageFile) only read: they create no folder and no file and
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
  virtual IrvLanguageManager* GetLanguageManager() = 0;
  virtual IrvImageFileManager* GetImageFileManager() = 0;
  virtual IrvResourceFileManager* GetResourceFileManager() = 0;
  virtual IrvStringManager* GetStringManager() = 0;
  virtual IrvImageFileDictionary* GetGeniusImageDictionary(
      const std::u16string& geniusName, IrvLanguage* language) = 0;
  virtual IrvImageFileDictionary* GetImageFileDictionary(IrvLanguage* language) = 0;
  virtual IrvResourceFileDictionary* GetResourceFileDictionary(IrvLanguage* language) = 0;
  virtual IrvStringDictionary* GetStringDictionary(IrvLanguage* language) = 0;
  // The language manager keeps it valid: when its Load or a removal destroys
  // the record, the current language becomes the listed record of that id,
  // or null.
  virtual IrvLanguage* GetCurrentLanguage() = 0;
  // Stores the pointer unchanged (null included); it stays borrowed.
  virtual void SetCurrentLanguage(IrvLanguage* language) = 0;
  // Null without a current language, and for a genius name that has no
  // folder (none is made).
  virtual IrvImageFile* FindGeniusImageFile(const std::u16string& geniusName,
                                            const std::u16string& imageName) = 0;
  virtual IrvImageFile* FindImageFile(const std::u16string& name) = 0;
  virtual IrvResourceFile* FindResourceFile(const std::u16string& name) = 0;
  // The current language's translation of text, or text itself.
  virtual std::u16string TranslateString(const std::u16string& text) = 0;
  virtual int32_t RemoveGenius(const std::u16string& geniusName) = 0;

 protected:
  ~IrvResourceApplication() = default;
};

class IrvResourceService : public NrvCore::IrvUnknown {
 public:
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
