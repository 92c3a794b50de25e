// find: a lookup as a host makes it.
#include <iostream>
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Lookup.h"
#include "Output.h"

namespace rvres {
namespace {

struct FindOptions {
  std::string project;
  LookupRequest request;
};

int RunFind(const FindOptions& options, const GlobalOptions& global) {
  auto project = Project::Open(options.project);
  const LookupResult result = Lookup(*project, options.request);
  if (!result.found) {
    throw CommandError(RES_E_NOT_FOUND,
                       options.request.kind + ' ' + Quoted(options.request.name));
  }
  if (global.json) {
    PrintJson(LookupJson(options.request, result));
  } else {
    std::cout << LookupLine(options.request, result) << '\n';
  }
  return kExitOk;
}

}  // namespace

void AddFindCommand(CommandLine& commandLine) {
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = commandLine.app.add_subcommand(
      "find", "look a name up as a host does: the language first, then the fallback");
  find->add_option("PROJECT", options->project, "the project folder")->required();
  find->add_option("NAME", options->request.name, "the resource name or text")
      ->required();
  find->add_option("--kind", options->request.kind, "what to look up")
      ->required()
      ->check(CLI::IsMember({"image", "file", "genius", "text"}));
  find->add_option("--lang", options->request.language, "the current language");
  find->add_option("--genius", options->request.genius,
                   "the Genius group (--kind genius)");
  const GlobalOptions& global = commandLine.global;
  commandLine.OnRun(find, [options, &global] { return RunFind(*options, global); });
}

}  // namespace rvres
