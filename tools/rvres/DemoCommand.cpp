// demo: a small sample project built from the assets kept with rvres, then
// what check and a few lookups say about it.
#include <filesystem>
#include <memory>
#include <system_error>

#include "Commands.h"
#include "Errors.h"
#include "FolderWalk.h"
#include "Imports.h"
#include "Lookup.h"
#include "Output.h"
#include "PathText.h"
#include "Project.h"
#include "ProjectCheck.h"
#include "ProjectLayout.h"
#include "Render.h"
#include "Results.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rvres {
namespace {

namespace fs = std::filesystem;

// An empty assets makes FindAssets search for the folder.
struct DemoOptions {
  std::string folder;
  std::string assets;
};

struct DemoLanguage {
  int32_t id;
  const char16_t* name;
};

// The ids recur as plain numbers in the asset tables, in the translation loop of
// AddLanguagesAndTexts and in the lookups of RunDemo, so an id changed here has to change there
// too.
constexpr DemoLanguage kLanguages[] = {
    {1, u"English"}, {2, u"Deutsch"}, {3, u"Français"}};

// One text of the string table with its translations. There is no English column, because the text
// itself is the English wording.
struct DemoText {
  const char* text;
  bool fixed;
  const char* german;
  const char* french;  // nullptr: left untranslated
};

// The summary in RunDemo states the sizes and gaps of these tables by hand (5 texts, all but one
// in French), so a row added or removed here needs that text changed as well.
constexpr DemoText kTexts[] = {
    {"Pump on", false, "Pumpe an", "Pompe en marche"},
    {"Pump off", false, "Pumpe aus", "Pompe arrêtée"},
    {"Tank level", true, "Füllstand", "Niveau de la cuve"},
    {"High level alarm", false, "Füllstand zu hoch", "Alarme niveau haut"},
    {"Valve open", false, "Ventil offen", nullptr},
};

struct DemoAsset {
  const char* name;   // the resource name
  const char* asset;  // the file in the assets folder
  const char* fileName;
  int32_t language;  // 0: the catalogue
};

// Imported from first to last, so the catalogue has its logo before languages 2 and 3 get their
// own. Those two rows differ in the asset they read but share the stored name logo.png.
constexpr DemoAsset kImages[] = {
    {"logo", "logo.png", "logo.png", 0},    {"pump", "pump.bmp", "pump.bmp", 0},
    {"valve", "valve.gif", "valve.gif", 0}, {"alarm", "alarm.ico", "alarm.ico", 0},
    {"logo", "logo-de.png", "logo.png", 2}, {"logo", "logo-fr.png", "logo.png", 3},
};

constexpr DemoAsset kFiles[] = {
    {"Alarm", "alarm.wav", "alarm.wav", 0},
    {"Manual", "manual.txt", "manual.txt", 0},
    {"Alarm", "alarm-fr.wav", "alarm.wav", 3},
    {"Manual", "manual-de.txt", "manual.txt", 2},
};

// ImportAssets passes the language of these rows on without testing it for 0, so each row has to
// name a real language. Language 3 is left out, and RunDemo looks up "on" in it to show that case.
constexpr DemoAsset kGenius[] = {
    {"on", "pump-on.png", "pump-on.png", 1},
    {"off", "pump-off.png", "pump-off.png", 1},
    {"on", "pump-on.png", "pump-on.png", 2},
    {"off", "pump-off.png", "pump-off.png", 2},
};

constexpr const char* kGeniusGroup = "Pump";

// The running program's own file; empty when the system does not tell.
fs::path ProgramFile() {
#if defined(_WIN32)
  // GetModuleFileNameW does not tell the length it needs. A result equal to the buffer size means
  // the path was cut off, so the buffer doubles (260, 520, 1040 characters) until the result is
  // smaller; that result is then the length without the terminator.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return fs::path();
    if (size < name.size()) return fs::path(name.substr(0, size));
    name.resize(name.size() * 2);
  }
#else
  std::error_code error;
  // The error_code overload keeps a system without this link from ending the demo: the path comes
  // back empty and FindAssets skips its search.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program;
#endif
}

