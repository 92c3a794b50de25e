// The two kinds of stored resource the workbench pages handle alike: images
// and resource files, each a catalogue of records with a stored file and a
// dictionary per language. A kind says where its records are, what its rows
// show and how an upload becomes a record; WorkbenchStored.cpp lists, shows,
// imports, renames and removes for both with that.
//
// Every function works on the project given and borrows it; like the
// workbench, none is thread-safe.
#ifndef RVRES_SERVE_STORED_KINDS_H_
#define RVRES_SERVE_STORED_KINDS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Errors.h"
#include "Imports.h"
#include "Output.h"
#include "Project.h"
#include "serve/TextIndex.h"
#include "serve/Workbench.h"

namespace rvres::serve {

struct ImageKind {
  using Record = NrvResource::IrvImageFile;
  using Catalogue = NrvResource::IrvImageFileManager;
  // What the messages call a record of the kind.
  static constexpr const char* kWord = "image";

  static Catalogue& Neutral(Project& project) { return project.Images(); }
  static Catalogue& Dictionary(Project& project, NrvResource::IrvLanguage& language) {
    return project.ImageDictionary(language);
  }
  static void OpenAllDictionaries(Project& project) {
    project.OpenAllImageDictionaries();
  }
  // The language's dictionary, or the catalogue for none.
  static Catalogue& Target(Project& project, std::optional<int32_t> language) {
    return OpenImageTarget(project, {language, ""});
  }
  static std::string TargetFile(std::optional<int32_t> language) {
    return ImageTargetFile({language, ""});
  }

  // The catalogue's records that the listing's params select, in order,
  // before the search.
  static std::vector<Record*> Listed(Project& project, const Params& params);
  // What a row or a language's cell shows of a record.
  static Json StoredJson(Record& record);

  // What an import asks for besides the language, the name and the file:
  // the Genius group, empty for none.
  using ImportAsked = std::string;
  static ImportAsked AskedOf(const Params& params);
  // Imports source as the stored file fileName and saves; the answer.
  static Json Import(Project& project, std::optional<int32_t> language,
                     const ImportAsked& asked, const std::string& name,
                     const std::string& source, const std::string& fileName);
};

struct FileKind {
  using Record = NrvResource::IrvResourceFile;
  using Catalogue = NrvResource::IrvResourceFileManager;
  static constexpr const char* kWord = "file";

  static Catalogue& Neutral(Project& project) { return project.Files(); }
  static Catalogue& Dictionary(Project& project, NrvResource::IrvLanguage& language) {
    return project.FileDictionary(language);
  }
  static void OpenAllDictionaries(Project& project) { project.OpenAllFileDictionaries(); }
  static Catalogue& Target(Project& project, std::optional<int32_t> language) {
    return OpenFileTarget(project, language);
  }
  static std::string TargetFile(std::optional<int32_t> language) {
    return FileTargetFile(language);
  }

  // The files of the "category" param (all for none).
  static std::vector<Record*> Listed(Project& project, const Params& params);
  static Json StoredJson(Record& record);

  // The category asked for; 0 for the one the file name fits.
  using ImportAsked = int32_t;
  static ImportAsked AskedOf(const Params& params);
  static Json Import(Project& project, std::optional<int32_t> language,
                     const ImportAsked& asked, const std::string& name,
                     const std::string& source, const std::string& fileName);
};

// The records whose name holds search (any case), in their order.
template <class Record>
std::vector<Record*> NamesHolding(std::vector<Record*> records,
                                  const std::string& search) {
  if (!search.empty()) {
    const std::string folded = FoldCase(search);
    std::erase_if(records, [&folded](Record* record) {
      return FoldCase(U8(record->GetName())).find(folded) == std::string::npos;
    });
  }
  return records;
}

// The page of records that params ask for ("offset", "limit"), as rows of
// the total.
template <class Record>
Json Page(const Params& params, const std::vector<Record*>& records,
          const std::function<Json(Record&)>& row) {
  constexpr size_t kDefaultRows = 60;
  constexpr size_t kMostRows = 1000;
  const size_t offset = CountParam(params, "offset", 0, SIZE_MAX);
  const size_t limit = CountParam(params, "limit", kDefaultRows, kMostRows);
  Json rows = Json::array();
  for (size_t i = offset; i < records.size() && i < offset + limit; ++i) {
    rows.push_back(row(*records[i]));
  }
  return {{"total", records.size()}, {"offset", offset}, {"rows", std::move(rows)}};
}

// The record of the name in catalogue; RES_E_RESOURCE_NOT_EXIST for none.
template <class Kind>
typename Kind::Record& RecordNamed(typename Kind::Catalogue& catalogue,
                                   const std::string& name) {
  typename Kind::Record* record = catalogue.FindByName(U16(name));
  if (record == nullptr)
    throw CommandError(RES_E_RESOURCE_NOT_EXIST,
                       std::string(Kind::kWord) + " " + Quoted(name));
  return *record;
}

}  // namespace rvres::serve

#endif  // RVRES_SERVE_STORED_KINDS_H_
