// find: what the application's lookups return for a name with a language
// current, and whether the answer came from the language or from the
// fallback. Shared by the find command and demo.
#ifndef RVRES_LOOKUP_H_
#define RVRES_LOOKUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Project.h"

namespace rvres {

enum class LookupKind { kImage, kFile, kGenius, kText };

// "image", "file", "genius", "text": the names of --kind.
std::string LookupKindName(LookupKind kind);
std::vector<std::string> LookupKindNames();
// Throws UsageError for a name that is no kind.
LookupKind LookupKindByName(const std::string& name);

struct LookupRequest {
  LookupKind kind = LookupKind::kImage;
  std::string name;
  std::optional<int32_t> language;  // the current language; none: no current language
  std::string genius;               // kind genius: the group
};

// Who answered a lookup.
enum class LookupSource {
  kLanguage,   // the language's dictionary
  kCatalogue,  // the language-neutral catalogue (the fallback)
  kText,       // no translation: the text itself
};

struct LookupResult {
  bool found = false;
  LookupSource source = LookupSource::kText;
  std::string name;
  std::string fileName;
  std::string path;  // relative to the project
  bool exists = false;
  int32_t type = 0;         // file: the category
  std::string translation;  // text
  bool inTable = false;     // text: the string table holds it
};

// Throws UsageError for a Genius lookup without a group.
LookupResult Lookup(Project& project, const LookupRequest& request);

// A lookup with its answer, as find and demo print it.
struct Found {
  LookupRequest request;
  LookupResult result;
};

}  // namespace rvres

#endif  // RVRES_LOOKUP_H_
