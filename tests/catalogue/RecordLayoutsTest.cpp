// The record layouts: the bytes each writer puts down, and what each reader
// takes back, from whole, empty and cut-off records.
#include "catalogue/RecordLayouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rvResource/Archive.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace NrvCore::internal;
using NrvCore::CrvArchive;
using NrvCore::CrvArchiveException;
using NrvCore::CrvMemoryDevice;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

// Runs write on an archive over a fresh memory device. The archive is closed before the bytes are
// taken, so they are those of a finished archive.
Bytes Written(const std::function<void(CrvArchive&)>& write) {
  CrvMemoryDevice device;
  CrvArchive archive(device, CrvArchive::Mode::kStore);
  write(archive);
  archive.Close();
  return device.GetBytes();
}

// Every field a reader may fill, so that one table covers all layouts.
struct Fields {
  // No row of the table stores these defaults, so a field that a reader leaves alone is told apart
  // from one it filled: a record list sets number to -3 and must leave both strings at "untouched"
  // and flag at -7.
  std::u16string first = u"untouched";
  std::u16string second = u"untouched";
  int32_t number = -7;
  int32_t flag = -7;
};

struct Layout {
  const char* name;
  std::function<void(CrvArchive&)> write;
  // It has to begin with the marker's four bytes and hold more after them: one test overwrites
  // those four bytes, and a cut at 4 must leave a record without its fields.
  Bytes expected;  // what write puts down
  // Reads one record into fields with the layout's reader.
  std::function<bool(CrvArchive&, Fields&, std::optional<int32_t>*)> read;
  // Fields that the layout does not have keep their defaults here, so a stray write by the reader
  // shows.
  Fields written;  // what read gives back from expected
};

std::vector<Layout> Layouts() {
  return {
      {"language",
       [](CrvArchive& a) { WriteLanguageRecord(a, u"Deutsch", 7); },
       Concat({ArchiveInt32(1), ArchiveString(u"Deutsch"), ArchiveInt32(7)}),
       [](CrvArchive& a, Fields& f, std::optional<int32_t>* m) {
         return ReadLanguageRecord(a, f.first, f.number, m);
       },
       {u"Deutsch", u"untouched", 7, -7}},
      {"string entry",
       [](CrvArchive& a) { WriteStringEntryRecord(a, u"Pump on", 3, 0x1FE); },
       Concat({ArchiveInt32(1), ArchiveString(u"Pump on"), ArchiveInt32(3), {0xFE}}),
       [](CrvArchive& a, Fields& f, std::optional<int32_t>* m) {
         // The flag takes one byte: 0x1FE goes in, 0xFE is stored, and it is read back as 254
         // rather than -2.
         return ReadStringEntryRecord(a, f.first, f.number, f.flag, m);
       },
       {u"Pump on", u"untouched", 3, 0xFE}},
      {"translation",
       [](CrvArchive& a) { WriteTranslationRecord(a, u"on", u"an"); },
       Concat({ArchiveInt32(1), ArchiveString(u"on"), ArchiveString(u"an")}),
       [](CrvArchive& a, Fields& f, std::optional<int32_t>* m) {
         return ReadTranslationRecord(a, f.first, f.second, m);
       },
       {u"on", u"an", -7, -7}},
      {"image",
       [](CrvArchive& a) { WriteImageRecord(a, u"logo", u"logo.png"); },
       Concat({ArchiveInt32(1), ArchiveString(u"logo"), ArchiveString(u"logo.png")}),
       [](CrvArchive& a, Fields& f, std::optional<int32_t>* m) {
         return ReadImageRecord(a, f.first, f.second, m);
       },
       {u"logo", u"logo.png", -7, -7}},
      {"resource file",
       [](CrvArchive& a) { WriteResourceFileRecord(a, 0x102, u"Alarm", u"bell.wav"); },
       Concat({ArchiveInt32(1),
               {0x02},
               ArchiveString(u"Alarm"),
               ArchiveString(u"bell.wav")}),
       [](CrvArchive& a, Fields& f, std::optional<int32_t>* m) {
         // The type is one byte as well and stands before the strings: 0x102 is stored as 0x02 and
         // read back as 2.
         return ReadResourceFileRecord(a, f.number, f.first, f.second, m);
       },
       {u"Alarm", u"bell.wav", 2, -7}},
      {"record list",
       [](CrvArchive& a) { WriteListHeader(a, -3); },
       Concat({ArchiveInt32(1), ArchiveInt32(-3)}),
       [](CrvArchive& a, Fields& f, std::optional<int32_t>* m) {
         // A negative count passes through unchanged both ways; neither header function refuses it
         // or raises it to zero.
         return ReadListHeader(a, f.number, m);
       },
       {u"untouched", u"untouched", -3, -7}},
  };
}

