#include "tests/tools/RvresRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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
  const std::string outPath = m_temp.Join("run" + std::to_string(m_runs) + ".out");
  const std::string errPath = m_temp.Join("run" + std::to_string(m_runs) + ".err");
  ++m_runs;
  std::vector<std::string> all = {RVRES_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  RunResult result;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << RVRES_PATH;
    return result;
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
  Ok({"init", P()});
  Ok({"lang", "add", P(), "2", "Deutsch"});
  Ok({"lang", "add", P(), "3", "Francais"});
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
