// The workbench's HTTP server: binds 127.0.0.1 only, checks every request
// (Security.h) before anything else, serves the compiled-in pages and the
// API (Workbench.h), and looks for changes on disk by other programs.
//
// The library is used from one thread at a time: every handler that reaches
// the project, and the poll for changes on disk, run under one lock. The
// HTTP layer's own threads only parse and send.
//
// Usage:
//   Server server({"plant1"});       // binds; throws when it cannot
//   std::cout << server.Address();  // http://127.0.0.1:PORT/?token=...
//   server.Run();                   // until Stop() from another thread
#ifndef RVRES_SERVE_SERVER_H_
#define RVRES_SERVE_SERVER_H_

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace rvres::serve {

struct ServerConfig {
  std::string folder;
  int port = 0;  // 0: any free port
  size_t uploadLimit = size_t{64} << 20;
  // How often the catalogues on disk are compared; zero: never (tests).
  std::chrono::milliseconds poll{1000};
};

class Server {
 public:
  // Opens the project and binds the port. Throws CommandError for a folder
  // that is no project, std::runtime_error when the port cannot be bound.
  explicit Server(const ServerConfig& config);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const;
  const std::string& Token() const;
  // http://127.0.0.1:PORT/?token=TOKEN
  std::string Address() const;

  // Serves until Stop. Returns false when the server could not listen.
  bool Run();
  // Safe from any thread; Run returns soon after.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace rvres::serve

#endif  // RVRES_SERVE_SERVER_H_
