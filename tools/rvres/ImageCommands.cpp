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
#include "FolderWalk.h"
#include "Imports.h"
#include "Output.h"
#include "PathText.h"
#include "ProgressBar.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Render.h"
#include "Results.h"
#include "Utf8.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

// One set of fields serves all the subcommands: each binds those it takes, and the rest stay
// empty. language is optional so that a given --lang 0 differs from no --lang at all, while an
// empty genius means no group.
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

// With genius false, as for rename, options.genius stays empty and Target never leads to a Genius
// group. The options are bound by reference, so the object must live until the command line is
// parsed.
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

ResourceImported RunImport(const ImageOptions& options) {
  auto project = Project::Open(options.project);
  // Declared before the target is opened, because opening can itself make a catalogue and folders
  // that a failed import has to undo. Declared after project, it is also destroyed before it.
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  // Comes before OpenImageTarget, so that a bad name, source or file name is refused before a
  // dictionary is made for it.
  CheckImageImport(*project, target, options.name, options.source, options.fileName);
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  const Imported imported =
      ImportImage(*project, catalogue, options.name, options.source, options.fileName);
  SaveImports(*project, [&catalogue] { return catalogue.Save(); },
              ImageTargetFile(target), {imported});
  return {ResourceKind::kImage, imported};
}

// The pictures of a folder in name order, and the files it skips.
struct FolderScan {
  // Full paths, as the import reads from them; the two lists below hold bare file names for
  // showing.
  std::vector<fs::path> pictures;
  std::vector<std::string> skipped;
  std::vector<std::string> notUtf8;  // as EscapedBytes shows them
};

FolderScan ScanFolder(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(FileSystemPath(PathFromUtf8(folder)), error)) {
    throw CommandError(RES_E_SOURCE_FILE_INVALID, folder + " is not a folder");
  }
  FolderScan scan;
  for (const auto& entry : FolderIterator(PathFromUtf8(folder), error)) {
    // Only the folder's own files count. A subfolder is neither entered nor listed as skipped.
    if (!entry.is_regular_file(error)) continue;
    const std::string name = Utf8FromPath(entry.path().filename());
    // Its resource name would be another name, not the file's.
    if (!IsUtf8(name)) {
      scan.notUtf8.push_back(EscapedBytes(name));
      continue;
    }
    // A picture by its extension; whether its name is one the library takes
    // is for the import to say.
    if (CrvFileOperHelper::IsImageFileNameValid(
            u"x" + U16(Utf8FromPath(entry.path().extension()))) != 0) {
      // Only the extension was tested: "my photo.png" was asked about as "x.png". A picture whose
      // stem the library refuses still gets here, and then stops the import with its own error
      // instead of being skipped silently.
      scan.pictures.push_back(entry.path());
    } else {
      scan.skipped.push_back(name);
    }
  }
  // A folder is listed in no promised order. Sorting makes the order of the imports, and so the
  // place where a failure stops them, the same from run to run.
  std::sort(scan.pictures.begin(), scan.pictures.end());
  std::sort(scan.skipped.begin(), scan.skipped.end());
  std::sort(scan.notUtf8.begin(), scan.notUtf8.end());
  return scan;
}

// Imports one picture of add-dir and saves its catalogue; inside the batch
// of add-dir the save waits for the batch's commit. The first may make the
// catalogue and its folders, which a failure of that picture undoes; a
// failure of a later one leaves nothing to undo (the library's import
// changes nothing when it fails).
Imported ImportOnePicture(Project& project, const ImageTarget& target,
                          NrvResource::IrvImageFileManager*& catalogue,
                          const fs::path& picture) {
  const std::string catalogueFile = ImageTargetFile(target);
  // Filled for the first picture alone. It lives to the end of the function and so covers the
  // opening, the import and the save.
  std::optional<Project::Undoable> undoable;
  if (catalogue == nullptr) {
    undoable.emplace(project);
    // This sets the caller's own pointer, so the calls for later pictures find the catalogue open
    // and skip this block.
    catalogue = &OpenImageTarget(project, target);
  }
  // The stem becomes the resource name and the whole file name the stored one: "icons/save.png" is
  // asked for as "save", stored as "save.png".
  Imported one = ImportImage(project, *catalogue, Utf8FromPath(picture.stem()),
                             Utf8FromPath(picture), Utf8FromPath(picture.filename()));
  SaveImports(project, [catalogue] { return catalogue->Save(); }, catalogueFile, {one});
  return one;
}

// The refusal of a picture that failed to import, from the exception in
// flight.
Refusal RefusalOf(const fs::path& picture) {
  try {
    // Throws the caller's current exception again to sort it by type, so this function may only be
    // called inside a catch block; elsewhere the bare throw would end the program.
    throw;
  } catch (const CommandError& failure) {
    // Only a CommandError brings a result code along; the other refusals carry 0 and are told by
    // their text.
    return {Utf8FromPath(picture), failure.Code(), failure.what()};
  } catch (const NrvCore::CrvArchiveException& failure) {
    return {Utf8FromPath(picture), 0, DescribeArchiveFailure(failure)};
  } catch (const std::exception& failure) {
    // A lost race too: starting over would import the pictures done
    // again under new names.
    return {Utf8FromPath(picture), 0, failure.what()};
  }
}

