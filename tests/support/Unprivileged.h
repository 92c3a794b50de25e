// Runs a piece of a test as a user without root's override of file rights.
#ifndef RVRESOURCE_TESTS_SUPPORT_UNPRIVILEGED_H_
#define RVRESOURCE_TESTS_SUPPORT_UNPRIVILEGED_H_

#include <functional>

namespace rvtest {

// Runs body as the unprivileged user 65534 in a child process (as the
// caller's own user when that is not root); the child's exit status, or -1
// when the user cannot be taken on (always on Windows, which has no such
// user: the callers skip there).
int AsUnprivilegedUser(const std::function<int()>& body);

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_UNPRIVILEGED_H_
