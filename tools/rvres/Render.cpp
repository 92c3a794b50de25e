// The listings and the short reports of the commands that change or list a
// project.
#include "Render.h"

#include <string>
#include <vector>

#include "ProjectLayout.h"

namespace rvres {
namespace {

// A listing prints its rows as a text table and as a JSON array of objects,
// each from its own columns (the two need not agree in order or in what
// they show). A field without a key makes each row the value itself.
template <class Row>
struct Cell {
  // Column title of the text table.
  const char* heading;
  // A plain function pointer, so a cell can use a named function or a lambda without captures, and
  // its result depends on the row alone.
  std::string (*text)(const Row&);
};
template <class Row>
struct Field {
  const char* key;
  // Returns the typed JSON value, so numbers and booleans stay such and are not turned into table
  // text.
  Json (*value)(const Row&);
};
// PrintTable reads only cells, RowJson and ArrayJson only fields. A column added to one list does
// not appear in the other output until it is added there too.
template <class Row>
struct Listing {
  std::vector<Cell<Row>> cells;
  std::vector<Field<Row>> fields;

  Json RowJson(const Row& row) const {
    // The null key counts only when the field stands alone. Among several fields each one needs a
    // key, because the loop below uses it to index the object.
    if (fields.size() == 1 && fields.front().key == nullptr)
      return fields.front().value(row);
    Json out = Json::object();
    for (const Field<Row>& field : fields) out[field.key] = field.value(row);
    return out;
  }
  Json ArrayJson(const std::vector<Row>& rows) const {
    // Starting from an explicit array makes a list without rows print as [] and not as null.
    Json out = Json::array();
    for (const Row& row : rows) out.push_back(RowJson(row));
    return out;
  }
  // Headings and lines both come from a walk over cells, so every line has as many values as there
  // are headings, in the same order. Without rows the table still gets its headings.
  void PrintTable(const std::vector<Row>& rows, std::ostream& out) const {
    std::vector<std::string> headings;
    for (const Cell<Row>& cell : cells) headings.emplace_back(cell.heading);
    Table table(std::move(headings));
    for (const Row& row : rows) {
      std::vector<std::string> line;
      for (const Cell<Row>& cell : cells) line.push_back(cell.text(row));
      table.Add(std::move(line));
    }
    table.Print(out);
  }
};

// Each lambda has to return exactly std::string or Json, since it converts only to a pointer with
// its own return type. That is why the values below are wrapped in Json(...).
const Listing<LanguageRow> kLanguages = {
    {{"ID", [](const LanguageRow& row) { return layout::IdText(row.id); }},
     {"NAME", [](const LanguageRow& row) { return row.name; }}},
    {{"id", [](const LanguageRow& row) { return Json(row.id); }},
     {"name", [](const LanguageRow& row) { return Json(row.name); }}},
};

// The table shows fixed as yes or no and puts the text last, while the JSON object has a boolean
// and names the text first.
const Listing<TextRow> kTexts = {
    {{"COUNT", [](const TextRow& row) { return std::to_string(row.count); }},
     {"FIXED", [](const TextRow& row) { return std::string(row.fixed ? "yes" : "no"); }},
     {"TEXT", [](const TextRow& row) { return Quoted(row.text); }}},
    {{"text", [](const TextRow& row) { return Json(row.text); }},
     {"count", [](const TextRow& row) { return Json(row.count); }},
     {"fixed", [](const TextRow& row) { return Json(row.fixed); }}},
};

// Quoted is for the table only. The JSON fields take the raw text, because the JSON writer does
// its own escaping and a second quoting would change the value.
const Listing<TranslationRow> kTranslations = {
    {{"TEXT", [](const TranslationRow& row) { return Quoted(row.text); }},
     {"TRANSLATION", [](const TranslationRow& row) { return Quoted(row.translation); }}},
    {{"text", [](const TranslationRow& row) { return Json(row.text); }},
     {"translation", [](const TranslationRow& row) { return Json(row.translation); }}},
};

// The null key makes the JSON a list of bare strings, ["Open", "Close"], where the other listings
// give a list of objects.
const Listing<std::string> kUntranslated = {
    {{"TEXT WITHOUT A TRANSLATION",
      [](const std::string& text) { return Quoted(text); }}},
    {{nullptr, [](const std::string& text) { return Json(text); }}},
};

// Reports the flag that was stored in the row when the command ran; it does not look at the disk.
// Both listings below use it directly as a cell function.
std::string Status(const StoredFileRow& row) { return row.exists ? "ok" : "missing"; }

// The path appears only in JSON; the table has the bare file name and the status instead.
const Listing<StoredFileRow> kImages = {
    {{"NAME", [](const StoredFileRow& row) { return row.name; }},
     {"FILE", [](const StoredFileRow& row) { return row.fileName; }},
     {"STATUS", Status}},
    {{"name", [](const StoredFileRow& row) { return Json(row.name); }},
     {"fileName", [](const StoredFileRow& row) { return Json(row.fileName); }},
     {"path", [](const StoredFileRow& row) { return Json(row.path); }},
     {"exists", [](const StoredFileRow& row) { return Json(row.exists); }}},
};

// Differs from kImages by the type. It goes through CategoryName in both outputs, so the JSON type
// is always a string: "audio" for a known category, the number as text for a value that is none.
const Listing<StoredFileRow> kFiles = {
    {{"NAME", [](const StoredFileRow& row) { return row.name; }},
     {"TYPE", [](const StoredFileRow& row) { return layout::CategoryName(row.type); }},
     {"FILE", [](const StoredFileRow& row) { return row.fileName; }},
     {"STATUS", Status}},
    {{"name", [](const StoredFileRow& row) { return Json(row.name); }},
     {"type",
      [](const StoredFileRow& row) { return Json(layout::CategoryName(row.type)); }},
     {"fileName", [](const StoredFileRow& row) { return Json(row.fileName); }},
     {"path", [](const StoredFileRow& row) { return Json(row.path); }},
     {"exists", [](const StoredFileRow& row) { return Json(row.exists); }}},
};

// Every kind other than kImage reads as "file".
const char* Noun(ResourceKind kind) {
  return kind == ResourceKind::kImage ? "image" : "file";
}

// One line for each text: what, a blank, the text quoted.
void PrintEach(const char* what, const std::vector<std::string>& texts,
               std::ostream& out) {
  // An empty list prints nothing, so callers pass their lists without testing them first.
  for (const std::string& text : texts) out << what << ' ' << Quoted(text) << '\n';
}

}  // namespace

// init

void PrintText(const ProjectReady& result, std::ostream& out) {
  out << "project " << result.project << " is ready\n";
  for (const std::string& file : result.created) out << "created " << file << '\n';
  // Takes the place of the created lines, so the report never ends without saying what happened to
  // the catalogues.
  if (result.created.empty()) out << "every catalogue was there already\n";
}

Json JsonOf(const ProjectReady& result) {
  // created is always present, as an empty list when nothing had to be written.
  return {{"project", result.project}, {"created", result.created}};
}

// lang

void PrintText(const LanguageList& result, std::ostream& out) {
  kLanguages.PrintTable(result.rows, out);
}

Json JsonOf(const LanguageList& result) { return kLanguages.ArrayJson(result.rows); }

void PrintText(const LanguageAdded& result, std::ostream& out) {
  // The text quotes the name that was asked for, while JsonOf takes the name from the language
  // row.
  out << "added language " << result.language.id << ' ' << Quoted(result.requestedName)
      << " in " << result.folder << '\n';
}

Json JsonOf(const LanguageAdded& result) {
  // Starts from the same object that the language listing gives and adds to it, so a new field in
  // kLanguages shows up here as well: {"id": 2, "name": ..., "folder": ...}.
  Json out = kLanguages.RowJson(result.language);
  out["folder"] = result.folder;
  return out;
}

void PrintText(const LanguageRemoved& result, std::ostream& out) {
  out << "removed language " << result.language.id << ' ' << Quoted(result.language.name)
      << " with its translations and translated files\n";
}

Json JsonOf(const LanguageRemoved& result) {
  // The double braces make an object with the one key "removed"; a single pair would make a list
  // of two elements.
  return {{"removed", kLanguages.RowJson(result.language)}};
}

void PrintText(const LanguageRenamed& result, std::ostream& out) {
  // Goes from the previous name to the requested one. As with an added language, JsonOf reads the
  // name from the row instead.
  out << "renamed language " << result.language.id << ' ' << Quoted(result.previous)
      << " to " << Quoted(result.requestedName) << '\n';
}

Json JsonOf(const LanguageRenamed& result) {
  Json out = kLanguages.RowJson(result.language);
  // The row has only one name, so the old one needs a key of its own.
  out["previous"] = result.previous;
  return out;
}

// text and translate

void PrintText(const TextList& result, std::ostream& out) {
  kTexts.PrintTable(result.rows, out);
}

Json JsonOf(const TextList& result) { return kTexts.ArrayJson(result.rows); }

void PrintText(const TextsAdded& result, std::ostream& out) {
  // One line for each text, in the order of the result. A text that was there before reads, for
  // example, counted again "Open" (count 3, fixed), and a new one that is not fixed reads added
  // "Open" (count 1).
  for (const TextCounted& one : result.texts) {
    out << (one.added ? "added " : "counted again ") << Quoted(one.text.text)
        << " (count " << one.text.count << (one.text.fixed ? ", fixed" : "") << ")\n";
  }
}

Json JsonOf(const TextsAdded& result) {
  Json out = Json::array();
  for (const TextCounted& one : result.texts) {
    Json entry = kTexts.RowJson(one.text);
    // Added on top of the listing's fields, so a reader can tell a new text from one whose count
    // went up: {"text": "Open", "count": 2, "fixed": false, "added": false}.
    entry["added"] = one.added;
    out.push_back(entry);
  }
  return out;
}

void PrintText(const TextsRemoved& result, std::ostream& out) {
  // One line for each text, so an empty result prints nothing at all.
  for (const std::string& text : result.texts)
    out << "removed " << Quoted(text) << " and its translations\n";
}

Json JsonOf(const TextsRemoved& result) { return {{"removed", result.texts}}; }

void PrintText(const TextsSwept& result, std::ostream& out) {
  // The kept texts are only counted here, while JsonOf lists them in full.
  out << "kept " << result.kept.size() << " texts, removed " << result.removed.size()
      << '\n';
  PrintEach("removed", result.removed, out);
  // Left out at zero; the JSON object has translationsRemoved in that case too.
  if (result.translationsRemoved > 0) {
    out << "removed " << result.translationsRemoved << " translations of removed texts\n";
  }
}

Json JsonOf(const TextsSwept& result) {
  return {{"kept", result.kept},
          {"removed", result.removed},
          {"translationsRemoved", result.translationsRemoved}};
}

void PrintText(const TranslationSet& result, std::ostream& out) {
  // Both texts are quoted to keep them apart from the arrow, as in language 2: "Open" -> "Auf".
  out << "language " << result.language << ": " << Quoted(result.text) << " -> "
      << Quoted(result.translation) << '\n';
}

Json JsonOf(const TranslationSet& result) {
  return {{"language", result.language},
          {"text", result.text},
          {"translation", result.translation}};
}

void PrintText(const TranslationShown& result, std::ostream& out) {
  // Printed bare, without quotes or a label, so the output is the text itself and one line end.
  // Line breaks inside the text come out as they are.
  out << result.shown << '\n';
}

Json JsonOf(const TranslationShown& result) {
  // The key translation holds whatever was shown, even when translated is false. A reader has to
  // check translated before taking it for a real translation; the text output does not make that
  // difference.
  return {{"language", result.language},
          {"text", result.text},
          {"translation", result.shown},
          {"translated", result.translated}};
}

void PrintText(const TranslationList& result, std::ostream& out) {
  kTranslations.PrintTable(result.rows, out);
}

Json JsonOf(const TranslationList& result) {
  return kTranslations.ArrayJson(result.rows);
}

void PrintText(const UntranslatedTexts& result, std::ostream& out) {
  // Hands over plain strings as rows, which works because kUntranslated is a Listing of
  // std::string.
  kUntranslated.PrintTable(result.texts, out);
}

Json JsonOf(const UntranslatedTexts& result) {
  return kUntranslated.ArrayJson(result.texts);
}

// image and file

void PrintText(const ResourceImported& result, std::ostream& out) {
  const Imported& imported = result.imported;
  out << "imported ";
  // Only a file has a category worth naming, so the line reads imported audio "Bell" as ... for a
  // file and imported "logo" as ... for an image.
  if (result.kind == ResourceKind::kFile)
    out << layout::CategoryName(imported.type) << ' ';
  out << Quoted(imported.name) << " as " << imported.path << '\n';
  // The resource name and the stored file name can each differ from what was asked for,
  // independently of each other. The two tests are therefore separate, and both lines may follow
  // one import.
  if (imported.name != imported.requestedName) {
    out << "  the name " << Quoted(imported.requestedName) << " was taken\n";
  }
  if (imported.fileName != imported.requestedFileName) {
    out << "  the file name " << imported.requestedFileName << " was taken\n";
  }
}

// The kind is not part of the object; it holds just what Imported itself writes.
Json JsonOf(const ResourceImported& result) { return result.imported.ToJson(); }

// Images and files share one result and one row type, so only the kind decides which columns are
// used. JsonOf below has to make the same choice, or the two outputs would describe different
// listings.
void PrintText(const ResourceList& result, std::ostream& out) {
  (result.kind == ResourceKind::kImage ? kImages : kFiles).PrintTable(result.rows, out);
}

Json JsonOf(const ResourceList& result) {
  return (result.kind == ResourceKind::kImage ? kImages : kFiles).ArrayJson(result.rows);
}

void PrintText(const ResourceRenamed& result, std::ostream& out) {
  out << "renamed " << Noun(result.kind) << ' ' << Quoted(result.previous) << " to "
      << Quoted(result.name) << '\n';
}

Json JsonOf(const ResourceRenamed& result) {
  // The kind appears only in the text line; the JSON object has the same two keys for images and
  // files.
  return {{"name", result.name}, {"previous", result.previous}};
}

void PrintText(const StoredFileRenamed& result, std::ostream& out) {
  // The word file is put in for an image only, since for a file the line starts with it already:
  // image "logo": file a.png renamed to b.png, but file "Bell": a.wav renamed to b.wav.
  out << Noun(result.kind) << ' ' << Quoted(result.name) << ": "
      << (result.kind == ResourceKind::kImage ? "file " : "") << result.previousFileName
      << " renamed to " << result.fileName << '\n';
}

Json JsonOf(const StoredFileRenamed& result) {
  return {{"name", result.name},
          {"fileName", result.fileName},
          {"previousFileName", result.previousFileName}};
}

void PrintText(const ResourceRemoved& result, std::ostream& out) {
  // withTranslations is told only here; the JSON object has just the name.
  out << "removed " << Noun(result.kind) << ' ' << Quoted(result.name)
      << (result.withTranslations ? " and its translations" : "") << '\n';
}

Json JsonOf(const ResourceRemoved& result) { return {{"removed", result.name}}; }

// po

void PrintText(const PoExported& result, std::ostream& out) {
  out << "wrote " << result.texts << " texts, " << result.translated << " translated, to "
      << result.file << '\n';
  // Left out at zero, while JsonOf gives fuzzy in every case.
  if (result.fuzzy > 0)
    out << result.fuzzy << " marked fuzzy: their line breaks do not match\n";
}

Json JsonOf(const PoExported& result) {
  return {{"file", result.file},
          {"language", result.language},
          {"texts", result.texts},
          {"translated", result.translated},
          {"fuzzy", result.fuzzy}};
}

void PrintText(const PoImported& result, std::ostream& out) {
  // set is a list that the text only counts and JsonOf gives in full; unchanged goes out as it is
  // in both.
  out << "set " << Counted(result.set.size(), "translation", "translations")
      << " of language " << result.language << ", " << result.unchanged << " unchanged\n";
  // Each group prints one line for each text and nothing when it is empty, so an import that
  // skipped nothing ends after the summary line.
  PrintEach("unknown text (not in the string table):", result.unknown, out);
  PrintEach("skipped fuzzy:", result.skippedFuzzy, out);
  PrintEach("skipped empty:", result.skippedEmpty, out);
  PrintEach("skipped (plural or context):", result.skippedOther, out);
}

Json JsonOf(const PoImported& result) {
  // The four lists of texts that were not set keep separate keys and are present even when empty,
  // so a reader need not test for them.
  return {{"file", result.file},
          {"language", result.language},
          {"set", result.set},
          {"unchanged", result.unchanged},
          {"unknown", result.unknown},
          {"skippedFuzzy", result.skippedFuzzy},
          {"skippedEmpty", result.skippedEmpty},
          {"skippedOther", result.skippedOther}};
}

}  // namespace rvres
