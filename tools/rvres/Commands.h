// The subcommands of rvres. Each Add…Commands function adds one group to the
// command line; the subcommand chosen stores its action, which main() runs
// once the whole command line has been read. An action computes its result
// (Results.h) and prints it through the renderer (Render.h, OnPrint).
#ifndef RVRES_COMMANDS_H_
#define RVRES_COMMANDS_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

namespace rvres {

struct GlobalOptions {
  bool json = false;  // --json: machine-readable output on stdout
};

// The action of the chosen subcommand; it returns the exit status.
using Action = std::function<int()>;

struct CommandLine {
  CLI::App& app;
  GlobalOptions& global;
  Action& action;

  // Makes run the action of command when command is chosen.
  void OnRun(CLI::App* command, std::function<int()> run) {
    command->callback([this, run = std::move(run)] { action = run; });
  }

  // Adds the subcommand name of the program, whose arguments fill one
  // Options object; run gets it when the subcommand is chosen. Returns the
  // subcommand, for the caller to declare those arguments, and the object.
  template <class Options>
  std::pair<CLI::App*, std::shared_ptr<Options>> AddCommand(
      const std::string& name, const std::string& description,
      std::function<int(const Options&)> run) {
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(name, description);
    OnRun(command, [options, run = std::move(run)] { return run(*options); });
    return {command, options};
  }
};

void AddInitCommand(CommandLine& commandLine);
void AddLanguageCommands(CommandLine& commandLine);
void AddTextCommands(CommandLine& commandLine);
void AddTranslateCommands(CommandLine& commandLine);
void AddImageCommands(CommandLine& commandLine);
void AddFileCommands(CommandLine& commandLine);
void AddFindCommand(CommandLine& commandLine);
void AddDumpCommand(CommandLine& commandLine);
void AddCheckCommand(CommandLine& commandLine);
void AddPoCommands(CommandLine& commandLine);
void AddDemoCommand(CommandLine& commandLine);
void AddServeCommand(CommandLine& commandLine);

// The whole program on arguments in UTF-8; main (wmain on Windows, which
// converts the wide arguments first) calls it and returns its exit status.
int Main(int argc, char** argv);

}  // namespace rvres

#endif  // RVRES_COMMANDS_H_
