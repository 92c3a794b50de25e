// check: the consistency report of a project; exit status 1 on problems.

#include "Commands.h"
#include "Errors.h"
#include "Output.h"
#include "Project.h"
#include "ProjectCheck.h"
#include "Render.h"

namespace rvres {
namespace {

// The one field is filled while the command line is parsed, before RunCheck reads it.
struct CheckOptions {
  std::string project;
};

int RunCheck(const CheckOptions& options, const GlobalOptions& global) {
  // Tested before CheckProject, so a mistyped path ends as an error with a result code and not as
  // a report about a folder that holds no project.
  if (!Project::IsProject(options.project)) {
    throw CommandError(
        RES_E_FILE_NOT_EXIST,
        options.project + " is not a project (no Resources or Language folder)");
  }
  const CheckReport report = CheckProject(options.project);
  Print(report, global);
  // The status follows the number of problems alone, after the report is printed: none gives 0,
  // one or more gives 1.
  return report.problems.empty() ? kExitOk : kExitProblems;
}

}  // namespace

void AddCheckCommand(CommandLine& commandLine) {
  auto [check, options] = commandLine.AddCommand<CheckOptions>(
      "check", "report inconsistencies of a project (exit status 1 when there are any)",
      [&global = commandLine.global](const CheckOptions& options) {
        return RunCheck(options, global);
      });
  check->add_option("PROJECT", options->project, "the project folder")->required();
}

}  // namespace rvres