// The assets: given, beside the program (build tree), or under share/.
std::string FindAssets(const std::string& given) {
  if (!given.empty()) return given;
  std::error_code error;
  const fs::path program = ProgramFile();
  if (!program.empty()) {
    // For /opt/bin/rvres the candidates are /opt/bin/demo-assets and then
    // /opt/share/rvres/demo-assets; the first that is a folder wins.
    for (const fs::path& candidate :
         {program.parent_path() / "demo-assets",
          program.parent_path().parent_path() / "share" / "rvres" / "demo-assets"}) {
      // error only keeps is_directory from throwing. Its value is not read, since a candidate that
      // cannot be examined counts as one that is not there.
      if (fs::is_directory(candidate, error)) return Utf8FromPath(candidate);
    }
  }
  throw CommandError(RES_E_SOURCE_FILE_INVALID,
                     "no demo-assets folder (give one with --assets)");
}

// Imports one picture and saves its catalogue at once, so a Save that fails is reported with the
// file of this very target. The check comes before the target is opened and changed.
void Import(Project& project, const ImageTarget& target, const DemoAsset& image,
            const std::string& assets) {
  const std::string source = assets + "/" + image.asset;
  CheckImageImport(project, target, image.name, source, image.fileName);
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(project, target);
  ImportImage(project, catalogue, image.name, source, image.fileName);
  Require(catalogue.Save(), ImageTargetFile(target));
}

// The languages, with their dictionaries, and the texts with their
// translations.
void AddLanguagesAndTexts(Project& project) {
  NrvResource::IrvLanguageManager& languages = project.Languages();
  for (const DemoLanguage& language : kLanguages) {
    NrvResource::IrvLanguage* added = nullptr;
    Require(languages.AddLanguage(language.name, language.id, &added),
            "language " + layout::IdText(language.id));
  }
  Require(languages.Save(), layout::LanguageList());
  // Runs once all languages are added, so that each of them is covered. The calls are made for
  // their effect; what they return is not used.
  for (NrvResource::IrvLanguage* language : project.AllLanguages()) {
    project.StringDictionary(*language);
    project.ImageDictionary(*language);
    project.FileDictionary(*language);
  }

  NrvResource::IrvStringManager& strings = project.Strings();
  for (const DemoText& text : kTexts) {
    CrvStringItem* item = nullptr;
    Require(strings.AddString(U16(text.text), text.fixed ? 1 : 0, &item),
            Quoted(text.text));
  }
  Require(strings.Save(), layout::StringTable());
  // Language 1 is left out because the texts are English already.
  for (int32_t id : {2, 3}) {
    NrvResource::IrvStringDictionary& dictionary =
        project.StringDictionary(project.Language(id));
    for (const DemoText& text : kTexts) {
      // Every id other than 2 takes the French column, so a further language in this loop needs a
      // column and a case of its own.
      const char* translation = id == 2 ? text.german : text.french;
      // "Valve open" has no French text. Skipping it leaves the dictionary without an entry, which
      // is not the same as an empty translation, and keeps the null pointer away from U16.
      if (translation == nullptr) continue;
      NrvResource::CrvStringTranslateItem* item = nullptr;
      Require(dictionary.SetTranslation(U16(text.text), U16(translation), &item),
              Quoted(text.text));
    }
    Require(dictionary.Save(), layout::StringDictionary(id));
  }
}

// The pictures and files of the assets folder.
void ImportAssets(Project& project, const std::string& assets) {
  for (const DemoAsset& image : kImages) {
    ImageTarget target;
    // The target keeps an unset language for the catalogue; the 0 of the table is a mark of these
    // tables and must not be passed on as an id.
    if (image.language != 0) target.language = image.language;
    Import(project, target, image, assets);
  }
  for (const DemoAsset& file : kFiles) {
    std::optional<int32_t> language;
    if (file.language != 0) language = file.language;
    // The 0 is the type, the same value that file import passes when no --type is given.
    ImportFile(project, language, file.name, 0, assets + "/" + file.asset, file.fileName);
  }
  for (const DemoAsset& image : kGenius) {
    Import(project, {image.language, kGeniusGroup}, image, assets);
  }
}

