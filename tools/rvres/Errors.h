// How rvres fails: a result code of the library, a usage mistake, or (from
// the library itself) a catalogue file that is damaged or could not be
// written. main() turns each into its message and exit status.
#ifndef RVRES_ERRORS_H_
#define RVRES_ERRORS_H_

#include <cstdint>
#include <stdexcept>
#include <string>

namespace NrvCore {
class CrvArchiveException;
}

namespace rvres {

// Exit statuses of rvres.
constexpr int kExitOk = 0;
constexpr int kExitProblems = 1;  // check found problems
constexpr int kExitUsage = 2;     // the command line is wrong
constexpr int kExitFailed = 3;    // an operation failed (a result code, a write)
constexpr int kExitDamaged = 4;   // a catalogue file is damaged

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

// kExitDamaged for the failures of a damaged file (its data ends early, a
// record cannot be allocated or read), kExitFailed for the others: a write
// that failed says nothing about the file it would have replaced.
int ArchiveFailureStatus(const NrvCore::CrvArchiveException& error);
// "damaged catalogue: ..." or "the catalogue could not be written: ...",
// with the library's description of where and why.
std::string DescribeArchiveFailure(const NrvCore::CrvArchiveException& error);

}  // namespace rvres

#endif  // RVRES_ERRORS_H_
