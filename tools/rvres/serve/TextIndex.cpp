/*
 * Builds and keeps the lists behind the text page's filters. Passing folds the search, looks for a
 * kept answer and otherwise walks the item list once, consulting the folded texts and
 * translations, which are filled only when a search first needs them. The caches run parallel to
 * the item list by position, so they are valid only together and Reset drops them all at once.
 */
#include "serve/TextIndex.h"

#include "Output.h"

namespace rvres::serve {
namespace {

// Filters kept per version; a page seldom asks for more than a few.
constexpr size_t kKeptFilters = 16;

}  // namespace

std::string FoldCase(std::string text) {
  for (char& c : text) {
    // Bytes outside A-Z pass unchanged, so multi-byte UTF-8 stays intact, but an accented capital
    // does not match its small letter.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void TextIndex::Reset() {
  m_loaded = false;
  m_items.clear();
  m_folded.clear();
  m_foldedTranslations.clear();
  m_translationsFolded = false;
  m_passing.clear();
}

const std::vector<CrvStringItem*>& TextIndex::Items(Project& project) {
  if (!m_loaded) {
    project.Strings().GetStrings(m_items);
    m_loaded = true;
  }
  return m_items;
}

const std::vector<std::string>& TextIndex::Folded(Project& project) {
  const std::vector<CrvStringItem*>& items = Items(project);
  // The sizes differ until the first fill, 0 against the item count, and Reset empties both; an
  // empty table needs no fill.
  if (m_folded.size() != items.size()) {
    m_folded.clear();
    m_folded.reserve(items.size());
    for (const CrvStringItem* item : items)
      m_folded.push_back(FoldCase(U8(item->GetText())));
  }
  return m_folded;
}

const std::vector<std::vector<std::string>>& TextIndex::FoldedTranslations(
    Project& project) {
  if (!m_translationsFolded) {
    const std::vector<CrvStringItem*>& items = Items(project);
    for (NrvResource::IrvLanguage* language : project.AllLanguages()) {
      NrvResource::IrvStringDictionary& dictionary = project.StringDictionary(*language);
      std::vector<std::string>& folded = m_foldedTranslations.emplace_back();
      folded.reserve(items.size());
      for (const CrvStringItem* item : items) {
        const NrvResource::CrvStringTranslateItem* found =
            dictionary.FindItem(item->GetText());
        // An untranslated text still gets an entry, an empty string, so that index i means the
        // same text in every language's list.
        folded.push_back(found != nullptr ? FoldCase(U8(found->GetTranslation()))
                                          : std::string());
      }
    }
    m_translationsFolded = true;
  }
  return m_foldedTranslations;
}

const std::vector<uint32_t>& TextIndex::Passing(Project& project,
                                                const TextFilter& filter) {
  const std::string search = FoldCase(filter.search);
  auto key = std::make_pair(filter.untranslated, search);
  auto found = m_passing.find(key);
  if (found != m_passing.end()) return found->second;
  // The seventeenth distinct filter drops the sixteen kept ones; references returned for those end
  // here.
  if (m_passing.size() >= kKeptFilters) m_passing.clear();

  const std::vector<CrvStringItem*>& items = Items(project);
  NrvResource::IrvStringDictionary* untranslated =
      filter.untranslated
          ? &project.StringDictionary(project.Language(*filter.untranslated))
          : nullptr;
  static const std::vector<std::vector<std::string>> kNoTranslations;
  // Called for its effect: the loop below reads m_folded directly.
  if (!search.empty()) Folded(project);
  const std::vector<std::vector<std::string>>& translations =
      search.empty() ? kNoTranslations : FoldedTranslations(project);
  std::vector<uint32_t> passing;
  for (size_t i = 0; i < items.size(); ++i) {
    // An item in the dictionary counts as translated even if its translation is empty.
    if (untranslated != nullptr &&
        untranslated->FindItem(items[i]->GetText()) != nullptr) {
      continue;
    }
    if (!search.empty() && m_folded[i].find(search) == std::string::npos) {
      bool inTranslation = false;
      for (const std::vector<std::string>& language : translations) {
        if (language[i].find(search) != std::string::npos) {
          inTranslation = true;
          break;
        }
      }
      if (!inTranslation) continue;
    }
    passing.push_back(static_cast<uint32_t>(i));
  }
  return m_passing.emplace(std::move(key), std::move(passing)).first->second;
}

}  // namespace rvres::serve
