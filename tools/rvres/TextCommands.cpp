// text add|list|remove|sweep: the string table; translate set|get|list: the
// translations of one language.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Output.h"
#include "Project.h"
#include "ProjectLayout.h"

namespace rvres {
namespace {

struct TextOptions {
  std::string project;
  std::vector<std::string> texts;
  bool fixed = false;
  std::string from;
};

struct TranslateOptions {
  std::string project;
  int32_t language = 0;
  std::string text;
  std::string translation;
  bool missing = false;
};

// The library refuses a text that is blank once trimmed; find that out
// before the first change.
void RequireNotBlank(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (Trimmed(U16(text)).empty())
      throw CommandError(RES_E_INVALID_ARG, "text " + Quoted(text));
  }
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw CommandError(RES_E_OPEN_FILE, path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Trimmed(U16(line)).empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::u16string> TableTexts(NrvResource::IrvStringManager& strings) {
  std::vector<CrvStringItem*> items;
  strings.GetStrings(items);
  std::vector<std::u16string> texts;
  texts.reserve(items.size());
  for (CrvStringItem* item : items) texts.push_back(item->GetText());
  return texts;
}

Json ItemJson(const CrvStringItem& item) {
  return {{"text", U8(item.GetText())},
          {"count", item.GetReferenceCount()},
          {"fixed", item.GetFixed()}};
}

int RunAdd(const TextOptions& options, const GlobalOptions& global) {
  RequireNotBlank(options.texts);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvStringManager& strings = project->Strings();
  Json out = Json::array();
  for (const std::string& text : options.texts) {
    CrvStringItem* item = nullptr;
    const int32_t result = strings.AddString(U16(text), options.fixed ? 1 : 0, &item);
    if (result != RES_E_RESOURCE_NAME_REPEAT) Require(result, "text " + Quoted(text));
    Json entry = ItemJson(*item);
    entry["added"] = result == 0;
    out.push_back(entry);
  }
  project->Save([&] { return strings.Save(); }, layout::StringTable());
  if (global.json) {
    PrintJson(out);
    return kExitOk;
  }
  for (const auto& entry : out) {
    std::cout << (entry["added"].get<bool>() ? "added " : "counted again ")
              << Quoted(entry["text"].get<std::string>()) << " (count "
              << entry["count"].get<int32_t>()
              << (entry["fixed"].get<int32_t>() ? ", fixed" : "") << ")\n";
  }
  return kExitOk;
}

int RunList(const TextOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  std::vector<CrvStringItem*> items;
  project->Strings().GetStrings(items);
  if (global.json) {
    Json out = Json::array();
    for (CrvStringItem* item : items) out.push_back(ItemJson(*item));
    PrintJson(out);
    return kExitOk;
  }
  Table table({"COUNT", "FIXED", "TEXT"});
  for (CrvStringItem* item : items) {
    table.Add({std::to_string(item->GetReferenceCount()), item->GetFixed() ? "yes" : "no",
               Quoted(U8(item->GetText()))});
  }
  table.Print(std::cout);
  return kExitOk;
}

int RunRemove(const TextOptions& options, const GlobalOptions& global) {
  RequireNotBlank(options.texts);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvStringManager& strings = project->Strings();
  for (const std::string& text : options.texts) {
    if (strings.FindString(Trimmed(U16(text))) == nullptr) {
      throw CommandError(RES_E_RESOURCE_NOT_EXIST, "text " + Quoted(text));
    }
  }
  // Removing a text removes its translation in every language.
  project->OpenAllStringDictionaries();
  for (const std::string& text : options.texts) {
    project->Apply([&] { return strings.RemoveString(U16(text)); },
                   "text " + Quoted(text));
  }
  project->Save([&] { return strings.Save(); }, layout::StringTable());
  if (global.json) {
    Json removed = Json::array();
    for (const std::string& text : options.texts)
      removed.push_back(U8(Trimmed(U16(text))));
    PrintJson({{"removed", removed}});
    return kExitOk;
  }
  for (const std::string& text : options.texts) {
    std::cout << "removed " << Quoted(U8(Trimmed(U16(text))))
              << " and its translations\n";
  }
  return kExitOk;
}

int RunSweep(const TextOptions& options, const GlobalOptions& global) {
  std::vector<std::string> texts = options.texts;
  RequireNotBlank(texts);
  if (!options.from.empty()) {
    const std::vector<std::string> lines = ReadLines(options.from);
    texts.insert(texts.end(), lines.begin(), lines.end());
  }
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvStringManager& strings = project->Strings();
  project->OpenAllStringDictionaries();

  const std::vector<std::u16string> before = TableTexts(strings);
  project->Apply([&] { return strings.ResetReferenceCounts(); }, layout::StringTable());
  for (const std::string& text : texts) {
    CrvStringItem* item = nullptr;
    const int32_t result = strings.AddString(U16(text), 0, &item);
    if (result != RES_E_RESOURCE_NAME_REPEAT) Require(result, "text " + Quoted(text));
  }
  // The sweep takes the translations of the texts it drops out of every
  // language with them; they are counted first.
  int removedTranslations = 0;
  for (NrvResource::IrvLanguage* language : project->AllLanguages()) {
    NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(*language);
    for (const std::u16string& text : before) {
      const CrvStringItem* entry = strings.FindString(text);
      if (entry != nullptr && entry->GetReferenceCount() == 0 &&
          dictionary.FindItem(text) != nullptr) {
        ++removedTranslations;
      }
    }
  }
  project->Apply([&] { return strings.RemoveUnreferenced(); }, layout::StringTable());
  const std::vector<std::u16string> after = TableTexts(strings);
  std::vector<std::u16string> removed;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(removed));
  project->Save([&] { return strings.Save(); }, layout::StringTable());

  if (global.json) {
    Json kept = Json::array();
    Json dropped = Json::array();
    for (const auto& text : after) kept.push_back(U8(text));
    for (const auto& text : removed) dropped.push_back(U8(text));
    PrintJson({{"kept", kept},
               {"removed", dropped},
               {"translationsRemoved", removedTranslations}});
    return kExitOk;
  }
  std::cout << "kept " << after.size() << " texts, removed " << removed.size() << '\n';
  for (const auto& text : removed) std::cout << "removed " << Quoted(U8(text)) << '\n';
  if (removedTranslations > 0) {
    std::cout << "removed " << removedTranslations << " translations of removed texts\n";
  }
  return kExitOk;
}

int RunTranslateSet(const TranslateOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  NrvResource::CrvStringTranslateItem* item = nullptr;
  Require(dictionary.SetTranslation(U16(options.text), U16(options.translation), &item),
          "text " + Quoted(options.text));
  project->Save([&] { return dictionary.Save(); },
                layout::StringDictionary(options.language));
  if (global.json) {
    PrintJson({{"language", options.language},
               {"text", U8(item->GetSource())},
               {"translation", U8(item->GetTranslation())}});
  } else {
    std::cout << "language " << options.language << ": " << Quoted(U8(item->GetSource()))
              << " -> " << Quoted(U8(item->GetTranslation())) << '\n';
  }
  return kExitOk;
}

int RunTranslateGet(const TranslateOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  project->App().SetCurrentLanguage(&language);
  const std::u16string shown = project->App().TranslateString(U16(options.text));
  const bool translated = dictionary.FindItem(U16(options.text)) != nullptr;
  if (global.json) {
    PrintJson({{"language", options.language},
               {"text", options.text},
               {"translation", U8(shown)},
               {"translated", translated}});
  } else {
    std::cout << U8(shown) << '\n';
  }
  return kExitOk;
}

int RunTranslateList(const TranslateOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  if (options.missing) {
    Json out = Json::array();
    Table table({"TEXT WITHOUT A TRANSLATION"});
    for (const std::u16string& text : TableTexts(project->Strings())) {
      if (dictionary.FindItem(text) != nullptr) continue;
      out.push_back(U8(text));
      table.Add({Quoted(U8(text))});
    }
    if (global.json) {
      PrintJson(out);
    } else {
      table.Print(std::cout);
    }
    return kExitOk;
  }
  std::vector<NrvResource::CrvStringTranslateItem*> items;
  dictionary.GetItems(items);
  if (global.json) {
    Json out = Json::array();
    for (auto* item : items) {
      out.push_back(
          {{"text", U8(item->GetSource())}, {"translation", U8(item->GetTranslation())}});
    }
    PrintJson(out);
    return kExitOk;
  }
  Table table({"TEXT", "TRANSLATION"});
  for (auto* item : items) {
    table.Add({Quoted(U8(item->GetSource())), Quoted(U8(item->GetTranslation()))});
  }
  table.Print(std::cout);
  return kExitOk;
}

}  // namespace

void AddTextCommands(CommandLine& commandLine) {
  CLI::App* text = commandLine.app.add_subcommand(
      "text", "the string table: translatable texts with reference counts");
  text->require_subcommand(1);
  const GlobalOptions& global = commandLine.global;

  auto add = std::make_shared<TextOptions>();
  CLI::App* addCommand =
      text->add_subcommand("add", "add texts, or count one more use of each");
  addCommand->add_option("PROJECT", add->project, "the project folder")->required();
  addCommand->add_option("TEXT", add->texts, "the texts")->required();
  addCommand->add_flag("--fixed", add->fixed, "the texts keep a reference of their own");
  commandLine.OnRun(addCommand, [add, &global] { return RunAdd(*add, global); });

  auto list = std::make_shared<TextOptions>();
  CLI::App* listCommand =
      text->add_subcommand("list", "list the texts with their counts");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  commandLine.OnRun(listCommand, [list, &global] { return RunList(*list, global); });

  auto remove = std::make_shared<TextOptions>();
  CLI::App* removeCommand = text->add_subcommand(
      "remove", "remove texts and their translations in every language");
  removeCommand->add_option("PROJECT", remove->project, "the project folder")->required();
  removeCommand->add_option("TEXT", remove->texts, "the texts")->required();
  commandLine.OnRun(removeCommand,
                    [remove, &global] { return RunRemove(*remove, global); });

  auto sweep = std::make_shared<TextOptions>();
  CLI::App* sweepCommand =
      text->add_subcommand("sweep",
                           "reset every count, count the given texts again and remove "
                           "the texts nobody counted");
  sweepCommand->add_option("PROJECT", sweep->project, "the project folder")->required();
  sweepCommand->add_option("TEXT", sweep->texts, "the texts still in use");
  sweepCommand->add_option("--from", sweep->from,
                           "a UTF-8 file of texts in use, one a line");
  commandLine.OnRun(sweepCommand, [sweep, &global] { return RunSweep(*sweep, global); });
}

void AddTranslateCommands(CommandLine& commandLine) {
  CLI::App* translate =
      commandLine.app.add_subcommand("translate", "the translations of one language");
  translate->require_subcommand(1);
  const GlobalOptions& global = commandLine.global;

  auto set = std::make_shared<TranslateOptions>();
  CLI::App* setCommand = translate->add_subcommand(
      "set", "set the translation of a text of the string table");
  setCommand->add_option("PROJECT", set->project, "the project folder")->required();
  setCommand->add_option("LANG", set->language, "the language id")->required();
  setCommand->add_option("TEXT", set->text, "the text")->required();
  setCommand->add_option("TRANSLATION", set->translation, "its translation")->required();
  commandLine.OnRun(setCommand, [set, &global] { return RunTranslateSet(*set, global); });

  auto get = std::make_shared<TranslateOptions>();
  CLI::App* getCommand = translate->add_subcommand(
      "get", "what a host shows for a text with the language current");
  getCommand->add_option("PROJECT", get->project, "the project folder")->required();
  getCommand->add_option("LANG", get->language, "the language id")->required();
  getCommand->add_option("TEXT", get->text, "the text")->required();
  commandLine.OnRun(getCommand, [get, &global] { return RunTranslateGet(*get, global); });

  auto list = std::make_shared<TranslateOptions>();
  CLI::App* listCommand =
      translate->add_subcommand("list", "list a language's translations");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  listCommand->add_option("LANG", list->language, "the language id")->required();
  listCommand->add_flag("--missing", list->missing,
                        "list the texts of the string table that have no translation");
  commandLine.OnRun(listCommand,
                    [list, &global] { return RunTranslateList(*list, global); });
}

}  // namespace rvres
