// Memory hints on POSIX: transparent huge pages where Linux offers them.
#include <sys/mman.h>

#include <cstdint>

#include "platform/Platform.h"

namespace NrvPlatform {

void AdviseRandomAccessTable(const void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  // Only whole huge pages inside the range: advice on a page that other
  // memory shares would reach beyond the caller's table.
  constexpr size_t kHugePage = size_t{1} << 21;
  const size_t misalignment = reinterpret_cast<uintptr_t>(data) % kHugePage;
  const size_t skip = misalignment == 0 ? 0 : kHugePage - misalignment;
  if (size <= skip) return;
  const size_t length = (size - skip) / kHugePage * kHugePage;
  if (length == 0) return;
  // Its result does not matter: without the advice the table works the same.
  ::madvise(const_cast<char*>(static_cast<const char*>(data)) + skip, length,
            MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace NrvPlatform
