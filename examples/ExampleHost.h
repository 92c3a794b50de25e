// What the examples after start_and_translate share: the library started and
// one resource application on a project folder, released at the end, and the
// names of the sample plant project the examples build up one after the
// other (start_and_translate, then language_variants).
//
// Not thread-safe; one ExampleHost per project and thread.
#ifndef RVRESOURCE_EXAMPLES_EXAMPLE_HOST_H_
#define RVRESOURCE_EXAMPLES_EXAMPLE_HOST_H_

#include <rvResource/rvResource.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace example {

// The sample's names: the languages and what is looked up in them.
constexpr int32_t kGerman = 2;
constexpr int32_t kFrench = 3;
inline const char16_t* const kImage = u"logo";
inline const char16_t* const kFile = u"Manual";

inline std::string Utf8(const std::u16string& text) { return NrvCore::Utf16ToUtf8(text); }

// The library's message text of a result code.
inline std::string Message(int32_t code) {
  char16_t text[128];
  return rvf_GetErrorMessage(code, text, 128) < 0 ? std::string("?") : Utf8(text);
}

// Throws when code is a failure, with the step and the library's message.
inline void Check(int32_t code, const char* step) {
  if (code != 0) {
    throw std::runtime_error(std::string(step) + ": " + Message(code));
  }
}

// The resource application of one project folder, as a host makes it.
class ExampleHost {
 public:
  explicit ExampleHost(const std::string& folder)
      : m_project(NrvCore::Utf8ToUtf16(folder)) {
    Check(rvf_InitializeResource(), "rvf_InitializeResource");
    NrvCore::IrvUnknown* unknown = nullptr;
    Check(rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
                                              &unknown),
          "GetService");
    void* object = nullptr;
    Check(unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object),
          "QueryInterface");
    auto* service = static_cast<NrvResource::IrvResourceService*>(object);
    Check(service->CreateApplicationForProject(&m_project, &m_app),
          "CreateApplicationForProject");
  }
  ~ExampleHost() { m_app->Release(); }
  ExampleHost(const ExampleHost&) = delete;
  ExampleHost& operator=(const ExampleHost&) = delete;

  NrvResource::IrvResourceApplication& App() { return *m_app; }

  // A path the library gave, shown from the project folder on.
  std::string Shown(const std::u16string& path) {
    const std::u16string root = m_project.GetProjectPath();
    if (path.compare(0, root.size(), root) == 0) return Utf8(path.substr(root.size()));
    return Utf8(path);
  }

 private:
  NrvCore::CrvFolderProject m_project;  // outlives the application, which borrows it
  NrvResource::IrvResourceApplication* m_app = nullptr;
};

}  // namespace example

#endif  // RVRESOURCE_EXAMPLES_EXAMPLE_HOST_H_
