// The lookup index of a record map is ready whenever a lookup comes: after a
// load, after the map was emptied and filled again, and after its keys were
// copied into a fresh arena by removals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/RecordCatalogue.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/RecordMap.h"
#include "rvResource/Archive.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvMemoryDevice;
using NrvCore::internal::RecordMap;

// An image-like record: a name and a file name in the image layout.
struct Record {
  std::u16string name;
  std::u16string fileName;
  std::u16string GetName() const { return name; }
  std::u16string GetFileName() const { return fileName; }
  void Serialize(CrvArchive& archive) {
    if (archive.IsStoring()) {
      NrvCore::internal::WriteImageRecord(archive, name, fileName);
    } else {
      NrvCore::internal::ReadImageRecord(archive, name, fileName);
    }
  }
};

// "image000042": names in the order of their numbers.
std::u16string NameOf(int i) {
  std::string digits = std::to_string(i);
  digits.insert(0, 6 - digits.size(), '0');
  return u"image" + std::u16string(digits.begin(), digits.end());
}

// The catalogue body of count records, as a file holds it, named from
// NameOf(first) on.
std::vector<uint8_t> BodyOf(int count, int first = 0) {
  CrvMemoryDevice device;
  CrvArchive out(device, CrvArchive::Mode::kStore);
  NrvCore::internal::WriteListHeader(out, count);
  for (int i = first; i < first + count; ++i) {
    NrvCore::internal::WriteImageRecord(out, NameOf(i), NameOf(i) + u".png");
  }
  out.Close();
  return device.GetBytes();
}

void Load(RecordMap<Record>& records, std::vector<uint8_t> bytes) {
  CrvMemoryDevice device(std::move(bytes));
  CrvArchive in(device, CrvArchive::Mode::kLoad);
  NrvCore::internal::SerializeRecords<Record>(in, records,
                                              [] { return std::make_unique<Record>(); });
}

TEST(RecordIndexTest, ALoadLeavesTheIndexReady) {
  for (const int count : {1, 300, 5000}) {
    RecordMap<Record> records;
    Load(records, BodyOf(count));
    ASSERT_EQ(records.Count(), count);
    EXPECT_TRUE(records.IndexReady()) << count;
    EXPECT_NE(records.Find(NameOf(count - 1)), nullptr);
  }
}

TEST(RecordIndexTest, ACountBeyondTheDataLoadsWhatIsThere) {
  std::vector<uint8_t> bytes = BodyOf(3);
  // The count says two billion; the data holds three records.
  bytes[4] = 0xFF;
  bytes[5] = 0xFF;
  bytes[6] = 0xFF;
  bytes[7] = 0x7F;
  RecordMap<Record> records;
  EXPECT_THROW(Load(records, bytes), NrvCore::CrvArchiveException);
  EXPECT_EQ(records.Count(), 3);
  EXPECT_TRUE(records.IndexReady());
}

// A reload goes into the index memory of the load before it: it finds its
// own records and none of the old ones, whether it brings fewer, more or
// none (a load that fails leaves the map empty).
TEST(RecordIndexTest, AReloadFindsItsOwnRecordsAlone) {
  RecordMap<Record> records;
  Load(records, BodyOf(5000));
  int first = 0;
  for (const int count : {300, 6000, 0, 20}) {
    SCOPED_TRACE(count);
    const int old = first;
    first += 10000;
    const int32_t result = NrvCore::internal::ReloadRecords(records, [&]() -> int32_t {
      if (count == 0) return 1;  // as for a missing file
      Load(records, BodyOf(count, first));
      return 0;
    });
    EXPECT_EQ(result, count == 0 ? 1 : 0);
    ASSERT_EQ(records.Count(), count);
    if (count != 0) {
      EXPECT_TRUE(records.IndexReady());
    }
    for (int i = 0; i < 5000; i += 97) EXPECT_EQ(records.Find(NameOf(old + i)), nullptr);
    for (int i = 0; i < count; ++i) {
      const Record* found = records.Find(NameOf(first + i));
      ASSERT_NE(found, nullptr) << i;
      EXPECT_EQ(found->fileName, NameOf(first + i) + u".png");
    }
  }
}

TEST(RecordIndexTest, TheIndexStaysReadyThroughClearsAndRemovals) {
  RecordMap<Record> records;
  Load(records, BodyOf(100));
  records.Clear();
  records.Insert(NameOf(7), std::make_unique<Record>(Record{NameOf(7), u"a.png"}));
  EXPECT_TRUE(records.IndexReady());

  // Enough removals that the live keys move into a fresh arena.
  RecordMap<Record> many;
  const int count = 40000;
  Load(many, BodyOf(count));
  for (int i = 0; i < count; i += 4) {
    if (i % 100 != 0) many.Erase(NameOf(i));
    many.Erase(NameOf(i + 1));
    many.Erase(NameOf(i + 2));
  }
  EXPECT_TRUE(many.IndexReady());
  EXPECT_NE(many.Find(NameOf(3)), nullptr);
  EXPECT_NE(many.Find(NameOf(100)), nullptr);
  EXPECT_EQ(many.Find(NameOf(101)), nullptr);
}

}  // namespace
