// file import|list|rename|remove: the resource file catalogue and a
// language's translated files (--lang), by category (--type).
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "Commands.h"
#include "Errors.h"
#include "Imports.h"
#include "Output.h"
#include "Project.h"
#include "ProjectLayout.h"

namespace rvres {
namespace {

struct FileOptions {
  std::string project;
  std::string name;
  std::string source;
  std::string newName;
  std::string fileName;
  std::string type;
  std::optional<int32_t> language;
};

std::vector<std::string> CategoryNames() {
  std::vector<std::string> names;
  for (const layout::Category& category : layout::Categories())
    names.push_back(category.name);
  return names;
}

// 0 for no --type.
int32_t TypeOf(const FileOptions& options) {
  if (options.type.empty()) return 0;
  return *layout::CategoryByName(options.type);
}

int RunImport(const FileOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const Imported imported = ImportFile(*project, options.language, options.name,
                                       TypeOf(options), options.source, options.fileName);
  if (global.json) {
    PrintJson(imported.ToJson());
    return kExitOk;
  }
  std::cout << "imported " << layout::CategoryName(imported.type) << ' '
            << Quoted(imported.name) << " as " << imported.path << '\n';
  if (imported.name != imported.requestedName) {
    std::cout << "  the name " << Quoted(imported.requestedName) << " was taken\n";
  }
  if (imported.fileName != imported.requestedFileName) {
    std::cout << "  the file name " << imported.requestedFileName << " was taken\n";
  }
  return kExitOk;
}

int RunList(const FileOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const int32_t mask = options.type.empty() ? RES_FILE_ALL : TypeOf(options);
  NrvResource::IrvResourceFileManager& catalogue =
      OpenFileTarget(*project, options.language);
  std::vector<NrvResource::IrvResourceFile*> records;
  catalogue.GetByType(mask, records);
  // The library's mask also selects files kept for every category (255);
  // a category asked for by name lists its own files only.
  if (mask != RES_FILE_ALL) {
    std::erase_if(records, [mask](NrvResource::IrvResourceFile* record) {
      return record->GetType() != mask;
    });
  }
  Json out = Json::array();
  Table table({"NAME", "TYPE", "FILE", "STATUS"});
  for (NrvResource::IrvResourceFile* record : records) {
    const bool exists = CrvFileOperHelper::FileDirCheck(record->GetFilePath()) != 0;
    out.push_back({{"name", U8(record->GetName())},
                   {"type", layout::CategoryName(record->GetType())},
                   {"fileName", U8(record->GetFileName())},
                   {"path", project->Relative(record->GetFilePath())},
                   {"exists", exists}});
    table.Add({U8(record->GetName()), layout::CategoryName(record->GetType()),
               U8(record->GetFileName()), exists ? "ok" : "missing"});
  }
  if (global.json) {
    PrintJson(out);
  } else {
    table.Print(std::cout);
  }
  return kExitOk;
}

int RunRename(const FileOptions& options, const GlobalOptions& global) {
  if (options.newName.empty() == options.fileName.empty()) {
    throw UsageError(
        "give either NEW (a new resource name) or --file-name (a new file name)");
  }
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  if (options.language) project->Language(*options.language);
  Json out;
  if (!options.fileName.empty()) {
    NrvResource::IrvResourceFileManager& catalogue =
        OpenFileTarget(*project, options.language);
    NrvResource::IrvResourceFile* record = catalogue.FindByName(U16(options.name));
    if (record == nullptr)
      throw CommandError(RES_E_RESOURCE_NOT_EXIST, "file " + Quoted(options.name));
    const std::string previous = U8(record->GetFileName());
    project->Apply([&] { return record->RenameFile(U16(options.fileName)); },
                   "file name " + Quoted(options.fileName));
    project->Save([&] { return catalogue.Save(); }, FileTargetFile(options.language));
    out = {{"name", U8(record->GetName())},
           {"fileName", U8(record->GetFileName())},
           {"previousFileName", previous}};
  } else {
    // The catalogue renames the file in every language's dictionary but
    // leaves them unsaved: save each, then the catalogue. A failure on the
    // way undoes the saves before it.
    if (!options.language) project->OpenAllFileDictionaries();
    NrvResource::IrvResourceFileManager& catalogue =
        OpenFileTarget(*project, options.language);
    project->Apply(
        [&] { return catalogue.Rename(U16(options.name), U16(options.newName)); },
        "file " + Quoted(options.name));
    if (!options.language) {
      for (NrvResource::IrvLanguage* language : project->AllLanguages()) {
        project->Save([&] { return project->FileDictionary(*language).Save(); },
                      layout::FileDictionary(language->GetId()));
      }
    }
    project->Save([&] { return catalogue.Save(); }, FileTargetFile(options.language));
    out = {{"name", U8(Trimmed(U16(options.newName)))},
           {"previous", U8(Trimmed(U16(options.name)))}};
  }
  if (global.json) {
    PrintJson(out);
  } else if (out.contains("fileName")) {
    std::cout << "file " << Quoted(out["name"].get<std::string>()) << ": "
              << out["previousFileName"].get<std::string>() << " renamed to "
              << out["fileName"].get<std::string>() << '\n';
  } else {
    std::cout << "renamed file " << Quoted(out["previous"].get<std::string>()) << " to "
              << Quoted(out["name"].get<std::string>()) << '\n';
  }
  return kExitOk;
}

int RunRemove(const FileOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  if (options.language) project->Language(*options.language);
  // The catalogue removes the file's translations in every language too.
  if (!options.language) project->OpenAllFileDictionaries();
  NrvResource::IrvResourceFileManager& catalogue =
      OpenFileTarget(*project, options.language);
  project->Apply([&] { return catalogue.RemoveByName(U16(options.name)); },
                 "file " + Quoted(options.name));
  project->Save([&] { return catalogue.Save(); }, FileTargetFile(options.language));
  if (global.json) {
    PrintJson({{"removed", U8(Trimmed(U16(options.name)))}});
  } else {
    std::cout << "removed file " << Quoted(U8(Trimmed(U16(options.name))))
              << (options.language ? "" : " and its translations") << '\n';
  }
  return kExitOk;
}

}  // namespace

void AddFileCommands(CommandLine& commandLine) {
  CLI::App* file = commandLine.app.add_subcommand(
      "file", "resource files (audio, video, documents, other) and their translations");
  file->require_subcommand(1);
  const GlobalOptions& global = commandLine.global;

  auto import = std::make_shared<FileOptions>();
  CLI::App* importCommand =
      file->add_subcommand("import", "copy a file into the project");
  importCommand->add_option("PROJECT", import->project, "the project folder")->required();
  importCommand->add_option("NAME", import->name, "the resource name")->required();
  importCommand->add_option("SOURCE", import->source, "the file")->required();
  importCommand
      ->add_option("--type", import->type,
                   "the category (default: the one the file name fits, else other)")
      ->check(CLI::IsMember(CategoryNames()));
  importCommand->add_option("--file-name", import->fileName,
                            "the stored file's name (default: the source's)");
  importCommand->add_option("--lang", import->language, "a language's translated files");
  commandLine.OnRun(importCommand,
                    [import, &global] { return RunImport(*import, global); });

  auto list = std::make_shared<FileOptions>();
  CLI::App* listCommand = file->add_subcommand("list", "list files");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  listCommand->add_option("--type", list->type, "only this category (all: every file)")
      ->check(CLI::IsMember(CategoryNames()));
  listCommand->add_option("--lang", list->language, "a language's translated files");
  commandLine.OnRun(listCommand, [list, &global] { return RunList(*list, global); });

  auto rename = std::make_shared<FileOptions>();
  CLI::App* renameCommand =
      file->add_subcommand("rename",
                           "give a file a new resource name (in every language), or its "
                           "stored file a new name");
  renameCommand->add_option("PROJECT", rename->project, "the project folder")->required();
  renameCommand->add_option("OLD", rename->name, "the resource name")->required();
  renameCommand->add_option("NEW", rename->newName, "the new resource name");
  renameCommand->add_option("--file-name", rename->fileName,
                            "rename the stored file instead (same extension)");
  renameCommand->add_option("--lang", rename->language, "a language's translated files");
  commandLine.OnRun(renameCommand,
                    [rename, &global] { return RunRename(*rename, global); });

  auto remove = std::make_shared<FileOptions>();
  CLI::App* removeCommand = file->add_subcommand(
      "remove", "remove a file (from the catalogue: with its translations)");
  removeCommand->add_option("PROJECT", remove->project, "the project folder")->required();
  removeCommand->add_option("NAME", remove->name, "the resource name")->required();
  removeCommand->add_option("--lang", remove->language, "a language's translated files");
  commandLine.OnRun(removeCommand,
                    [remove, &global] { return RunRemove(*remove, global); });
}

}  // namespace rvres
