/*
 * Picks the catalogue an import goes to, checks the request, has the library copy the source and
 * saves the catalogue. An image target leads to an open manager through OpenImageTarget and to
 * that manager's file through ImageTargetFile, and the two must choose alike. For images the
 * caller runs the steps, which lets several imports share one batch; ImportFile runs them all
 * itself. Both ways end in SaveImports, which takes the copied files away again when the save
 * fails.
 */
#include "Imports.h"

#include <filesystem>
#include <system_error>

#include "Errors.h"
#include "Output.h"
#include "PathText.h"
#include "ProjectLayout.h"
#include "catalogue/ImportChecks.h"

namespace rvres {
namespace {

// With no file name given, the source "art/logo.png" is stored as "logo.png".
std::string EffectiveFileName(const std::string& source, const std::string& fileName) {
  return fileName.empty() ? BaseName(source) : fileName;
}

// The checks the catalogues make before they copy anything, in their order,
// as the library runs them.
void CheckNameSourceFileName(const std::string& name, const std::string& source,
                             const std::u16string& fileName,
                             const std::function<bool(const std::u16string&)>& isValid) {
  NrvCore::internal::CheckedImport checked;
  // isValid is the one check that differs between images and files. A result other than the codes
  // named below is reported as a bad file name, so a further code from CheckImport needs a case of
  // its own here.
  switch (NrvCore::internal::CheckImport(U16(name), U16(source), fileName, isValid,
                                         nullptr, &checked)) {
    case 0:
      return;
    case RES_E_RESOURCE_NAME:
      throw CommandError(RES_E_RESOURCE_NAME, "name " + Quoted(name));
    case RES_E_SOURCE_FILE_INVALID:
      throw CommandError(RES_E_SOURCE_FILE_INVALID, source);
    default:
      throw CommandError(RES_E_FILE_NAME_INVALID, "file name " + Quoted(U8(fileName)));
  }
}

}  // namespace

// Empty for a path that ends in a separator, as it then has no file name part.
std::string BaseName(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

Json Imported::ToJson() const {
  Json out = {{"source", source},
              {"name", name},
              {"fileName", fileName},
              {"path", path},
              {"requestedName", requestedName},
              {"requestedFileName", requestedFileName}};
  // ImportImage sets no type, only ImportFile does; a type of 0 leaves the key out.
  if (type != 0) out["type"] = layout::CategoryName(type);
  return out;
}

// A Genius group comes before a plain language, and no language means the catalogue. Opening can
// make a dictionary that is not there, so commands that must not do so test for its file first.
NrvResource::IrvImageFileManager& OpenImageTarget(Project& project,
                                                  const ImageTarget& target) {
  if (!target.genius.empty()) {
    if (!target.language) {
      throw UsageError(
          "--genius needs --lang: a Genius group keeps its images per language");
    }
    return project.GeniusDictionary(U16(target.genius),
                                    project.Language(*target.language));
  }
  if (target.language) return project.ImageDictionary(project.Language(*target.language));
  return project.Images();
}

// Follows the order of OpenImageTarget but refuses nothing: a group without a language falls
// through to the catalogue's path. Callers have to rule that pair out before they rely on the
// answer.
std::string ImageTargetFile(const ImageTarget& target) {
  if (!target.genius.empty() && target.language) {
    return layout::GeniusDictionary(U8(GeniusFolderName(U16(target.genius))),
                                    *target.language);
  }
  if (target.language) return layout::ImageDictionary(*target.language);
  return layout::ImageCatalogue();
}

void CheckImageImport(Project& project, const ImageTarget& target,
                      const std::string& name, const std::string& source,
                      const std::string& fileName) {
  if (!target.genius.empty()) {
    if (!target.language) {
      throw UsageError(
          "--genius needs --lang: a Genius group keeps its images per language");
    }
    // Without a folder name the group has no place in the project, so this is told before anything
    // is opened for it.
    if (GeniusFolderName(U16(target.genius)).empty()) {
      throw CommandError(RES_E_INVALID_ARG, "genius name " + Quoted(target.genius));
    }
  }
  // Called for its check alone, so that an unknown language is reported ahead of a missing image.
  if (target.language) project.Language(*target.language);
  // A language's image translates an image of the catalogue; the library
  // asks that first.
  if (target.language && target.genius.empty() &&
      project.Images().FindByName(U16(name)) == nullptr) {
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(name) + " is not in " +
                                                     layout::ImageCatalogue());
  }
  const std::u16string file = U16(EffectiveFileName(source, fileName));
  CheckNameSourceFileName(name, source, file, [](const std::u16string& trimmed) {
    return CrvFileOperHelper::IsImageFileNameValid(trimmed) != 0;
  });
}

Imported ImportImage(Project& project, NrvResource::IrvImageFileManager& catalogue,
                     const std::string& name, const std::string& source,
                     const std::string& fileName) {
  Imported imported;
  imported.source = source;
  // What was asked for is kept beside what the record says below, as the library may store an
  // image under a new name; the output can then show both.
  imported.requestedName = U8(Trimmed(U16(name)));
  imported.requestedFileName = U8(Trimmed(U16(EffectiveFileName(source, fileName))));
  NrvResource::IrvImageFile* record = nullptr;
  // record is read only once Require has let the result pass; until then it may still be null.
  Require(catalogue.ImportImage(U16(name), U16(source), U16(imported.requestedFileName),
                                &record),
          "image " + Quoted(name));
  imported.name = U8(record->GetName());
  imported.fileName = U8(record->GetFileName());
  imported.path = project.Relative(record->GetFilePath());
  return imported;
}

NrvResource::IrvResourceFileManager& OpenFileTarget(Project& project,
                                                    std::optional<int32_t> language) {
  if (language) return project.FileDictionary(project.Language(*language));
  return project.Files();
}

std::string FileTargetFile(std::optional<int32_t> language) {
  return language ? layout::FileDictionary(*language) : layout::FileCatalogue();
}

Imported ImportFile(Project& project, std::optional<int32_t> language,
                    const std::string& name, int32_t type, const std::string& source,
                    const std::string& fileName) {
  const std::u16string file = U16(EffectiveFileName(source, fileName));
  // The guess goes by the stored name, not the source: "b.bin" imported with the file name "a.txt"
  // is judged as "a.txt". It has to come before the file name check, which takes the type by
  // value.
  if (type == 0) type = layout::GuessCategory(Trimmed(file));
  if (language) {
    project.Language(*language);
    // A language's file translates a file of the catalogue; the library
    // asks that first.
    if (project.Files().FindByName(U16(name)) == nullptr) {
      throw CommandError(
          RES_E_RESOURCE_NOT_EXIST,
          "file " + Quoted(name) + " is not in " + layout::FileCatalogue());
    }
  }
  CheckNameSourceFileName(name, source, file, [type](const std::u16string& trimmed) {
    return CrvFileOperHelper::IsFileNameValid(type, trimmed) != 0;
  });

  NrvResource::IrvResourceFileManager& catalogue = OpenFileTarget(project, language);
  Imported imported;
  imported.source = source;
  imported.type = type;
  imported.requestedName = U8(Trimmed(U16(name)));
  imported.requestedFileName = U8(Trimmed(file));
  NrvResource::IrvResourceFile* record = nullptr;
  Require(catalogue.ImportFile(U16(name), type, U16(source), Trimmed(file), &record),
          "file " + Quoted(name));
  imported.name = U8(record->GetName());
  imported.fileName = U8(record->GetFileName());
  imported.path = project.Relative(record->GetFilePath());
  // The save belongs to this function, unlike in ImportImage, so a caller has nothing left to
  // save.
  SaveImports(project, [&catalogue] { return catalogue.Save(); },
              FileTargetFile(language), {imported});
  return imported;
}

// imported must list just the files that this save was to record, because a failure deletes them.
void SaveImports(Project& project, const std::function<int32_t()>& save,
                 const std::string& relativePath, const std::vector<Imported>& imported) {
  try {
    project.Save(save, relativePath);
  } catch (...) {
    for (const Imported& one : imported) {
      // Only a relative path is joined to the project and deleted; an absolute one is left alone.
      if (PathFromUtf8(one.path).is_relative()) {
        std::error_code ignored;
        // A failed removal is ignored, so that the caller still gets the save's own exception from
        // the throw below.
        std::filesystem::remove(PathFromUtf8(project.Join(one.path)), ignored);
      }
    }
    throw;
  }
}

}  // namespace rvres
