/*
 * Runs registered steps of the test program in child processes, and other programs with their
 * output sent to files. On POSIX the constructor forks and the copy calls the step directly; on
 * Windows it starts the same executable again with the step and its arguments in one command line
 * argument, which RunChildStepArgument decodes there. Both ways end in RunStepAndExit. In the
 * parent, Wait collects the status once and keeps it, and m_ended stops Kill and the destructor
 * from touching a child that is already collected.
 */
#include "tests/support/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace rvtest {
namespace {

// Steps register during static initialisation, whose order across source files is not fixed. A
// static local to the function is built on the first call, so the map exists however early that
// comes.
std::map<std::string, ChildStep>& Steps() {
  static std::map<std::string, ChildStep> steps;
  return steps;
}

// Runs a step in the child; never returns.
[[noreturn]] void RunStepAndExit(const std::string& name, const ChildArgs& args) {
  const auto found = Steps().find(name);
  if (found == Steps().end()) std::_Exit(kChildUnknownStep);
  int status = kChildRaised;
  // No exception may leave here: in a forked child it would unwind into the copy of the test
  // runner, which would then carry on with the tests.
  try {
    status = found->second(args);
  } catch (...) {
    status = kChildRaised;
  }
  // _Exit runs no destructors or exit handlers, which keeps the parent's cleanup out of a forked
  // child. It need not flush streams either, so the step's output is flushed first.
  std::fflush(nullptr);
  std::_Exit(status);
}

#ifdef _WIN32

// The arguments travel as hex digits of their UTF-8 bytes, so that no
// quoting rule of the command line and no code page can change them.
std::string ToHex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 would be negative and index outside kDigits; as
    // unsigned it gives "e9".
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Takes just the lower-case digits ToHex writes; any other character gives -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends to text, which may hold a decoded part when the result is false. Empty input is valid
// and stands for an empty argument.
bool FromHex(const std::string& hex, std::string* text) {
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    *text += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar fails for a length of 0, so empty text is answered here. Otherwise the
  // first call measures and the second converts.
  if (utf8.empty()) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                       static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      size);
  return wide;
}

// One argument quoted the way the C runtime splits a command line.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  // Backslashes are held back until the next character shows what they mean. Before a quote they
  // are doubled and one more escapes the quote, so one backslash and a quote become three and a
  // quote; before other characters they stay as they are.
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so trailing backslashes are doubled or they would escape it.
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring OwnProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A truncated path reports the full buffer size, so only a smaller result is complete;
    // otherwise the buffer doubles, from 260 to 520 and on.
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Starts a program; its process handle, or null.
HANDLE Start(const std::wstring& program, const std::wstring& commandLine, HANDLE out,
             HANDLE err) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // out alone decides on redirection, so err has to be given with it. Handles are inherited only
  // in that case.
  const bool redirect = out != nullptr;
  if (redirect) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
  }
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  std::wstring line = commandLine;
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr,
                      redirect ? TRUE : FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return nullptr;
  }
  // The thread handle is not needed; the process handle passes to the caller, who must close it.
  CloseHandle(process.hThread);
  return process.hProcess;
}

// The exit status of an ended process; codes above 255 are those Windows
// gives a crashed or terminated process.
int EndStatus(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code) || code > 255) return -1;
  return static_cast<int>(code);
}

HANDLE OutputFile(const std::string& path) {
  // The handle must be inheritable for the child to write through it. Failure is turned into null,
  // which is what RunProgram tests for.
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

#endif

}  // namespace

bool RegisterChildStep(const char* name, ChildStep step) {
  // A second step under the same name replaces the first.
  Steps()[name] = step;
  return true;
}

#ifdef _WIN32

ChildProcess::ChildProcess(const std::string& step, const ChildArgs& args) {
  std::string argument = "--rv-child=" + step;
  // Hex digits contain no colon, so it can separate the arguments; the step name must contain none
  // either. Step "Save" with the argument "a" becomes --rv-child=Save:61.
  for (const std::string& arg : args) argument += ":" + ToHex(arg);
  const std::wstring program = OwnProgram();
  const HANDLE process =
      Start(program, Quoted(program) + L" " + Wide(argument), nullptr, nullptr);
  m_started = process != nullptr;
  m_process = reinterpret_cast<intptr_t>(process);
  // A child that never started counts as ended, so Wait gives the initial -1 and Kill does
  // nothing.
  m_ended = !m_started;
}

