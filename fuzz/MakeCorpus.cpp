// Writes the seed corpus of every fuzz target: valid catalogue files that the
// library itself saves, one folder per target.
//
//   rvfuzz_make_corpus fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "fuzz/FuzzProject.h"
#include "rvResource/rvResource.h"

namespace {

using NrvResource::IrvImageFile;
using NrvResource::IrvLanguage;
using NrvResource::IrvResourceFile;

// Zero means success; any other code goes to Fail with the step's name, so 5 from an image save
// reads "image save failed with 5".
void Check(int32_t result, const char* what) {
  if (result != 0)
    rvfuzz::Fail(std::string(what) + " failed with " + std::to_string(result));
}

// Builds one project state; the layout's file is then the seed.
using Builder = std::function<void(CrvResourceApplication&, rvfuzz::FuzzProject&)>;

// Adds two languages, saves them and returns the first, which the dictionary builders pass on to
// their Get calls. For the language_lcg seed this save is the content; for the others it is
// preparation.
IrvLanguage* AddLanguages(CrvResourceApplication& app) {
  IrvLanguage* german = nullptr;
  IrvLanguage* other = nullptr;
  Check(app.GetLanguageManager()->AddLanguage(rvfuzz::kLanguageName, rvfuzz::kLanguageId,
                                              &german),
        "AddLanguage");
  // A letter outside ASCII and a negative id, so the saved record carries both; other only
  // receives the out value and is not used further.
  Check(app.GetLanguageManager()->AddLanguage(u"Fran\u00E7ais", -2, &other),
        "AddLanguage");
  Check(app.GetLanguageManager()->Save(), "language save");
  return german;
}

// Writes a small file under the project's sources folder and returns its path in UTF-16, the form
// the import calls take. The content is plain text such as "png", so the imports must not depend
// on decoding a picture.
std::u16string Source(rvfuzz::FuzzProject& project, const std::string& name,
                      const std::string& content) {
  const std::string path = project.Join("sources/" + name);
  // Made before the write, which needs the folder; an existing folder is no error, so one builder
  // can call Source several times.
  std::filesystem::create_directories(project.Join("sources"));
  rvfuzz::WriteFile(path, rvfuzz::Bytes(content.begin(), content.end()));
  return NrvCore::Utf8ToUtf16(path);
}

// Fills the string table and saves it. The results of AddString are not checked, so an entry the
// table refuses does not stop the run; a failed save does.
void Strings(CrvResourceApplication& app) {
  CrvStringItem* item = nullptr;
  NrvResource::IrvStringManager* table = app.GetStringManager();
  table->AddString(u"Hello", 0, &item);
  table->AddString(u"Hello", 0, &item);
  table->AddString(u"Pump \u00FCberlastet", 1, &item);
  table->AddString(std::u16string(300, u'x'), 0, &item);  // a 16-bit length
  Check(table->Save(), "string save");
}

// Maps a layout name to its builders, each under the file name its seed gets. The one static map
// is returned by reference because main compares find from one call with end from another, which
// is valid only within the same map.
const std::map<std::string, std::map<std::string, Builder>>& Seeds() {
  static const std::map<std::string, std::map<std::string, Builder>> seeds = {
      {"language_lcg",
       {{"empty", [](CrvResourceApplication& app,
                     rvfuzz::FuzzProject&) { app.GetLanguageManager(); }},
        {"two",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) { AddLanguages(app); }}}},
      {"string_rvp",
       {{"empty", [](CrvResourceApplication& app,
                     rvfuzz::FuzzProject&) { app.GetStringManager(); }},
        {"texts",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) { Strings(app); }}}},
      {"string_dictionary",
       {{"empty",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) {
           // No Save follows: the seed is whatever the library has left in the file by the time
           // the application is released. AddLanguages runs first, as the argument, because the
           // dictionary is asked for by language.
           app.GetStringDictionary(AddLanguages(app));
         }},
        {"translations",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) {
           Strings(app);
           NrvResource::IrvStringDictionary* dictionary =
               app.GetStringDictionary(AddLanguages(app));
           NrvResource::CrvStringTranslateItem* item = nullptr;
           Check(dictionary->SetTranslation(u"Hello", u"Hallo ", &item),
                 "SetTranslation");
           // The translation is one UTF-16 unit, 0x6CF5, that needs both of its bytes, where each
           // letter of "Hallo " fits in one.
           Check(dictionary->SetTranslation(u"Pump \u00FCberlastet", u"\u6CF5", &item),
                 "SetTranslation");
           Check(dictionary->Save(), "dictionary save");
         }}}},
      {"images_catalogue",
       {{"empty", [](CrvResourceApplication& app,
                     rvfuzz::FuzzProject&) { app.GetImageFileManager(); }},
        {"images",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject& project) {
           IrvImageFile* record = nullptr;
           const std::u16string logo = Source(project, "logo.png", "png");
           Check(app.GetImageFileManager()->ImportImage(u"logo", logo, u"logo.png",
                                                        &record),
                 "ImportImage");
           // The same import again, file name included. Check passes a refusal to Fail, so this
           // seed counts on the image manager accepting the repeat, unlike a genius dictionary,
           // which refuses a taken file name.
           Check(app.GetImageFileManager()->ImportImage(u"logo", logo, u"logo.png",
                                                        &record),
                 "ImportImage");
           Check(
               app.GetImageFileManager()->ImportImage(
                   u"Valve open", Source(project, "v.bmp", "bmp"), u"valve.bmp", &record),
               "ImportImage");
           Check(app.GetImageFileManager()->Save(), "image save");
         }}}},
      {"images_dictionary",
       {{"empty",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) {
           app.GetImageFileDictionary(AddLanguages(app));
         }},
        {"translation",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject& project) {
           IrvImageFile* record = nullptr;
           const std::u16string logo = Source(project, "logo.png", "png");
           Check(app.GetImageFileManager()->ImportImage(u"logo", logo, u"logo.png",
                                                        &record),
                 "ImportImage");
           NrvResource::IrvImageFileDictionary* dictionary =
               app.GetImageFileDictionary(AddLanguages(app));
           // Same record name and file name as the original, but another source with the content
           // "de", so the two pictures differ in their bytes.
           Check(dictionary->ImportImage(u"logo", Source(project, "de.png", "de"),
                                         u"logo.png", &record),
                 "ImportImage");
           Check(dictionary->Save(), "dictionary save");
         }}}},
      {"images_genius",
       {{"empty",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) {
           app.GetGeniusImageDictionary(rvfuzz::kGeniusName, AddLanguages(app));
         }},
        {"images",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject& project) {
           IrvImageFile* record = nullptr;
           NrvResource::IrvImageFileDictionary* dictionary =
               app.GetGeniusImageDictionary(rvfuzz::kGeniusName, AddLanguages(app));
           Check(dictionary->ImportImage(u"on", Source(project, "a.png", "a"), u"a.png",
                                         &record),
                 "ImportImage");
           // Names may repeat in a genius dictionary but file names may not, so both records are
           // called "on" while their files are a.png and b.ico. The save then writes a count of 2
           // and both records.
           Check(dictionary->ImportImage(u"on", Source(project, "b.ico", "b"), u"b.ico",
                                         &record),
                 "ImportImage");
           Check(dictionary->Save(), "dictionary save");
         }}}},
      {"files_catalogue",
       {{"empty", [](CrvResourceApplication& app,
                     rvfuzz::FuzzProject&) { app.GetResourceFileManager(); }},
        {"files",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject& project) {
           IrvResourceFile* record = nullptr;
           NrvResource::IrvResourceFileManager* files = app.GetResourceFileManager();
           Check(
               files->ImportFile(u"Alarm", RES_FILE_AUDIO,
                                 Source(project, "bell.wav", "w"), u"bell.wav", &record),
               "ImportFile");
           Check(files->ImportFile(u"Manual", RES_FILE_DOCUMENT,
                                   Source(project, "m.txt", "t"), u"manual.txt", &record),
                 "ImportFile");
           Check(files->ImportFile(u"Blob", RES_FILE_ALL, Source(project, "x.bin", "b"),
                                   u"x.bin", &record),
                 "ImportFile");
           Check(files->Save(), "file save");
         }}}},
      {"files_dictionary",
       {{"empty",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject&) {
           app.GetResourceFileDictionary(AddLanguages(app));
         }},
        {"translation",
         [](CrvResourceApplication& app, rvfuzz::FuzzProject& project) {
           IrvResourceFile* record = nullptr;
           Check(app.GetResourceFileManager()->ImportFile(
                     u"Alarm", RES_FILE_AUDIO, Source(project, "bell.wav", "w"),
                     u"bell.wav", &record),
                 "ImportFile");
           NrvResource::IrvResourceFileDictionary* dictionary =
               app.GetResourceFileDictionary(AddLanguages(app));
           // Keyed like the original, by "Alarm" and bell.wav, while the bytes come from
           // glocke.wav.
           Check(dictionary->ImportFile(u"Alarm", RES_FILE_AUDIO,
                                        Source(project, "glocke.wav", "g"), u"bell.wav",
                                        &record),
                 "ImportFile");
           Check(dictionary->Save(), "dictionary save");
         }}}},
  };
  return seeds;
}

}  // namespace

