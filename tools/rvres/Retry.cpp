/*
 * Each attempt either returns its status, which ends the loop, or throws a LostRace, which is
 * reported on err and followed by a longer pause and a fresh attempt. The pause function is a
 * parameter, so a caller can replace the real sleep.
 */
#include "Retry.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>

#include "Errors.h"

namespace rvres {

LostRace::LostRace(const std::string& relativePath)
    : std::runtime_error(relativePath +
                         " was changed by another program since it was read; nothing "
                         "was written") {}

void SleepFor(std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); }

int RunRetrying(const std::function<int()>& attempt, const std::string& command,
                std::ostream& err, const RetryPolicy& policy, const Pause& pause) {
  std::minstd_rand random(std::random_device{}());
  std::chrono::milliseconds base = policy.firstPause;
  for (int retry = 0;; ++retry) {
    try {
      return attempt();
    } catch (const LostRace& race) {
      err << "rvres: " << command << ": " << race.what();
      // With 5 retries the sixth lost race ends the loop: retry is then 5 and the message says 6
      // attempts.
      if (retry == policy.retries) {
        err << "; gave up after " << retry + 1 << " attempts\n";
        return kExitFailed;
      }
      err << "; starting again\n";
    }
    using Rep = std::chrono::milliseconds::rep;
    // At least 1, because a remainder by zero is undefined. A base of 20 ms gives a pause of 20 to
    // 39 ms, the next one 40 to 79 ms.
    const auto spread = static_cast<uint64_t>(std::max<Rep>(base.count(), 1));
    pause(base + std::chrono::milliseconds(static_cast<Rep>(random() % spread)));
    base *= 2;
  }
}

}  // namespace rvres
