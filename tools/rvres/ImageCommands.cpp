// image import|add-dir|list|rename|remove: the image catalogue, a language's
// translated images (--lang) and a Genius group's images (--genius, --lang).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "Commands.h"
#include "Errors.h"
#include "Imports.h"
#include "Output.h"
#include "ProgressBar.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Utf8.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

struct ImageOptions {
  std::string project;
  std::string name;
  std::string source;  // import: a picture; add-dir: a folder
  std::string newName;
  std::string fileName;
  std::optional<int32_t> language;
  std::string genius;

  ImageTarget Target() const { return {language, genius}; }
};

void AddTargetOptions(CLI::App* command, ImageOptions& options, bool genius) {
  command->add_option("--lang", options.language, "a language's translated images");
  if (genius) {
    command->add_option("--genius", options.genius,
                        "a Genius group's images (with --lang)");
  }
}

bool Exists(const std::u16string& path) {
  return CrvFileOperHelper::FileDirCheck(path) != 0;
}

void PrintImported(const Imported& imported) {
  std::cout << "imported " << Quoted(imported.name) << " as " << imported.path << '\n';
  if (imported.name != imported.requestedName) {
    std::cout << "  the name " << Quoted(imported.requestedName) << " was taken\n";
  }
  if (imported.fileName != imported.requestedFileName) {
    std::cout << "  the file name " << imported.requestedFileName << " was taken\n";
  }
}

int RunImport(const ImageOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  CheckImageImport(*project, target, options.name, options.source, options.fileName);
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  const Imported imported =
      ImportImage(*project, catalogue, options.name, options.source, options.fileName);
  SaveImports(*project, [&catalogue] { return catalogue.Save(); },
              ImageTargetFile(target), {imported});
  if (global.json) {
    PrintJson(imported.ToJson());
  } else {
    PrintImported(imported);
  }
  return kExitOk;
}

struct Refusal {
  std::string source;
  int32_t code;  // 0: a failure that is no result code
  std::string message;
};

