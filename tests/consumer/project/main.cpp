// Starts the resource library as a host does and uses one application on
// the project folder given as the first argument. Exit code 0 on success.
#include <rvResource/rvResource.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Always gives 1, so a caller can print the reason and set the exit code in one return statement.
int Fail(const char* what) {
  std::fprintf(stderr, "consumer: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: consumer <project folder>");
  const std::string folder = argv[1];

  if (rvf_InitializeResource() != 0) return Fail("rvf_InitializeResource failed");
  NrvCore::IrvUnknown* unknown = nullptr;
  // Both the result code and the pointer are checked, since the pointer is dereferenced next.
  if (rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
                                          &unknown) != 0 ||
      unknown == nullptr) {
    return Fail("the resource service is not registered");
  }
  void* object = nullptr;
  if (unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object) != 0) {
    return Fail("the service does not answer to IrvResourceService");
  }
  // The cast from void* relies on the query above having asked for this same interface.
  auto* service = static_cast<NrvResource::IrvResourceService*>(object);

  // Declared before the application and kept on the stack, so it outlives every use of app below;
  // the GetProject check compares against its address.
  NrvCore::CrvFolderProject project(NrvCore::Utf8ToUtf16(folder));
  NrvResource::IrvResourceApplication* app = nullptr;
  if (service->CreateApplicationForProject(&project, &app) != 0 || app == nullptr) {
    return Fail("CreateApplicationForProject failed");
  }
  if (app->GetProject() != &project) {
    app->Release();
    return Fail("GetProject does not give the project back");
  }

  auto* concrete = static_cast<CrvResourceApplication*>(app);
  // Held as a string of its own, so it can still be compared after the application is released.
  const std::u16string resources = concrete->GetResourcesFolder();
#ifdef _WIN32
  const std::u16string expected = project.GetProjectPath() + u"Resources\\";
#else
  const std::u16string expected = project.GetProjectPath() + u"Resources/";
#endif
  {
    // A batch is reached from outside the library, and a text removal joins it.
    CrvResourceBatch batch(app);
    CrvStringItem* item = nullptr;
    NrvResource::IrvStringManager* strings = app->GetStringManager();
    // The chain stops at the first failure, so Commit runs only once the text has been both added
    // and removed.
    if (!batch.IsOpen() || strings->AddString(u"Pump", 0, &item) != 0 ||
        strings->RemoveString(u"Pump") != 0 || batch.Commit() != 0) {
      app->Release();
      return Fail("a batch did not commit");
    }
  }
  app->Release();
  if (resources != expected) return Fail("GetResourcesFolder gave a wrong path");
  if (!std::filesystem::is_directory(std::filesystem::path(folder) / "Resources")) {
    return Fail("GetResourcesFolder did not create Resources");
  }

  char16_t text[32];
  // The 17 counts the characters of "Can Not Open File" without the terminator, which the
  // u16string comparison needs and 32 units leave room for.
  if (rvf_GetErrorMessage(RES_E_OPEN_FILE, text, 32) != 17 ||
      std::u16string(text) != u"Can Not Open File") {
    return Fail("rvf_GetErrorMessage gave a wrong text");
  }
  if (CrvFileOperHelper::IsImageFileNameValid(u"logo.png") != 1) {
    return Fail("CrvFileOperHelper::IsImageFileNameValid refused logo.png");
  }
  std::puts("consumer: ok");
  return 0;
}
