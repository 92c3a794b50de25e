// Runs an operation once for every durable step it makes, ending the process
// at that step (as a crash or a kill would) or failing it, and compares the
// project before and after.
//
// Example: a commit killed at every step leaves the project as it was or as
// the commit makes it, once the next application has opened it.
//
//   const rvtest::ProjectSnapshot before = ...;  // the fixture, taken once
//   const rvtest::ProjectSnapshot after = ...;   // after a run to the end
//   RVTEST_STEP_OPERATION(OpenLoadAndCommit) {  // in the child
//     return OpenLoadAndCommit(args.at(0));
//   }
//   ...
//   rvtest::ForEachStep(
//       rvtest::StepMode::kExit,
//       [&] { BuildProject(folder); },            // in the parent, each time
//       "OpenLoadAndCommit", {folder.Path()},      // in the child
//       [&](const rvtest::StepOutcome& outcome) {  // in the parent
//         Reopen(folder);
//         const rvtest::ProjectSnapshot now(folder.Path());
//         EXPECT_TRUE(now == before || now == after)
//             << "step " << outcome.step << ": " << now.Difference(after);
//       });
#ifndef RVRESOURCE_TESTS_SUPPORT_STEP_RUNNER_H_
#define RVRESOURCE_TESTS_SUPPORT_STEP_RUNNER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tests/support/ChildProcess.h"

namespace rvtest {

// An operation that ForEachStep runs in a child: registered by name, it gets
// string arguments only (ChildProcess.h tells why) and returns a result code.
using StepOperation = int32_t (*)(const ChildArgs& args);
bool RegisterStepOperation(const char* name, StepOperation operation);

#define RVTEST_STEP_OPERATION(name)                                    \
  static int32_t name##StepOperation(const ::rvtest::ChildArgs& args); \
  [[maybe_unused]] static const bool name##StepOperationRegistered =   \
      ::rvtest::RegisterStepOperation(#name, name##StepOperation);     \
  static int32_t name##StepOperation([[maybe_unused]] const ::rvtest::ChildArgs& args)

enum class StepMode {
  kExit,  // the child ends (_exit) instead of making step k
  kFail,  // step k fails with an errno value; the operation goes on
};

// What became of one run of the operation, stopped at step k.
struct StepOutcome {
  int step = 0;          // k
  bool reached = false;  // the operation came to step k
  // Set when the operation returned (always, in kFail mode and for the last
  // run): its result, or the message of the exception that left it.
  bool returned = false;
  int32_t result = 0;
  bool raised = false;
  std::string exception;
  int steps = 0;  // durable steps that the operation asked for in all
};

// For k = 1, 2, ...: runs setup in this process, then the named operation
// with args in a child process under a FaultEnv that ends it at, or fails
// with error, its kth durable step; then check(outcome) here. Stops after the
// first run that made fewer than k steps (that one is checked too), or with a
// test failure after maxSteps. The operation must not use GoogleTest
// assertions.
void ForEachStep(StepMode mode, const std::function<void()>& setup,
                 const std::string& operation, const ChildArgs& args,
                 const std::function<void(const StepOutcome&)>& check, int error = 5,
                 int maxSteps = 2000);

// Every file and folder under a root, by relative path: a file's bytes and
// whether its owner may write it, or "/" for a folder. The temporary files of
// saves (".<name>.rvsave-<hex>.tmp") and commits (".rvcommit-") are left
// out: the state a project is in does not depend on them.
class ProjectSnapshot {
 public:
  ProjectSnapshot() = default;
  explicit ProjectSnapshot(const std::string& root);
  bool operator==(const ProjectSnapshot& other) const {
    return m_entries == other.m_entries;
  }
  bool operator!=(const ProjectSnapshot& other) const { return !(*this == other); }
  // The entries that differ, for messages ("" when none).
  std::string Difference(const ProjectSnapshot& other) const;
  const std::map<std::string, std::string>& Entries() const { return m_entries; }

 private:
  std::map<std::string, std::string> m_entries;
};

// Whether a file name is that of a save's or a commit's temporary file.
bool IsTemporaryName(const std::string& name);

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_STEP_RUNNER_H_
