// The resource service and the per-project resource application.
//
// The host gets the service from its service manager and asks it for an
// application per project; the caller owns each application and destroys it
// with Release. The application creates its managers and per-language
// dictionaries on first request (creating folders and loading, or writing
// empty, catalogue files), owns them, and resolves names through the current
// language first and the language-neutral catalogues second. Every pointer
// returned by a getter or a find is borrowed.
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
  virtual IrvLanguage* GetCurrentLanguage() = 0;
  // Stores the pointer unchanged (null included); it stays borrowed.
  virtual void SetCurrentLanguage(IrvLanguage* language) = 0;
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
