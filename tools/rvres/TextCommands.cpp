// text add|list|remove|sweep: the string table; translate set|get|list: the
// translations of one language.
#include <algorithm>
#include <fstream>
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Output.h"
#include "PathText.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Render.h"
#include "Results.h"

namespace rvres {
namespace {

// One struct serves the four text commands, and each binds just the fields it uses: fixed belongs
// to add, from to sweep.
struct TextOptions {
  std::string project;
  std::vector<std::string> texts;
  bool fixed = false;
  std::string from;
};

// Shared in the same way by set, get and list: translation is bound by set alone, missing by list
// alone.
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
    // Only the test trims. The caller's text stays as it was given, so the message quotes the
    // argument with its blanks.
    if (Trimmed(U16(text)).empty())
      throw CommandError(RES_E_INVALID_ARG, "text " + Quoted(text));
  }
}

// Reads the file given to sweep --from. A blank line is skipped here, whereas a blank argument is
// an error in RequireNotBlank.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(PathFromUtf8(path));
  if (!in) throw CommandError(RES_E_OPEN_FILE, path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // getline cuts at the line feed alone, so a line of a file with CRLF endings still carries its
    // carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line is stored as read, with the blanks around it; only the test for a blank line works
    // on the trimmed form.
    if (!Trimmed(U16(line)).empty()) lines.push_back(line);
  }
  return lines;
}

// Copies the texts out of the items, so the list stays usable after the table changes. RunSweep
// depends on this when it compares the table before and after the removal. The order is the one
// GetStrings gives.
std::vector<std::u16string> TableTexts(NrvResource::IrvStringManager& strings) {
  std::vector<CrvStringItem*> items;
  strings.GetStrings(items);
  std::vector<std::u16string> texts;
  texts.reserve(items.size());
  for (CrvStringItem* item : items) texts.push_back(item->GetText());
  return texts;
}

// The row holds its own copies and outlives both the item and the project, which is closed by the
// time the result is printed.
TextRow RowOf(const CrvStringItem& item) {
  return {U8(item.GetText()), item.GetReferenceCount(), item.GetFixed()};
}

// Adds all the texts in memory and saves the table once at the end. An error on the way throws
// before Save is reached, so no result is returned.
TextsAdded RunAdd(const TextOptions& options) {
  RequireNotBlank(options.texts);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvStringManager& strings = project->Strings();
  TextsAdded out;
  for (const std::string& text : options.texts) {
    CrvStringItem* item = nullptr;
    const int32_t result = strings.AddString(U16(text), options.fixed ? 1 : 0, &item);
    // A repeat is no failure: the text was in the table already and has been counted once more.
    // The item is needed in that case too, since the next line reads it. Every other nonzero
    // result has to stop the command here.
    if (result != RES_E_RESOURCE_NAME_REPEAT) Require(result, "text " + Quoted(text));
    // The row is taken at once, so a text given twice yields two rows, each with the count at its
    // own step. For a text new to the table the first has added true and the second false.
    out.texts.push_back({RowOf(*item), result == 0});
  }
  project->Save([&] { return strings.Save(); }, layout::StringTable());
  return out;
}

// Only reads: it neither saves nor needs an Undoable.
TextList RunList(const TextOptions& options) {
  auto project = Project::Open(options.project);
  std::vector<CrvStringItem*> items;
  project->Strings().GetStrings(items);
  TextList list;
  for (CrvStringItem* item : items) list.rows.push_back(RowOf(*item));
  return list;
}

// Works in three stages: look up every text, remove them all in one batch, then save the table.
// The result is built last, so it exists only when all three have gone through.
TextsRemoved RunRemove(const TextOptions& options) {
  RequireNotBlank(options.texts);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvStringManager& strings = project->Strings();
  for (const std::string& text : options.texts) {
    // The lookup of all texts comes before the first removal, so one unknown text among several
    // ends the command with the table untouched. FindString gets the trimmed form, the one the
    // result reports as well.
    if (strings.FindString(Trimmed(U16(text))) == nullptr) {
      throw CommandError(RES_E_RESOURCE_NOT_EXIST, "text " + Quoted(text));
    }
  }
  // Removing a text removes its translation in every language.
  project->OpenAllStringDictionaries();
  {
    // One commit for every text: the table and each dictionary written once.
    CrvResourceBatch batch(&project->App());
    for (const std::string& text : options.texts) {
      project->Apply([&] { return strings.RemoveString(U16(text)); },
                     "text " + Quoted(text));
    }
    // The commit has to be the last step inside the block, while the batch is still alive and
    // after every removal has been made.
    project->Apply([&] { return batch.Commit(); }, layout::StringTable());
  }
  // By now the block has ended and the batch is destroyed, so the table is saved outside it.
  project->Save([&] { return strings.Save(); }, layout::StringTable());
  TextsRemoved removed;
  // Built from the arguments, as the table no longer has items to read the texts from.
  for (const std::string& text : options.texts)
    removed.texts.push_back(U8(Trimmed(U16(text))));
  return removed;
}