// One by one, each picture complete and saved before the next: a failure
// stops the import there.
void ImportPictures(Project& project, const ImageTarget& target,
                    const std::vector<fs::path>& pictures, FolderImported& result) {
  // A folder without pictures opens neither batch nor catalogue, so nothing is made in the project
  // for it.
  if (pictures.empty()) return;
  NrvResource::IrvImageFileManager* catalogue = nullptr;
  // One commit for every picture of the catalogue or the language's
  // dictionary, which is then written once (a Genius group's images do not
  // join a batch: each is saved as it comes). Should the commit fail, the
  // command fails, and the library takes the copied pictures away again.
  CrvResourceBatch batch(&project.App());
  ProgressBar progress(pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    progress.Show(i, Utf8FromPath(pictures[i].filename()));
    try {
      result.imported.push_back(
          ImportOnePicture(project, target, catalogue, pictures[i]));
    } catch (...) {
      result.refused.push_back(RefusalOf(pictures[i]));
      // Later pictures are not tried, so refused holds one entry at most.
      break;
    }
  }
  // Reached after a stop as well, so the pictures before the failed one are kept. If the commit
  // fails, SaveImports removes their files and its exception leaves this function, and RunAddDir
  // then prints no result.
  if (!result.imported.empty()) {
    SaveImports(
        project, [&batch] { return batch.Commit(); }, ImageTargetFile(target),
        result.imported);
  }
  // The refused picture counts as dealt with: of 5 pictures with the third refused, the bar ends
  // at 2 + 1 = 3.
  progress.Show(result.imported.size() + result.refused.size(), "");
}

int RunAddDir(const ImageOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  FolderScan scan = ScanFolder(options.source);
  // These warnings come before the import and before the list is moved into result, after which
  // scan.notUtf8 is no longer to be read.
  for (const std::string& name : scan.notUtf8) {
    std::cerr << "rvres: image add-dir: skipped \"" << name
              << "\": the file name is not valid UTF-8\n";
  }
  FolderImported result;
  result.folder = options.source;
  // Counted before the import, so that a stop can be measured against everything that was found.
  result.pictures = scan.pictures.size();
  result.skipped = std::move(scan.skipped);
  result.skippedNotUtf8 = std::move(scan.notUtf8);
  ImportPictures(*project, options.Target(), scan.pictures, result);
  // Printed after a stop too, so the output still names the pictures that were imported; the exit
  // code then tells of the failure.
  Print(result, global);
  if (result.refused.empty()) return kExitOk;
  // The pictures not imported include the refused one and those never tried: with 5 pictures and
  // the third refused, this says 2 of 5 imported, 3 not.
  std::cerr << "rvres: image add-dir: stopped at "
            << BaseName(result.refused.front().source) << ": " << result.imported.size()
            << " of " << Counted(result.pictures, "picture", "pictures") << " imported, "
            << result.pictures - result.imported.size() << " not\n";
  return kExitFailed;
}

ResourceList RunList(const ImageOptions& options) {
  auto project = Project::Open(options.project);
  const ImageTarget target = options.Target();
  // Has to come before the language is dereferenced below, and before ImageTargetFile, which
  // answers with the image catalogue's path for a group without a language.
  if (!target.genius.empty() && !target.language) {
    throw UsageError(
        "--genius needs --lang: a Genius group keeps its images per language");
  }
  if (!target.genius.empty()) {
    // Listing must not make a Genius dictionary that is not there.
    project->Language(*target.language);
    // A group name that yields no folder name counts as not found, just as a missing dictionary
    // file does.
    const std::string file = ImageTargetFile(target);
    if (GeniusFolderName(U16(target.genius)).empty() ||
        !Exists(U16(project->Join(file)))) {
      throw CommandError(RES_E_NOT_FOUND, file);
    }
  }
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  std::vector<NrvResource::IrvImageFile*> records;
  catalogue.GetAll(records);
  ResourceList list{ResourceKind::kImage, {}};
  for (NrvResource::IrvImageFile* record : records) {
    // A record is listed even when its file is gone; the last value tells whether the file is
    // there.
    list.rows.push_back({U8(record->GetName()), 0, U8(record->GetFileName()),
                         project->Relative(record->GetFilePath()),
                         Exists(record->GetFilePath())});
  }
  return list;
}

void RequireOneRename(const ImageOptions& options) {
  // The two are equal when both are given or both are missing, so exactly one of them passes.
  if (options.newName.empty() == options.fileName.empty()) {
    throw UsageError(
        "give either NEW (a new resource name) or --file-name (a new file name)");
  }
}

