// lang add|list|remove|rename: the project's languages.
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "Commands.h"
#include "Errors.h"
#include "FolderWalk.h"
#include "Output.h"
#include "PathText.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Render.h"
#include "Results.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

// One struct serves all four commands, and each command binds only the fields it reads.
// AddLanguageCommands makes a separate instance per command, so a value parsed for one never
// reaches another.
struct LanguageOptions {
  std::string project;
  int32_t id = 0;
  std::string name;
  // Empty when --current was not given; RunRemove then keeps whatever current language the opened
  // project has.
  std::optional<int32_t> current;
};

// Copies the id and name out of the library's object, so the row stays usable after the language
// itself is gone.
LanguageRow RowOf(NrvResource::IrvLanguage& language) {
  return {language.GetId(), U8(language.GetName())};
}

// Removes folder and the folders inside it when no file is left in them.
void RemoveIfNoFiles(const std::string& folder) {
  std::error_code error;
  for (auto it = TreeIterator(PathFromUtf8(folder), error); it != TreeIterator();
       it.increment(error)) {
    // A single entry that is not a folder, at any depth, keeps the whole tree, empty subfolders
    // included.
    if (!it->is_directory(error)) return;
  }
  RemoveTree(PathFromUtf8(folder), error);
}

// Adds the language, saves the list, then opens the three dictionaries so that their empty
// catalogues get written.
LanguageAdded RunAdd(const LanguageOptions& options) {
  auto project = Project::Open(options.project);
  // Declared after project, so it is destroyed first, while the project it refers to still exists.
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguageManager& languages = project->Languages();
  NrvResource::IrvLanguage* language = nullptr;
  // language starts null and is dereferenced below, so the code counts on Require not returning
  // after a failed add.
  Require(languages.AddLanguage(U16(options.name), options.id, &language),
          "language " + layout::IdText(options.id));
  project->Save([&] { return languages.Save(); }, layout::LanguageList());
  // The language's dictionaries, written empty now, so that later commands
  // find every catalogue of the language in place.
  project->StringDictionary(*language);
  project->ImageDictionary(*language);
  project->FileDictionary(*language);
  // RowOf reads the name back from the library; the requested name goes beside it, so a difference
  // between the two can be seen.
  return {RowOf(*language), options.name, layout::LanguageFolder(options.id)};
}

LanguageList RunList(const LanguageOptions& options) {
  auto project = Project::Open(options.project);
  LanguageList list;
  for (NrvResource::IrvLanguage* language : project->AllLanguages())
    list.rows.push_back(RowOf(*language));
  return list;
}

// Opens every dictionary of language, Genius groups included: the library
// deletes the files of the dictionaries that are open when the language
// goes. Returns the Genius folders of the language.
std::vector<std::string> OpenEveryDictionary(Project& project,
                                             NrvResource::IrvLanguage& language) {
  project.StringDictionary(language);
  project.ImageDictionary(language);
  project.FileDictionary(language);
  std::vector<std::string> geniusFolders;
  for (const std::string& genius : project.GeniusNames()) {
    const std::string folder =
        layout::GeniusFolder(genius) + "/" + layout::IdText(language.GetId());
    std::error_code error;
    // The folder is tested before the dictionary is opened, because opening one that is missing
    // would create it. A group without this language is passed over.
    if (!fs::is_directory(FileSystemPath(PathFromUtf8(project.Join(folder))), error)) {
      continue;
    }
    project.GeniusDictionary(U16(genius), language);
    geniusFolders.push_back(folder);
  }
  return geniusFolders;
}

