// The texts page's rows of one version of the project: the string table's
// texts in its order, and for each filter asked (untranslated in a language,
// a search) the positions of the texts that pass it. A filter is computed on
// its first request and kept until the version changes, so that paging
// through a filtered list of 100,000 texts reads the table once.
//
// Holds the library's items, borrowed: Reset whenever the project is opened
// anew or changed. Not thread-safe.
#ifndef RVRES_SERVE_TEXT_INDEX_H_
#define RVRES_SERVE_TEXT_INDEX_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Project.h"

namespace rvres::serve {

struct TextFilter {
  std::optional<int32_t> untranslated;  // untranslated in this language
  std::string search;                   // in the text or a translation; any case
  bool Any() const { return untranslated.has_value() || !search.empty(); }
};

class TextIndex {
 public:
  void Reset();

  // The table's items, in its order.
  const std::vector<CrvStringItem*>& Items(Project& project);
  // The positions in Items of the texts that pass filter, in order.
  // REQUIRES: filter.Any().
  const std::vector<uint32_t>& Passing(Project& project, const TextFilter& filter);

 private:
  // The texts, UTF-8 and folded to lower case (ASCII), for searches.
  const std::vector<std::string>& Folded(Project& project);
  // Each language's translations of the texts, folded the same way, by
  // position in Items; empty for none.
  const std::vector<std::vector<std::string>>& FoldedTranslations(Project& project);

  bool m_loaded = false;
  std::vector<CrvStringItem*> m_items;
  std::vector<std::string> m_folded;
  std::vector<std::vector<std::string>> m_foldedTranslations;
  bool m_translationsFolded = false;
  std::map<std::pair<std::optional<int32_t>, std::string>, std::vector<uint32_t>>
      m_passing;
};

// text with A-Z folded to a-z.
std::string FoldCase(std::string text);

}  // namespace rvres::serve

#endif  // RVRES_SERVE_TEXT_INDEX_H_
