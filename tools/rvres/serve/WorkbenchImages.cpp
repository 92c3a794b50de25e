// What images are to the workbench's shared pages, and the Genius groups:
// their galleries per language and their pictures.
#include <algorithm>

#include "Errors.h"
#include "Imports.h"
#include "ProjectLayout.h"
#include "serve/MediaTypes.h"
#include "serve/StoredKinds.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

bool Exists(const std::u16string& path) {
  return CrvFileOperHelper::FileDirCheck(path) != 0;
}

}  // namespace

std::vector<ImageKind::Record*> ImageKind::Listed(Project& project, const Params&) {
  std::vector<Record*> records;
  project.Images().GetAll(records);
  return records;
}

// Viewable is judged from the stored file's name, not its bytes. GeniusImages builds its rows on
// this too.
Json ImageKind::StoredJson(Record& record) {
  const std::string file = U8(record.GetFileName());
  return {{"file", file}, {"viewable", MediaTypeOf(file).viewable}};
}

ImageKind::ImportAsked ImageKind::AskedOf(const Params& params) {
  return Param(params, "group");
}

Json ImageKind::Import(Project& project, std::optional<int32_t> language,
                       const ImportAsked& asked, const std::string& name,
                       const std::string& source, const std::string& fileName) {
  const ImageTarget target{language, asked};
  // The check comes first, so when it throws, neither OpenImageTarget nor the import has run.
  CheckImageImport(project, target, name, source, fileName);
  Catalogue& catalogue = OpenImageTarget(project, target);
  const Imported imported =
      rvres::ImportImage(project, catalogue, name, source, fileName);
  // The new record is saved through this callback, on the same catalogue the image was imported
  // into; the answer is built only once SaveImports has returned.
  SaveImports(project, [&catalogue] { return catalogue.Save(); }, ImageTargetFile(target),
              {imported});
  return Json{{"ok", true}, {"name", imported.name}, {"file", imported.fileName}};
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
      // With 3 images in one language and 5 in another the group shows 5, not 8; a group with no
      // dictionary in any language shows 0.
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
  // LanguageParam gives none for a missing lang and for "neutral" alike; both stop here, before
  // language is dereferenced below.
  if (!language)
    throw UsageError("a Genius group keeps its images per language: give lang");
  const std::u16string folder = GeniusFolderName(U16(group));
  // A group without a folder name or without a dictionary in this language is an empty page, no
  // error. The test precedes GeniusDictionary, so that listing does not make a dictionary.
  if (folder.empty() ||
      !Exists(U16(m_project->Join(layout::GeniusDictionary(U8(folder), *language))))) {
    return Page<ImageKind::Record>(params, {}, {});
  }
  NrvResource::IrvImageFileManager& catalogue =
      m_project->GeniusDictionary(folder, m_project->Language(*language));
  std::vector<ImageKind::Record*> records;
  catalogue.GetAll(records);
  return Page<ImageKind::Record>(params, NamesHolding(records, Param(params, "q")),
                                 [](ImageKind::Record& record) {
                                   Json row = ImageKind::StoredJson(record);
                                   row["name"] = U8(record.GetName());
                                   return row;
                                 });
}

Content Workbench::GeniusContent(const Params& params) {
  const std::string group = Param(params, "group");
  const std::optional<int32_t> language = LanguageParam(params);
  const std::u16string folder = GeniusFolderName(U16(group));
  const std::string name = Param(params, "name");
  // The order matters: language is dereferenced only after it is known to be set. A missing
  // language, group or dictionary all end in the same not-found error, where GeniusImages answers
  // with a usage error or an empty page.
  if (!language || folder.empty() ||
      !Exists(U16(m_project->Join(layout::GeniusDictionary(U8(folder), *language))))) {
    throw CommandError(RES_E_RESOURCE_NOT_EXIST, "image " + Quoted(name));
  }
  NrvResource::IrvImageFile& record = RecordNamed<ImageKind>(
      m_project->GeniusDictionary(folder, m_project->Language(*language)), name);
  // ReadStored refuses an empty path with RES_E_NOT_FOUND. Without download=1 a type that is not
  // viewable is still sent as an attachment.
  return ReadStored(record.GetFilePath(), Param(params, "download") == "1");
}

}  // namespace rvres::serve
