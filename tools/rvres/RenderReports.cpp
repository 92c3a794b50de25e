// The longer reports: an import of a folder, lookups, check, dump and demo.
#include "Render.h"

#include <algorithm>
#include <string>

#include "Errors.h"
#include "ProjectLayout.h"

namespace rvres {
namespace {

// Says in words where a found value came from, for the brackets at the end of FoundLine.
std::string Origin(const Found& found) {
  switch (found.result.source) {
    case LookupSource::kLanguage:
      // Needs a request with a language: the optional is read without a test, so a lookup may
      // report kLanguage only when one was asked for.
      return "from language " + layout::IdText(*found.request.language);
    case LookupSource::kCatalogue:
      return "from the catalogue";
    case LookupSource::kText:
      // Leaves the switch for the return below. With no default case, a compiler can warn when a
      // new source is added and not handled here.
      break;
  }
  return "untranslated";
}

// The same choice as Origin, as one fixed word for JSON. The language id is not repeated, because
// the object has it under its own key.
const char* SourceName(LookupSource source) {
  switch (source) {
    case LookupSource::kLanguage:
      return "language";
    case LookupSource::kCatalogue:
      return "catalogue";
    case LookupSource::kText:
      break;
  }
  return "text";
}

// What was asked: `image "logo" in language 2`.
std::string Asked(const LookupRequest& request) {
  // A genius image is known only by its name together with its group, so just this kind gets the "
  // of ..." part.
  const bool genius = request.kind == LookupKind::kGenius;
  return (genius ? "genius image" : LookupKindName(request.kind)) + ' ' +
         Quoted(request.name) + (genius ? " of " + request.genius : std::string()) +
         (request.language ? " in language " + layout::IdText(*request.language)
                           : std::string(" with no current language"));
}

// One line: what was asked and what came back.
std::string FoundLine(const Found& found) {
  const LookupResult& result = found.result;
  const std::string asked = Asked(found.request);
  // Tested first, because the lines below use the source and the path or translation, which count
  // only for a hit.
  if (!result.found) return asked + ": not found";
  // A text has no file, so it shows the translation and whether the string table has the text. The
  // end can read (untranslated, not in the string table).
  if (found.request.kind == LookupKind::kText) {
    return asked + ": " + Quoted(result.translation) + " (" + Origin(found) +
           (result.inTable ? "" : ", not in the string table") + ")";
  }
  // Found means that a record matched, not that its file is there, so a hit can still end in "file
  // missing".
  return asked + ": " + result.path + " (" + Origin(found) +
         (result.exists ? "" : ", file missing") + ")";
}

}  // namespace

// image add-dir

void PrintText(const FolderImported& result, std::ostream& out) {
  // imported holds the renamed pictures too. With 5 imported out of 6 pictures, 2 of them renamed,
  // the first line says 5 of 6, then 3 plain lines follow, then "renamed 2:" with its 2 lines.
  const auto renamed = std::count_if(result.imported.begin(), result.imported.end(),
                                     [](const Imported& one) { return one.Renamed(); });
  out << "imported " << result.imported.size() << " of "
      << Counted(result.pictures, "picture", "pictures") << " from " << result.folder
      << '\n';
  for (const Imported& one : result.imported) {
    if (!one.Renamed()) out << "  " << Quoted(one.name) << " as " << one.path << '\n';
  }
  if (renamed > 0) out << "renamed " << renamed << ":\n";
  for (const Imported& one : result.imported) {
    if (!one.Renamed()) continue;
    // The base name is enough here, since the first line names the folder.
    out << "  " << BaseName(one.source) << ": " << Quoted(one.name) << " as " << one.path
        << " (asked for " << Quoted(one.requestedName) << ", " << one.requestedFileName
        << ")\n";
  }
  if (!result.refused.empty()) out << "refused " << result.refused.size() << ":\n";
  for (const Refusal& one : result.refused)
    out << "  " << BaseName(one.source) << ": " << one.message << '\n';
  // Skipped files are only counted in the text; the JSON object has the lists themselves.
  if (!result.skipped.empty()) {
    out << "skipped " << Counted(result.skipped.size(), "file that is", "files that are")
        << " no picture\n";
  }
  if (!result.skippedNotUtf8.empty()) {
    out << "skipped "
        << Counted(result.skippedNotUtf8.size(), "file whose name is",
                   "files whose names are")
        << " not valid UTF-8\n";
  }
}

Json JsonOf(const FolderImported& result) {
  // The arrays are made up front, so a group without entries prints as [] and its key never goes
  // missing.
  Json out = {{"imported", Json::array()},
              {"renamed", Json::array()},
              {"refused", Json::array()},
              {"skipped", result.skipped},
              {"skippedNotUtf8", result.skippedNotUtf8}};
  // Here the two groups do not overlap, unlike the total in the text: 5 imported with 2 renamed
  // gives 3 entries under imported and 2 under renamed.
  for (const Imported& one : result.imported)
    out[one.Renamed() ? "renamed" : "imported"].push_back(one.ToJson());
  for (const Refusal& one : result.refused) {
    Json entry = {{"source", one.source}, {"message", one.message}};
    // Zero stands for a refusal without an error code, which then gets no code key.
    if (one.code != 0) entry["code"] = HexCode(one.code);
    out["refused"].push_back(entry);
  }
  return out;
}

// find, check, dump, demo

void PrintText(const Found& result, std::ostream& out) {
  out << FoundLine(result) << '\n';
}

Json JsonOf(const Found& found) {
  const LookupRequest& request = found.request;
  const LookupResult& result = found.result;
  // These four keys are in every answer. A request without a language gives null there, so the key
  // is still present.
  Json out = {{"kind", LookupKindName(request.kind)},
              {"name", request.name},
              {"language", request.language ? Json(*request.language) : Json(nullptr)},
              {"found", result.found}};
  if (request.kind == LookupKind::kGenius) out["genius"] = request.genius;
  // A miss ends here, so a reader has to test found before reading source or any key after it.
  if (!result.found) return out;
  out["source"] = SourceName(result.source);
  if (request.kind == LookupKind::kText) {
    out["translation"] = result.translation;
    out["inTable"] = result.inTable;
    // Returns before the file keys, which have no meaning for a text.
    return out;
  }
  // The name key above already holds what was asked for, so the name of the record that answered
  // needs a key of its own.
  out["resourceName"] = result.name;
  out["fileName"] = result.fileName;
  out["path"] = result.path;
  out["exists"] = result.exists;
  if (request.kind == LookupKind::kFile) out["type"] = layout::CategoryName(result.type);
  return out;
}

void PrintText(const CheckReport& result, std::ostream& out) {
  // One line for each finding, in the order of the report: the path, the message, then the kind in
  // brackets, such as [missing-file].
  for (const Problem& problem : result.problems) {
    out << problem.path << ": " << problem.message << " ["
        << ProblemKindName(problem.kind) << "]\n";
  }
  // Used in both endings, so the reader sees how much was read even when nothing was found.
  const std::string files =
      Counted(result.filesRead, "catalogue file", "catalogue files");
  if (result.problems.empty()) {
    out << "no problems found (" << files << " read)\n";
  } else {
    out << Counted(result.problems.size(), "problem", "problems") << " found (" << files
        << " read)\n";
  }
}

Json JsonOf(const CheckReport& result) {
  Json problems = Json::array();
  for (const Problem& problem : result.problems) {
    // record is in neither output; a finding shows its path and message only.
    problems.push_back({{"kind", ProblemKindName(problem.kind)},
                        {"path", problem.path},
                        {"message", problem.message}});
  }
  // ok is true only with no findings at all, so a single leftover temporary file makes it false
  // just as a damaged catalogue does.
  return {{"project", result.project},
          {"ok", result.problems.empty()},
          {"filesRead", result.filesRead},
          {"problems", problems}};
}

void PrintText(const DecodedCatalogue& result, std::ostream& out) {
  PrintDecoded(result, out);
}

Json JsonOf(const DecodedCatalogue& result) { return DecodedJson(result); }

void PrintText(const DemoReport& result, std::ostream& out) {
  out << "demo project in " << result.project << ":\n" << result.summary << "\ncheck:\n";
  // Prints the check exactly as the check command does, so a change to that report changes the
  // demo as well.
  PrintText(result.check, out);
  out << "\nfind:\n";
  for (const Found& one : result.lookups) out << "  " << FoundLine(one) << '\n';
}

// Nests the same objects that check and find give on their own. The summary is for the text output
// only.
Json JsonOf(const DemoReport& result) {
  Json lookups = Json::array();
  for (const Found& one : result.lookups) lookups.push_back(JsonOf(one));
  return {
      {"project", result.project}, {"check", JsonOf(result.check)}, {"lookups", lookups}};
}

}  // namespace rvres
