#include "catalogue/NodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using NrvCore::internal::NodePoolAllocator;

using PooledMap = std::map<std::u16string, int, std::less<std::u16string>,
                           NodePoolAllocator<std::pair<const std::u16string, int>>>;

std::u16string Name(int n) {
  return u"name " + std::u16string(1, char16_t(u'0' + n % 10)) +
         std::u16string(static_cast<size_t>(n / 10 % 50), u'x');
}

// What the pool is for: nodes inserted in key order lie in memory in that
// order, so that a walk in key order reads forwards.
TEST(NodePool, NodesOfAnInOrderFillLieInKeyOrder) {
  PooledMap map;
  for (int i = 0; i < 10000; ++i)
    map.emplace_hint(map.end(), std::u16string(1, char16_t(i + 1)), i);
  int backwards = 0;
  const void* previous = nullptr;
  for (const auto& entry : map) {
    if (previous != nullptr && std::less<const void*>()(&entry, previous)) ++backwards;
    previous = &entry;
  }
  // One jump back at most per block (blocks come from the heap anywhere).
  EXPECT_LT(backwards, 16);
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
      // Emptied completely, the pool gives its blocks back and starts anew.
      pooled.clear();
      plain.clear();
    }
  }
  ASSERT_EQ(pooled.size(), plain.size());
  EXPECT_TRUE(std::equal(pooled.begin(), pooled.end(), plain.begin(), plain.end()));
}

// Objects of another size, and arrays, bypass the pool.
TEST(NodePool, OtherSizesAndArraysComeFromTheHeap) {
  std::vector<std::u16string, NodePoolAllocator<std::u16string>> texts;
  for (int i = 0; i < 100; ++i) texts.push_back(Name(i));
  EXPECT_EQ(texts[42], Name(42));
  NodePoolAllocator<int64_t> small(texts.get_allocator());
  int64_t* one = small.allocate(1);
  *one = 7;
  EXPECT_EQ(*one, 7);
  small.deallocate(one, 1);
}

}  // namespace