// Takes the output folder as its one argument. Every seed gets a freshly reset project and an
// application of its own, so no builder sees the in-memory state of another.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  rvfuzz::FuzzProject project;
  for (const rvfuzz::Layout& layout : rvfuzz::AllLayouts()) {
    // Each layout needs an entry in Seeds: the loop below goes through seeds->second, which end()
    // does not have.
    const auto seeds = Seeds().find(layout.name);
    if (seeds == Seeds().end()) rvfuzz::Fail(std::string("no seeds for ") + layout.name);
    std::filesystem::create_directories(out / layout.name);
    for (const auto& [name, build] : seeds->second) {
      project.Reset(layout.relativePath);
      // The seed is what the library writes, not what Reset prepared.
      std::filesystem::remove(project.Join(layout.relativePath));
      // The application is given a pointer to this object, so it is declared first and leaves
      // scope only after Release.
      NrvCore::CrvFolderProject folder(project.ProjectPath());
      auto* app = new CrvResourceApplication(&folder, nullptr);
      build(*app, project);
      // Released before the file is read, so that the seed also holds anything written up to and
      // including the release.
      app->Release();
      const rvfuzz::Bytes bytes = rvfuzz::ReadFile(project.Join(layout.relativePath));
      rvfuzz::WriteFile((out / layout.name / name).string(), bytes);
      std::printf("%s/%s: %zu bytes\n", layout.name, name.c_str(), bytes.size());
    }
  }
  return 0;
}