// The texts to count again: the arguments, then the lines of --from.
std::vector<std::string> SweepTexts(const TextOptions& options) {
  // RunSweep calls this before it opens the project, so a blank argument or a file that cannot be
  // opened fails before anything is touched. Neither arguments nor a file is allowed too: the list
  // is then empty and nothing is counted again.
  std::vector<std::string> texts = options.texts;
  RequireNotBlank(texts);
  if (!options.from.empty()) {
    const std::vector<std::string> lines = ReadLines(options.from);
    texts.insert(texts.end(), lines.begin(), lines.end());
  }
  return texts;
}

// The translations, in every language, of the texts of before that nobody
// counts now: the sweep takes them out with their texts.
int DroppedTranslations(Project& project, NrvResource::IrvStringManager& strings,
                        const std::vector<std::u16string>& before) {
  // Has to run between the recount and RemoveUnreferenced. Before the recount the counts do not
  // yet tell which texts go, and after the removal FindString no longer finds them. The number is
  // per language: one uncounted text translated in three languages adds 3.
  int dropped = 0;
  for (NrvResource::IrvLanguage* language : project.AllLanguages()) {
    NrvResource::IrvStringDictionary& dictionary = project.StringDictionary(*language);
    for (const std::u16string& text : before) {
      const CrvStringItem* entry = strings.FindString(text);
      if (entry != nullptr && entry->GetReferenceCount() == 0 &&
          dictionary.FindItem(text) != nullptr) {
        ++dropped;
      }
    }
  }
  return dropped;
}

std::vector<std::string> U8All(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::u16string& text : texts) out.push_back(U8(text));
  return out;
}

// The order of the steps carries the result: note the texts, reset the counts, count the given
// texts, work out the translations that will go, remove what has no count, and save. All
// dictionaries are opened first, since the removal reaches the translations of every language.
TextsSwept RunSweep(const TextOptions& options) {
  const std::vector<std::string> texts = SweepTexts(options);
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvStringManager& strings = project->Strings();
  project->OpenAllStringDictionaries();

  // Taken before any change: it is the only record of the removed texts once RemoveUnreferenced
  // has run.
  const std::vector<std::u16string> before = TableTexts(strings);
  project->Apply([&] { return strings.ResetReferenceCounts(); }, layout::StringTable());
  for (const std::string& text : texts) {
    CrvStringItem* item = nullptr;
    const int32_t result = strings.AddString(U16(text), 0, &item);
    // A repeat is the normal answer, as a text still in use is usually in the table. One that is
    // missing is added, and so appears among the kept texts although it was not there before.
    if (result != RES_E_RESOURCE_NAME_REPEAT) Require(result, "text " + Quoted(text));
  }
  TextsSwept swept;
  swept.translationsRemoved = DroppedTranslations(*project, strings, before);
  project->Apply([&] { return strings.RemoveUnreferenced(); }, layout::StringTable());
  const std::vector<std::u16string> after = TableTexts(strings);
  std::vector<std::u16string> removed;
  // Both lists must be in ascending order for set_difference, and nothing here sorts them, so the
  // order from TableTexts matters. With A, B, C before and B, D after, removed is A, C; D, being
  // new, is not in it.
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(removed));
  project->Save([&] { return strings.Save(); }, layout::StringTable());
  swept.kept = U8All(after);
  swept.removed = U8All(removed);
  return swept;
}

