// The files page: resource files per category with each language's own
// file, their content, and the file changes.
#include <charconv>

#include "Errors.h"
#include "Imports.h"
#include "ProjectLayout.h"
#include "serve/MediaTypes.h"
#include "serve/TextIndex.h"
#include "serve/Upload.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

constexpr size_t kDefaultRows = 60;
constexpr size_t kMostRows = 1000;

bool Exists(const std::u16string& path) {
  return CrvFileOperHelper::FileDirCheck(path) != 0;
}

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

Json StoredJson(NrvResource::IrvResourceFile& record) {
  const std::string file = U8(record.GetFileName());
  return {{"file", file},
          {"viewable", MediaTypeOf(file).viewable},
          {"category", layout::CategoryName(record.GetType())},
          {"kind", KindOf(record.GetType())}};
}

NrvResource::IrvResourceFile& Record(NrvResource::IrvResourceFileManager& catalogue,
                                     const std::string& name) {
  NrvResource::IrvResourceFile* record = catalogue.FindByName(U16(name));
  if (record == nullptr)
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "file " + Quoted(name));
  return *record;
}

}  // namespace

Json Workbench::Files(const Params& params) {
  const int32_t type = CategoryParam(params);
  const int32_t mask = type == 0 ? RES_FILE_ALL : type;
  std::vector<NrvResource::IrvResourceFile*> records;
  m_project->Files().GetByType(mask, records);
  // The library's mask also selects files kept for every category; a
  // category asked for lists its own files only, as rvres file list does.
  if (mask != RES_FILE_ALL) {
    std::erase_if(records, [mask](NrvResource::IrvResourceFile* record) {
      return record->GetType() != mask;
    });
  }
  const std::string search = FoldCase(Param(params, "q"));
  if (!search.empty()) {
    std::erase_if(records, [&search](NrvResource::IrvResourceFile* record) {
      return FoldCase(U8(record->GetName())).find(search) == std::string::npos;
    });
  }
  std::vector<std::pair<int32_t, NrvResource::IrvResourceFileDictionary*>> dictionaries;
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    dictionaries.emplace_back(language->GetId(), &m_project->FileDictionary(*language));
  }
  const size_t offset = CountParam(params, "offset", 0, SIZE_MAX);
  const size_t limit = CountParam(params, "limit", kDefaultRows, kMostRows);
  Json rows = Json::array();
  for (size_t i = offset; i < records.size() && i < offset + limit; ++i) {
    NrvResource::IrvResourceFile& record = *records[i];
    Json row = StoredJson(record);
    row["name"] = U8(record.GetName());
    Json languages = Json::object();
    for (const auto& [id, dictionary] : dictionaries) {
      NrvResource::IrvResourceFile* own = dictionary->FindByName(record.GetName());
      Json cell = own != nullptr ? StoredJson(*own) : Json::object();
      cell["own"] = own != nullptr;
      languages[layout::IdText(id)] = std::move(cell);
    }
    row["languages"] = std::move(languages);
    rows.push_back(std::move(row));
  }
  return {{"total", records.size()}, {"offset", offset}, {"rows", std::move(rows)}};
}

Content Workbench::FileContent(const Params& params) {
  NrvResource::IrvResourceFile& record =
      Record(OpenFileTarget(*m_project, LanguageParam(params)), Param(params, "name"));
  return ReadStored(record.GetFilePath(), Param(params, "download") == "1");
}

Json Workbench::ImportFile(const Params& params, const std::string& bytes) {
  const std::optional<int32_t> language = LanguageParam(params);
  const int32_t type = CategoryParam(params);
  const std::string name = Param(params, "name");
  const std::string fileName = Param(params, "filename");
  if (fileName.empty())
    throw UsageError("an import needs filename, the stored file's name");
  const Upload upload(bytes, fileName);
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    const Imported imported =
        rvres::ImportFile(*m_project, language, name, type, upload.Path(), fileName);
    return Json{{"ok", true},
                {"name", imported.name},
                {"file", imported.fileName},
                {"category", layout::CategoryName(imported.type)}};
  });
}

Json Workbench::RenameFile(const Json& body) {
  const std::string from = Member(body, "from");
  const std::string to = Member(body, "to");
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    // The catalogue renames the file in every language too and saves what
    // it renamed; a dictionary that holds both names is left as it is.
    m_project->OpenAllFileDictionaries();
    NrvResource::IrvResourceFileManager& catalogue = m_project->Files();
    m_project->Apply([&] { return catalogue.Rename(U16(from), U16(to)); },
                     "file " + Quoted(from));
    m_project->Save([&] { return catalogue.Save(); }, layout::FileCatalogue());
    return Json{{"ok", true}, {"name", U8(Trimmed(U16(to)))}};
  });
}

Json Workbench::FileRemoval(const Params& params) {
  const std::optional<int32_t> language = LanguageParam(params);
  const std::string name = Param(params, "name");
  Json files = Json::array();
  auto add = [&](NrvResource::IrvResourceFile* record) {
    if (record != nullptr && Exists(record->GetFilePath())) {
      files.push_back(m_project->Relative(record->GetFilePath()));
    }
  };
  if (language) {
    add(&Record(m_project->FileDictionary(m_project->Language(*language)), name));
  } else {
    // The catalogue's removal takes the file of every language with it.
    add(&Record(m_project->Files(), name));
    for (NrvResource::IrvLanguage* each : m_project->AllLanguages()) {
      add(m_project->FileDictionary(*each).FindByName(U16(name)));
    }
  }
  return {{"files", std::move(files)}};
}

Json Workbench::RemoveFile(const Params& params) {
  const std::optional<int32_t> language = LanguageParam(params);
  const std::string name = Param(params, "name");
  Json deleted = FileRemoval(params)["files"];
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    if (!language) m_project->OpenAllFileDictionaries();
    NrvResource::IrvResourceFileManager& catalogue = OpenFileTarget(*m_project, language);
    m_project->Apply([&] { return catalogue.RemoveByName(U16(name)); },
                     "file " + Quoted(name));
    m_project->Save([&] { return catalogue.Save(); }, FileTargetFile(language));
    return Json{{"ok", true}, {"deleted", std::move(deleted)}};
  });
}

}  // namespace rvres::serve
