#include "tests/support/StepRunner.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/FaultEnv.h"

namespace rvtest {
namespace {

// The status of a child ended at its step; no operation exits with it.
constexpr int kEndedAtStep = 86;

// The child's report, written to a pipe as text lines.
std::string Encode(const StepOutcome& outcome) {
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
  in.get();
  outcome->exception.assign(std::istreambuf_iterator<char>(in), {});
  outcome->returned = true;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<size_t>(put);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<size_t>(got));
  }
}

// Runs one child; false when it ended in a way the runner does not know.
bool RunChild(StepMode mode, int k, int error, const std::function<int32_t()>& operation,
              StepOutcome* outcome) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    StepOutcome report;
    {
      FaultEnv env;
      if (mode == StepMode::kExit) {
        env.ExitAtStep(k, kEndedAtStep);
      } else {
        env.FailAtStep(k, error);
      }
      try {
        report.result = operation();
      } catch (const std::exception& e) {
        report.raised = true;
        report.exception = e.what();
      } catch (...) {
        report.raised = true;
        report.exception = "an exception of an unknown type";
      }
      report.steps = env.Steps();
    }
    WriteAll(fds[1], Encode(report));
    ::_exit(0);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return false;
  }
  const std::string text = ReadAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  outcome->step = k;
  if (WEXITSTATUS(status) == kEndedAtStep) {
    outcome->reached = true;
    return true;
  }
  if (WEXITSTATUS(status) != 0) return false;
  Decode(text, outcome);
  outcome->reached = outcome->steps >= k;
  return true;
}

}  // namespace

void ForEachStep(StepMode mode, const std::function<void()>& setup,
                 const std::function<int32_t()>& operation,
                 const std::function<void(const StepOutcome&)>& check, int error,
                 int maxSteps) {
  for (int k = 1; k <= maxSteps; ++k) {
    setup();
    StepOutcome outcome;
    if (!RunChild(mode, k, error, operation, &outcome)) {
      ADD_FAILURE() << "the child of step " << k << " ended abnormally";
      return;
    }
    check(outcome);
    if (!outcome.reached) return;
  }
  ADD_FAILURE() << "the operation made more than " << maxSteps << " durable steps";
}

bool IsTemporaryName(const std::string& name) {
  const auto within = [&](const char* infix) {
    const size_t at = name.find(infix);
    return !name.empty() && name[0] == '.' && at != std::string::npos &&
           name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
  };
  return within(".rvsave-") || within(".rvcommit-");
}

ProjectSnapshot::ProjectSnapshot(const std::string& root) {
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    const fs::path& path = it->path();
    const std::string relative = fs::relative(path, root).generic_string();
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
    if (IsTemporaryName(path.filename().string())) continue;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    struct stat status {};
    const bool writable =
        ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR);
    m_entries[relative] = (writable ? "w:" : "r:") + bytes;
  }
}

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
