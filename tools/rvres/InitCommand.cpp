// init: a project folder with every catalogue the library keeps.
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "Commands.h"
#include "Errors.h"
#include "FolderWalk.h"
#include "Output.h"
#include "PathText.h"
#include "Project.h"
#include "Render.h"
#include "Results.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

struct InitOptions {
  std::string project;
};

std::set<std::string> FilesUnder(const std::string& folder) {
  std::set<std::string> files;
  std::error_code error;
  for (auto it = TreeIterator(PathFromUtf8(folder), error); it != TreeIterator();
       it.increment(error)) {
    if (it->is_regular_file(error))
      files.insert(Utf8FromPath(it->path().lexically_normal()));
  }
  return files;
}

ProjectReady Initialize(const InitOptions& options) {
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
  ProjectReady ready{project->Folder(), {}};
  for (const std::string& file : FilesUnder(options.project)) {
    const std::string relative = project->Relative(file);
    // The undo folder goes when the command ends.
    if (before.count(file) == 0 && relative.rfind(".rvres-undo-", 0) != 0) {
      ready.created.push_back(relative);
    }
  }
  return ready;
}

ProjectReady RunInit(const InitOptions& options) {
  std::error_code error;
  std::string folder = options.project;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const fs::path given = FileSystemPath(PathFromUtf8(options.project));
  const bool made = !fs::exists(given, error);
  if (made) {
    if (CrvFileOperHelper::CreateDir(U16(folder)) == 0) {
      throw CommandError(RES_E_CREATE_DIRECTORY, options.project);
    }
  } else if (!fs::is_directory(given, error)) {
    throw CommandError(RES_E_CREATE_DIRECTORY, options.project + " is not a folder");
  }
  try {
    return Initialize(options);
  } catch (...) {
    // What init made inside is undone by then; the folder it made goes too.
    if (made) fs::remove(FileSystemPath(PathFromUtf8(folder)), error);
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
  OnPrint(commandLine, init, [options] { return RunInit(*options); });
}

}  // namespace rvres
