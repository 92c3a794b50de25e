/*
 * Hands out equal blocks carved from slabs and takes them back through two inner routines that
 * expect the mutex to be held already. Allocate and Free lock it themselves, unless a Batch on the
 * calling thread holds it. The slab map finds a block's slab by address, and the open list names
 * the slabs that can still give a block; both must change in step with each slab's counters.
 */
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

// Rounds up to whole pointers, because a free block keeps the link to the next one in its first
// bytes: with 8-byte pointers, 20 becomes 24 and 3 becomes 8.
RecordPool::RecordPool(size_t size)
    : m_size((std::max(size, sizeof(void*)) + alignof(void*) - 1) / alignof(void*) *
             alignof(void*)) {}

RecordPool::Batch::Batch(RecordPool& pool) : m_pool(pool) {
  if (pool.HeldHere()) return;
  pool.m_mutex.lock();
  pool.m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
  m_locked = true;
}

RecordPool::Batch::~Batch() {
  if (!m_locked) return;
  // Cleared while the mutex is still held; after the unlock this store could wipe out the id of
  // the next holder.
  m_pool.m_holder.store(std::thread::id(), std::memory_order_relaxed);
  m_pool.m_mutex.unlock();
}

void* RecordPool::Allocate() {
  if (HeldHere()) return AllocateHeld();
  std::lock_guard<std::mutex> lock(m_mutex);
  return AllocateHeld();
}

void RecordPool::Free(void* block) noexcept {
  if (HeldHere()) {
    FreeHeld(block);
    return;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  FreeHeld(block);
}

void* RecordPool::AllocateHeld() {
  if (m_open.empty()) {
    // The unique_ptr owns the slab until the reserve and the map insertion, which can both throw,
    // are done.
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

void RecordPool::FreeHeld(void* block) noexcept {
  const auto address = reinterpret_cast<uintptr_t>(block);
  // Finds the last slab that starts at or below the block: with slabs at 1000 and 9000, address
  // 5000 belongs to the first.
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
  // The link must be written before the block is poisoned.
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
