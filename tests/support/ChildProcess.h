// Child processes for the tests: a named step of the test program run in a
// child that exits or is killed, and other programs run with their output
// captured in files.
//
// A step is a function registered by name at static initialisation time:
//
//   RVTEST_CHILD_STEP(SaveForever) {  // args: the project folder
//     for (;;) Save(args.at(0));
//   }
//   ...
//   rvtest::ChildProcess child("SaveForever", {folder.Path()});
//   std::this_thread::sleep_for(delay);
//   child.Kill();
//
// On POSIX the child is a fork of the test program that calls the step
// directly. On Windows the test program starts itself again with the
// argument --rv-child=<step>:<args>, which the tests' main (TestMain.cpp)
// hands to RunChildStepArgument; a step therefore gets only its string
// arguments and the state every test program starts with.
//
// A ChildProcess belongs to the thread that made it; its destructor kills a
// child that is still running and waits for it.
#ifndef RVRESOURCE_TESTS_SUPPORT_CHILD_PROCESS_H_
#define RVRESOURCE_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rvtest {

using ChildArgs = std::vector<std::string>;
// A step's body; its result is the child's exit status (0..125).
using ChildStep = int (*)(const ChildArgs& args);

// Adds a step under name; true, so that it can initialise a static.
bool RegisterChildStep(const char* name, ChildStep step);

// Statuses the helper itself ends a child with.
constexpr int kChildUnknownStep = 124;  // no step of that name
constexpr int kChildRaised = 125;       // the step let an exception out

#define RVTEST_CHILD_STEP(name)                                  \
  static int name##ChildStep(const ::rvtest::ChildArgs& args);   \
  [[maybe_unused]] static const bool name##ChildStepRegistered = \
      ::rvtest::RegisterChildStep(#name, name##ChildStep);       \
  static int name##ChildStep([[maybe_unused]] const ::rvtest::ChildArgs& args)

class ChildProcess {
 public:
  // Starts a child that runs the named step with args; Started() tells
  // whether it could be started.
  ChildProcess(const std::string& step, const ChildArgs& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_started; }
  // Waits for the child's end: its exit status, or -1 when it was killed,
  // crashed or never started.
  int Wait();
  // Ends the child at once, with no chance to clean up, as a crash or a
  // power cut would (SIGKILL, TerminateProcess), and waits for it; Wait then
  // gives -1, or the status of a child that had exited before.
  void Kill();

 private:
  bool m_started = false;
  bool m_ended = false;
  int m_status = -1;
  intptr_t m_process = 0;  // pid_t, or the process HANDLE on Windows
};

// Runs the named step in a child and waits for it: its exit status, or -1.
int RunChildStep(const std::string& step, const ChildArgs& args);

// The child's side on Windows: runs the step that a --rv-child= argument
// names (the text after the '='); the process's exit status.
int RunChildStepArgument(const std::string& argument);

// Runs program with args, its standard output and error going to the files
// outPath and errPath (created or emptied); its exit status, or -1 when it
// could not be run or did not exit by itself. A fileSizeLimit above 0 limits
// every file the program writes to that many bytes (RLIMIT_FSIZE, with
// SIGXFSZ ignored so that the write fails with EFBIG); POSIX only: Windows
// has no such limit, and there the call fails (-1).
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& outPath, const std::string& errPath,
               uint64_t fileSizeLimit = 0);
// Why a test of writes that fail part-way skips on Windows.
inline constexpr const char* kNoFileSizeLimit =
    "POSIX only: a per-process file size limit (RLIMIT_FSIZE) makes the writes fail "
    "part-way";

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_CHILD_PROCESS_H_
