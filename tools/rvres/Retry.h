// Running a command again when another program changed a catalogue between
// the command's read and its save. The library refuses such a save (the
// other program's work would be lost); the command then starts over on a
// fresh application, which reads the other program's version first.
#ifndef RVRES_RETRY_H_
#define RVRES_RETRY_H_

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace rvres {

// A save refused because its catalogue changed on disk since it was read.
class LostRace : public std::runtime_error {
 public:
  // relativePath: the catalogue, relative to the project.
  explicit LostRace(const std::string& relativePath);
};

struct RetryPolicy {
  int retries = 5;
  // Doubled before each further retry, with up to as much again at random so
  // that two programs that collided do not meet again in step.
  std::chrono::milliseconds firstPause{20};
};

using Pause = std::function<void(std::chrono::milliseconds)>;
void SleepFor(std::chrono::milliseconds pause);

// Runs attempt, and after a LostRace says so on err and runs it again from
// the start, up to policy.retries times. Returns the status of the attempt
// that finished, or kExitFailed once the retries are spent. command names
// the subcommand in the messages. Other exceptions pass through.
int RunRetrying(const std::function<int()>& attempt, const std::string& command,
                std::ostream& err, const RetryPolicy& policy = {},
                const Pause& pause = SleepFor);

}  // namespace rvres

#endif  // RVRES_RETRY_H_
