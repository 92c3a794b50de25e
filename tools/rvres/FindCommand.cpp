// find: a lookup as a host makes it.
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Lookup.h"
#include "Output.h"
#include "Render.h"

namespace rvres {
namespace {

// NAME, --lang and --genius are parsed straight into request, while the kind arrives as text and
// becomes request.kind only in RunFind.
struct FindOptions {
  std::string project;
  std::string kind;  // --kind, checked against the kinds' names
  LookupRequest request;
};

Found RunFind(const FindOptions& options) {
  auto project = Project::Open(options.project);
  LookupRequest request = options.request;
  // The text is one of LookupKindNames, as the check on --kind refuses others before the command
  // runs. The resolved kind goes into a copy of the request, which then serves the lookup, the
  // error and the returned Found.
  request.kind = LookupKindByName(options.kind);
  const LookupResult result = Lookup(*project, request);
  if (!result.found) {
    throw CommandError(RES_E_NOT_FOUND,
                       LookupKindName(request.kind) + ' ' + Quoted(request.name));
  }
  return {request, result};
}

}  // namespace

void AddFindCommand(CommandLine& commandLine) {
  // The options are bound to fields of this object and filled after this function has returned.
  // The copy of the pointer in the OnPrint callback keeps the object alive until then.
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = commandLine.app.add_subcommand(
      "find", "look a name up as a host does: the language first, then the fallback");
  find->add_option("PROJECT", options->project, "the project folder")->required();
  find->add_option("NAME", options->request.name, "the resource name or text")
      ->required();
  find->add_option("--kind", options->kind, "what to look up")
      ->required()
      ->check(CLI::IsMember(LookupKindNames()));
  find->add_option("--lang", options->request.language, "the current language");
  find->add_option("--genius", options->request.genius,
                   "the Genius group (--kind genius)");
  OnPrint(commandLine, find, [options] { return RunFind(*options); });
}

}  // namespace rvres
