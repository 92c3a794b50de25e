#include "serve/TextIndex.h"

#include "Output.h"

namespace rvres::serve {
namespace {

// Filters kept per version; a page seldom asks for more than a few.
constexpr size_t kKeptFilters = 16;

}  // namespace

std::string FoldCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void TextIndex::Reset() {
  m_loaded = false;
  m_items.clear();
  m_folded.clear();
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
  if (m_folded.size() != items.size()) {
    m_folded.clear();
    m_folded.reserve(items.size());
    for (const CrvStringItem* item : items)
      m_folded.push_back(FoldCase(U8(item->GetText())));
  }
  return m_folded;
}

const std::vector<uint32_t>& TextIndex::Passing(Project& project,
                                                const TextFilter& filter) {
  const std::string search = FoldCase(filter.search);
  auto key = std::make_pair(filter.untranslated, search);
  auto found = m_passing.find(key);
  if (found != m_passing.end()) return found->second;
  if (m_passing.size() >= kKeptFilters) m_passing.clear();

  const std::vector<CrvStringItem*>& items = Items(project);
  NrvResource::IrvStringDictionary* untranslated =
      filter.untranslated
          ? &project.StringDictionary(project.Language(*filter.untranslated))
          : nullptr;
  std::vector<NrvResource::IrvStringDictionary*> dictionaries;
  if (!search.empty()) {
    Folded(project);
    for (NrvResource::IrvLanguage* language : project.AllLanguages()) {
      dictionaries.push_back(&project.StringDictionary(*language));
    }
  }
  std::vector<uint32_t> passing;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::u16string& text = items[i]->GetText();
    if (untranslated != nullptr && untranslated->FindItem(text) != nullptr) continue;
    if (!search.empty() && m_folded[i].find(search) == std::string::npos) {
      bool inTranslation = false;
      for (NrvResource::IrvStringDictionary* dictionary : dictionaries) {
        const NrvResource::CrvStringTranslateItem* item = dictionary->FindItem(text);
        if (item != nullptr &&
            FoldCase(U8(item->GetTranslation())).find(search) != std::string::npos) {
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
