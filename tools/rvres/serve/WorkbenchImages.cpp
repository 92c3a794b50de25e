// The images page and the Genius groups: galleries of image records with
// each language's own picture, their content, and the image changes.
#include <algorithm>

#include "Errors.h"
#include "Imports.h"
#include "ProjectLayout.h"
#include "serve/MediaTypes.h"
#include "serve/TextIndex.h"
#include "serve/Upload.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

constexpr size_t kDefaultCards = 60;
constexpr size_t kMostCards = 1000;

bool Exists(const std::u16string& path) {
  return CrvFileOperHelper::FileDirCheck(path) != 0;
}

Json StoredJson(NrvResource::IrvImageFile& record) {
  const std::string file = U8(record.GetFileName());
  return {{"file", file}, {"viewable", MediaTypeOf(file).viewable}};
}

// The records of catalogue whose name holds search (any case), in order.
std::vector<NrvResource::IrvImageFile*> Matching(
    NrvResource::IrvImageFileManager& catalogue, const std::string& search) {
  std::vector<NrvResource::IrvImageFile*> records;
  catalogue.GetAll(records);
  if (!search.empty()) {
    const std::string folded = FoldCase(search);
    std::erase_if(records, [&folded](NrvResource::IrvImageFile* record) {
      return FoldCase(U8(record->GetName())).find(folded) == std::string::npos;
    });
  }
  return records;
}

// The page of records that params ask for, as rows of total.
Json Page(const Params& params, const std::vector<NrvResource::IrvImageFile*>& records,
          const std::function<Json(NrvResource::IrvImageFile&)>& row) {
  const size_t offset = CountParam(params, "offset", 0, SIZE_MAX);
  const size_t limit = CountParam(params, "limit", kDefaultCards, kMostCards);
  Json rows = Json::array();
  for (size_t i = offset; i < records.size() && i < offset + limit; ++i) {
    rows.push_back(row(*records[i]));
  }
  return {{"total", records.size()}, {"offset", offset}, {"rows", std::move(rows)}};
}

NrvResource::IrvImageFile& Record(NrvResource::IrvImageFileManager& catalogue,
                                  const std::string& name) {
  NrvResource::IrvImageFile* record = catalogue.FindByName(U16(name));
  if (record == nullptr)
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(name));
  return *record;
}

}  // namespace

Json Workbench::Images(const Params& params) {
  std::vector<std::pair<int32_t, NrvResource::IrvImageFileDictionary*>> dictionaries;
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    dictionaries.emplace_back(language->GetId(), &m_project->ImageDictionary(*language));
  }
  return Page(params, Matching(m_project->Images(), Param(params, "q")),
              [&](NrvResource::IrvImageFile& record) {
                Json row = StoredJson(record);
                row["name"] = U8(record.GetName());
                Json languages = Json::object();
                for (const auto& [id, dictionary] : dictionaries) {
                  NrvResource::IrvImageFile* own =
                      dictionary->FindByName(record.GetName());
                  Json cell = own != nullptr ? StoredJson(*own) : Json::object();
                  cell["own"] = own != nullptr;
                  languages[layout::IdText(id)] = std::move(cell);
                }
                row["languages"] = std::move(languages);
                return row;
              });
}

Content Workbench::ImageContent(const Params& params) {
  const ImageTarget target{LanguageParam(params), ""};
  NrvResource::IrvImageFile& record =
      Record(OpenImageTarget(*m_project, target), Param(params, "name"));
  return ReadStored(record.GetFilePath(), Param(params, "download") == "1");
}

Json Workbench::ImportImage(const Params& params, const std::string& bytes) {
  const ImageTarget target{LanguageParam(params), Param(params, "group")};
  const std::string name = Param(params, "name");
  const std::string fileName = Param(params, "filename");
  if (fileName.empty())
    throw UsageError("an import needs filename, the stored file's name");
  const Upload upload(bytes, fileName);
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    CheckImageImport(*m_project, target, name, upload.Path(), fileName);
    NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*m_project, target);
    const Imported imported =
        rvres::ImportImage(*m_project, catalogue, name, upload.Path(), fileName);
    SaveImports(*m_project, [&catalogue] { return catalogue.Save(); },
                ImageTargetFile(target), {imported});
    return Json{{"ok", true}, {"name", imported.name}, {"file", imported.fileName}};
  });
}

