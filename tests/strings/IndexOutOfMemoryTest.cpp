// A translation table whose index could not grow for want of memory still
// answers every lookup, and a lookup never throws for it. A program of its
// own: it replaces operator new to refuse big allocations on request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "strings/TranslationTable.h"
#include "tests/support/ReplacedOperatorNew.h"

#ifndef RV_SANITIZED
namespace {

// Allocations of at least this many bytes fail while it is not zero.
std::atomic<std::size_t> s_refusedFrom{0};

}  // namespace

void* rvtest::AllocateForTest(std::size_t size) noexcept {
  const std::size_t refused = s_refusedFrom.load(std::memory_order_relaxed);
  if (refused != 0 && size >= refused) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
#endif  // RV_SANITIZED

namespace {

using NrvResource::internal::TranslationTable;

#ifndef RV_SANITIZED
std::u16string Source(int i) {
  return u"t" + std::u16string(1, char16_t(u'a' + i % 26)) +
         std::u16string(1, char16_t(u'a' + i / 26 % 26)) +
         std::u16string(1, char16_t(u'a' + i / 676));
}
#endif

TEST(IndexOutOfMemoryTest, LookupsAnswerWhenTheIndexCouldNotGrow) {
#ifdef RV_SANITIZED
  GTEST_SKIP() << "allocations are refused by an operator new of this program";
#else
  TranslationTable table;
  // Room for the texts, so that below 16 KiB only the index and the entry
  // numbers grow as entries come: the index's 8-byte slots past 1,600
  // entries (4 KiB slots for 2,000 entries), the numbers never past 8 KiB.
  constexpr int kEntries = 2000;
  table.Reserve(20 * kEntries, 0);
  int appended = 0;
  for (; appended < 1000; ++appended)
    table.Append(Source(appended), Source(appended) + u"!");
  // The index cannot grow again: the append that finds it full keeps its
  // entry and drops the index, and the lookups after it cannot build it
  // again.
  s_refusedFrom = 16 * 1024 + 1;
  while (table.ReadyForLookups() && appended < kEntries) {
    table.Append(Source(appended), Source(appended) + u"!");
    ++appended;
  }
  ASSERT_FALSE(table.ReadyForLookups())
      << "the index grew: the fixture needs bigger entries";
  std::u16string_view shown;
  bool found = true;
  bool missFound = false;
  try {
    for (int i = 0; i < appended; i += 37) {
      found = found && table.LookUp(Source(i), shown) && shown == Source(i) + u"!";
    }
    missFound = table.Find(u"absent") != TranslationTable::kNone;
  } catch (const std::bad_alloc&) {
    s_refusedFrom = 0;
    FAIL() << "a lookup raised std::bad_alloc";
  }
  s_refusedFrom = 0;
  EXPECT_TRUE(found);
  EXPECT_FALSE(missFound);
  // With memory back, the next lookup builds the index again.
  EXPECT_TRUE(table.LookUp(Source(appended - 1), shown));
  EXPECT_TRUE(table.ReadyForLookups());
#endif
}

}  // namespace
