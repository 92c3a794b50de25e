/*
 * Runs the built command-line program as a child process and turns its exit status, stdout and
 * stderr into values a test can assert on. Each run goes through Spawn, which gives it its own
 * pair of capture files in the test's temporary folder; Json and Ok add the demand for status 0.
 * The project helpers build their folders by running the same program, so they rely on init and
 * lang add working. Snapshot reads a folder tree into a map, taken before and after a command to
 * show that the disk is unchanged.
 */
#include "tests/tools/RvresRunner.h"

#include <filesystem>
#include <system_error>

#include "tests/support/ChildProcess.h"

namespace rvtest {

namespace fs = std::filesystem;

std::map<std::string, Bytes> Snapshot(const std::string& folder) {
  std::map<std::string, Bytes> entries;
  std::error_code error;
  const fs::path top = FsPath(folder);
  // With an error code in place of exceptions, a folder that cannot be opened gives the end
  // iterator, so a missing folder yields an empty map.
  for (auto it = fs::recursive_directory_iterator(top, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::u8string generic = fs::relative(it->path(), top).generic_u8string();
    const std::string relative(generic.begin(), generic.end());
    entries[relative] = it->is_regular_file() ? ReadBytes(Utf8Path(it->path())) : Bytes{};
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
  // The atomic increment hands each run its own number, so threads running at once do not share
  // capture files: the first run writes run0.out and run0.err.
  const int run = m_runs++;
  const std::string outPath = m_temp.Join("run" + std::to_string(run) + ".out");
  const std::string errPath = m_temp.Join("run" + std::to_string(run) + ".err");
  RunResult result;
  result.status = RunProgram(RVRES_PATH, args, outPath, errPath, fileSize.value_or(0));
  if (!Exists(outPath) || !Exists(errPath)) {
    ADD_FAILURE() << "cannot run " << RVRES_PATH;
    return result;
  }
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
  // The false turns off exceptions: output that is not JSON comes back as a discarded value, and
  // the next line fails the test showing the text.
  nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << result.out;
  return parsed;
}

void RvresTest::Ok(const std::vector<std::string>& args) {
  const RunResult result = Run(args);
  // A fatal assertion leaves only this method; the calling test goes on with its next line.
  ASSERT_EQ(result.status, 0) << result.err << result.out;
}

std::string RvresTest::Source(const std::string& name, const std::string& content) {
  const std::string folder = m_temp.Join("src");
  MakeFolder(folder);
  const std::string path = JoinPath(folder, name);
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

const std::vector<RvresTest::StoredKind>& RvresTest::StoredKinds() {
  static const std::vector<StoredKind> kinds = {
      {"image", "a.png", "Language/2/Images.rvp"},
      {"file", "a.wav", "Language/2/Files.rvp"}};
  return kinds;
}

void RvresTest::MakeGermanSiren(const StoredKind& kind) {
  MakeProject();
  for (const std::string name : {"Alarm", "Bell"}) {
    Ok({kind.command, "import", P(), name, Source(kind.file)});
    Ok({kind.command, "import", P(), name, Source(kind.file), "--lang", "2"});
  }
  Ok({kind.command, "rename", P(), "Bell", "Siren", "--lang", "2"});
}

::testing::AssertionResult FailedWith(const RunResult& result, const std::string& message,
                                      const std::string& code) {
  const std::string expected = message + " (" + code + ")";
  // Only status 3 counts, so the right message under another status still fails.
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
