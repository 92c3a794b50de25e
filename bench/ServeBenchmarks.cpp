// The workbench's requests against the command-line listing of the same
// data: the texts page's first data request (a server just started, 100
// rows of 100,000 texts), a filtered request (a search no request asked
// before, so computed afresh; the first of a server also folds the
// translations for every later search) and a gallery page of 1,000 images, each
// beside rvres text list --json or rvres image list --json on the same
// project. The server is rvres serve of this build, run as a child process
// and asked over the loopback; the listings are child processes too.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TextProject.h"

extern char** environ;

namespace rvbench {
namespace {

constexpr size_t kTexts = 100000;
constexpr int kImages = 1000;

const std::string& Rvres() {
  static const std::string path = RVBENCH_RVRES_PATH;
  return path;
}

// rvres serve on a project, from its start to its end; the address line it
// prints gives the port and the token.
class Workbench {
 public:
  explicit Workbench(const std::string& project) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {Rvres(), "serve", project};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawn(&m_child, Rvres().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
      ::close(out[0]);
      throw std::runtime_error("rvres serve could not be started");
    }
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // Workbench: http://127.0.0.1:PORT/?token=TOKEN
    const size_t port = line.find("127.0.0.1:");
    const size_t token = line.find("token=");
    if (port == std::string::npos || token == std::string::npos) {
      Stop();
      throw std::runtime_error("rvres serve printed no address: " + line);
    }
    m_port = std::stoi(line.substr(port + 10));
    m_token = line.substr(token + 6);
  }
  ~Workbench() { Stop(); }
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // The body of a GET of path; throws unless it answers 200.
  std::string Get(const std::string& path) {
    httplib::Client client("127.0.0.1", m_port);
    const httplib::Headers headers = {{"Cookie", "rvtoken=" + m_token}};
    httplib::Result result = client.Get(path, headers);
    if (!result || result->status != 200) {
      throw std::runtime_error("the workbench did not answer " + path);
    }
    return result->body;
  }

 private:
  void Stop() {
    if (m_child <= 0) return;
    ::kill(m_child, SIGTERM);
    int status = 0;
    ::waitpid(m_child, &status, 0);
    m_child = 0;
  }

  pid_t m_child = 0;
  int m_port = 0;
  std::string m_token;
};

std::string TextsFolder() { return TextProject::Get(kTexts).GetProject().Dir().Path(); }

// A project of 1,000 small pictures, imported by rvres image add-dir once.
class Gallery {
 public:
  static Gallery& Get() {
    static Gallery gallery;
    return gallery;
  }
  std::string Folder() const { return m_dir.Join("project"); }
  const std::string& Error() const { return m_error; }

 private:
  Gallery() {
    const std::string pictures = m_dir.Join("pictures");
    std::filesystem::create_directories(pictures);
    for (int i = 0; i < kImages; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/picture%04d.png", i);
      std::ofstream(pictures + name) << "not really a picture " << i;
    }
    if (RunProgramQuietly({Rvres(), "init", Folder()}) != 0 ||
        RunProgramQuietly({Rvres(), "lang", "add", Folder(), "2", "Deutsch"}) != 0 ||
        RunProgramQuietly({Rvres(), "image", "add-dir", Folder(), pictures}) != 0) {
      m_error = "rvres could not make the gallery project";
    }
  }

  TempDir m_dir;
  std::string m_error;
};

// A first request of a server just started, the start not timed.
void TimeFirstRequest(benchmark::State& state, const std::string& project,
                      const std::string& path) {
  for (auto _ : state) {
    state.PauseTiming();
    try {
      Workbench workbench(project);
      state.ResumeTiming();
      benchmark::DoNotOptimize(workbench.Get(path));
      state.PauseTiming();
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      break;
    }
    state.ResumeTiming();
  }
}

void TimeListing(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state) {
    if (RunProgramQuietly(argv) != 0) {
      state.SkipWithError("the rvres listing failed");
      break;
    }
  }
}

void BM_ServeTextsFirst100k(benchmark::State& state) {
  TimeFirstRequest(state, TextsFolder(), "/api/texts?offset=0&limit=100");
}

void BM_ServeTextsFiltered100k(benchmark::State& state) {
  try {
    Workbench workbench(TextsFolder());
    workbench.Get("/api/texts?offset=0&limit=100");
    // A text's five-digit id, a new one each time: no filter is kept from
    // an earlier request.
    size_t next = 12345;
    for (auto _ : state) {
      char search[16];
      std::snprintf(search, sizeof search, "%05zu", next % kTexts);
      next += 7919;
      benchmark::DoNotOptimize(
          workbench.Get(std::string("/api/texts?offset=0&limit=100&q=") + search));
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

void BM_RvresTextList100k(benchmark::State& state) {
  TimeListing(state, {Rvres(), "--json", "text", "list", TextsFolder()});
}

void BM_ServeGallery1k(benchmark::State& state) {
  Gallery& gallery = Gallery::Get();
  if (!gallery.Error().empty()) {
    state.SkipWithError(gallery.Error().c_str());
    return;
  }
  TimeFirstRequest(state, gallery.Folder(), "/api/images?offset=0&limit=1000");
}

void BM_RvresImageList1k(benchmark::State& state) {
  Gallery& gallery = Gallery::Get();
  if (!gallery.Error().empty()) {
    state.SkipWithError(gallery.Error().c_str());
    return;
  }
  TimeListing(state, {Rvres(), "--json", "image", "list", gallery.Folder()});
}

void Children(benchmark::internal::Benchmark* b) {
  Repeated(b)->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ServeTextsFirst100k)->Apply(Children);
BENCHMARK(BM_ServeTextsFiltered100k)->Apply(Children);
BENCHMARK(BM_RvresTextList100k)->Apply(Children);
BENCHMARK(BM_ServeGallery1k)->Apply(Children);
BENCHMARK(BM_RvresImageList1k)->Apply(Children);

}  // namespace
}  // namespace rvbench
