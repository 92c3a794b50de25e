// find: what the application's lookups return for a name with a language
// current, and whether the answer came from the language or from the
// fallback. Shared by the find command and demo.
#ifndef RVRES_LOOKUP_H_
#define RVRES_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <string>

#include "Output.h"

#include "Project.h"

namespace rvres {

struct LookupRequest {
  std::string kind;  // image, file, genius, text
  std::string name;
  std::optional<int32_t> language;  // the current language; none: no current language
  std::string genius;               // kind genius: the group
};

struct LookupResult {
  bool found = false;
  // "language": the language's dictionary answered; "catalogue": the
  // language-neutral catalogue (the fallback); "text": no translation, the
  // text itself.
  std::string source;
  std::string name;
  std::string fileName;
  std::string path;  // relative to the project
  bool exists = false;
  std::string type;         // file: the category
  std::string translation;  // text
  bool inTable = false;     // text: the string table holds it
};

// Throws UsageError for an unknown kind or a Genius lookup without a group.
LookupResult Lookup(Project& project, const LookupRequest& request);
Json LookupJson(const LookupRequest& request, const LookupResult& result);
// One line: what was asked and what came back.
std::string LookupLine(const LookupRequest& request, const LookupResult& result);

}  // namespace rvres

#endif  // RVRES_LOOKUP_H_