// Compares all four fields whatever the layout, so those it does not use are checked for being
// left alone. EXPECT rather than ASSERT lets one call report several differences.
void ExpectFields(const Fields& actual, const Fields& expected, const char* what) {
  EXPECT_EQ(actual.first, expected.first) << what;
  EXPECT_EQ(actual.second, expected.second) << what;
  EXPECT_EQ(actual.number, expected.number) << what;
  EXPECT_EQ(actual.flag, expected.flag) << what;
}

TEST(RecordLayoutsTest, WritersPutDownTheLayoutAndReadersTakeItBack) {
  for (const Layout& layout : Layouts()) {
    EXPECT_EQ(Written(layout.write), layout.expected) << layout.name;
    // Any marker but 0 lets the fields follow.
    for (const int32_t marker : {1, -5}) {
      Bytes bytes = layout.expected;
      const Bytes stored = ArchiveInt32(marker);
      // Only the marker is replaced, so the fields still start at offset 4. The -5 shows that a
      // negative marker counts as present too.
      std::copy(stored.begin(), stored.end(), bytes.begin());
      CrvMemoryDevice device(bytes);
      CrvArchive archive(device, CrvArchive::Mode::kLoad);
      Fields fields;
      std::optional<int32_t> read;
      EXPECT_TRUE(layout.read(archive, fields, &read)) << layout.name;
      // An empty optional is unequal to every number, so this also fails when the reader does not
      // hand out the marker.
      EXPECT_EQ(read, marker) << layout.name;
      EXPECT_EQ(archive.GetRemaining(), 0u) << layout.name;
      ExpectFields(fields, layout.written, layout.name);
    }
  }
}

TEST(RecordLayoutsTest, AMarkerOfZeroReadsNothingMore) {
  for (const Layout& layout : Layouts()) {
    // A whole record follows the zero marker. A reader that went on would find bytes to read, and
    // the offset and the fields would give it away.
    CrvMemoryDevice device(Concat({ArchiveInt32(0), layout.expected}));
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    Fields fields;
    std::optional<int32_t> read;
    EXPECT_FALSE(layout.read(archive, fields, &read)) << layout.name;
    EXPECT_EQ(read, 0) << layout.name;
    EXPECT_EQ(archive.GetOffset(), 4u) << layout.name;
    ExpectFields(fields, Fields(), layout.name);
  }
}

TEST(RecordLayoutsTest, ACutOffRecordKeepsTheMarkerOnlyOnceItIsWhole) {
  for (const Layout& layout : Layouts()) {
    // The cuts leave nothing, a marker one byte short, and a whole marker with no field behind it.
    // Reading throws in all three cases.
    for (const size_t cut : {size_t{0}, size_t{3}, size_t{4}}) {
      CrvMemoryDevice device(
          Bytes(layout.expected.begin(), layout.expected.begin() + cut));
      CrvArchive archive(device, CrvArchive::Mode::kLoad);
      Fields fields;
      std::optional<int32_t> read;
      EXPECT_THROW(layout.read(archive, fields, &read), CrvArchiveException)
          << layout.name;
      // At a cut of 4 the call throws and yet the marker has arrived, so a reader must store it
      // before it goes on to the fields.
      EXPECT_EQ(read.has_value(), cut == 4) << layout.name << " cut at " << cut;
    }
  }
}

