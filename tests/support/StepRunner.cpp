/*
 * Runs an operation again and again in child processes, each ended or failed at the next durable
 * step, and lets the test check the disk after each. ForEachStep prepares the folder and starts a
 * child through RunChild; the child finds the operation by name, runs it under a FaultEnv and
 * writes its outcome to a report file that the parent decodes. Operations must be registered in
 * the child as well, since only the name crosses over. ProjectSnapshot compares folders before and
 * after.
 */
#include "tests/support/StepRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/FaultEnv.h"
#include "tests/support/TestFiles.h"

namespace rvtest {
namespace {

// The status of a child ended at its step; no operation exits with it.
constexpr int kEndedAtStep = 86;

// The child's report, written to a file as text lines.
std::string Encode(const StepOutcome& outcome) {
  // The exception text comes last because it may hold spaces and line breaks; Decode takes all
  // that is left for it.
  std::ostringstream out;
  out << outcome.result << '\n'
      << outcome.raised << '\n'
      << outcome.steps << '\n'
      << outcome.exception;
  return out.str();
}

void Decode(const std::string& text, StepOutcome* outcome) {
  std::istringstream in(text);
  in >> outcome->result >> outcome->raised >> outcome->steps;
  // Skips the line break after steps, which would otherwise begin the exception text.
  in.get();
  outcome->exception.assign(std::istreambuf_iterator<char>(in), {});
  outcome->returned = true;
}

std::map<std::string, StepOperation>& Operations() {
  // Built on first use, so operations can be registered from static initializers of other sources
  // in whatever order those run.
  static std::map<std::string, StepOperation> operations;
  return operations;
}

// The child: args are the mode, k, the error, the report file, the
// operation's name and then the operation's own arguments.
RVTEST_CHILD_STEP(RvStepRunner) {
  // Five fixed arguments come first, with the name at args[4]; the operation's own may be none.
  if (args.size() < 5) return kChildUnknownStep;
  const auto found = Operations().find(args[4]);
  if (found == Operations().end()) return kChildUnknownStep;
  const ChildArgs operationArgs(args.begin() + 5, args.end());
  StepOutcome report;
  {
    FaultEnv env;
    const int k = std::stoi(args[1]);
    if (args[0] == "exit") {
      env.ExitAtStep(k, kEndedAtStep);
    } else {
      env.FailAtStep(k, std::stoi(args[2]));
    }
    // An exception is an outcome to report, not a failure of the child, which still exits with 0.
    try {
      report.result = found->second(operationArgs);
    } catch (const std::exception& e) {
      report.raised = true;
      report.exception = e.what();
    } catch (...) {
      report.raised = true;
      report.exception = "an exception of an unknown type";
    }
    // Read while env still exists; it includes the steps that were failed.
    report.steps = env.Steps();
  }
  std::ofstream out(FsPath(args[3]), std::ios::binary | std::ios::trunc);
  out << Encode(report);
  // Closed before the test below, so that an error in the final flush also gives status 1.
  out.close();
  return out ? 0 : 1;
}

// Runs one child; false when it ended in a way the runner does not know.
bool RunChild(StepMode mode, int k, int error, const std::string& reportPath,
              const std::string& operation, const ChildArgs& operationArgs,
              StepOutcome* outcome) {
  std::error_code ignored;
  // Without this, a child that wrote nothing could be judged by the report of the step before.
  std::filesystem::remove(FsPath(reportPath), ignored);
  ChildArgs args = {mode == StepMode::kExit ? "exit" : "fail", std::to_string(k),
                    std::to_string(error), reportPath, operation};
  args.insert(args.end(), operationArgs.begin(), operationArgs.end());
  const int status = RunChildStep("RvStepRunner", args);
  outcome->step = k;
  // Such a child wrote no report, so only step and reached are set.
  if (status == kEndedAtStep) {
    outcome->reached = true;
    return true;
  }
  if (status != 0) return false;
  std::ifstream in(FsPath(reportPath), std::ios::binary);
  if (!in) return false;
  Decode(std::string(std::istreambuf_iterator<char>(in), {}), outcome);
  // For an operation of 4 steps, k = 4 is reached and k = 5 is not: nothing was failed then.
  outcome->reached = outcome->steps >= k;
  return true;
}

}  // namespace

bool RegisterStepOperation(const char* name, StepOperation operation) {
  Operations()[name] = operation;
  return true;
}

void ForEachStep(StepMode mode, const std::function<void()>& setup,
                 const std::string& operation, const ChildArgs& args,
                 const std::function<void(const StepOutcome&)>& check, int error,
                 int maxSteps) {
  const TempFolder reports;
  const std::string reportPath = reports.Join("outcome");
  for (int k = 1; k <= maxSteps; ++k) {
    // Each round starts afresh, as the child before may have left the folder half changed.
    setup();
    StepOutcome outcome;
    if (!RunChild(mode, k, error, reportPath, operation, args, &outcome)) {
      ADD_FAILURE() << "the child of step " << k << " ended abnormally";
      return;
    }
    check(outcome);
    // The first k past the end stops the loop, after check has seen that undisturbed run: 3 steps
    // make 4 rounds.
    if (!outcome.reached) return;
  }
  ADD_FAILURE() << "the operation made more than " << maxSteps << " durable steps";
}

bool IsTemporaryName(const std::string& name) {
  const auto within = [&](const char* infix) {
    const size_t at = name.find(infix);
    // ".a.rvsave-1.tmp" passes; "a.rvsave-1.tmp" lacks the leading dot and does not.
    return !name.empty() && name[0] == '.' && at != std::string::npos &&
           name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
  };
  return within(".rvsave-") || within(".rvcommit-");
}

ProjectSnapshot::ProjectSnapshot(const std::string& root) {
  namespace fs = std::filesystem;
  const fs::path top = FsPath(root);
  for (auto it = fs::recursive_directory_iterator(top); it != fs::end(it); ++it) {
    const fs::path& path = it->path();
    const std::u8string generic = fs::relative(path, top).generic_u8string();
    const std::string relative(generic.begin(), generic.end());
    // Tested before is_directory, which follows links: a link is recorded by its target and not
    // entered.
    if (it->is_symlink()) {
      m_entries[relative] = "-> " + fs::read_symlink(path).string();
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory()) {
#if defined(__GNUC__) && !defined(__clang__)
      // g++ 12 at -O3 sees an impossible length in the inlined assignment of
      // a short literal and warns that the copy may overlap; it cannot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
      m_entries[relative] = "/";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
      continue;
    }
    // Only files are left out by name; a folder or link with such a name was recorded above.
    if (IsTemporaryName(Utf8Path(path.filename()))) continue;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // On Windows the owner's write bit is the read-only attribute.
    std::error_code error;
    const bool writable = (fs::status(path, error).permissions() &
                           fs::perms::owner_write) != fs::perms::none &&
                          !error;
    m_entries[relative] = (writable ? "w:" : "r:") + bytes;
  }
}

// Marks with "+" what only this snapshot has, with "~" what differs in content, kind or write bit,
// and with "-" what only the other has; equal snapshots give an empty text.
std::string ProjectSnapshot::Difference(const ProjectSnapshot& other) const {
  std::string text;
  for (const auto& [name, content] : m_entries) {
    const auto found = other.m_entries.find(name);
    if (found == other.m_entries.end()) {
      text += "+" + name + " ";
    } else if (found->second != content) {
      text += "~" + name + " ";
    }
  }
  for (const auto& [name, content] : other.m_entries) {
    if (m_entries.count(name) == 0) text += "-" + name + " ";
  }
  return text;
}

}  // namespace rvtest