// Changes one dictionary and saves only that one; the string table is not written.
TranslationSet RunTranslateSet(const TranslateOptions& options) {
  auto project = Project::Open(options.project);
  const Project::Undoable undoable(*project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  NrvResource::CrvStringTranslateItem* item = nullptr;
  Require(dictionary.SetTranslation(U16(options.text), U16(options.translation), &item),
          "text " + Quoted(options.text));
  project->Save([&] { return dictionary.Save(); },
                layout::StringDictionary(options.language));
  // Read back from the item that SetTranslation filled in, so the result shows what the dictionary
  // holds and not the arguments.
  return {options.language, U8(item->GetSource()), U8(item->GetTranslation())};
}

// Asks the library the way a host would, by making the language current and translating. The
// current language is set in this application only and nothing is saved.
TranslationShown RunTranslateGet(const TranslateOptions& options) {
  auto project = Project::Open(options.project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  project->App().SetCurrentLanguage(&language);
  const std::u16string shown = project->App().TranslateString(U16(options.text));
  // Looked up separately because the shown text cannot answer it: a translation may be identical
  // to its source.
  const bool translated = dictionary.FindItem(U16(options.text)) != nullptr;
  return {options.language, options.text, U8(shown), translated};
}

// Prints for itself, because its two modes give results of different types, while the other
// commands here return one type to OnPrint.
int RunTranslateList(const TranslateOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  NrvResource::IrvLanguage& language = project->Language(options.language);
  NrvResource::IrvStringDictionary& dictionary = project->StringDictionary(language);
  if (options.missing) {
    UntranslatedTexts missing;
    // Goes through the string table and not the dictionary, since a text without a translation has
    // no entry there to be found.
    for (const std::u16string& text : TableTexts(project->Strings())) {
      if (dictionary.FindItem(text) == nullptr) missing.texts.push_back(U8(text));
    }
    Print(missing, global);
    return kExitOk;
  }
  std::vector<NrvResource::CrvStringTranslateItem*> items;
  dictionary.GetItems(items);
  TranslationList list;
  for (auto* item : items)
    list.rows.push_back({U8(item->GetSource()), U8(item->GetTranslation())});
  Print(list, global);
  return kExitOk;
}

}  // namespace

// The parser writes into the option structs after this function has returned, and the action reads
// them later still. Each struct is therefore held by a shared_ptr that its action captures; a
// local would be gone by then.
void AddTextCommands(CommandLine& commandLine) {
  CLI::App* text = commandLine.app.add_subcommand(
      "text", "the string table: translatable texts with reference counts");
  // The group does nothing alone: without exactly one of its subcommands the parse fails.
  text->require_subcommand(1);

  auto add = std::make_shared<TextOptions>();
  CLI::App* addCommand =
      text->add_subcommand("add", "add texts, or count one more use of each");
  addCommand->add_option("PROJECT", add->project, "the project folder")->required();
  addCommand->add_option("TEXT", add->texts, "the texts")->required();
  addCommand->add_flag("--fixed", add->fixed, "the texts keep a reference of their own");
  OnPrint(commandLine, addCommand, [add] { return RunAdd(*add); });

  auto list = std::make_shared<TextOptions>();
  CLI::App* listCommand =
      text->add_subcommand("list", "list the texts with their counts");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  OnPrint(commandLine, listCommand, [list] { return RunList(*list); });

  auto remove = std::make_shared<TextOptions>();
  CLI::App* removeCommand = text->add_subcommand(
      "remove", "remove texts and their translations in every language");
  removeCommand->add_option("PROJECT", remove->project, "the project folder")->required();
  removeCommand->add_option("TEXT", remove->texts, "the texts")->required();
  OnPrint(commandLine, removeCommand, [remove] { return RunRemove(*remove); });

  auto sweep = std::make_shared<TextOptions>();
  CLI::App* sweepCommand =
      text->add_subcommand("sweep",
                           "reset every count, count the given texts again and remove "
                           "the texts nobody counted");
  sweepCommand->add_option("PROJECT", sweep->project, "the project folder")->required();
  // Not required, unlike in add and remove, because the texts may all come from --from.
  sweepCommand->add_option("TEXT", sweep->texts, "the texts still in use");
  sweepCommand->add_option("--from", sweep->from,
                           "a UTF-8 file of texts in use, one a line");
  OnPrint(commandLine, sweepCommand, [sweep] { return RunSweep(*sweep); });
}

void AddTranslateCommands(CommandLine& commandLine) {
  CLI::App* translate =
      commandLine.app.add_subcommand("translate", "the translations of one language");
  translate->require_subcommand(1);
  // Kept as a reference because --json is parsed only after this function returns; a copy taken
  // now would miss it. Main holds the object until the action has run.
  const GlobalOptions& global = commandLine.global;

  auto set = std::make_shared<TranslateOptions>();
  CLI::App* setCommand = translate->add_subcommand(
      "set", "set the translation of a text of the string table");
  setCommand->add_option("PROJECT", set->project, "the project folder")->required();
  setCommand->add_option("LANG", set->language, "the language id")->required();
  setCommand->add_option("TEXT", set->text, "the text")->required();
  setCommand->add_option("TRANSLATION", set->translation, "its translation")->required();
  OnPrint(commandLine, setCommand, [set] { return RunTranslateSet(*set); });

  auto get = std::make_shared<TranslateOptions>();
  CLI::App* getCommand = translate->add_subcommand(
      "get", "what a host shows for a text with the language current");
  getCommand->add_option("PROJECT", get->project, "the project folder")->required();
  getCommand->add_option("LANG", get->language, "the language id")->required();
  getCommand->add_option("TEXT", get->text, "the text")->required();
  OnPrint(commandLine, getCommand, [get] { return RunTranslateGet(*get); });

  auto list = std::make_shared<TranslateOptions>();
  CLI::App* listCommand =
      translate->add_subcommand("list", "list a language's translations");
  listCommand->add_option("PROJECT", list->project, "the project folder")->required();
  listCommand->add_option("LANG", list->language, "the language id")->required();
  listCommand->add_flag("--missing", list->missing,
                        "list the texts of the string table that have no translation");
  // Registered with OnRun, as RunTranslateList prints its result and returns the exit status
  // itself.
  commandLine.OnRun(listCommand,
                    [list, &global] { return RunTranslateList(*list, global); });
}

}  // namespace rvres
