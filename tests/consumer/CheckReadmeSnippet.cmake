# The README's host program is examples/start_and_translate.cpp, which the
# consumer test builds and runs: the two must stay the same text.
# Run with cmake -P and RV_SOURCE_ROOT set.
cmake_minimum_required(VERSION 3.25)
file(READ "${RV_SOURCE_ROOT}/README.md" readme)
file(READ "${RV_SOURCE_ROOT}/examples/start_and_translate.cpp" example)
string(FIND "${readme}" "## Using the library from a host" at)
if(at EQUAL -1)
  message(FATAL_ERROR "readme: no section \"Using the library from a host\"")
endif()
string(SUBSTRING "${readme}" ${at} -1 section)
string(FIND "${section}" "```cpp\n" begin)
string(FIND "${section}" "\n```\n" end)
if(begin EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "readme: no ```cpp block in \"Using the library from a host\"")
endif()
math(EXPR begin "${begin} + 7")
math(EXPR length "${end} + 1 - ${begin}")
string(SUBSTRING "${section}" ${begin} ${length} snippet)
if(NOT snippet STREQUAL example)
  message(FATAL_ERROR "readme: the host program differs from "
                      "examples/start_and_translate.cpp; copy the file into the README")
endif()
