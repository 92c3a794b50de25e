#include "catalogue/NodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using NrvCore::internal::NodePool;
using NrvCore::internal::NodePoolAllocator;

using PooledMap = std::map<std::u16string, int, std::less<std::u16string>,
                           NodePoolAllocator<std::pair<const std::u16string, int>>>;

// A node size that is a multiple of every alignment operator new uses, so
// that the pool's slots are exactly this big (a heap chunk is bigger).
constexpr size_t kNode = 32;
// The pool's first block holds this many nodes.
constexpr size_t kFirstBlock = 16;

std::u16string Name(int n) {
  return u"name " + std::u16string(1, char16_t(u'0' + n % 10)) +
         std::u16string(static_cast<size_t>(n / 10 % 50), u'x');
}

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Returns true iff nodes[i] lies right after nodes[i - 1] for every i.
bool SideBySide(const std::vector<void*>& nodes) {
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (Address(nodes[i]) != Address(nodes[i - 1]) + kNode) return false;
  }
  return true;
}

// What the pool is for: a map filled in key order while other objects are
// made (the records of a load) gets its nodes side by side in key order,
// with none of those objects between them.
TEST(NodePool, NodesOfAnInOrderFillLieSideBySideInKeyOrder) {
  struct Record {
    char bytes[48];
  };
  std::map<int, std::unique_ptr<Record>, std::less<int>,
           NodePoolAllocator<std::pair<const int, std::unique_ptr<Record>>>>
      map;
  for (int i = 0; i < 2000; ++i)
    map.emplace_hint(map.end(), i, std::make_unique<Record>());
  const uintptr_t step = Address(&*std::next(map.begin())) - Address(&*map.begin());
  size_t sideBySide = 0;
  uintptr_t previous = Address(&*map.begin());
  for (auto entry = std::next(map.begin()); entry != map.end(); ++entry) {
    const uintptr_t node = Address(&*entry);
    const uintptr_t record = Address(entry->second.get());
    if (node == previous + step && !(previous < record && record < node)) ++sideBySide;
    previous = node;
  }
  // Apart from where a block ends: blocks double from 16 nodes.
  EXPECT_GE(sideBySide + 8, map.size());
}

// Nodes come side by side from a block, a freed one is handed out again
// before the block's rest, and another size never takes a slot.
TEST(NodePool, HandsOutSlotsInOrderAndReusesFreedOnesFirst) {
  NodePool pool;
  std::vector<void*> nodes;
  for (size_t i = 0; i < kFirstBlock / 2; ++i) nodes.push_back(pool.Allocate(kNode));
  EXPECT_TRUE(SideBySide(nodes));

  pool.Deallocate(nodes[3], kNode);
  EXPECT_EQ(pool.Allocate(kNode), nodes[3]);

  void* bigger = pool.Allocate(kNode + 8);
  nodes.push_back(pool.Allocate(kNode));
  EXPECT_TRUE(SideBySide(nodes));
  pool.Deallocate(bigger, kNode + 8);
  for (void* node : nodes) pool.Deallocate(node, kNode);
}

// The allocator takes single objects from its pool and arrays from the heap.
TEST(NodePool, AnAllocatorsArraysBypassItsPool) {
  using Node = std::array<char, kNode>;
  NodePoolAllocator<Node> allocator;
  Node* first = allocator.allocate(1);
  Node* array = allocator.allocate(3);
  Node* second = allocator.allocate(1);
  EXPECT_EQ(Address(second), Address(first) + kNode);
  allocator.deallocate(array, 3);
  allocator.deallocate(second, 1);
  allocator.deallocate(first, 1);
}

// Emptied, the pool gives its blocks back and starts afresh: a map cleared
// and filled again gets its nodes side by side once more, not in the order
// they were freed.
TEST(NodePool, AnEmptiedPoolStartsAfresh) {
  NodePool pool;
  std::vector<void*> nodes;
  for (size_t i = 0; i < 3 * kFirstBlock; ++i) nodes.push_back(pool.Allocate(kNode));
  for (void* node : nodes) pool.Deallocate(node, kNode);
  nodes.clear();
  for (size_t i = 0; i < kFirstBlock; ++i) nodes.push_back(pool.Allocate(kNode));
  EXPECT_TRUE(SideBySide(nodes));
  for (void* node : nodes) pool.Deallocate(node, kNode);
}

TEST(NodePool, RandomEditsAgreeWithAPlainMap) {
  PooledMap pooled;
  std::map<std::u16string, int> plain;
  std::mt19937 random(11);
  for (int round = 0; round < 30000; ++round) {
    const std::u16string key = Name(static_cast<int>(random() % 500));
    if (random() % 3 == 0) {
      EXPECT_EQ(pooled.erase(key), plain.erase(key));
    } else {
      pooled[key] = round;
      plain[key] = round;
    }
    if (round % 7000 == 0) {
      pooled.clear();
      plain.clear();
    }
  }
  ASSERT_EQ(pooled.size(), plain.size());
  EXPECT_TRUE(std::equal(pooled.begin(), pooled.end(), plain.begin(), plain.end()));
}

}  // namespace
