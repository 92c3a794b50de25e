// The main of every test program: GoogleTest's, except that a program started
// with --rv-child=<step> runs that step as a child process (ChildProcess.h).
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/ChildProcess.h"

int main(int argc, char** argv) {
  constexpr const char kChild[] = "--rv-child=";
  if (argc == 2 && std::strncmp(argv[1], kChild, sizeof kChild - 1) == 0) {
    return rvtest::RunChildStepArgument(argv[1] + sizeof kChild - 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