ChildProcess::~ChildProcess() {
  if (!m_ended) Kill();
  // The handle is closed last, since Kill and Wait still need it.
  if (m_started) CloseHandle(reinterpret_cast<HANDLE>(m_process));
}

int ChildProcess::Wait() {
  if (!m_ended) {
    m_status = EndStatus(reinterpret_cast<HANDLE>(m_process));
    m_ended = true;
  }
  return m_status;
}

void ChildProcess::Kill() {
  if (m_ended) return;
  // An exit code above 255, which Wait reports as -1; a child that had
  // already exited keeps its own.
  TerminateProcess(reinterpret_cast<HANDLE>(m_process), 0xDEAD);
  Wait();
}

int RunChildStepArgument(const std::string& argument) {
  ChildArgs args;
  const size_t colon = argument.find(':');
  const std::string name = argument.substr(0, colon);
  // Without a colon the loop is skipped and the whole text is the name. "Save:61:" yields two
  // arguments, "a" and an empty one.
  for (size_t at = colon; at != std::string::npos;) {
    const size_t next = argument.find(':', at + 1);
    std::string arg;
    if (!FromHex(argument.substr(at + 1, next == std::string::npos ? std::string::npos
                                                                   : next - at - 1),
                 &arg)) {
      return kChildUnknownStep;
    }
    args.push_back(arg);
    at = next;
  }
  RunStepAndExit(name, args);
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& outPath, const std::string& errPath,
               uint64_t fileSizeLimit) {
  // Refused before the output files are created or emptied.
  if (fileSizeLimit > 0) return -1;
  const std::wstring path = Wide(program);
  std::wstring line = Quoted(path);
  for (const std::string& arg : args) line += L" " + Quoted(Wide(arg));
  const HANDLE out = OutputFile(outPath);
  const HANDLE err = OutputFile(errPath);
  int status = -1;
  if (out != nullptr && err != nullptr) {
    if (const HANDLE process = Start(path, line, out, err)) {
      status = EndStatus(process);
      CloseHandle(process);
    }
  }
  if (out != nullptr) CloseHandle(out);
  if (err != nullptr) CloseHandle(err);
  return status;
}

#else

ChildProcess::ChildProcess(const std::string& step, const ChildArgs& args) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t child = ::fork();
  // The child never gets past this line, so everything below runs in the parent alone.
  if (child == 0) RunStepAndExit(step, args);
  m_started = child > 0;
  m_ended = !m_started;
  m_process = child;
}

ChildProcess::~ChildProcess() {
  if (!m_ended) Kill();
}

int ChildProcess::Wait() {
  if (!m_ended) {
    int status = 0;
    pid_t waited = 0;
    // A signal can interrupt the wait before the child ends, in which case it is repeated.
    do {
      waited = ::waitpid(static_cast<pid_t>(m_process), &status, 0);
    } while (waited < 0 && errno == EINTR);
    m_status = waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Set even when waitpid fails. Once collected, the process number may be given to another
    // process, so it must not be waited for or signalled again.
    m_ended = true;
  }
  return m_status;
}

void ChildProcess::Kill() {
  if (m_ended) return;
  // A child that had already exited keeps its own status.
  ::kill(static_cast<pid_t>(m_process), SIGKILL);
  Wait();
}

int RunChildStepArgument(const std::string& argument) {
  // A POSIX child is a fork and never comes here; the name alone is enough
  // for a step without arguments run by hand.
  RunStepAndExit(argument.substr(0, argument.find(':')), {});
}

int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& outPath, const std::string& errPath,
               uint64_t fileSizeLimit) {
  // The argument list is built before the fork, because allocating memory in the child is not
  // async-signal-safe. argv points into these strings, so they must not change afterwards.
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    if (fileSizeLimit > 0) {
      // Limits and ignored signals survive execve, so setting them in the child binds the program
      // and leaves the tests unlimited. The hard limit is lowered too, so an unprivileged program
      // cannot raise it again.
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                         static_cast<rlim_t>(fileSizeLimit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
      ::signal(SIGXFSZ, SIG_IGN);
    }
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

int RunChildStep(const std::string& step, const ChildArgs& args) {
  ChildProcess child(step, args);
  // Waiting here means the destructor finds the child ended and does not kill it.
  return child.Wait();
}

}  // namespace rvtest
