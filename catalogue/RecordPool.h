// RecordPool: storage for record objects of one size, carved from slabs of
// many, so that a record costs its own size and no heap block header of
// its own; a catalogue of a million records holds a million of them.
//
// A record class routes its operator new and delete here (RecordNew,
// RecordDelete); a derived class of another size goes to the heap as
// usual. A slab whose blocks are all free goes back to the heap at once.
// Thread-safe: the records of applications on different threads share a
// pool, behind one mutex. A load of many records holds it once for all of
// them (Batch) instead of once a record.
#ifndef RVRESOURCE_CATALOGUE_RECORD_POOL_H_
#define RVRESOURCE_CATALOGUE_RECORD_POOL_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace NrvCore {
namespace internal {

class RecordPool {
 public:
  // Blocks of size bytes (at least a pointer), aligned for any record.
  explicit RecordPool(size_t size);
  RecordPool(const RecordPool&) = delete;
  RecordPool& operator=(const RecordPool&) = delete;

  // Throws std::bad_alloc.
  void* Allocate();
  // REQUIRES: block came from Allocate of this pool and is not free yet.
  void Free(void* block) noexcept;

  // Holds the pool's lock for the thread that makes it while it lives, so
  // that the thread's allocations and frees meanwhile take no lock each;
  // other threads wait for their records of this size. Nests on a thread.
  // REQUIRES: nothing done under it waits for another thread.
  class Batch {
   public:
    explicit Batch(RecordPool& pool);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    RecordPool& m_pool;
    bool m_locked = false;
  };

 private:
  void* AllocateHeld();
  void FreeHeld(void* block) noexcept;
  bool HeldHere() const noexcept {
    return m_holder.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

  static constexpr size_t kBlocksPerSlab = 2048;

  struct Slab {
    char* blocks = nullptr;
    size_t live = 0;
    size_t carved = 0;     // blocks handed out at least once
    void* free = nullptr;  // the first of the freed blocks, each naming the next
    bool listed = false;   // in m_open
  };

  size_t m_size;
  std::mutex m_mutex;
  // The thread of the Batch that holds m_mutex, if any; only that thread
  // stores its own id, so a thread that reads it reads what it wrote.
  std::atomic<std::thread::id> m_holder{};
  std::map<uintptr_t, Slab> m_slabs;  // by the address of the first block
  std::vector<Slab*> m_open;          // slabs with a block to give
};

// The pool of the records of size bytes; lives as long as the process, so
// that a record outliving static destruction is still freed safely.
template <size_t Size>
RecordPool& PoolOfSize() {
  static RecordPool* pool = new RecordPool(Size);
  return *pool;
}

// The pool of the records of class T.
template <class T>
RecordPool& PoolOf() {
  return PoolOfSize<sizeof(T)>();
}

// A record class T's operator new and delete: the pool for T's own size,
// the heap for any other (a derived class).
template <class T>
void* RecordNew(size_t size) {
  return size == sizeof(T) ? PoolOfSize<sizeof(T)>().Allocate() : ::operator new(size);
}
template <class T>
void RecordDelete(void* block, size_t size) noexcept {
  if (block == nullptr) return;
  if (size == sizeof(T)) {
    PoolOfSize<sizeof(T)>().Free(block);
  } else {
    ::operator delete(block);
  }
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_RECORD_POOL_H_
