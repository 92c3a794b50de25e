// NodePool: memory for the nodes of one node-based container, handed out in
// the order they are asked for from blocks of many nodes.
//
// A catalogue's map gets its nodes while its file is read, in name order.
// From a pool they lie side by side in that order, so that a walk in name
// order (a save, a listing) reads memory block after block instead of all
// over the heap, where the records and names of the same load lie between
// them. Freed nodes are reused first; the blocks go back to the heap when
// the last node is freed.
//
// NodePoolAllocator<T> gives a standard container a pool of its own: a
// default-constructed allocator makes a new pool, and its copies (the
// container's rebound node allocator among them) share it.
//
// Example:
//
//   std::map<std::u16string, int, std::less<>,
//            NodePoolAllocator<std::pair<const std::u16string, int>>> names;
#ifndef RVRESOURCE_CATALOGUE_NODE_POOL_H_
#define RVRESOURCE_CATALOGUE_NODE_POOL_H_

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace NrvCore {
namespace internal {

class NodePool {
 public:
  NodePool() = default;
  ~NodePool() { ReleaseBlocks(); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Memory for one object of size bytes, aligned as operator new aligns.
  // The first call fixes the pool's node size; objects of any other size
  // come from operator new. Throws std::bad_alloc.
  void* Allocate(size_t size);
  // REQUIRES: node came from Allocate(size) of this pool.
  void Deallocate(void* node, size_t size) noexcept;

 private:
  struct FreeNode {
    FreeNode* next;
  };

  static size_t SlotSize(size_t size);
  void ReleaseBlocks() noexcept;

  size_t m_slotSize = 0;  // 0 until the first allocation
  std::vector<void*> m_blocks;
  char* m_next = nullptr;  // the unused rest of the newest block
  char* m_end = nullptr;
  size_t m_nextBlockNodes = 16;
  FreeNode* m_free = nullptr;
  size_t m_live = 0;
};

template <class T>
class NodePoolAllocator {
 public:
  using value_type = T;

  NodePoolAllocator() : m_pool(std::make_shared<NodePool>()) {}
  // Implicit, as the standard's allocators rebind.
  template <class U>
  NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : m_pool(other.m_pool) {}

  T* allocate(size_t count) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "pool nodes are aligned as operator new aligns");
    if (count == 1) return static_cast<T*>(m_pool->Allocate(sizeof(T)));
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* object, size_t count) noexcept {
    if (count == 1) {
      m_pool->Deallocate(object, sizeof(T));
    } else {
      std::allocator<T>().deallocate(object, count);
    }
  }

  template <class U>
  bool operator==(const NodePoolAllocator<U>& other) const noexcept {
    return m_pool == other.m_pool;
  }
  template <class U>
  bool operator!=(const NodePoolAllocator<U>& other) const noexcept {
    return m_pool != other.m_pool;
  }

 private:
  template <class U>
  friend class NodePoolAllocator;

  std::shared_ptr<NodePool> m_pool;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_NODE_POOL_H_
