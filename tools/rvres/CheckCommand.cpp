// check: the consistency report of a project; exit status 1 on problems.
#include <memory>

#include "Commands.h"
#include "Errors.h"
#include "Output.h"
#include "Project.h"
#include "ProjectCheck.h"
#include "Render.h"

namespace rvres {
namespace {

struct CheckOptions {
  std::string project;
};

int RunCheck(const CheckOptions& options, const GlobalOptions& global) {
  if (!Project::IsProject(options.project)) {
    throw CommandError(
        RES_E_FILE_NOT_EXIST,
        options.project + " is not a project (no Resources or Language folder)");
  }
  const CheckReport report = CheckProject(options.project);
  Print(report, global);
  return report.problems.empty() ? kExitOk : kExitProblems;
}

}  // namespace

void AddCheckCommand(CommandLine& commandLine) {
  auto options = std::make_shared<CheckOptions>();
  CLI::App* check = commandLine.app.add_subcommand(
      "check", "report inconsistencies of a project (exit status 1 when there are any)");
  check->add_option("PROJECT", options->project, "the project folder")->required();
  const GlobalOptions& global = commandLine.global;
  commandLine.OnRun(check, [options, &global] { return RunCheck(*options, global); });
}

}  // namespace rvres