int RunAddDir(const ImageOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  std::error_code error;
  if (!fs::is_directory(options.source, error)) {
    throw CommandError(RES_E_SOURCE_FILE_INVALID, options.source + " is not a folder");
  }
  std::vector<fs::path> pictures;
  std::vector<std::string> skipped;
  std::vector<std::string> notUtf8;  // as EscapedBytes shows them
  for (const auto& entry : fs::directory_iterator(options.source, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    // Its resource name would be another name, not the file's.
    if (!IsUtf8(name)) {
      notUtf8.push_back(EscapedBytes(name));
      continue;
    }
    // A picture by its extension; whether its name is one the library takes
    // is for the import to say.
    if (CrvFileOperHelper::IsImageFileNameValid(
            u"x" + U16(entry.path().extension().string())) != 0) {
      pictures.push_back(entry.path());
    } else {
      skipped.push_back(name);
    }
  }
  std::sort(pictures.begin(), pictures.end());
  std::sort(skipped.begin(), skipped.end());
  std::sort(notUtf8.begin(), notUtf8.end());
  for (const std::string& name : notUtf8) {
    std::cerr << "rvres: image add-dir: skipped \"" << name
              << "\": the file name is not valid UTF-8\n";
  }

  // One by one, each picture complete and saved before the next: a failure
  // stops the command and undoes only the picture that failed.
  std::vector<Imported> imported;
  std::vector<Refusal> refused;
  if (!pictures.empty()) {
    const ImageTarget target = options.Target();
    const std::string catalogueFile = ImageTargetFile(target);
    NrvResource::IrvImageFileManager* catalogue = nullptr;
    ProgressBar progress(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
      const std::string fileName = pictures[i].filename().string();
      progress.Show(i, fileName);
      try {
        // The first picture may make the catalogue and its folders; later
        // ones change only the catalogue's folder.
        const Project::Undoable undoable(
            *project,
            {i == 0 ? std::string() : fs::path(catalogueFile).parent_path().string()});
        if (catalogue == nullptr) catalogue = &OpenImageTarget(*project, target);
        Imported one = ImportImage(*project, *catalogue, pictures[i].stem().string(),
                                   pictures[i].string(), fileName);
        SaveImports(*project, [catalogue] { return catalogue->Save(); }, catalogueFile,
                    {one});
        imported.push_back(std::move(one));
      } catch (const CommandError& failure) {
        refused.push_back({pictures[i].string(), failure.Code(), failure.what()});
        break;
      } catch (const NrvCore::CrvArchiveException& failure) {
        refused.push_back({pictures[i].string(), 0, DescribeArchiveFailure(failure)});
        break;
      } catch (const std::exception& failure) {
        // A lost race too: starting over would import the pictures done
        // again under new names.
        refused.push_back({pictures[i].string(), 0, failure.what()});
        break;
      }
    }
    progress.Show(imported.size() + refused.size(), "");
  }

  if (global.json) {
    Json out = {{"imported", Json::array()},
                {"renamed", Json::array()},
                {"refused", Json::array()},
                {"skipped", skipped},
                {"skippedNotUtf8", notUtf8}};
    for (const Imported& one : imported) {
      out[one.Renamed() ? "renamed" : "imported"].push_back(one.ToJson());
    }
    for (const Refusal& one : refused) {
      Json entry = {{"source", one.source}, {"message", one.message}};
      if (one.code != 0) entry["code"] = HexCode(one.code);
      out["refused"].push_back(entry);
    }
    PrintJson(out);
  } else {
    const auto renamed = std::count_if(imported.begin(), imported.end(),
                                       [](const Imported& one) { return one.Renamed(); });
    std::cout << "imported " << imported.size() << " of "
              << Counted(pictures.size(), "picture", "pictures") << " from "
              << options.source << '\n';
    for (const Imported& one : imported) {
      if (!one.Renamed())
        std::cout << "  " << Quoted(one.name) << " as " << one.path << '\n';
    }
    if (renamed > 0) std::cout << "renamed " << renamed << ":\n";
    for (const Imported& one : imported) {
      if (one.Renamed()) {
        std::cout << "  " << BaseName(one.source) << ": " << Quoted(one.name) << " as "
                  << one.path << " (asked for " << Quoted(one.requestedName) << ", "
                  << one.requestedFileName << ")\n";
      }
    }
    if (!refused.empty()) std::cout << "refused " << refused.size() << ":\n";
    for (const Refusal& one : refused) {
      std::cout << "  " << BaseName(one.source) << ": " << one.message << '\n';
    }
    if (!skipped.empty()) {
      std::cout << "skipped " << Counted(skipped.size(), "file that is", "files that are")
                << " no picture\n";
    }
    if (!notUtf8.empty()) {
      std::cout << "skipped "
                << Counted(notUtf8.size(), "file whose name is", "files whose names are")
                << " not valid UTF-8\n";
    }
  }
  if (!refused.empty()) {
    std::cerr << "rvres: image add-dir: stopped at " << BaseName(refused.front().source)
              << ": " << imported.size() << " of "
              << Counted(pictures.size(), "picture", "pictures") << " imported, "
              << pictures.size() - imported.size() << " not\n";
    return kExitFailed;
  }
  return kExitOk;
}

int RunList(const ImageOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const ImageTarget target = options.Target();
  if (!target.genius.empty() && !target.language) {
    throw UsageError(
        "--genius needs --lang: a Genius group keeps its images per language");
  }
  if (!target.genius.empty()) {
    // Listing must not make a Genius dictionary that is not there.
    project->Language(*target.language);
    const std::string file = ImageTargetFile(target);
    if (GeniusFolderName(U16(target.genius)).empty() ||
        !Exists(U16(project->Join(file)))) {
      throw CommandError(RES_E_NOT_FOUND, file);
    }
  }
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  std::vector<NrvResource::IrvImageFile*> records;
  catalogue.GetAll(records);
  Json out = Json::array();
  Table table({"NAME", "FILE", "STATUS"});
  for (NrvResource::IrvImageFile* record : records) {
    const bool exists = Exists(record->GetFilePath());
    out.push_back({{"name", U8(record->GetName())},
                   {"fileName", U8(record->GetFileName())},
                   {"path", project->Relative(record->GetFilePath())},
                   {"exists", exists}});
    table.Add(
        {U8(record->GetName()), U8(record->GetFileName()), exists ? "ok" : "missing"});
  }
  if (global.json) {
    PrintJson(out);
  } else {
    table.Print(std::cout);
  }
  return kExitOk;
}

int RunRename(const ImageOptions& options, const GlobalOptions& global) {
  if (options.newName.empty() == options.fileName.empty()) {
    throw UsageError(
        "give either NEW (a new resource name) or --file-name (a new file name)");
  }
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  if (target.language) project->Language(*target.language);
  Json out;
  if (!options.fileName.empty()) {
    NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
    NrvResource::IrvImageFile* record = catalogue.FindByName(U16(options.name));
    if (record == nullptr)
      throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(options.name));
    const std::string previous = U8(record->GetFileName());
    project->Apply([&] { return record->RenameFile(U16(options.fileName)); },
                   "file name " + Quoted(options.fileName));
    project->Save([&] { return catalogue.Save(); }, ImageTargetFile(target));
    out = {{"name", U8(record->GetName())},
           {"fileName", U8(record->GetFileName())},
           {"previousFileName", previous}};
  } else {
    // The catalogue renames the image in every language too.
    if (!target.language) project->OpenAllImageDictionaries();
    NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
    project->Apply(
        [&] { return catalogue.Rename(U16(options.name), U16(options.newName)); },
        "image " + Quoted(options.name));
    project->Save([&] { return catalogue.Save(); }, ImageTargetFile(target));
    out = {{"name", U8(Trimmed(U16(options.newName)))},
           {"previous", U8(Trimmed(U16(options.name)))}};
  }
  if (global.json) {
    PrintJson(out);
  } else if (out.contains("fileName")) {
    std::cout << "image " << Quoted(out["name"].get<std::string>()) << ": file "
              << out["previousFileName"].get<std::string>() << " renamed to "
              << out["fileName"].get<std::string>() << '\n';
  } else {
    std::cout << "renamed image " << Quoted(out["previous"].get<std::string>()) << " to "
              << Quoted(out["name"].get<std::string>()) << '\n';
  }
  return kExitOk;
}

