// Records that share their text with their record map: the name is held once,
// in the map's entry, for as long as it is the record's key; a record always
// reads its own name and payload, whatever the map does around it (rekeys,
// takes, removals that copy the key arena afresh).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/RecordMap.h"
#include "catalogue/RecordPool.h"
#include "catalogue/RecordText.h"

namespace {

using NrvCore::internal::RecordMap;
using NrvCore::internal::RecordPool;
using NrvCore::internal::RecordText;

struct Record {
  Record(const std::u16string& name, const std::u16string& fileName)
      : text(name, fileName) {}
  RecordText& Text() { return text; }
  std::u16string GetName() const { return std::u16string(text.Name()); }
  std::u16string GetFileName() const { return std::u16string(text.Payload()); }
  RecordText text;
};

std::u16string NameOf(int i) {
  std::string digits = std::to_string(i);
  digits.insert(0, 6 - digits.size(), '0');
  return u"record" + std::u16string(digits.begin(), digits.end());
}

std::u16string FileOf(int i) { return NameOf(i) + u".png"; }

TEST(RecordTextTest, ARecordUnderItsNameSharesItsEntryAndReadsItsOwnFields) {
  RecordMap<Record> records;
  records.Insert(u"a", std::make_unique<Record>(u"a", u"a.png"));
  // Stored under a key that is not its name: it keeps its own text.
  records.Insert(u"b", std::make_unique<Record>(u"other", u"b.png"));
  EXPECT_TRUE(records.SharesText(u"a"));
  EXPECT_FALSE(records.SharesText(u"b"));
  EXPECT_EQ(records.Find(u"a")->GetFileName(), u"a.png");
  EXPECT_EQ(records.Find(u"b")->GetName(), u"other");

  // A new name of its own leaves the key, and the entry, as they were.
  Record* a = records.Find(u"a");
  a->Text().Set(u"renamed", a->Text().Payload());
  EXPECT_FALSE(records.SharesText(u"a"));
  EXPECT_EQ(records.Find(u"a"), a);
  EXPECT_EQ(a->GetName(), u"renamed");
  EXPECT_EQ(a->GetFileName(), u"a.png");

  // Rekeyed to its name, it shares again.
  records.Rekey(u"a", u"renamed");
  EXPECT_TRUE(records.SharesText(u"renamed"));
  EXPECT_EQ(records.Find(u"renamed")->GetFileName(), u"a.png");
}

TEST(RecordTextTest, TextsOfEveryLengthReadBackWholeInTheMapAndOutOfIt) {
  // Lengths are held in one code unit each below 0xFFFF, in two words from
  // there on.
  for (const size_t length :
       {size_t{0}, size_t{1}, size_t{0xFFFE}, size_t{0xFFFF}, size_t{0x10001}}) {
    const std::u16string name = u"n" + std::u16string(length, u'a');
    const std::u16string file(length, u'f');
    RecordMap<Record> records;
    records.Insert(name, std::make_unique<Record>(name, file));
    ASSERT_TRUE(records.SharesText(name)) << length;
    EXPECT_EQ(records.Find(name)->GetName(), name) << length;
    EXPECT_EQ(records.Find(name)->GetFileName(), file) << length;
    std::unique_ptr<Record> taken = records.Take(name);
    EXPECT_EQ(taken->GetName(), name) << length;
    EXPECT_EQ(taken->GetFileName(), file) << length;
  }
}

TEST(RecordTextTest, ATakenRecordKeepsItsTextAfterTheMapIsGone) {
  std::unique_ptr<Record> taken;
  {
    RecordMap<Record> records;
    for (int i = 0; i < 10; ++i)
      records.Insert(NameOf(i), std::make_unique<Record>(NameOf(i), FileOf(i)));
    taken = records.Take(NameOf(4));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(records.Find(NameOf(4)), nullptr);
  }
  // What the map's buffers held is overwritten, as the heap reuses them.
  std::vector<std::unique_ptr<char16_t[]>> reuse;
  for (int i = 0; i < 64; ++i) {
    reuse.emplace_back(new char16_t[256]);
    std::fill(reuse.back().get(), reuse.back().get() + 256, u'x');
  }
  EXPECT_EQ(taken->GetName(), NameOf(4));
  EXPECT_EQ(taken->GetFileName(), FileOf(4));
}

TEST(RecordTextTest, RecordsFollowTheirEntriesWhenTheKeyArenaIsCopied) {
  RecordMap<Record> records;
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    records.Insert(NameOf(i), std::make_unique<Record>(NameOf(i), FileOf(i)));
  }
  std::vector<Record*> kept;
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) {
      kept.push_back(records.Find(NameOf(i)));
    } else {
      records.Erase(NameOf(i));  // enough waste that the live keys move
    }
  }
  for (int i = 0; i < count; i += 10) {
    Record* record = records.Find(NameOf(i));
    ASSERT_EQ(record, kept[static_cast<size_t>(i / 10)]);
    EXPECT_TRUE(records.SharesText(NameOf(i))) << i;
    EXPECT_EQ(record->GetName(), NameOf(i));
    EXPECT_EQ(record->GetFileName(), FileOf(i));
  }
}