// The order matters: the current language is settled first, the row is copied and the dictionaries
// are opened while the language exists, and only then is it removed, the list saved and the
// emptied folders cleared.
LanguageRemoved RunRemove(const LanguageOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguage& language = project->Language(options.id);
  // Applied before the comparison below, so that the choice counts for this very removal. With ID
  // 5 and --current 5, current becomes true and the error text says that language 5 is the current
  // one.
  if (options.current) {
    project->App().SetCurrentLanguage(&project->Language(*options.current));
  }
  // Taken now because language must not be read once RemoveLanguage has succeeded; the code after
  // it uses options.id instead.
  LanguageRemoved removed{RowOf(language)};
  const bool current = &language == project->App().GetCurrentLanguage();
  std::vector<std::string> geniusFolders;
  // Skipped for the current language, whose removal is expected to be refused, so no dictionary is
  // opened for nothing.
  if (!current) geniusFolders = OpenEveryDictionary(*project, language);
  project->Apply([&] { return project->Languages().RemoveLanguage(&language); },
                 "language " + layout::IdText(options.id) +
                     (current ? " is the current language" : ""));
  project->Save([&] { return project->Languages().Save(); }, layout::LanguageList());
  // What the dictionaries leave behind is empty folders.
  RemoveIfNoFiles(project->Join(layout::LanguageFolder(options.id)));
  // These paths were collected before the removal, relative to the project, so no language object
  // is needed to build them here.
  for (const std::string& folder : geniusFolders) RemoveIfNoFiles(project->Join(folder));
  return removed;
}

LanguageRenamed RunRename(const LanguageOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguage& language = project->Language(options.id);
  // The library ignores an empty name; say so instead of claiming success.
  if (options.name.empty())
    throw CommandError(RES_E_INVALID_ARG, "an empty language name");
  // Copied before SetName replaces it; the result reports both the old and the new name.
  const std::string previous = U8(language.GetName());
  language.SetName(U16(options.name));
  project->Save([&] { return project->Languages().Save(); }, layout::LanguageList());
  return {RowOf(language), previous, options.name};
}

}  // namespace

// The options are bound by reference to fields of a shared object, which parsing fills later. Each
// callback captures the shared pointer by value, so the object outlives this function and still
// exists when the command runs.
void AddLanguageCommands(CommandLine& commandLine) {
  CLI::App* lang = commandLine.app.add_subcommand("lang", "the project's languages");
  // Exactly one subcommand must follow, so a bare "lang" is a usage error.
  lang->require_subcommand(1);

  auto add = std::make_shared<LanguageOptions>();
  CLI::App* addCommand = lang->add_subcommand("add", "add a language and its folder");
  addCommand->add_option("PROJECT", add->project, "the project folder")->required();
  addCommand->add_option("ID", add->id, "the language id (its folder's name)")
      ->required();
  addCommand->add_option("NAME", add->name, "the display name")->required();
  OnPrint(commandLine, addCommand, [add] { return RunAdd(*add); });

  auto list = std::make_shared<LanguageOptions>();
  CLI::App* listCommand = lang->add_subcommand("list", "list the languages");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  OnPrint(commandLine, listCommand, [list] { return RunList(*list); });

  auto remove = std::make_shared<LanguageOptions>();
  CLI::App* removeCommand = lang->add_subcommand(
      "remove", "remove a language with its translations (not the current one)");
  removeCommand->add_option("PROJECT", remove->project, "the project folder")->required();
  removeCommand->add_option("ID", remove->id, "the language id")->required();
  removeCommand->add_option("--current", remove->current,
                            "the current language, which cannot be removed");
  OnPrint(commandLine, removeCommand, [remove] { return RunRemove(*remove); });

  auto rename = std::make_shared<LanguageOptions>();
  CLI::App* renameCommand = lang->add_subcommand("rename", "give a language a new name");
  renameCommand->add_option("PROJECT", rename->project, "the project folder")->required();
  renameCommand->add_option("ID", rename->id, "the language id")->required();
  renameCommand->add_option("NAME", rename->name, "the new display name")->required();
  OnPrint(commandLine, renameCommand, [rename] { return RunRename(*rename); });
}

}  // namespace rvres
