// Memory hints on POSIX: transparent huge pages where Linux offers them.
#include <sys/mman.h>

#include <cstdint>

#include "platform/Platform.h"

namespace NrvPlatform {

void AdviseRandomAccessTable(const void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the range: advice on a page that other
  // memory shares would reach beyond the caller's table.
  constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (size < kHugePage || last <= first) return;
  // Its result does not matter: without the advice the table works the same.
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace NrvPlatform
