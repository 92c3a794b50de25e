// serve on a build without the workbench's server (the Windows build): the
// command is there so that it can say plainly that it is not in this build,
// with the exit status of a wrong command line.
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "Errors.h"

namespace rvres {

void AddServeCommand(CommandLine& commandLine) {
  CLI::App* serve = commandLine.app.add_subcommand(
      "serve", "a local web workbench on the project (not in this build)");
  auto rest = std::make_shared<std::vector<std::string>>();
  serve->add_option("ARGS", *rest, "what serve would take");
  serve->allow_extras();
  commandLine.OnRun(serve, [rest]() -> int {
    throw UsageError(
        "serve is not in this build: the workbench's server is built on Linux only");
  });
}

}  // namespace rvres
