/*
 * Runs a callable in a forked child that has given up root, and hands its result back through the
 * child's exit status.
 */
#include "tests/support/Unprivileged.h"

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rvtest {

#ifdef _WIN32

// Windows has no root whose override of file rights a test would drop.
int AsUnprivilegedUser(const std::function<int()>&) { return -1; }

#else

int AsUnprivilegedUser(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // The order matters: once setuid has dropped root, setgroups and setgid would be refused.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(100);
    }
    int result = 101;
    try {
      result = body();
    } catch (...) {
      result = 102;
    }
    _exit(result);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

#endif

}  // namespace rvtest