TEST(RecordPoolTest, BlocksAreDistinctAndFreedOnesComeBackFirst) {
  RecordPool pool(24);
  std::vector<void*> blocks;
  for (int i = 0; i < 5000; ++i) blocks.push_back(pool.Allocate());
  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  // Each block is writable over its whole size without touching another.
  for (size_t i = 0; i < blocks.size(); ++i)
    std::memset(blocks[i], static_cast<int>(i & 0xFF), 24);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[23], i & 0xFF) << i;
  }
  // Freed blocks come back before new ones are carved.
  std::set<void*> freed;
  for (size_t i = 0; i < blocks.size(); i += 2) {
    pool.Free(blocks[i]);
    freed.insert(blocks[i]);
  }
  for (size_t i = 0; i < blocks.size(); i += 2) {
    void* again = pool.Allocate();
    EXPECT_EQ(freed.count(again), 1u);
    freed.erase(again);
    blocks[i] = again;
  }
  for (void* block : blocks) pool.Free(block);
}

TEST(RecordPoolTest, ABatchKeepsOtherThreadsOutUntilItEnds) {
  RecordPool pool(24);
  std::atomic<bool> started{false};
  std::atomic<bool> allocated{false};
  void* theirs = nullptr;
  std::thread other;
  {
    RecordPool::Batch batch(pool);
    // Nested on this thread, and this thread's own calls under it, go on.
    RecordPool::Batch nested(pool);
    void* mine = pool.Allocate();
    pool.Free(mine);
    other = std::thread([&] {
      started = true;
      theirs = pool.Allocate();
      allocated = true;
    });
    while (!started) std::this_thread::yield();
    // Waiting cannot prove that the other thread is held for good, but a
    // batch that let it through would show within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(allocated);
  }
  other.join();
  EXPECT_TRUE(allocated);
  // And without a batch nothing is held.
  void* mine = pool.Allocate();
  EXPECT_NE(mine, theirs);
  pool.Free(mine);
  pool.Free(theirs);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Records come from the pool, not the heap: under AddressSanitizer a record
// used after its deletion must still be reported.
TEST(RecordPoolTest, AFreedBlockIsReportedWhenUsedUnderAddressSanitizer) {
  if (!kAddressSanitizer)
    GTEST_SKIP() << "only an AddressSanitizer build watches freed blocks";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RecordPool pool(24);
  void* kept = pool.Allocate();  // keeps the slab
  auto* freed = static_cast<volatile unsigned char*>(pool.Allocate());
  pool.Free(const_cast<unsigned char*>(freed));
  EXPECT_DEATH(static_cast<void>(freed[8]), "use-after-poison");
  // Given out again, the block is usable.
  auto* again = static_cast<unsigned char*>(pool.Allocate());
  again[8] = 1;
  EXPECT_EQ(again[8], 1);
  pool.Free(again);
  pool.Free(kept);
}

}  // namespace
