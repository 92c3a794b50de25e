#include "tests/tools/RvresRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

extern char** environ;

namespace rvtest {

namespace fs = std::filesystem;

std::map<std::string, Bytes> Snapshot(const std::string& folder) {
  std::map<std::string, Bytes> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = fs::relative(it->path(), folder).string();
    entries[relative] = it->is_regular_file() ? ReadBytes(it->path().string()) : Bytes{};
  }
  return entries;
}

RunResult RvresTest::Run(const std::vector<std::string>& args) {
  return Spawn(args, std::nullopt);
}

RunResult RvresTest::RunWithFileSizeLimit(const std::vector<std::string>& args,
                                          uint64_t bytes) {
  return Spawn(args, bytes);
}

RunResult RvresTest::Spawn(const std::vector<std::string>& args,
                           std::optional<uint64_t> fileSize) {
  const int run = m_runs++;
  const std::string outPath = m_temp.Join("run" + std::to_string(run) + ".out");
  const std::string errPath = m_temp.Join("run" + std::to_string(run) + ".err");
  std::vector<std::string> all = {RVRES_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  RunResult result;
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot run " << RVRES_PATH;
    return result;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    if (fileSize) {
      const rlimit limit{static_cast<rlim_t>(*fileSize), static_cast<rlim_t>(*fileSize)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      signal(SIGXFSZ, SIG_IGN);
    }
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const Bytes out = ReadBytes(outPath);
  const Bytes err = ReadBytes(errPath);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  return result;
}

nlohmann::json RvresTest::Json(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--json"};
  all.insert(all.end(), args.begin(), args.end());
  const RunResult result = Run(all);
  EXPECT_EQ(result.status, 0) << result.err;
  nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << result.out;
  return parsed;
}

void RvresTest::Ok(const std::vector<std::string>& args) {
  const RunResult result = Run(args);
  ASSERT_EQ(result.status, 0) << result.err << result.out;
}

std::string RvresTest::Source(const std::string& name, const std::string& content) {
  const std::string folder = m_temp.Join("src");
  MakeFolder(folder);
  const std::string path = folder + "/" + name;
  WriteText(path, content);
  return path;
}

void RvresTest::MakeProject() {
  MakeProjectAt(P());
  Ok({"lang", "add", P(), "3", "Francais"});
}

void RvresTest::MakeProjectAt(const std::string& folder) {
  Ok({"init", folder});
  Ok({"lang", "add", folder, "2", "Deutsch"});
}

::testing::AssertionResult FailedWith(const RunResult& result, const std::string& message,
                                      const std::string& code) {
  const std::string expected = message + " (" + code + ")";
  if (result.status != 3) {
    return ::testing::AssertionFailure()
           << "exit status " << result.status << ", stderr: " << result.err;
  }
  if (result.err.find(expected) == std::string::npos) {
    return ::testing::AssertionFailure()
           << "stderr lacks \"" << expected << "\": " << result.err;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace rvtest
