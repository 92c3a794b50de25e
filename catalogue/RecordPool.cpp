#include "catalogue/RecordPool.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Under AddressSanitizer a block is poisoned while it is free, so that a
// record used after its deletion is reported as it would be on the heap.
#if defined(__SANITIZE_ADDRESS__)
#define RVRESOURCE_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RVRESOURCE_POOL_POISONS 1
#endif
#endif

#if defined(RVRESOURCE_POOL_POISONS)
#include <sanitizer/asan_interface.h>
#define RVRESOURCE_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define RVRESOURCE_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define RVRESOURCE_POISON(block, size) ((void)(block), (void)(size))
#define RVRESOURCE_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace NrvCore {
namespace internal {

RecordPool::RecordPool(size_t size)
    : m_size((std::max(size, sizeof(void*)) + alignof(void*) - 1) / alignof(void*) *
             alignof(void*)) {}

void* RecordPool::Allocate() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_open.empty()) {
    auto blocks = std::unique_ptr<char[]>(new char[m_size * kBlocksPerSlab]);
    // Room for every slab in m_open, so that Free never allocates.
    m_open.reserve(m_slabs.size() + 1);
    Slab& slab = m_slabs[reinterpret_cast<uintptr_t>(blocks.get())];
    slab.blocks = blocks.release();
    RVRESOURCE_POISON(slab.blocks, m_size * kBlocksPerSlab);
    slab.listed = true;
    m_open.push_back(&slab);
  }
  Slab& slab = *m_open.back();
  void* block = nullptr;
  if (slab.free != nullptr) {
    block = slab.free;
    RVRESOURCE_UNPOISON(block, m_size);
    std::memcpy(&slab.free, block, sizeof slab.free);
  } else {
    block = slab.blocks + slab.carved * m_size;
    RVRESOURCE_UNPOISON(block, m_size);
    ++slab.carved;
  }
  ++slab.live;
  if (slab.free == nullptr && slab.carved == kBlocksPerSlab) {
    m_open.pop_back();
    slab.listed = false;
  }
  return block;
}

void RecordPool::Free(void* block) noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto address = reinterpret_cast<uintptr_t>(block);
  auto at = std::prev(m_slabs.upper_bound(address));
  Slab& slab = at->second;
  --slab.live;
  if (slab.live == 0) {
    if (slab.listed) m_open.erase(std::find(m_open.begin(), m_open.end(), &slab));
    RVRESOURCE_UNPOISON(slab.blocks, m_size * kBlocksPerSlab);
    delete[] slab.blocks;
    m_slabs.erase(at);
    return;
  }
  std::memcpy(block, &slab.free, sizeof slab.free);
  RVRESOURCE_POISON(block, m_size);
  slab.free = block;
  if (!slab.listed) {
    // Reserved for every slab when the slab was made.
    m_open.push_back(&slab);
    slab.listed = true;
  }
}

}  // namespace internal
}  // namespace NrvCore
