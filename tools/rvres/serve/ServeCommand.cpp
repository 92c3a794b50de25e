// serve: the workbench, a local web server on the loopback address that
// shows and changes the project through the library, as the other commands
// do.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <thread>

#include "Commands.h"
#include "Errors.h"
#include "serve/Server.h"

extern char** environ;

namespace rvres {
namespace {

struct ServeOptions {
  std::string project;
  int port = 0;
  bool open = false;
  size_t uploadLimit = 64;  // MiB
};

// Starts the desktop's browser on address; a failure is only reported.
void OpenBrowser(const std::string& address) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  // The browser must not inherit the stop signals blocked here.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    std::cerr << "rvres: serve: xdg-open could not be started; open the address "
                 "yourself\n";
    return;
  }
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}

int RunServe(const ServeOptions& options) {
  // SIGINT and SIGTERM wait for this thread alone: every thread the server
  // starts inherits the blocked set, and the server stops in order.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  serve::ServerConfig config;
  config.folder = options.project;
  config.port = options.port;
  config.uploadLimit = options.uploadLimit << 20;
  serve::Server server(config);
  std::cout << "Workbench: " << server.Address() << std::endl;
  if (options.open) OpenBrowser(server.Address());

  bool listened = true;
  std::thread serving([&] {
    listened = server.Run();
    // A server that could not listen wakes the wait below itself.
    if (!listened) ::kill(::getpid(), SIGTERM);
  });
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  serving.join();
  if (!listened) throw std::runtime_error("the server stopped listening");
  return kExitOk;
}

}  // namespace

void AddServeCommand(CommandLine& commandLine) {
  auto [serve, options] = commandLine.AddCommand<ServeOptions>(
      "serve",
      "a web workbench on 127.0.0.1 to see and edit the project's texts, images and "
      "files",
      RunServe);
  serve->add_option("PROJECT", options->project, "the project folder")->required();
  serve->add_option("--port", options->port, "the port (default 0: any free port)")
      ->check(CLI::Range(0, 65535));
  serve->add_flag("--open", options->open, "open the address in the desktop's browser");
  serve
      ->add_option("--upload-limit", options->uploadLimit,
                   "the largest upload in MiB (default 64)")
      ->check(CLI::Range(size_t{1}, size_t{4096}));
}

}  // namespace rvres
