// What the commands of rvres compute: one plain value per command, which the
// renderer (Render.h) prints as text or as JSON. A command fills its result
// only once every change it makes is done and saved, so that a command that
// fails prints nothing on stdout; only image add-dir, which keeps the
// pictures imported before the one that failed, reports them.
//
// Where the text echoes an argument as it was given while the JSON shows
// what the library stored (a name it trimmed), the result keeps both.
#ifndef RVRES_RESULTS_H_
#define RVRES_RESULTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Imports.h"
#include "Lookup.h"
#include "ProjectCheck.h"

namespace rvres {

// init
struct ProjectReady {
  std::string project;  // the folder, ending with '/'
  std::vector<std::string> created;
};

// lang
struct LanguageRow {
  int32_t id = 0;
  std::string name;
};
struct LanguageList {
  std::vector<LanguageRow> rows;
};
struct LanguageAdded {
  LanguageRow language;
  std::string requestedName;
  std::string folder;
};
struct LanguageRemoved {
  LanguageRow language;
};
struct LanguageRenamed {
  LanguageRow language;
  std::string previous;
  std::string requestedName;
};

// text and translate
struct TextRow {
  std::string text;
  int32_t count = 0;
  int32_t fixed = 0;
};
struct TextList {
  std::vector<TextRow> rows;
};
struct TextCounted {
  TextRow text;
  bool added = false;  // false: counted once more
};
struct TextsAdded {
  std::vector<TextCounted> texts;
};
struct TextsRemoved {
  std::vector<std::string> texts;  // trimmed
};
struct TextsSwept {
  std::vector<std::string> kept;
  std::vector<std::string> removed;
  int translationsRemoved = 0;
};
struct TranslationSet {
  int32_t language = 0;
  std::string text;
  std::string translation;
};
// What a host shows for a text.
struct TranslationShown {
  int32_t language = 0;
  std::string text;  // as given
  std::string shown;
  bool translated = false;
};
struct TranslationRow {
  std::string text;
  std::string translation;
};
struct TranslationList {
  std::vector<TranslationRow> rows;
};
struct UntranslatedTexts {
  std::vector<std::string> texts;
};

// image and file
enum class ResourceKind { kImage, kFile };

struct ResourceImported {
  ResourceKind kind = ResourceKind::kImage;
  Imported imported;
};
// An image or file record with its stored file.
struct StoredFileRow {
  std::string name;
  int32_t type = 0;  // files: the category
  std::string fileName;
  std::string path;  // relative to the project
  bool exists = false;
};
struct ResourceList {
  ResourceKind kind = ResourceKind::kImage;
  std::vector<StoredFileRow> rows;
};
struct ResourceRenamed {
  ResourceKind kind = ResourceKind::kImage;
  std::string previous;  // trimmed
  std::string name;      // trimmed
};
struct StoredFileRenamed {
  ResourceKind kind = ResourceKind::kImage;
  std::string name;
  std::string previousFileName;
  std::string fileName;
};
struct ResourceRemoved {
  ResourceKind kind = ResourceKind::kImage;
  std::string name;  // trimmed
  bool withTranslations = false;
};

// image add-dir
struct Refusal {
  std::string source;
  int32_t code = 0;  // 0: a failure that is no result code
  std::string message;
};
struct FolderImported {
  std::string folder;
  size_t pictures = 0;
  std::vector<Imported> imported;
  std::vector<Refusal> refused;             // at most one: the import stops there
  std::vector<std::string> skipped;         // no picture
  std::vector<std::string> skippedNotUtf8;  // as EscapedBytes shows them
};

// po
struct PoExported {
  std::string file;
  int32_t language = 0;
  size_t texts = 0;
  int translated = 0;
  int fuzzy = 0;
};
struct PoImported {
  std::string file;
  int32_t language = 0;
  std::vector<std::string> set;
  int unchanged = 0;
  std::vector<std::string> unknown;
  std::vector<std::string> skippedFuzzy;
  std::vector<std::string> skippedEmpty;
  std::vector<std::string> skippedOther;  // plural or with a context
};

// demo
struct DemoReport {
  std::string project;
  std::string summary;  // text only: what the sample holds, a line for each part
  CheckReport check;
  std::vector<Found> lookups;
};

}  // namespace rvres

#endif  // RVRES_RESULTS_H_
