/*
 * Gives the robustness tests one table of catalogue kinds, each with its file path and a function
 * that opens it through an application. Wrap reduces the differing catalogue types to a pair of
 * load and save calls, so one test loop can drive them all. ScopedApp supplies the application
 * those calls depend on, and Snapshot captures a folder tree for comparison.
 */
#include "tests/robustness/Catalogues.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TestFiles.h"

namespace rvtest {

namespace {

template <class Catalogue>
OpenedCatalogue Wrap(Catalogue* catalogue) {
  // No catalogue gives two empty functions; calling either throws std::bad_function_call, so test
  // them first.
  if (catalogue == nullptr) return {};
  // Both lambdas hold the bare pointer and do not own the catalogue, so call them only while its
  // application is alive.
  return {[catalogue] { return catalogue->Load(); },
          [catalogue] { return catalogue->Save(); }};
}

}  // namespace

const std::vector<CatalogueKind>& CatalogueKinds() {
  // The paths repeat kLanguageId and kGeniusName as text: 5 and Pump give
  // Genius/Pump/5/Images.rvp. Change them together.
  static const std::vector<CatalogueKind> kinds = {
      {"language list", "Language/language.lcg",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage*) {
         return Wrap(app.GetLanguageManager());
       }},
      {"string table", "Resources/string.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage*) {
         return Wrap(app.GetStringManager());
       }},
      {"string dictionary", "Language/5/StringDictionary.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language) {
         return Wrap(app.GetStringDictionary(language));
       }},
      {"image catalogue", "Resources/Images.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage*) {
         return Wrap(app.GetImageFileManager());
       }},
      {"image dictionary", "Language/5/Images.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language) {
         return Wrap(app.GetImageFileDictionary(language));
       }},
      {"Genius image dictionary", "Genius/Pump/5/Images.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language) {
         return Wrap(app.GetGeniusImageDictionary(kGeniusName, language));
       }},
      {"file catalogue", "Resources/Files.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage*) {
         return Wrap(app.GetResourceFileManager());
       }},
      {"file dictionary", "Language/5/Files.rvp",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language) {
         return Wrap(app.GetResourceFileDictionary(language));
       }},
  };
  return kinds;
}

ScopedApp::ScopedApp(const std::u16string& projectPath)
    : m_project(projectPath), m_app(new CrvResourceApplication(&m_project, nullptr)) {}

// Runs before the members are destroyed, so m_project, whose address the application was given,
// still exists during the release.
ScopedApp::~ScopedApp() { m_app->Release(); }

std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Directory iteration has no fixed order; the map sorts by path, so snapshots compare directly.
  std::map<std::string, std::string> entries;
  // Keys are written with "/" on every platform.
  const std::filesystem::path top = FsPath(root);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
    const std::u8string generic =
        std::filesystem::relative(entry.path(), top).generic_u8string();
    // Copies the UTF-8 units unchanged, since a u8string does not convert to std::string.
    const std::string relative(generic.begin(), generic.end());
    if (entry.is_directory()) {
      entries[relative] = "/";
    } else {
      // Binary mode keeps line endings from being translated on Windows.
      std::ifstream in(entry.path(), std::ios::binary);
      entries[relative].assign(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
    }
  }
  return entries;
}

}  // namespace rvtest
