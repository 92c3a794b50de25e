// What the workbench's API does, apart from HTTP: each request of the page
// becomes one call here, which reads or changes the project through the
// library (the parts of rvres: Project, Lookup, ProjectCheck, Imports) and
// answers JSON, or throws what rvres throws (CommandError, UsageError,
// LostRace), which the server turns into its status.
//
// A change is saved at once. The project stays open between requests; it is
// opened anew when a change fails (its objects may hold what was not saved)
// and when another program changed a catalogue (PollDisk). The version grows
// with every change, the workbench's own or another program's.
//
// Not thread-safe: the library is used from one thread at a time, so the
// server calls a workbench under one lock.
#ifndef RVRES_SERVE_WORKBENCH_H_
#define RVRES_SERVE_WORKBENCH_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Output.h"
#include "Project.h"
#include "ProjectCheck.h"
#include "serve/DiskWatch.h"
#include "serve/TextIndex.h"

namespace rvres::serve {

// The query parameters of a request (a name may come more than once; the
// first counts).
using Params = std::multimap<std::string, std::string>;

// A stored file's bytes as the page gets them.
struct Content {
  std::string bytes;
  std::string type;         // the Content-Type
  bool attachment = false;  // served for download, never shown
  std::string fileName;     // for the attachment's name
};

class Workbench {
 public:
  // Opens the project folder; throws CommandError when it is no project.
  explicit Workbench(const std::string& folder);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  uint64_t Version() const { return m_version; }
  // Opens the project anew and grows the version when another program
  // changed a catalogue since the last look. Returns true iff it did.
  bool PollDisk();

  Json Overview();

  Json Texts(const Params& params);
  Json SetTranslation(const Json& body);
  Json AddText(const Json& body);
  Json RemoveText(const Params& params);

  // The images ("/api/images") and the resource files ("/api/files"), each
  // with the same requests.
  enum class Stored { kImage, kFile };
  // A page of the catalogue's records, each with every language's own.
  Json List(Stored kind, const Params& params);
  Content StoredContent(Stored kind, const Params& params);
  Json Import(Stored kind, const Params& params, const std::string& bytes);
  Json Rename(Stored kind, const Json& body);
  // The stored files that the removal the params ask for would delete.
  Json Removal(Stored kind, const Params& params);
  Json Remove(Stored kind, const Params& params);

  Json GeniusGroups();
  Json GeniusImages(const Params& params);
  Content GeniusContent(const Params& params);

  Json Check();
  Json LookupAll(const Params& params);

 private:
  // Runs change, one change of the project, and grows the version. When it
  // throws, the project is opened anew before the exception passes on.
  Json Change(const std::function<Json()>& change);
  void Reopen();
  // The cached check report of this version.
  const CheckReport& Report();
  Json LanguagesJson();
  // The language of the request's "lang" parameter; none for none or
  // "neutral". RES_E_LANGUAGE_NOT_EXIST for an id the project lacks.
  std::optional<int32_t> LanguageParam(const Params& params);
  // Reads a stored file by the path the library resolved for its record;
  // RES_E_NOT_FOUND for none (a name or a link that leaves the project).
  Content ReadStored(const std::u16string& path, bool download);

  std::string m_folder;
  std::unique_ptr<Project> m_project;
  uint64_t m_version = 1;
  DiskWatch m_disk;
  TextIndex m_texts;
  std::optional<CheckReport> m_report;
};

// The parameter name of params, or empty.
std::string Param(const Params& params, const std::string& name);
// The parameter as a count; fallback when it is absent. UsageError when it
// is no number in 0..limit.
size_t CountParam(const Params& params, const std::string& name, size_t fallback,
                  size_t limit);
// The string member name of body; UsageError when it is absent or no string.
std::string Member(const Json& body, const std::string& name);

}  // namespace rvres::serve

#endif  // RVRES_SERVE_WORKBENCH_H_