StoredFileRenamed RunRenameFile(const ImageOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  if (target.language) project->Language(*target.language);
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  NrvResource::IrvImageFile* record = catalogue.FindByName(U16(options.name));
  if (record == nullptr)
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(options.name));
  // Copied before the rename, since the same record answers with the new file name afterwards.
  const std::string previous = U8(record->GetFileName());
  project->Apply([&] { return record->RenameFile(U16(options.fileName)); },
                 "file name " + Quoted(options.fileName));
  project->Save([&] { return catalogue.Save(); }, ImageTargetFile(target));
  return {ResourceKind::kImage, U8(record->GetName()), previous,
          U8(record->GetFileName())};
}

ResourceRenamed RunRenameImage(const ImageOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  if (target.language) project->Language(*target.language);
  // The catalogue renames the image in every language too.
  if (!target.language) project->OpenAllImageDictionaries();
  NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*project, target);
  project->Apply(
      [&] { return catalogue.Rename(U16(options.name), U16(options.newName)); },
      "image " + Quoted(options.name));
  project->Save([&] { return catalogue.Save(); }, ImageTargetFile(target));
  // The names are trimmed for the report only; Rename was given them as typed.
  return {ResourceKind::kImage, U8(Trimmed(U16(options.name))),
          U8(Trimmed(U16(options.newName)))};
}

// The two branches give results of different types, so this prints for itself and is registered
// with OnRun, where the commands with a single result type use OnPrint.
int RunRename(const ImageOptions& options, const GlobalOptions& global) {
  RequireOneRename(options);
  if (!options.fileName.empty()) {
    Print(RunRenameFile(options), global);
  } else {
    Print(RunRenameImage(options), global);
  }
  return kExitOk;
}

ResourceRemoved RunRemove(const ImageOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  const ImageTarget target = options.Target();
  if (target.language) project->Language(*target.language);
  // Removing must not make the group's dictionary either: without its file the image cannot be in
  // it, and the answer is the same as for an unknown image. A group without --lang skips this test
  // and is refused by OpenImageTarget.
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
  // The last value is true for a removal from the catalogue, which takes the translations along,
  // and false for one language's image.
  return {ResourceKind::kImage, U8(Trimmed(U16(options.name))), !target.language};
}

// Each Add…Command adds one subcommand of image.
void AddImportCommand(CLI::App* image, CommandLine& commandLine) {
  // Parsing writes into this object after the function has returned; the callback's copy of the
  // pointer keeps it alive. The other subcommands do the same, each with an object of its own.
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = image->add_subcommand("import", "copy a picture into the project");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("NAME", options->name, "the resource name")->required();
  command->add_option("SOURCE", options->source, "the picture file")->required();
  command->add_option("--file-name", options->fileName,
                      "the stored file's name (default: the source's)");
  AddTargetOptions(command, *options, true);
  OnPrint(commandLine, command, [options] { return RunImport(*options); });
}

void AddAddDirCommand(CLI::App* image, CommandLine& commandLine) {
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = image->add_subcommand(
      "add-dir", "import every picture of a folder, named after its file");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("DIR", options->source, "the folder of pictures")->required();
  AddTargetOptions(command, *options, true);
  // Uses OnRun because the exit code is its own: a stopped import prints its result and still
  // fails. The global options are captured by reference, so they are read as they stand when the
  // command runs.
  commandLine.OnRun(command, [options, &global = commandLine.global] {
    return RunAddDir(*options, global);
  });
}

void AddListCommand(CLI::App* image, CommandLine& commandLine) {
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = image->add_subcommand("list", "list images");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  AddTargetOptions(command, *options, true);
  OnPrint(commandLine, command, [options] { return RunList(*options); });
}

void AddRenameCommand(CLI::App* image, CommandLine& commandLine) {
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = image->add_subcommand(
      "rename",
      "give an image a new resource name (in every language), or its file a new name");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("OLD", options->name, "the resource name")->required();
  // Not marked as required, since --file-name can take its place; RequireOneRename settles which
  // of the two was given.
  command->add_option("NEW", options->newName, "the new resource name");
  command->add_option("--file-name", options->fileName,
                      "rename the stored file instead (same extension)");
  AddTargetOptions(command, *options, false);
  commandLine.OnRun(command, [options, &global = commandLine.global] {
    return RunRename(*options, global);
  });
}

void AddRemoveCommand(CLI::App* image, CommandLine& commandLine) {
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = image->add_subcommand(
      "remove",
      "remove an image with its file (from the catalogue: with its translations)");
  command->add_option("PROJECT", options->project, "the project folder")->required();
  command->add_option("NAME", options->name, "the resource name")->required();
  AddTargetOptions(command, *options, true);
  OnPrint(commandLine, command, [options] { return RunRemove(*options); });
}

}  // namespace

void AddImageCommands(CommandLine& commandLine) {
  CLI::App* image = commandLine.app.add_subcommand(
      "image", "images: the catalogue, a language's images, Genius groups");
  // Exactly one subcommand has to follow, so "image" alone is refused while parsing.
  image->require_subcommand(1);
  AddImportCommand(image, commandLine);
  AddAddDirCommand(image, commandLine);
  AddListCommand(image, commandLine);
  AddRenameCommand(image, commandLine);
  AddRemoveCommand(image, commandLine);
}

}  // namespace rvres
