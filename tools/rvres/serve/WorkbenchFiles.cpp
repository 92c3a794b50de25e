// What resource files are to the workbench's shared pages: their category
// in the listing, in each row and in an import.
#include <charconv>

#include "Errors.h"
#include "ProjectLayout.h"
#include "serve/MediaTypes.h"
#include "serve/StoredKinds.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

// The category of the request: a name of rvres (audio, video, document,
// other, all) or its number; 0 for none.
int32_t CategoryParam(const Params& params) {
  const std::string text = Param(params, "category");
  if (text.empty()) return 0;
  if (std::optional<int32_t> type = layout::CategoryByName(text)) return *type;
  int32_t type = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw UsageError("unknown category " + Quoted(text));
  }
  return type;
}

// What the page shows a file of the category in: its category's kind.
std::string KindOf(int32_t type) {
  const std::string name = layout::CategoryName(type);
  return name == "audio" || name == "video" || name == "document" ? name : "other";
}

}  // namespace

Json FileKind::StoredJson(Record& record) {
  const std::string file = U8(record.GetFileName());
  return {{"file", file},
          {"viewable", MediaTypeOf(file).viewable},
          {"category", layout::CategoryName(record.GetType())},
          {"kind", KindOf(record.GetType())}};
}

std::vector<FileKind::Record*> FileKind::Listed(Project& project, const Params& params) {
  const int32_t type = CategoryParam(params);
  const int32_t mask = type == 0 ? RES_FILE_ALL : type;
  std::vector<Record*> records;
  project.Files().GetByType(mask, records);
  // The library's mask also selects files kept for every category; a
  // category asked for lists its own files only, as rvres file list does.
  if (mask != RES_FILE_ALL) {
    std::erase_if(records, [mask](Record* record) { return record->GetType() != mask; });
  }
  return records;
}

FileKind::ImportAsked FileKind::AskedOf(const Params& params) {
  return CategoryParam(params);
}

Json FileKind::Import(Project& project, std::optional<int32_t> language,
                      const ImportAsked& asked, const std::string& name,
                      const std::string& source, const std::string& fileName) {
  const Imported imported =
      rvres::ImportFile(project, language, name, asked, source, fileName);
  return Json{{"ok", true},
              {"name", imported.name},
              {"file", imported.fileName},
              {"category", layout::CategoryName(imported.type)}};
}

}  // namespace rvres::serve
