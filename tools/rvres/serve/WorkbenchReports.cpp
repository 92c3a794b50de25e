// The check page (rvres check's report, each problem linked to the record
// it is about) and the "as language" page (rvres find in every language).
#include <optional>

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

// The record a problem is about, for the page to link to: its kind (by the
// catalogue that holds it), its name and its language; null when the
// problem is about no record.
Json ItemOf(const Problem& problem) {
  if (problem.record.empty()) return nullptr;
  auto item = [&](const char* kind, std::optional<int32_t> language) {
    return Json{{"kind", kind},
                {"name", problem.record},
                {"lang", language ? Json(*language) : Json(nullptr)}};
  };
  if (problem.path == layout::ImageCatalogue()) return item("image", std::nullopt);
  if (problem.path == layout::FileCatalogue()) return item("file", std::nullopt);
  // Language/<id>/<catalogue>
  const std::string prefix = "Language/";
  if (problem.path.rfind(prefix, 0) != 0) return nullptr;
  const size_t slash = problem.path.find('/', prefix.size());
  if (slash == std::string::npos) return nullptr;
  const std::optional<int32_t> id =
      layout::IdFromFolderName(problem.path.substr(prefix.size(), slash - prefix.size()));
  if (!id) return nullptr;
  if (problem.path == layout::ImageDictionary(*id)) return item("image", id);
  if (problem.path == layout::FileDictionary(*id)) return item("file", id);
  if (problem.path == layout::StringDictionary(*id)) return item("text", id);
  return nullptr;
}

}  // namespace

Json Workbench::Check() {
  Json problems = Json::array();
  for (const Problem& problem : Report().problems) {
    problems.push_back({{"severity", IsError(problem.kind) ? "error" : "warning"},
                        {"kind", ProblemKindName(problem.kind)},
                        {"path", problem.path},
                        {"message", problem.message},
                        {"item", ItemOf(problem)}});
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
