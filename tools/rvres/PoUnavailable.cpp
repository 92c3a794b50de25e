// po on a build without libgettextpo (the Windows build): the command is
// there so that it can say plainly that it is not in this build, with the
// exit status of a wrong command line.
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Errors.h"

namespace rvres {

void AddPoCommands(CommandLine& commandLine) {
  CLI::App* po = commandLine.app.add_subcommand(
      "po", "translations through GNU gettext PO files (not in this build)");
  // Whatever follows belongs to po, so that every po command line gets the
  // same plain answer.
  auto rest = std::make_shared<std::vector<std::string>>();
  po->add_option("ARGS", *rest, "what po would take");
  po->allow_extras();
  commandLine.OnRun(po, [rest]() -> int {
    throw UsageError(
        "po is not in this build: it needs libgettextpo, which this build is made "
        "without");
  });
}

}  // namespace rvres
