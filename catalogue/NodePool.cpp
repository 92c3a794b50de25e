#include "catalogue/NodePool.h"

#include <algorithm>

namespace NrvCore {
namespace internal {

namespace {

// Blocks grow from 16 nodes to this many, so that a small map costs little
// and a big one few blocks.
constexpr size_t kMaxBlockNodes = 4096;

}  // namespace

size_t NodePool::SlotSize(size_t size) {
  constexpr size_t kAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
  const size_t slot = std::max(size, sizeof(FreeNode));
  return (slot + kAlignment - 1) / kAlignment * kAlignment;
}

void* NodePool::Allocate(size_t size) {
  if (m_slotSize == 0) m_slotSize = SlotSize(size);
  if (SlotSize(size) != m_slotSize) return ::operator new(size);
  if (m_free != nullptr) {
    FreeNode* node = m_free;
    m_free = node->next;
    ++m_live;
    return node;
  }
  if (m_next == m_end) {
    const size_t nodes = m_nextBlockNodes;
    m_blocks.reserve(m_blocks.size() + 1);
    void* block = ::operator new(nodes* m_slotSize);
    m_blocks.push_back(block);  // cannot throw: reserved
    m_next = static_cast<char*>(block);
    m_end = m_next + nodes * m_slotSize;
    m_nextBlockNodes = std::min(2 * nodes, kMaxBlockNodes);
  }
  void* node = m_next;
  m_next += m_slotSize;
  ++m_live;
  return node;
}

void NodePool::Deallocate(void* node, size_t size) noexcept {
  if (SlotSize(size) != m_slotSize) {
    ::operator delete(node);
    return;
  }
  if (--m_live == 0) {
    // Nothing lives in the blocks any more: give them back.
    ReleaseBlocks();
    return;
  }
  m_free = new (node) FreeNode{m_free};
}

void NodePool::ReleaseBlocks() noexcept {
  for (void* block : m_blocks) ::operator delete(block);
  m_blocks.clear();
  m_blocks.shrink_to_fit();
  m_next = nullptr;
  m_end = nullptr;
  m_nextBlockNodes = 16;
  m_free = nullptr;
}

}  // namespace internal
}  // namespace NrvCore
