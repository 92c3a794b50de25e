// init: a project folder with every catalogue the library keeps.
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <system_error>

#include "Commands.h"
#include "Errors.h"
#include "Output.h"
#include "Project.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

struct InitOptions {
  std::string project;
};

std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) files.insert(it->path().lexically_normal().string());
  }
  return files;
}

int Initialize(const InitOptions& options, const GlobalOptions& global) {
  const std::set<std::string> before = FilesUnder(options.project);
  // Every manager and every language's dictionaries: each writes its empty
  // catalogue (and makes its folders) when it has none yet.
  std::unique_ptr<Project> project = Project::OpenFolder(options.project);
  const Project::Undoable undoable(*project);
  for (NrvResource::IrvLanguage* language : project->AllLanguages()) {
    project->StringDictionary(*language);
    project->ImageDictionary(*language);
    project->FileDictionary(*language);
  }
  project->Strings();
  project->Images();
  project->Files();
  project->App().GetGeniusFolder();
  Json created = Json::array();
  for (const std::string& file : FilesUnder(options.project)) {
    const std::string relative = project->Relative(file);
    // The undo folder goes when the command ends.
    if (before.count(file) == 0 && relative.rfind(".rvres-undo-", 0) != 0) {
      created.push_back(relative);
    }
  }

  if (global.json) {
    PrintJson({{"project", project->Folder()}, {"created", created}});
    return kExitOk;
  }
  std::cout << "project " << project->Folder() << " is ready\n";
  for (const auto& file : created)
    std::cout << "created " << file.get<std::string>() << '\n';
  if (created.empty()) std::cout << "every catalogue was there already\n";
  return kExitOk;
}

int RunInit(const InitOptions& options, const GlobalOptions& global) {
  std::error_code error;
  std::string folder = options.project;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const bool made = !fs::exists(fs::path(options.project), error);
  if (made) {
    if (CrvFileOperHelper::CreateDir(U16(folder)) == 0) {
      throw CommandError(RES_E_CREATE_DIRECTORY, options.project);
    }
  } else if (!fs::is_directory(fs::path(options.project), error)) {
    throw CommandError(RES_E_CREATE_DIRECTORY, options.project + " is not a folder");
  }
  try {
    return Initialize(options, global);
  } catch (...) {
    // What init made inside is undone by then; the folder it made goes too.
    if (made) fs::remove(fs::path(folder), error);
    throw;
  }
}

}  // namespace

void AddInitCommand(CommandLine& commandLine) {
  auto options = std::make_shared<InitOptions>();
  CLI::App* init = commandLine.app.add_subcommand(
      "init", "make a project folder with empty catalogues (or complete one)");
  init->add_option("PROJECT", options->project,
                   "the project folder (its parent must exist)")
      ->required();
  commandLine.OnRun(init, [options, &global = commandLine.global] {
    return RunInit(*options, global);
  });
}

}  // namespace rvres
