// Every kind of catalogue file, reached through an application the way a
// project reaches it, for the tests that apply one check to all of them.
#ifndef RVRESOURCE_TESTS_ROBUSTNESS_CATALOGUES_H_
#define RVRESOURCE_TESTS_ROBUSTNESS_CATALOGUES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"

namespace rvtest {

// The dictionaries of the tests belong to this language and genius.
constexpr int32_t kLanguageId = 5;
inline constexpr char16_t kGeniusName[] = u"Pump";

struct OpenedCatalogue {
  std::function<int32_t()> load;
  std::function<int32_t()> save;
};

struct CatalogueKind {
  const char* name;
  const char* relativePath;  // the file inside the project folder
  // Asks the application for the catalogue, which loads its file when it
  // exists and otherwise writes it empty.
  OpenedCatalogue (*open)(CrvResourceApplication& app,
                          NrvResource::IrvLanguage* language);
};

const std::vector<CatalogueKind>& CatalogueKinds();

// An application on a project folder, released with the object.
class ScopedApp {
 public:
  explicit ScopedApp(const std::u16string& projectPath);
  ~ScopedApp();
  ScopedApp(const ScopedApp&) = delete;
  ScopedApp& operator=(const ScopedApp&) = delete;
  CrvResourceApplication* operator->() { return m_app; }
  CrvResourceApplication& operator*() { return *m_app; }

 private:
  NrvCore::CrvFolderProject m_project;
  CrvResourceApplication* m_app;
};

// Every file and folder under root, by relative path: a file's bytes, or
// "/" for a folder.
std::map<std::string, std::string> Snapshot(const std::string& root);

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_ROBUSTNESS_CATALOGUES_H_
