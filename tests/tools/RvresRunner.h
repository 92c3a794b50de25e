// Runs the built rvres on temporary project folders and reads what it left.
#ifndef RVRESOURCE_TESTS_TOOLS_RVRES_RUNNER_H_
#define RVRESOURCE_TESTS_TOOLS_RVRES_RUNNER_H_

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TestFiles.h"

namespace rvtest {

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Every file and folder under a folder, by relative path, with the bytes of
// the files: two snapshots are equal when nothing on disk changed.
std::map<std::string, Bytes> Snapshot(const std::string& folder);

// A temporary folder with a project folder "p" in it, and rvres to run.
class RvresTest : public ::testing::Test {
 protected:
  // rvres with args; stdout and stderr captured. Safe to call from several
  // threads at once.
  RunResult Run(const std::vector<std::string>& args);
  // The same with the size of every file it writes limited to bytes
  // (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails with EFBIG).
  RunResult RunWithFileSizeLimit(const std::vector<std::string>& args, uint64_t bytes);
  // rvres --json with args, which must succeed; its stdout parsed.
  nlohmann::json Json(const std::vector<std::string>& args);
  // Runs rvres and expects success.
  void Ok(const std::vector<std::string>& args);

  // The project folder (not made yet).
  const std::string& P() const { return m_project; }
  std::string InP(const std::string& relative) const {
    return JoinPath(m_project, relative);
  }
  // A file of a few bytes named name, outside the project.
  std::string Source(const std::string& name, const std::string& content = "bytes");
  // init, then languages 2 (Deutsch) and 3 (Francais).
  void MakeProject();

  // init, then language 2 (Deutsch), in folder.
  void MakeProjectAt(const std::string& folder);

  // The two kinds of stored resource, as rvres names them.
  struct StoredKind {
    std::string command;     // "image" or "file"
    std::string file;        // a stored file's name that fits the kind
    std::string dictionary;  // German's catalogue file of the kind
  };
  static const std::vector<StoredKind>& StoredKinds();
  // MakeProject with Alarm and Bell of the kind in the catalogue and in
  // German, where Bell is then renamed Siren: German holds Alarm and Siren,
  // the catalogue Alarm and Bell.
  void MakeGermanSiren(const StoredKind& kind);

  TempFolder m_temp;

 private:
  RunResult Spawn(const std::vector<std::string>& args, std::optional<uint64_t> fileSize);

  std::string m_project = m_temp.Join("p");
  std::atomic<int> m_runs{0};
};

// A failure as rvres prints it: "<message> (0x2000....)".
::testing::AssertionResult FailedWith(const RunResult& result, const std::string& message,
                                      const std::string& code);

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_TOOLS_RVRES_RUNNER_H_
