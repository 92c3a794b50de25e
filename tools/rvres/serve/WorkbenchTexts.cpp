// The texts page: the string table with each language's translation, and
// its changes, each saved at once.
#include <algorithm>
#include <charconv>

#include "Errors.h"
#include "ProjectLayout.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

// The limit used when a request gives none, and the upper bound for the limit it may ask for.
constexpr size_t kDefaultRows = 100;
constexpr size_t kMostRows = 1000;

// Gives the text without surrounding blanks and refuses one that has nothing else. The error
// quotes the text as it was sent, so the blanks can be seen.
std::u16string NotBlank(const std::string& text) {
  std::u16string trimmed = Trimmed(U16(text));
  if (trimmed.empty()) throw CommandError(RES_E_INVALID_ARG, "text " + Quoted(text));
  return trimmed;
}

int32_t IntMember(const Json& body, const std::string& name) {
  auto found = body.find(name);
  // A missing member, a quoted number such as "7" and a fraction such as 7.0 are all refused; only
  // a JSON integer passes.
  if (found == body.end() || !found->is_number_integer()) {
    throw UsageError("the request needs the number \"" + name + "\"");
  }
  return found->get<int32_t>();
}

}  // namespace

// Answers one page of the string table, narrowed first by the search and by the language that
// lacks a translation, if either is given.
Json Workbench::Texts(const Params& params) {
  const size_t offset = CountParam(params, "offset", 0, SIZE_MAX);
  const size_t limit = CountParam(params, "limit", kDefaultRows, kMostRows);
  TextFilter filter;
  // LanguageParam reads the parameter "lang", so the value of "untranslated" is handed to it under
  // that name.
  filter.untranslated = LanguageParam({{"lang", Param(params, "untranslated")}});
  filter.search = Param(params, "q");

  const std::vector<CrvStringItem*>& items = m_texts.Items(*m_project);
  // Passing gives positions in items, not the items themselves. Null means no filter, and then row
  // i is simply item i.
  const std::vector<uint32_t>* passing =
      filter.Any() ? &m_texts.Passing(*m_project, filter) : nullptr;
  const size_t total = passing != nullptr ? passing->size() : items.size();

  std::vector<std::pair<int32_t, NrvResource::IrvStringDictionary*>> dictionaries;
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    dictionaries.emplace_back(language->GetId(), &m_project->StringDictionary(*language));
  }
  Json rows = Json::array();
  // With a total of 250, an offset of 200 and a limit of 100, rows 200 to 249 are sent. An offset
  // at or beyond the total gives no rows, but the total is still answered. With a filter that
  // passes items 4 and 9, an offset of 1 starts at item 9.
  for (size_t i = offset; i < total && i < offset + limit; ++i) {
    const CrvStringItem& item = *items[passing != nullptr ? (*passing)[i] : i];
    Json translations = Json::object();
    for (const auto& [id, dictionary] : dictionaries) {
      const NrvResource::CrvStringTranslateItem* found =
          dictionary->FindItem(item.GetText());
      // A language without a translation gets null, so every row has a member for each language.
      translations[layout::IdText(id)] =
          found != nullptr ? Json(U8(found->GetTranslation())) : Json(nullptr);
    }
    rows.push_back({{"text", U8(item.GetText())},
                    {"count", item.GetReferenceCount()},
                    {"fixed", item.GetFixed()},
                    {"translations", std::move(translations)}});
  }
  return {{"total", total},
          {"offset", offset},
          {"languages", LanguagesJson()},
          {"rows", std::move(rows)},
          {"version", m_version}};
}

Json Workbench::SetTranslation(const Json& body) {
  const std::string text = Member(body, "text");
  const int32_t id = IntMember(body, "lang");
  const std::string translation = Member(body, "translation");
  return Change([&] {
    NrvResource::IrvStringDictionary& dictionary =
        m_project->StringDictionary(m_project->Language(id));
    // The trimmed form only decides whether the translation is blank; a translation that is not
    // blank is stored with the spaces it was sent with.
    if (Trimmed(U16(translation)).empty()) {
      // An empty translation takes the text back to untranslated.
      if (dictionary.FindItem(U16(text)) == nullptr) return Json{{"ok", true}};
      Require(dictionary.RemoveItem(U16(text)), "text " + Quoted(text));
    } else {
      NrvResource::CrvStringTranslateItem* item = nullptr;
      Require(dictionary.SetTranslation(U16(text), U16(translation), &item),
              "text " + Quoted(text));
    }
    m_project->Save([&] { return dictionary.Save(); }, layout::StringDictionary(id));
    return Json{{"ok", true}};
  });
}

Json Workbench::AddText(const Json& body) {
  const std::string text = Member(body, "text");
  const auto fixed = body.find("fixed");
  // True and a number that is not 0 as an integer mean fixed. A missing member, null, false and a
  // string such as "1" all mean not fixed.
  const bool isFixed =
      fixed != body.end() && ((fixed->is_boolean() && fixed->get<bool>()) ||
                              (fixed->is_number() && fixed->get<int>() != 0));
  // Called only for its check; the trimmed result is dropped and AddString gets the text as sent.
  NotBlank(text);
  return Change([&] {
    NrvResource::IrvStringManager& strings = m_project->Strings();
    CrvStringItem* item = nullptr;
    const int32_t result = strings.AddString(U16(text), isFixed ? 1 : 0, &item);
    // A text that is already in the table is no failure: the answer then has "added" false and the
    // count of the existing item. This relies on AddString setting item in that case too, because
    // it is read below.
    if (result != RES_E_RESOURCE_NAME_REPEAT) Require(result, "text " + Quoted(text));
    m_project->Save([&] { return strings.Save(); }, layout::StringTable());
    return Json{{"ok", true},
                {"added", result == 0},
                {"text", U8(item->GetText())},
                {"count", item->GetReferenceCount()}};
  });
}

Json Workbench::RemoveText(const Params& params) {
  const std::string text = Param(params, "text");
  const std::u16string trimmed = NotBlank(text);
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    NrvResource::IrvStringManager& strings = m_project->Strings();
    // Checked first, so an unknown text ends the request with its own error before anything is
    // changed.
    if (strings.FindString(trimmed) == nullptr) {
      throw CommandError(RES_E_RESOURCE_NOT_EXIST, "text " + Quoted(text));
    }
    // Removing a text removes its translation in every language.
    int translations = 0;
    // The translations have to be counted before RemoveString runs, since they would no longer be
    // found afterwards. A text translated in two of five languages gives 2.
    for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
      if (m_project->StringDictionary(*language).FindItem(trimmed) != nullptr) {
        ++translations;
      }
    }
    m_project->Apply([&] { return strings.RemoveString(trimmed); },
                     "text " + Quoted(text));
    m_project->Save([&] { return strings.Save(); }, layout::StringTable());
    return Json{{"ok", true}, {"removedTranslations", translations}};
  });
}

}  // namespace rvres::serve
