// The check page (rvres check's report, each problem linked to the record
// it is about) and the "as language" page (rvres find in every language).
#include <map>

#include "Errors.h"
#include "Lookup.h"
#include "ProjectLayout.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

// Problems that mean lost or unreachable data; the others are untidiness.
bool IsError(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kDamagedFile:
    case ProblemKind::kUnreadableFile:
    case ProblemKind::kMissingFile:
    case ProblemKind::kUnfinishedCommit:
    case ProblemKind::kLinkOutside:
    case ProblemKind::kInvalidFileName:
      return true;
    default:
      return false;
  }
}

const char* SourceName(LookupSource source) {
  switch (source) {
    case LookupSource::kLanguage:
      return "own";
    case LookupSource::kCatalogue:
      return "neutral";
    case LookupSource::kText:
      break;
  }
  return "text";
}

}  // namespace

Json Workbench::Check() {
  // The record each stored file belongs to, by its path in the project.
  std::map<std::string, Json> items;
  auto note = [&](const std::u16string& path, const char* kind, const std::u16string& name,
                  std::optional<int32_t> language) {
    if (path.empty()) return;
    items[m_project->Relative(path)] = {
        {"kind", kind},
        {"name", U8(name)},
        {"lang", language ? Json(*language) : Json(nullptr)}};
  };
  std::vector<NrvResource::IrvImageFile*> images;
  std::vector<NrvResource::IrvResourceFile*> files;
  auto noteAll = [&](NrvResource::IrvImageFileManager& imageCatalogue,
                     NrvResource::IrvResourceFileManager& fileCatalogue,
                     std::optional<int32_t> language) {
    imageCatalogue.GetAll(images);
    for (NrvResource::IrvImageFile* record : images) {
      note(record->GetFilePath(), "image", record->GetName(), language);
    }
    fileCatalogue.GetByType(RES_FILE_ALL, files);
    for (NrvResource::IrvResourceFile* record : files) {
      note(record->GetFilePath(), "file", record->GetName(), language);
    }
  };
  noteAll(m_project->Images(), m_project->Files(), std::nullopt);
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    noteAll(m_project->ImageDictionary(*language), m_project->FileDictionary(*language),
            language->GetId());
  }

  Json problems = Json::array();
  for (const Problem& problem : Report().problems) {
    auto item = items.find(problem.path);
    problems.push_back({{"severity", IsError(problem.kind) ? "error" : "warning"},
                        {"kind", ProblemKindName(problem.kind)},
                        {"path", problem.path},
                        {"message", problem.message},
                        {"item", item != items.end() ? item->second : Json(nullptr)}});
  }
  return {{"problems", std::move(problems)}};
}

Json Workbench::LookupAll(const Params& params) {
  LookupRequest request;
  request.kind = LookupKindByName(Param(params, "kind"));
  request.name = Param(params, "name");
  request.genius = Param(params, "group");
  Json answers = Json::array();
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    request.language = language->GetId();
    const LookupResult result = Lookup(*m_project, request);
    Json answer = {{"lang", language->GetId()},
                   {"name", U8(language->GetName())},
                   {"found", result.found}};
    if (result.found) {
      if (request.kind == LookupKind::kText) {
        answer["value"] = result.translation;
      } else {
        answer["file"] = result.fileName;
      }
      answer["from"] = SourceName(result.source);
    }
    answers.push_back(std::move(answer));
  }
  // A lookup leaves no language current for the next request.
  m_project->App().SetCurrentLanguage(nullptr);
  return {{"answers", std::move(answers)}};
}

}  // namespace rvres::serve
