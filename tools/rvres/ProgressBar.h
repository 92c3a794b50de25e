// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#ifndef RVRES_PROGRESS_BAR_H_
#define RVRES_PROGRESS_BAR_H_

#include <cstddef>
#include <string>

namespace rvres {

class ProgressBar {
 public:
  explicit ProgressBar(size_t total);
  // Clears the line.
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Shows done of total, with what is being worked on.
  void Show(size_t done, const std::string& what);

 private:
  size_t m_total;
  bool m_enabled;
};

}  // namespace rvres

#endif  // RVRES_PROGRESS_BAR_H_
