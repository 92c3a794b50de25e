// file import|list|rename|remove: the resource file catalogue and a
// language's translated files (--lang), by category (--type).
#include <memory>
#include <optional>
#include <vector>

#include "Commands.h"
#include "Errors.h"
#include "Imports.h"
#include "Output.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Render.h"
#include "Results.h"

namespace rvres {
namespace {

// Shared by all four subcommands; each declares only the options it uses, and the rest stay empty.
// An unset language stands for the catalogue, a set one for that language's dictionary.
struct FileOptions {
  std::string project;
  std::string name;
  std::string source;
  std::string newName;
  std::string fileName;
  std::string type;
  std::optional<int32_t> language;
};

// Taken from the same table that gives the categories their types, so a name accepted on the
// command line has a type.
std::vector<std::string> CategoryNames() {
  std::vector<std::string> names;
  for (const layout::Category& category : layout::Categories())
    names.push_back(category.name);
  return names;
}

// 0 for no --type.
int32_t TypeOf(const FileOptions& options) {
  if (options.type.empty()) return 0;
  // Dereferenced without a test. This relies on the IsMember check of --type, which lets only
  // names from CategoryNames through; a subcommand that declares --type needs that check too.
  return *layout::CategoryByName(options.type);
}

ResourceImported RunImport(const FileOptions& options) {
  auto project = Project::Open(options.project);
  // Declared after project and therefore destroyed before it, while the project still exists. The
  // functions below that change the project keep the same order.
  const Project::Undoable undoable(*project);
  return {ResourceKind::kFile,
          ImportFile(*project, options.language, options.name, TypeOf(options),
                     options.source, options.fileName)};
}

// Changes and saves nothing, so it takes no Undoable, unlike import, rename and remove.
ResourceList RunList(const FileOptions& options) {
  auto project = Project::Open(options.project);
  // The 0 that TypeOf gives for a missing --type is no usable mask, so that case is replaced by
  // the mask for all files.
  const int32_t mask = options.type.empty() ? RES_FILE_ALL : TypeOf(options);
  NrvResource::IrvResourceFileManager& catalogue =
      OpenFileTarget(*project, options.language);
  std::vector<NrvResource::IrvResourceFile*> records;
  catalogue.GetByType(mask, records);
  // The library's mask also selects files kept for every category (255);
  // a category asked for by name lists its own files only.
  if (mask != RES_FILE_ALL) {
    // For a mask of 2, a record of type 255 passes GetByType, since 255 and 2 share a bit, but is
    // dropped here because 255 is not equal to 2. Only the pointers in this local list go; the
    // catalogue keeps its records.
    std::erase_if(records, [mask](NrvResource::IrvResourceFile* record) {
      return record->GetType() != mask;
    });
  }
  ResourceList list{ResourceKind::kFile, {}};
  for (NrvResource::IrvResourceFile* record : records) {
    list.rows.push_back({U8(record->GetName()), record->GetType(),
                         U8(record->GetFileName()),
                         project->Relative(record->GetFilePath()),
                         CrvFileOperHelper::FileDirCheck(record->GetFilePath()) != 0});
  }
  return list;
}

// Renames the stored file and leaves the resource name alone. It works on a single record, so the
// dictionaries of the other languages are not opened as they are in RunRenameResource.
StoredFileRenamed RunRenameFile(const FileOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  if (options.language) project->Language(*options.language);
  NrvResource::IrvResourceFileManager& catalogue =
      OpenFileTarget(*project, options.language);
  NrvResource::IrvResourceFile* record = catalogue.FindByName(U16(options.name));
  // The record is used directly below, so an unknown name has to be turned into an error here.
  if (record == nullptr)
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "file " + Quoted(options.name));
  // Copied before the rename, because afterwards the record gives the new name and the report
  // needs both.
  const std::string previous = U8(record->GetFileName());
  project->Apply([&] { return record->RenameFile(U16(options.fileName)); },
                 "file name " + Quoted(options.fileName));
  project->Save([&] { return catalogue.Save(); }, FileTargetFile(options.language));
  return {ResourceKind::kFile, U8(record->GetName()), previous,
          U8(record->GetFileName())};
}

// Changes the resource name. With --lang it works on that language's dictionary alone; without it
// the dictionaries are opened before Rename, which reaches into them.
ResourceRenamed RunRenameResource(const FileOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  if (options.language) project->Language(*options.language);
  // The catalogue renames the file in every language too and saves what it
  // renamed; a dictionary that holds both names is left as it is.
  if (!options.language) project->OpenAllFileDictionaries();
  NrvResource::IrvResourceFileManager& catalogue =
      OpenFileTarget(*project, options.language);
  project->Apply(
      [&] { return catalogue.Rename(U16(options.name), U16(options.newName)); },
      "file " + Quoted(options.name));
  project->Save([&] { return catalogue.Save(); }, FileTargetFile(options.language));
  // No record is at hand here as there is in RunRenameFile, so the report takes both names from
  // the command line, trimmed.
  return {ResourceKind::kFile, U8(Trimmed(U16(options.name))),
          U8(Trimmed(U16(options.newName)))};
}

int RunRename(const FileOptions& options, const GlobalOptions& global) {
  // True when both are missing or both are given, so exactly one gets past. With NEW alone the
  // sides are false and true and the command goes on; with neither they are true and true, and
  // with both false and false. That is why testing fileName is enough below.
  if (options.newName.empty() == options.fileName.empty()) {
    throw UsageError(
        "give either NEW (a new resource name) or --file-name (a new file name)");
  }
  if (!options.fileName.empty()) {
    Print(RunRenameFile(options), global);
  } else {
    Print(RunRenameResource(options), global);
  }
  return kExitOk;
}

ResourceRemoved RunRemove(const FileOptions& options) {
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
  // The last value tells whether the translations went too, which is so only for a removal from
  // the catalogue, without --lang.
  return {ResourceKind::kFile, U8(Trimmed(U16(options.name))), !options.language};
}

// Each Add…Command adds one subcommand of file.
void AddImportCommand(CLI::App* file, CommandLine& commandLine) {
  // Parsing fills these fields after this function has returned, so they live in a shared object
  // that the action's lambda keeps alive. CommandLine::AddCommand does the same but attaches to
  // the program itself, whereas this subcommand belongs under file.
  auto options = std::make_shared<FileOptions>();
  CLI::App* command = file->add_subcommand("import", "copy a file into the project");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("NAME", options->name, "the resource name")->required();
  command->add_option("SOURCE", options->source, "the file")->required();
  // Without --type the field stays empty and TypeOf passes 0 to ImportFile.
  command
      ->add_option("--type", options->type,
                   "the category (default: the one the file name fits, else other)")
      ->check(CLI::IsMember(CategoryNames()));
  command->add_option("--file-name", options->fileName,
                      "the stored file's name (default: the source's)");
  command->add_option("--lang", options->language, "a language's translated files");
  OnPrint(commandLine, command, [options] { return RunImport(*options); });
}

void AddListCommand(CLI::App* file, CommandLine& commandLine) {
  auto options = std::make_shared<FileOptions>();
  CLI::App* command = file->add_subcommand("list", "list files");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  // The check also guards TypeOf, which does not test for unknown names.
  command->add_option("--type", options->type, "only this category (all: every file)")
      ->check(CLI::IsMember(CategoryNames()));
  command->add_option("--lang", options->language, "a language's translated files");
  OnPrint(commandLine, command, [options] { return RunList(*options); });
}

void AddRenameCommand(CLI::App* file, CommandLine& commandLine) {
  auto options = std::make_shared<FileOptions>();
  CLI::App* command =
      file->add_subcommand("rename",
                           "give a file a new resource name (in every language), or its "
                           "stored file a new name");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("OLD", options->name, "the resource name")->required();
  // Not required, because --file-name may take its place; RunRename makes sure that exactly one of
  // the two is given.
  command->add_option("NEW", options->newName, "the new resource name");
  command->add_option("--file-name", options->fileName,
                      "rename the stored file instead (same extension)");
  command->add_option("--lang", options->language, "a language's translated files");
  // Uses OnRun and not OnPrint because the two forms of rename return different result types;
  // RunRename prints the one it gets and returns the status itself.
  commandLine.OnRun(command, [options, &global = commandLine.global] {
    return RunRename(*options, global);
  });
}

void AddRemoveCommand(CLI::App* file, CommandLine& commandLine) {
  auto options = std::make_shared<FileOptions>();
  CLI::App* command = file->add_subcommand(
      "remove", "remove a file (from the catalogue: with its translations)");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("NAME", options->name, "the resource name")->required();
  // Decides how far the removal reaches: one language's file with it, the file and its
  // translations without it.
  command->add_option("--lang", options->language, "a language's translated files");
  OnPrint(commandLine, command, [options] { return RunRemove(*options); });
}

}  // namespace

void AddFileCommands(CommandLine& commandLine) {
  CLI::App* file = commandLine.app.add_subcommand(
      "file", "resource files (audio, video, documents, other) and their translations");
  // Exactly one subcommand has to follow, so file on its own is a usage error and not a command
  // that does nothing.
  file->require_subcommand(1);
  AddImportCommand(file, commandLine);
  AddListCommand(file, commandLine);
  AddRenameCommand(file, commandLine);
  AddRemoveCommand(file, commandLine);
}

}  // namespace rvres
