// How rvres fails: a result code of the library, a usage mistake, or (from
// the library itself) a damaged catalogue file. main() turns each into its
// message and exit status.
#ifndef RVRES_ERRORS_H_
#define RVRES_ERRORS_H_

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rvres {

// Exit statuses of rvres.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;  // check found problems
constexpr int kExitUsage = 2;     // the command line is wrong
constexpr int kExitFailed = 3;    // an operation failed with a result code
constexpr int kExitDamaged = 4;   // a catalogue file could not be read

// An operation that failed with a library result code. detail says what
// the operation was working on ("language 9", "Resources/string.rvp").
class CommandError : public std::runtime_error {
 public:
  CommandError(int32_t code, const std::string& detail);
  int32_t Code() const noexcept { return m_code; }
  const std::string& Detail() const noexcept { return m_detail; }

 private:
  int32_t m_code;
  std::string m_detail;
};

// A command line that names no valid request.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Throws CommandError(code, detail) unless code is 0.
void Require(int32_t code, const std::string& detail);

// The library's message text of code, without trailing blanks.
std::string MessageText(int32_t code);
// "0x2000810E".
std::string HexCode(int32_t code);
// "detail: Message Text (0x2000810E)", or without "detail: " when empty; a
// code without a text shows as "error 0x...".
std::string DescribeFailure(int32_t code, const std::string& detail);

}  // namespace rvres

#endif  // RVRES_ERRORS_H_
