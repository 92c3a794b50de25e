// po export|import: the translator's round trip through a GNU gettext PO file.
#include <ctime>
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Imports.h"
#include "Output.h"
#include "PoFile.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Render.h"
#include "Results.h"

namespace rvres {
namespace {

struct PoOptions {
  std::string project;
  int32_t language = 0;
  std::string file;
};

// The local time for the PO header; empty when the clock cannot be read.
std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr)
    return {};
  char buffer[32];
  const size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M%z", &local);
  return std::string(buffer, length);
}

bool StartsOrEndsWithNewline(const std::string& text) {
  return !text.empty() && (text.front() == '\n' || text.back() == '\n');
}

// The PO header of an export of language from the project in folder.
std::string PoHeader(const Project& project, NrvResource::IrvLanguage& language) {
  std::string folder = project.Folder();
  folder.pop_back();
  return "Project-Id-Version: " + BaseName(folder) +
         "\n"
         "PO-Revision-Date: " +
         Now() +
         "\n"
         "Last-Translator: \n"
         "Language-Team: " +
         U8(language.GetName()) +
         "\n"
         "Language: \n"
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n"
         "X-Generator: rvres\n"
         "X-rvres-Language-Id: " +
         layout::IdText(language.GetId()) + "\n";
}

// The entry of a text, with its translation when dictionary holds one;
// counts it in result.
PoEntry ExportEntry(const CrvStringItem& item,
                    NrvResource::IrvStringDictionary& dictionary, PoExported& result) {
  PoEntry entry;
  entry.msgid = U8(item.GetText());
  NrvResource::CrvStringTranslateItem* translation = dictionary.FindItem(item.GetText());
  if (translation != nullptr) {
    entry.msgstr = U8(translation->GetTranslation());
    ++result.translated;
    // Texts are trimmed, so a translation that begins or ends a line is
    // one msgfmt refuses; it goes out fuzzy, which msgfmt and import skip.
    if (StartsOrEndsWithNewline(entry.msgstr)) {
      entry.fuzzy = true;
      entry.comment = "rvres: the translation begins or ends with a line break";
      ++result.fuzzy;
    }
  }
  return entry;
}

PoExported RunExport(const PoOptions& options) {
  auto project = Project::Open(options.project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  std::vector<CrvStringItem*> items;
  project->Strings().GetStrings(items);

  PoExported result;
  result.file = options.file;
  result.language = options.language;
  result.texts = items.size();
  PoContents contents;
  contents.header = PoHeader(*project, language);
  for (CrvStringItem* item : items)
    contents.entries.push_back(ExportEntry(*item, dictionary, result));
  WritePoFile(options.file, contents);
  return result;
}

// Sets the translation of entry unless the entry is one import skips or
// holds no change; notes in result what became of it.
void ImportEntry(const PoEntry& entry, NrvResource::IrvStringManager& strings,
                 NrvResource::IrvStringDictionary& dictionary, PoImported& result) {
  const std::u16string text = Trimmed(U16(entry.msgid));
  if (entry.plural || entry.hasContext) {
    result.skippedOther.push_back(entry.msgid);  // the string table has neither
  } else if (strings.FindString(text) == nullptr) {
    result.unknown.push_back(entry.msgid);
  } else if (entry.fuzzy) {
    result.skippedFuzzy.push_back(entry.msgid);
  } else if (Trimmed(U16(entry.msgstr)).empty()) {
    result.skippedEmpty.push_back(entry.msgid);
  } else {
    const NrvResource::CrvStringTranslateItem* existing = dictionary.FindItem(text);
    if (existing != nullptr && existing->GetTranslation() == U16(entry.msgstr)) {
      ++result.unchanged;
      return;
    }
    NrvResource::CrvStringTranslateItem* item = nullptr;
    Require(dictionary.SetTranslation(text, U16(entry.msgstr), &item),
            "text " + Quoted(entry.msgid));
    result.set.push_back(entry.msgid);
  }
}

PoImported RunImport(const PoOptions& options) {
  // The whole file is read before the project is opened.
  const PoContents contents = ReadPoFile(options.file);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringManager& strings = project->Strings();
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);

  PoImported result;
  result.file = options.file;
  result.language = options.language;
  // Every translation of the file joins one batch, committed once: the
  // dictionary is written once, or, when anything fails, not at all and its
  // memory is as before.
  CrvResourceBatch batch(&project->App());
  for (const PoEntry& entry : contents.entries)
    ImportEntry(entry, strings, dictionary, result);
  if (!result.set.empty())
    project->Save([&] { return batch.Commit(); },
                  layout::StringDictionary(options.language));
  return result;
}

}  // namespace

void AddPoCommands(CommandLine& commandLine) {
  CLI::App* po =
      commandLine.app.add_subcommand("po", "translations through GNU gettext PO files");
  po->require_subcommand(1);

  auto exportOptions = std::make_shared<PoOptions>();
  CLI::App* exportCommand = po->add_subcommand(
      "export",
      "write every text with its translation (empty when missing) to a PO file");
  exportCommand->add_option("PROJECT", exportOptions->project, "the project folder")
      ->required();
  exportCommand->add_option("LANG", exportOptions->language, "the language id")
      ->required();
  exportCommand->add_option("FILE", exportOptions->file, "the PO file to write")
      ->required();
  OnPrint(commandLine, exportCommand,
          [exportOptions] { return RunExport(*exportOptions); });

  auto importOptions = std::make_shared<PoOptions>();
  CLI::App* importCommand = po->add_subcommand(
      "import",
      "set the translations of a PO file; report unknown texts and skipped entries");
  importCommand->add_option("PROJECT", importOptions->project, "the project folder")
      ->required();
  importCommand->add_option("LANG", importOptions->language, "the language id")
      ->required();
  importCommand->add_option("FILE", importOptions->file, "the PO file to read")
      ->required();
  OnPrint(commandLine, importCommand,
          [importOptions] { return RunImport(*importOptions); });
}

}  // namespace rvres