Json Workbench::RenameImage(const Json& body) {
  const std::string from = Member(body, "from");
  const std::string to = Member(body, "to");
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    // The catalogue renames the image in every language too.
    m_project->OpenAllImageDictionaries();
    NrvResource::IrvImageFileManager& catalogue = m_project->Images();
    m_project->Apply([&] { return catalogue.Rename(U16(from), U16(to)); },
                     "image " + Quoted(from));
    m_project->Save([&] { return catalogue.Save(); }, layout::ImageCatalogue());
    return Json{{"ok", true}, {"name", U8(Trimmed(U16(to)))}};
  });
}

Json Workbench::ImageRemoval(const Params& params) {
  const std::optional<int32_t> language = LanguageParam(params);
  const std::string name = Param(params, "name");
  Json files = Json::array();
  auto add = [&](NrvResource::IrvImageFile* record) {
    if (record != nullptr && Exists(record->GetFilePath())) {
      files.push_back(m_project->Relative(record->GetFilePath()));
    }
  };
  if (language) {
    add(&Record(m_project->ImageDictionary(m_project->Language(*language)), name));
  } else {
    // The catalogue's removal takes the image of every language with it.
    add(&Record(m_project->Images(), name));
    for (NrvResource::IrvLanguage* each : m_project->AllLanguages()) {
      add(m_project->ImageDictionary(*each).FindByName(U16(name)));
    }
  }
  return {{"files", std::move(files)}};
}

Json Workbench::RemoveImage(const Params& params) {
  const ImageTarget target{LanguageParam(params), ""};
  const std::string name = Param(params, "name");
  Json deleted = ImageRemoval(params)["files"];
  return Change([&] {
    const Project::Undoable undoable(*m_project);
    if (!target.language) m_project->OpenAllImageDictionaries();
    NrvResource::IrvImageFileManager& catalogue = OpenImageTarget(*m_project, target);
    m_project->Apply([&] { return catalogue.RemoveByName(U16(name)); },
                     "image " + Quoted(name));
    m_project->Save([&] { return catalogue.Save(); }, ImageTargetFile(target));
    return Json{{"ok", true}, {"deleted", std::move(deleted)}};
  });
}

Json Workbench::GeniusGroups() {
  Json groups = Json::array();
  for (const std::string& group : m_project->GeniusNames()) {
    // The most images any language of the group holds; a dictionary that
    // is not there is not made by looking.
    int32_t images = 0;
    for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
      const std::string file = layout::GeniusDictionary(group, language->GetId());
      if (!Exists(U16(m_project->Join(file)))) continue;
      images =
          std::max(images, m_project->GeniusDictionary(U16(group), *language).GetCount());
    }
    groups.push_back({{"name", group}, {"images", images}});
  }
  return {{"groups", std::move(groups)}};
}

Json Workbench::GeniusImages(const Params& params) {
  const std::string group = Param(params, "group");
  const std::optional<int32_t> language = LanguageParam(params);
  if (!language)
    throw UsageError("a Genius group keeps its images per language: give lang");
  const std::u16string folder = GeniusFolderName(U16(group));
  if (folder.empty() ||
      !Exists(U16(m_project->Join(layout::GeniusDictionary(U8(folder), *language))))) {
    return Page(params, {}, {});
  }
  NrvResource::IrvImageFileManager& catalogue =
      m_project->GeniusDictionary(folder, m_project->Language(*language));
  return Page(params, Matching(catalogue, Param(params, "q")),
              [](NrvResource::IrvImageFile& record) {
                Json row = StoredJson(record);
                row["name"] = U8(record.GetName());
                return row;
              });
}

Content Workbench::GeniusContent(const Params& params) {
  const std::string group = Param(params, "group");
  const std::optional<int32_t> language = LanguageParam(params);
  const std::u16string folder = GeniusFolderName(U16(group));
  const std::string name = Param(params, "name");
  if (!language || folder.empty() ||
      !Exists(U16(m_project->Join(layout::GeniusDictionary(U8(folder), *language))))) {
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(name));
  }
  NrvResource::IrvImageFile& record =
      Record(m_project->GeniusDictionary(folder, m_project->Language(*language)), name);
  return ReadStored(record.GetFilePath(), Param(params, "download") == "1");
}

}  // namespace rvres::serve
