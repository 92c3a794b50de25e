#include "Lookup.h"

#include "Errors.h"
#include "Output.h"
#include "ProjectLayout.h"

namespace rvres {
namespace {

bool Exists(const std::u16string& path) {
  return CrvFileOperHelper::FileDirCheck(path) != 0;
}

std::string Origin(const LookupRequest& request, const LookupResult& result) {
  if (result.source == "language")
    return "from language " + layout::IdText(*request.language);
  if (result.source == "catalogue") return "from the catalogue";
  return "untranslated";
}

// What every found image or file record shows, and where it came from.
template <class Record>
void Describe(Project& project, Record& record, const char* source,
              LookupResult& result) {
  result.found = true;
  result.source = source;
  result.name = U8(record.GetName());
  result.fileName = U8(record.GetFileName());
  result.path = project.Relative(record.GetFilePath());
  result.exists = Exists(record.GetFilePath());
}

// "language" when the dictionary holds the very record the application's
// lookup returned, else "catalogue".
template <class Dictionary, class Record>
const char* SourceOf(Dictionary* dictionary, const std::u16string& name, Record* record) {
  return dictionary != nullptr && dictionary->FindByName(name) == record ? "language"
                                                                         : "catalogue";
}

}  // namespace

LookupResult Lookup(Project& project, const LookupRequest& request) {
  CrvResourceApplication& app = project.App();
  NrvResource::IrvLanguage* language =
      request.language ? &project.Language(*request.language) : nullptr;
  app.SetCurrentLanguage(language);
  const std::u16string name = U16(request.name);
  LookupResult result;

  if (request.kind == "image") {
    project.Images();
    NrvResource::IrvImageFileDictionary* dictionary =
        language ? &project.ImageDictionary(*language) : nullptr;
    NrvResource::IrvImageFile* record = app.FindImageFile(name);
    if (record == nullptr) return result;
    Describe(project, *record, SourceOf(dictionary, name, record), result);
  } else if (request.kind == "file") {
    project.Files();
    NrvResource::IrvResourceFileDictionary* dictionary =
        language ? &project.FileDictionary(*language) : nullptr;
    NrvResource::IrvResourceFile* record = app.FindResourceFile(name);
    if (record == nullptr) return result;
    Describe(project, *record, SourceOf(dictionary, name, record), result);
    result.type = layout::CategoryName(record->GetType());
  } else if (request.kind == "genius") {
    if (request.genius.empty()) throw UsageError("--kind genius needs --genius GROUP");
    const std::u16string genius = GeniusFolderName(U16(request.genius));
    // Without a current language there is no Genius dictionary to ask; a
    // lookup must not make one that is not there.
    if (language == nullptr || genius.empty() ||
        !Exists(
            U16(project.Join(layout::GeniusDictionary(U8(genius), language->GetId()))))) {
      return result;
    }
    project.GeniusDictionary(genius, *language);
    NrvResource::IrvImageFile* record = app.FindGeniusImageFile(genius, name);
    if (record == nullptr) return result;
    Describe(project, *record, "language", result);
  } else if (request.kind == "text") {
    result.inTable = project.Strings().FindString(Trimmed(name)) != nullptr;
    NrvResource::IrvStringDictionary* dictionary =
        language ? &project.StringDictionary(*language) : nullptr;
    result.found = true;
    result.translation = U8(app.TranslateString(name));
    result.source = dictionary != nullptr && dictionary->FindItem(name) != nullptr
                        ? "language"
                        : "text";
  } else {
    throw UsageError("unknown kind " + Quoted(request.kind));
  }
  return result;
}

Json LookupJson(const LookupRequest& request, const LookupResult& result) {
  Json out = {{"kind", request.kind},
              {"name", request.name},
              {"language", request.language ? Json(*request.language) : Json(nullptr)},
              {"found", result.found}};
  if (request.kind == "genius") out["genius"] = request.genius;
  if (!result.found) return out;
  out["source"] = result.source;
  if (request.kind == "text") {
    out["translation"] = result.translation;
    out["inTable"] = result.inTable;
    return out;
  }
  out["resourceName"] = result.name;
  out["fileName"] = result.fileName;
  out["path"] = result.path;
  out["exists"] = result.exists;
  if (request.kind == "file") out["type"] = result.type;
  return out;
}

std::string LookupLine(const LookupRequest& request, const LookupResult& result) {
  std::string asked =
      (request.kind == "genius" ? "genius image" : request.kind) + ' ' +
      Quoted(request.name) +
      (request.kind == "genius" ? " of " + request.genius : std::string()) +
      (request.language ? " in language " + layout::IdText(*request.language)
                        : std::string(" with no current language"));
  if (!result.found) return asked + ": not found";
  if (request.kind == "text") {
    return asked + ": " + Quoted(result.translation) + " (" + Origin(request, result) +
           (result.inTable ? "" : ", not in the string table") + ")";
  }
  return asked + ": " + result.path + " (" + Origin(request, result) +
         (result.exists ? "" : ", file missing") + ")";
}

}  // namespace rvres
