/*
 * Looks up map entries by position through one reused cursor and compares each answer with
 * stepping from the map's beginning. Whatever an earlier lookup left in the cursor can affect the
 * next, so the orders of access matter as much as the indices. After every edit of the map the
 * tests call Invalidate before they ask again.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "catalogue/PositionCursor.h"

namespace {

using Map = std::map<int, int>;
using NrvCore::internal::PositionCursor;

int Expected(const Map& map, size_t index) {
  return std::next(map.begin(), static_cast<std::ptrdiff_t>(index))->first;
}

TEST(PositionCursor, EveryAccessPatternFindsTheEntryThatSteppingWouldReach) {
  Map map;
  for (int i = 0; i < 200; ++i) map.emplace(i * 3, i);
  PositionCursor<Map> cursor;

  std::vector<size_t> indices;
  for (size_t i = 0; i < map.size(); ++i) indices.push_back(i);  // forward
  for (size_t i = map.size(); i-- > 0;) indices.push_back(i);    // backward
  std::mt19937 random(7);
  for (int i = 0; i < 500; ++i) indices.push_back(random() % map.size());  // jumps
  // Long jumps between both ends, then steps of one and two.
  indices.insert(indices.end(), {0, 199, 0, 100, 101, 99, 199});
  for (size_t index : indices) {
    ASSERT_EQ(cursor.At(map, index)->first, Expected(map, index)) << "index " << index;
  }
}

TEST(PositionCursor, InvalidateAfterAChangeKeepsPositionsExact) {
  Map map = {{10, 0}, {20, 0}, {30, 0}, {40, 0}};
  PositionCursor<Map> cursor;
  EXPECT_EQ(cursor.At(map, 2)->first, 30);
  map.emplace(5, 0);  // shifts every position by one
  cursor.Invalidate();
  EXPECT_EQ(cursor.At(map, 2)->first, 20);
  // Leaves 5, 10, 30, 40, so position 2 is 30 again.
  map.erase(20);
  cursor.Invalidate();
  EXPECT_EQ(cursor.At(map, 2)->first, 30);
  EXPECT_EQ(cursor.At(map, 3)->first, 40);
}

}  // namespace
