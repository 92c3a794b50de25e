#include "ProgressBar.h"

#include <unistd.h>

#include <cstdio>

namespace rvres {
namespace {

constexpr size_t kWidth = 30;
constexpr size_t kLabelWidth = 32;

}  // namespace

ProgressBar::ProgressBar(size_t total)
    : m_total(total), m_enabled(isatty(STDERR_FILENO) == 1 && total > 0) {}

// The bar only decorates the terminal: a failed write to stderr loses nothing
// the command reports, so its results are ignored.
ProgressBar::~ProgressBar() {
  if (m_enabled) (void)std::fprintf(stderr, "\r\033[K");
}

void ProgressBar::Show(size_t done, const std::string& what) {
  if (!m_enabled) return;
  const size_t filled = done * kWidth / m_total;
  std::string bar(filled, '#');
  bar.resize(kWidth, '.');
  std::string label =
      what.size() > kLabelWidth ? what.substr(0, kLabelWidth - 3) + "..." : what;
  (void)std::fprintf(stderr, "\r\033[K[%s] %zu/%zu %s", bar.c_str(), done, m_total,
                     label.c_str());
  (void)std::fflush(stderr);
}

}  // namespace rvres