// Builds the sample in folder, which must be new or empty; a demo that fails
// leaves it so.
std::unique_ptr<Project> MakeDemo(const std::string& folderName,
                                  const std::string& assets) {
  const fs::path folder = PathFromUtf8(folderName);
  std::error_code error;
  // The std::filesystem calls below take this form of the path, while IsEmpty and FolderIterator
  // are given folder itself.
  const fs::path reachable = FileSystemPath(folder);
  if (fs::exists(reachable, error) && !IsEmpty(folder, error)) {
    throw CommandError(RES_E_FILE_ALREADY_EXISTS, folderName + " is not empty");
  }
  // Has to be asked before create_directories, after which the folder exists in either case. The
  // cleanup below uses it to tell a folder made here from one the user already had.
  const bool existed = fs::exists(reachable, error);
  // An existing folder makes this return false without setting error, so error is what gets tested
  // and not the return value.
  fs::create_directories(reachable, error);
  if (error) throw CommandError(RES_E_CREATE_DIRECTORY, folderName);

  auto project = Project::OpenFolder(folderName);
  try {
    // These calls stand inside the try block so that whatever they put into the folder is cleared
    // away when a later step fails.
    project->Strings();
    project->Images();
    project->Files();
    project->App().GetGeniusFolder();
    AddLanguagesAndTexts(*project);
    ImportAssets(*project, assets);
  } catch (...) {
    // Deletes the entries and not the folder, which may be the user's own. The folder was empty or
    // new at the start, so everything in it came from this run. error is not looked at here: the
    // failure to report is the one rethrown below.
    for (const auto& entry : FolderIterator(folder, error))
      RemoveTree(entry.path(), error);
    // remove, unlike remove_all, deletes a directory only when it is empty, so a folder with an
    // entry that could not be deleted stays.
    if (!existed) fs::remove(reachable, error);
    throw;
  }
  return project;
}

DemoReport RunDemo(const DemoOptions& options) {
  // Found first, so that missing assets end the demo before any folder is created.
  const std::string assets = FindAssets(options.assets);
  auto project = MakeDemo(options.folder, assets);
  DemoReport report;
  report.project = project->Folder();
  report.summary = std::string(
                       "  3 languages: 1 English, 2 Deutsch, 3 Français\n"
                       "  5 texts, translated into Deutsch and (all but one) Français\n"
                       "  4 images; logo has its own picture in Deutsch and Français\n"
                       "  2 files: Alarm (audio, own sound in Français), Manual "
                       "(document, own text in Deutsch)\n"
                       "  Genius group ") +
                   kGeniusGroup + ": images on and off in English and Deutsch\n";
  // Takes the folder's path, as the check command does, whereas the lookups below work on the
  // project object that is still open.
  report.check = CheckProject(project->Folder());
  // Each kind is asked once where the language has its own entry and once where it has none: "Pump
  // on" has a German text but "Valve open" no French one, logo has a picture for 2 but not for 1,
  // Alarm a sound for 3 but Manual no text for 3, and Genius "on" exists for 2 but not for 3.
  const std::vector<LookupRequest> requests = {
      {LookupKind::kText, "Pump on", 2, ""},
      {LookupKind::kText, "Valve open", 3, ""},
      {LookupKind::kImage, "logo", 2, ""},
      {LookupKind::kImage, "logo", 1, ""},
      {LookupKind::kFile, "Alarm", 3, ""},
      {LookupKind::kFile, "Manual", 3, ""},
      {LookupKind::kGenius, "on", 2, kGeniusGroup},
      {LookupKind::kGenius, "on", 3, kGeniusGroup},
  };
  for (const LookupRequest& request : requests)
    report.lookups.push_back({request, Lookup(*project, request)});
  return report;
}

}  // namespace

void AddDemoCommand(CommandLine& commandLine) {
  auto [demo, options] = commandLine.AddCommand<DemoOptions>(
      "demo", "build a sample project in a new (or empty) folder, then check it",
      [&global = commandLine.global](const DemoOptions& options) {
        const DemoReport report = RunDemo(options);
        Print(report, global);
        // The same rule as for check: problems give status 1 although the sample was built, and
        // the folder is kept.
        return report.check.problems.empty() ? kExitOk : kExitProblems;
      });
  demo->add_option("DIR", options->folder, "the folder to build it in")->required();
  demo->add_option("--assets", options->assets,
                   "the folder of the demo's pictures and files");
}

}  // namespace rvres
