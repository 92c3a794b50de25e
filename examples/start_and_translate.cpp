// Starts the resource library as a host does, gives the project a language
// and a translated text, and shows the texts in that language.
//   start_and_translate PROJECT-FOLDER
#include <rvResource/rvResource.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;

  // Once per process: register the resource service with the service manager.
  if (rvf_InitializeResource() != 0) return 1;
  NrvCore::IrvUnknown* unknown = nullptr;
  void* object = nullptr;
  if (rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
                                          &unknown) != 0 ||
      unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object) != 0) {
    return 1;
  }
  auto* service = static_cast<NrvResource::IrvResourceService*>(object);

  // One application per project; the caller owns it, the project is borrowed.
  NrvCore::CrvFolderProject project(NrvCore::Utf8ToUtf16(argv[1]));
  NrvResource::IrvResourceApplication* app = nullptr;
  if (service->CreateApplicationForProject(&project, &app) != 0) return 1;

  // Nothing reaches the disk before a catalogue's Save.
  NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
  NrvResource::IrvLanguage* german = languages->FindLanguage(2);
  if (german == nullptr &&
      (languages->AddLanguage(u"Deutsch", 2, &german) != 0 || languages->Save() != 0)) {
    app->Release();
    return 1;
  }
  NrvResource::IrvStringManager* texts = app->GetStringManager();
  CrvStringItem* item = nullptr;
  texts->AddString(u"Pump on", 0, &item);  // a text already there counts once more
  texts->AddString(u"Pump off", 0, &item);
  NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(german);
  NrvResource::CrvStringTranslateItem* translation = nullptr;
  if (texts->Save() != 0 ||
      dictionary->SetTranslation(u"Pump on", u"Pumpe an", &translation) != 0 ||
      dictionary->Save() != 0) {
    app->Release();
    return 1;
  }

  // A text without a translation shows as it is.
  app->SetCurrentLanguage(german);
  for (const std::u16string text : {u"Pump on", u"Pump off"}) {
    std::printf("%s -> %s\n", NrvCore::Utf16ToUtf8(text).c_str(),
                NrvCore::Utf16ToUtf8(app->TranslateString(text)).c_str());
  }

  char16_t message[64];
  rvf_GetErrorMessage(RES_E_OPEN_FILE, message, 64);  // u"Can Not Open File"
  std::printf("RES_E_OPEN_FILE: %s\n", NrvCore::Utf16ToUtf8(message).c_str());

  app->Release();  // releases every manager and dictionary; saves nothing
  return 0;
}
