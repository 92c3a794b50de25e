// po export|import: the translator's round trip through a GNU gettext PO file.
#include <ctime>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Imports.h"
#include "Output.h"
#include "PoFile.h"
#include "Project.h"
#include "ProjectLayout.h"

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

int RunExport(const PoOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  std::vector<CrvStringItem*> items;
  project->Strings().GetStrings(items);

  PoContents contents;
  std::string folder = project->Folder();
  folder.pop_back();
  contents.header = "Project-Id-Version: " + BaseName(folder) +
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
                    layout::IdText(options.language) + "\n";
  int translated = 0;
  int fuzzy = 0;
  for (CrvStringItem* item : items) {
    PoEntry entry;
    entry.msgid = U8(item->GetText());
    NrvResource::CrvStringTranslateItem* translation =
        dictionary.FindItem(item->GetText());
    if (translation != nullptr) {
      entry.msgstr = U8(translation->GetTranslation());
      ++translated;
      // Texts are trimmed, so a translation that begins or ends a line is
      // one msgfmt refuses; it goes out fuzzy, which msgfmt and import skip.
      if (StartsOrEndsWithNewline(entry.msgstr)) {
        entry.fuzzy = true;
        entry.comment = "rvres: the translation begins or ends with a line break";
        ++fuzzy;
      }
    }
    contents.entries.push_back(std::move(entry));
  }
  WritePoFile(options.file, contents);

  if (global.json) {
    PrintJson({{"file", options.file},
               {"language", options.language},
               {"texts", items.size()},
               {"translated", translated},
               {"fuzzy", fuzzy}});
  } else {
    std::cout << "wrote " << items.size() << " texts, " << translated
              << " translated, to " << options.file << '\n';
    if (fuzzy > 0)
      std::cout << fuzzy << " marked fuzzy: their line breaks do not match\n";
  }
  return kExitOk;
}

int RunImport(const PoOptions& options, const GlobalOptions& global) {
  // The whole file is read before the project is opened.
  const PoContents contents = ReadPoFile(options.file);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringManager& strings = project->Strings();
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);

  Json set = Json::array();
  Json unknown = Json::array();
  Json fuzzy = Json::array();
  Json empty = Json::array();
  Json other = Json::array();
  int unchanged = 0;
  for (const PoEntry& entry : contents.entries) {
    const std::u16string text = Trimmed(U16(entry.msgid));
    if (entry.plural || entry.hasContext) {
      other.push_back(entry.msgid);  // the string table has neither
    } else if (strings.FindString(text) == nullptr) {
      unknown.push_back(entry.msgid);
    } else if (entry.fuzzy) {
      fuzzy.push_back(entry.msgid);
    } else if (Trimmed(U16(entry.msgstr)).empty()) {
      empty.push_back(entry.msgid);
    } else {
      const NrvResource::CrvStringTranslateItem* existing = dictionary.FindItem(text);
      if (existing != nullptr && existing->GetTranslation() == U16(entry.msgstr)) {
        ++unchanged;
        continue;
      }
      NrvResource::CrvStringTranslateItem* item = nullptr;
      Require(dictionary.SetTranslation(text, U16(entry.msgstr), &item),
              "text " + Quoted(entry.msgid));
      set.push_back(entry.msgid);
    }
  }
  if (!set.empty())
    project->Save([&] { return dictionary.Save(); },
                  layout::StringDictionary(options.language));

  if (global.json) {
    PrintJson({{"file", options.file},
               {"language", options.language},
               {"set", set},
               {"unchanged", unchanged},
               {"unknown", unknown},
               {"skippedFuzzy", fuzzy},
               {"skippedEmpty", empty},
               {"skippedOther", other}});
    return kExitOk;
  }
  std::cout << "set " << Counted(set.size(), "translation", "translations")
            << " of language " << options.language << ", " << unchanged << " unchanged\n";
  auto list = [](const char* what, const Json& texts) {
    for (const auto& text : texts)
      std::cout << what << ' ' << Quoted(text.get<std::string>()) << '\n';
  };
  list("unknown text (not in the string table):", unknown);
  list("skipped fuzzy:", fuzzy);
  list("skipped empty:", empty);
  list("skipped (plural or context):", other);
  return kExitOk;
}

}  // namespace

void AddPoCommands(CommandLine& commandLine) {
  CLI::App* po =
      commandLine.app.add_subcommand("po", "translations through GNU gettext PO files");
  po->require_subcommand(1);
  const GlobalOptions& global = commandLine.global;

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
  commandLine.OnRun(exportCommand, [exportOptions, &global] {
    return RunExport(*exportOptions, global);
  });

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
  commandLine.OnRun(importCommand, [importOptions, &global] {
    return RunImport(*importOptions, global);
  });
}

}  // namespace rvres
