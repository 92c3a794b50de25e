#include "serve/Workbench.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Errors.h"
#include "ProjectLayout.h"
#include "serve/MediaTypes.h"

namespace rvres::serve {

namespace fs = std::filesystem;

std::string Param(const Params& params, const std::string& name) {
  auto found = params.find(name);
  return found == params.end() ? std::string() : found->second;
}

size_t CountParam(const Params& params, const std::string& name, size_t fallback,
                  size_t limit) {
  const std::string text = Param(params, name);
  if (text.empty()) return fallback;
  size_t value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > limit) {
    throw UsageError(name + " must be a number from 0 to " + std::to_string(limit));
  }
  return value;
}

std::string Member(const Json& body, const std::string& name) {
  auto found = body.find(name);
  if (found == body.end() || !found->is_string()) {
    throw UsageError("the request needs the string \"" + name + "\"");
  }
  return found->get<std::string>();
}

Workbench::Workbench(const std::string& folder)
    : m_folder(folder), m_project(Project::Open(folder)), m_disk(folder) {}

Workbench::~Workbench() { m_texts.Reset(); }

void Workbench::Reopen() {
  // Opened before the old one goes: a folder that cannot be opened now
  // leaves the workbench on the project it had, and the next look tries
  // again. The catalogues are read after the note, on first use.
  std::unique_ptr<Project> fresh = Project::Open(m_folder);
  m_disk.Note();
  // The index borrows the old application's items.
  m_texts.Reset();
  m_report.reset();
  m_project = std::move(fresh);
  ++m_version;
}

bool Workbench::PollDisk() {
  if (!m_disk.Changed()) return false;
  Reopen();
  return true;
}

Json Workbench::Change(const std::function<Json()>& change) {
  Json out;
  try {
    out = change();
  } catch (...) {
    // What the change left in memory was not saved: read the disk again.
    // The change's own failure is what the person sees.
    try {
      Reopen();
    } catch (const std::exception&) {
    }
    throw;
  }
  m_texts.Reset();
  m_report.reset();
  // The catalogues this change wrote are no change by another program.
  m_disk.Note();
  ++m_version;
  return out;
}

const CheckReport& Workbench::Report() {
  if (!m_report) m_report = CheckProject(m_project->Folder());
  return *m_report;
}

Json Workbench::LanguagesJson() {
  Json languages = Json::array();
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    languages.push_back({{"id", language->GetId()}, {"name", U8(language->GetName())}});
  }
  return languages;
}

std::optional<int32_t> Workbench::LanguageParam(const Params& params) {
  const std::string text = Param(params, "lang");
  if (text.empty() || text == "neutral") return std::nullopt;
  int32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw UsageError("lang must be a language id or \"neutral\"");
  }
  m_project->Language(id);
  return id;
}

Content Workbench::ReadStored(const std::u16string& path, bool download) {
  // The library gives no path for a stored file name that leaves its folder
  // or for a file that a link leads out of the project: the path is the
  // library's, never built here.
  if (path.empty()) {
    throw CommandError(RES_E_NOT_FOUND, "the stored file");
  }
  std::ifstream in(fs::path(U8(path)), std::ios::binary);
  if (!in) throw CommandError(RES_E_NOT_FOUND, m_project->Relative(path));
  Content content;
  content.bytes.assign(std::istreambuf_iterator<char>(in), {});
  content.fileName = fs::path(U8(path)).filename().string();
  const MediaType media = MediaTypeOf(content.fileName);
  content.type = media.type;
  content.attachment = download || !media.viewable;
  return content;
}

Json Workbench::Overview() {
  const std::vector<CrvStringItem*>& texts = m_texts.Items(*m_project);
  Json coverage = Json::array();
  for (NrvResource::IrvLanguage* language : m_project->AllLanguages()) {
    const size_t untranslated =
        m_texts.Passing(*m_project, {language->GetId(), ""}).size();
    coverage.push_back({{"id", language->GetId()},
                        {"translated", texts.size() - untranslated},
                        {"total", texts.size()}});
  }
  return {{"project", fs::path(m_project->Folder()).parent_path().filename().string()},
          {"languages", LanguagesJson()},
          {"counts",
           {{"texts", texts.size()},
            {"images", m_project->Images().GetCount()},
            {"files", m_project->Files().GetCount()},
            {"genius", m_project->GeniusNames().size()}}},
          {"coverage", coverage},
          {"problems", Report().problems.size()},
          {"version", m_version}};
}

}  // namespace rvres::serve
