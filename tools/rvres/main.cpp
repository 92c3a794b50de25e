// rvres: the resource library of an HMI project, from the command line.
#include <cstdint>
#include <iostream>
#include <string>

#include <rvResource/Version.h>
#include <rvResource/rvResource.h>

#include "Commands.h"
#include "Errors.h"
#include "Retry.h"
#include "Utf8.h"

namespace {

// "image import" for the subcommands chosen on the command line.
std::string ChosenCommand(const CLI::App& app) {
  // Follows the first chosen subcommand down each level, so "text add" comes from two steps. The
  // name is empty when none was chosen.
  std::string name;
  const CLI::App* level = &app;
  while (true) {
    const auto chosen = level->get_subcommands();
    if (chosen.empty()) break;
    level = chosen.front();
    if (!name.empty()) name += ' ';
    name += level->get_name();
  }
  return name;
}

// Adds the global options and every subcommand.
void AddCommands(rvres::CommandLine& commandLine, int32_t& codePage) {
  CLI::App& app = commandLine.app;
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 done, 1 check found problems, 2 a wrong command line, 3 the "
      "library\n"
      "refused or failed (its message and result code, or the cause of a failed "
      "write,\n"
      "are printed), 4 a damaged catalogue.");
  // Lets a global option stand after the subcommand, as in "text list PROJECT --json". Subcommands
  // inherit this setting when they are created, so it has to come before the Add calls below.
  app.fallthrough();
  app.set_version_flag("--version", "rvres " RVRESOURCE_VERSION_STRING);
  app.add_flag("--json", commandLine.global.json,
               "print machine-readable JSON on stdout");
  app.add_option("--codepage", codePage,
                 "the Windows ANSI code page of 8-bit texts in the catalogues (default "
                 "1252)");
  rvres::AddInitCommand(commandLine);
  rvres::AddLanguageCommands(commandLine);
  rvres::AddTextCommands(commandLine);
  rvres::AddTranslateCommands(commandLine);
  rvres::AddImageCommands(commandLine);
  rvres::AddFileCommands(commandLine);
  rvres::AddFindCommand(commandLine);
  rvres::AddDumpCommand(commandLine);
  rvres::AddCheckCommand(commandLine);
  rvres::AddPoCommands(commandLine);
  rvres::AddDemoCommand(commandLine);
}

// Runs the chosen action and turns what it throws into its message on
// stderr and its exit status.
int Run(const rvres::Action& action, const std::string& command, int argc, char** argv) {
  try {
    // Comes before the action, so a bad argument is refused before any project is opened.
    rvres::RequireUtf8Arguments(argc, argv);
    const int status =
        action ? rvres::RunRetrying(action, command, std::cerr) : rvres::kExitUsage;
    // Output that did not reach its reader (a full disk, a closed pipe) is
    // a failure of the command, not a success.
    std::cout.flush();
    // Checked after the flush, because buffered output may fail only when it is really written.
    // The failure replaces the action's own status, even a success.
    if (!std::cout) {
      std::cerr << "rvres: " << command << ": the output could not be written\n";
      return rvres::kExitFailed;
    }
    return status;
  } catch (const rvres::CommandError& error) {
    std::cerr << "rvres: " << command << ": " << error.what() << '\n';
    return rvres::kExitFailed;
  } catch (const rvres::UsageError& error) {
    std::cerr << "rvres: " << command << ": " << error.what() << '\n'
              << "Run with --help for more information.\n";
    return rvres::kExitUsage;
  } catch (const NrvCore::CrvArchiveException& error) {
    std::cerr << "rvres: " << command << ": " << rvres::DescribeArchiveFailure(error)
              << '\n';
    // The status depends on the error here, while the other handlers return a fixed one.
    return rvres::ArchiveFailureStatus(error);
  } catch (const std::exception& error) {
    // Handlers are tried in order, so this general one must stay last or it would take the
    // exceptions that need their own message or status.
    std::cerr << "rvres: " << command << ": " << error.what() << '\n';
    return rvres::kExitFailed;
  }
}

}  // namespace

namespace rvres {

// The options, the action and the code page are locals that the parser fills through references,
// so they must live until Run returns. The order is fixed: register, parse, set the code page,
// run.
int Main(int argc, char** argv) {
  CLI::App app{"rvres: the resources of an HMI project (languages, texts, images, files)",
               "rvres"};
  rvres::GlobalOptions global;
  rvres::Action action;
  int32_t codePage = 0;
  rvres::CommandLine commandLine{app, global, action};
  AddCommands(commandLine, codePage);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit prints the help, the version or the error. The first two give 0; the parser's various
    // error codes all become kExitUsage.
    const int status = app.exit(error);
    return status == 0 ? rvres::kExitOk : rvres::kExitUsage;
  }

  const std::string command = ChosenCommand(app);
  // The count tells an option left out from one given as 0; left out, the library keeps its
  // default. This must come before Run, so that the catalogues are read with the chosen code page.
  if (app.count("--codepage") > 0 && rvf_SetAnsiCodePage(codePage) != 0) {
    std::cerr << "rvres: --codepage " << codePage
              << ": not a code page this build decodes (874, 932, 936, 949, 950, "
                 "1250 to 1258)\n";
    return rvres::kExitUsage;
  }
  return Run(action, command, argc, argv);
}

}  // namespace rvres

#if !defined(_WIN32)
// On Windows the program starts in wmain, which converts the arguments and calls the same Main.
int main(int argc, char** argv) { return rvres::Main(argc, argv); }
#endif