TEST(RecordLayoutsTest, ACutOffRecordKeepsTheFieldsReadBeforeTheCut) {
  // A resource file cut inside its file name: type and name are in.
  const Bytes whole = Written(
      [](CrvArchive& a) { WriteResourceFileRecord(a, 4, u"Manual", u"manual.txt"); });
  // The file name has ten characters, so three bytes less cut into it and leave the fields before
  // it whole.
  CrvMemoryDevice device(Bytes(whole.begin(), whole.end() - 3));
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  int32_t type = 0;
  std::u16string name;
  std::u16string fileName;
  EXPECT_THROW(ReadResourceFileRecord(archive, type, name, fileName),
               CrvArchiveException);
  // The fields are filled one by one as they are read. After an exception the caller holds a
  // partly filled record, not its old values.
  EXPECT_EQ(type, 4);
  EXPECT_EQ(name, u"Manual");
}

// Records what the commit reader hands out; refuses the list named.
struct IntentVisitor {
  // Empty by default, which compares unequal to every list, so that Count then accepts them all.
  std::optional<CommitList> refused;
  std::vector<std::u16string> seen;
  std::u16string first;
  std::u16string second;

  bool Marker(int32_t marker) {
    // One digit is enough for the markers and counts used here; a value above 9 would not come out
    // as a number.
    seen.push_back(u"marker " + std::u16string(1, static_cast<char16_t>(u'0' + marker)));
    return true;
  }
  bool Count(CommitList list, int32_t count) {
    seen.push_back(u"count " + std::u16string(1, static_cast<char16_t>(u'0' + count)));
    return list != refused;
  }
  // Lends the reader two strings to fill, the same two for every entry. The second is preset to
  // "unread", so an entry that has only one path shows as such in End.
  std::pair<std::u16string*, std::u16string*> Begin(CommitList) {
    first.clear();
    second = u"unread";
    return {&first, &second};
  }
  bool End(CommitList) {
    // Relies on the reader having filled the strings since Begin; the text is copied here because
    // the next Begin overwrites them.
    seen.push_back(first + u" " + second);
    return true;
  }
};

TEST(RecordLayoutsTest, ACommitIntentHoldsItsListsInOrderWithoutTheProjectFolder) {
  const Bytes bytes = Written([](CrvArchive& a) {
    WriteCommitIntent(a, {{u"P/t1", u"P/c1"}}, {{u"P/old", u"P/new"}, {u"P/a", u"P/b"}},
                      {u"P/gone"}, 2);
  });
  // After the marker come three lists, each led by its count: two of path pairs and one of single
  // paths. "P/t1" went in and "t1" is stored.
  EXPECT_EQ(bytes,
            Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveString(u"t1"),
                    ArchiveString(u"c1"), ArchiveInt32(2), ArchiveString(u"old"),
                    ArchiveString(u"new"), ArchiveString(u"a"), ArchiveString(u"b"),
                    ArchiveInt32(1), ArchiveString(u"gone")}));
  {
    CrvMemoryDevice device(bytes);
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    IntentVisitor visitor;
    EXPECT_TRUE(ReadCommitIntent(archive, visitor));
    // The reader hands out paths as they are stored, without the folder. The single path of the
    // last list leaves the second string at "unread".
    EXPECT_EQ(visitor.seen, (std::vector<std::u16string>{
                                u"marker 1", u"count 1", u"t1 c1", u"count 2", u"old new",
                                u"a b", u"count 1", u"gone unread"}));
  }
  // A refused count ends the reading before its entries.
  CrvMemoryDevice device(bytes);
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  IntentVisitor visitor;
  visitor.refused = CommitList::kRenames;
  EXPECT_FALSE(ReadCommitIntent(archive, visitor));
  // The refused count itself is still seen, and so is the list before it: a visitor that refuses
  // has already been given the earlier entries.
  EXPECT_EQ(visitor.seen,
            (std::vector<std::u16string>{u"marker 1", u"count 1", u"t1 c1", u"count 2"}));
}

}  // namespace