int RunRemove(const ImageOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  if (target.language) project->Language(*target.language);
  if (!target.genius.empty() && target.language) {
    const std::string file = ImageTargetFile(target);
    if (GeniusFolderName(U16(target.genius)).empty() ||
        !Exists(U16(project->Join(file)))) {
      throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(options.name));
    }
  }
  // The catalogue removes the image's translations in every language too.
  if (!target.language && target.genius.empty()) project->OpenAllImageDictionaries();
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  project->Apply([&] { return catalogue.RemoveByName(U16(options.name)); },
                 "image " + Quoted(options.name));
  project->Save([&] { return catalogue.Save(); }, ImageTargetFile(target));
  if (global.json) {
    PrintJson({{"removed", U8(Trimmed(U16(options.name)))}});
  } else {
    std::cout << "removed image " << Quoted(U8(Trimmed(U16(options.name))))
              << (target.language ? "" : " and its translations") << '\n';
  }
  return kExitOk;
}

}  // namespace

void AddImageCommands(CommandLine& commandLine) {
  CLI::App* image = commandLine.app.add_subcommand(
      "image", "images: the catalogue, a language's images, Genius groups");
  image->require_subcommand(1);
  const GlobalOptions& global = commandLine.global;

  auto import = std::make_shared<ImageOptions>();
  CLI::App* importCommand =
      image->add_subcommand("import", "copy a picture into the project");
  importCommand->add_option("PROJECT", import->project, "the project folder")->required();
  importCommand->add_option("NAME", import->name, "the resource name")->required();
  importCommand->add_option("SOURCE", import->source, "the picture file")->required();
  importCommand->add_option("--file-name", import->fileName,
                            "the stored file's name (default: the source's)");
  AddTargetOptions(importCommand, *import, true);
  commandLine.OnRun(importCommand,
                    [import, &global] { return RunImport(*import, global); });

  auto addDir = std::make_shared<ImageOptions>();
  CLI::App* addDirCommand = image->add_subcommand(
      "add-dir", "import every picture of a folder, named after its file");
  addDirCommand->add_option("PROJECT", addDir->project, "the project folder")->required();
  addDirCommand->add_option("DIR", addDir->source, "the folder of pictures")->required();
  AddTargetOptions(addDirCommand, *addDir, true);
  commandLine.OnRun(addDirCommand,
                    [addDir, &global] { return RunAddDir(*addDir, global); });

  auto list = std::make_shared<ImageOptions>();
  CLI::App* listCommand = image->add_subcommand("list", "list images");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  AddTargetOptions(listCommand, *list, true);
  commandLine.OnRun(listCommand, [list, &global] { return RunList(*list, global); });

  auto rename = std::make_shared<ImageOptions>();
  CLI::App* renameCommand = image->add_subcommand(
      "rename",
      "give an image a new resource name (in every language), or its file a new name");
  renameCommand->add_option("PROJECT", rename->project, "the project folder")->required();
  renameCommand->add_option("OLD", rename->name, "the resource name")->required();
  renameCommand->add_option("NEW", rename->newName, "the new resource name");
  renameCommand->add_option("--file-name", rename->fileName,
                            "rename the stored file instead (same extension)");
  AddTargetOptions(renameCommand, *rename, false);
  commandLine.OnRun(renameCommand,
                    [rename, &global] { return RunRename(*rename, global); });

  auto remove = std::make_shared<ImageOptions>();
  CLI::App* removeCommand = image->add_subcommand(
      "remove",
      "remove an image with its file (from the catalogue: with its translations)");
  removeCommand->add_option("PROJECT", remove->project, "the project folder")->required();
  removeCommand->add_option("NAME", remove->name, "the resource name")->required();
  AddTargetOptions(removeCommand, *remove, true);
  commandLine.OnRun(removeCommand,
                    [remove, &global] { return RunRemove(*remove, global); });
}

}  // namespace rvres
