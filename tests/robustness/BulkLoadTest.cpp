// Big catalogues are loaded record by record straight from the file's bytes,
// with the archive's field readers taking over for whatever that decoder
// leaves them. Both must give what the field readers alone give: the same
// records kept and dropped, the same texts, the same failure at the same
// offset. Each file below is loaded by the catalogue and, as a reference,
// read field by field through the archive with the catalogue's rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/RecordLayouts.h"
#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;
using Kind = NrvCore::CrvArchiveException::Kind;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// What a load leaves: the records in key order, and the failure, if any.
struct Outcome {
  Pairs records;
  std::optional<std::pair<Kind, uint64_t>> failure;
};

void ExpectSame(const Outcome& loaded, const Outcome& reference) {
  ASSERT_EQ(loaded.records.size(), reference.records.size());
  for (size_t i = 0; i < loaded.records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(loaded.records[i], reference.records[i]);
  }
  ASSERT_EQ(loaded.failure.has_value(), reference.failure.has_value());
  if (loaded.failure) {
    EXPECT_EQ(loaded.failure->first, reference.failure->first);
    EXPECT_EQ(loaded.failure->second, reference.failure->second);
  }
}

// The records of a list as the field readers take them: a marker of 0 is a
// record of empty texts (dropped once the empty key is taken), the first
// record of a key wins, and what was read before a failure stays.
template <class ReadHead>
Outcome ReadFieldByField(const Bytes& bytes, ReadHead readHead) {
  Outcome outcome;
  std::map<std::u16string, std::u16string> kept;
  NrvCore::CrvMemoryDevice device(bytes);
  NrvCore::CrvArchive archive(device, NrvCore::CrvArchive::Mode::kLoad);
  try {
    readHead(archive);
    int32_t count = 0;
    if (NrvCore::internal::ReadListHeader(archive, count)) {
      bool emptyTaken = false;
      std::u16string first;
      std::u16string second;
      for (int32_t i = 0; i < count; ++i) {
        if (!NrvCore::internal::ReadTranslationRecord(archive, first, second)) {
          if (emptyTaken) continue;
          first.clear();
          second.clear();
        }
        emptyTaken = emptyTaken || first.empty();
        kept.emplace(first, second);
      }
    }
  } catch (const NrvCore::CrvArchiveException& failure) {
    outcome.failure.emplace(failure.GetKind(), failure.GetOffset());
  }
  outcome.records.assign(kept.begin(), kept.end());
  return outcome;
}

// ---- The files ------------------------------------------------------------------

Bytes Record(const Bytes& first, const Bytes& second) {
  return Concat({ArchiveInt32(1), first, second});
}
Bytes Record(const std::u16string& first, const std::u16string& second) {
  return Record(ArchiveString(first), ArchiveString(second));
}

// The tagged UTF-16 form with the 32-bit length, which the archive writes
// only for texts of 65534 units and more.
Bytes WideLengthString(const std::u16string& text) {
  Bytes bytes = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF};
  const Bytes length = ArchiveInt32(static_cast<int32_t>(text.size()));
  bytes.insert(bytes.end(), length.begin(), length.end());
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

// count records of varied lengths in key order, about 60 bytes each.
Bytes ManyRecords(int count) {
  Bytes bytes;
  for (int i = 0; i < count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "key %06d", i);
    std::u16string first(key, key + std::char_traits<char>::length(key));
    std::u16string second = first + std::u16string(static_cast<size_t>(i % 23), u'x');
    const Bytes record = Record(first, second);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

struct Body {
  const char* what;
  int32_t count;
  Bytes records;
};

// Record lists that the bulk decoder takes whole, partly or not at all.
std::vector<Body> Bodies() {
  const Bytes many = ManyRecords(9000);  // past one read block of the decoder
  std::vector<Body> bodies = {
      {"in key order", 3,
       Concat({Record(u"a", u"A"), Record(u"b", u"B"), Record(u"c", u"C")})},
      {"out of order, a key repeated: the first wins", 4,
       Concat({Record(u"m", u"first"), Record(u"b", u"B"), Record(u"m", u"second"),
               Record(u"a", u"A")})},
      {"U+0000 cuts a key into a repeat and cuts a text", 3,
       Concat({Record(u"ab", u"1"), Record(std::u16string(u"ab\0zz", 5), u"2"),
               Record(u"c", std::u16string(u"kept\0lost", 9))})},
      {"empty keys: explicit, empty records, a key cut to nothing", 6,
       Concat({Record(u"", u"explicit"), ArchiveInt32(0), Record(u"z", u"Z"),
               ArchiveInt32(0), Record(std::u16string(u"\0a", 2), u"cut"),
               ArchiveInt32(0)})},
      {"an empty record first", 2, Concat({ArchiveInt32(0), Record(u"", u"later")})},
      {"a marker other than 1", 1,
       Concat({ArchiveInt32(-7), ArchiveString(u"k"), ArchiveString(u"v")})},
      {"8-bit texts among UTF-16 ones", 3,
       Concat({Record(u"a", u"A"), Record(Bytes{2, 'b', 'c'}, Bytes{1, 'B'}),
               Record(ArchiveString(u"d"), Bytes{0})})},
      {"a 16-bit length and a 32-bit one", 2,
       Concat({Record(std::u16string(300, u'k'), std::u16string(70000, u't')),
               Record(ArchiveString(u"w"), WideLengthString(u"wide"))})},
      // Read with its bytes swapped, the length of 256 would be 1, and
      // what follows the first unit would read as a record's second text.
      {"a 16-bit length whose bytes read the other way make a record", 1,
       Record(u"k\uFEFF\u02FFab" + std::u16string(251, u'k'), u"t")},
      {"a text longer than a read block", 2,
       Concat(
           {Record(u"a", u"A"), Record(ArchiveString(u"b"),
                                       WideLengthString(std::u16string(200000, u'b')))})},
      {"a count smaller than the records", 2, many},
      {"many records", 9000, many},
      {"a count beyond the records", 9001, many},
      {"a negative count", -3, Record(u"a", u"A")},
      {"a string running past the end", 1,
       Concat({ArchiveInt32(1), Bytes{0xFF, 0xFE, 0xFF, 0x40, 'a', 0}})},
      {"a 16-bit length running past the end", 1,
       Concat({ArchiveInt32(1), Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x10, 'a', 0}})},
  };
  // Keys in falling order that differ only after a long common start: the
  // load must see that they need sorting, wherever the first difference.
  for (size_t common : {size_t{3}, size_t{9}, size_t{21}}) {
    for (const std::u16string tail : {u"", u"and a tail"}) {
      const std::u16string start(common, u's');
      bodies.push_back({"falling keys after a long common start", 3,
                        Concat({Record(start + u"3" + tail, u"three"),
                                Record(start + u"2" + tail, u"two"),
                                Record(start + u"1" + tail, u"one")})});
    }
  }
  // Cut inside a marker, a prefix, a text: near the start and in the middle
  // of a read block.
  for (size_t cut : {size_t{2}, size_t{5}, size_t{9}, size_t{11}, size_t{262143},
                     size_t{262147}, size_t{300001}}) {
    bodies.push_back({"many records cut", 9000, Bytes(many.begin(), many.begin() + cut)});
  }
  return bodies;
}

Bytes LanguageRecord() {
  return Concat(
      {ArchiveInt32(1), ArchiveString(u"de"), ArchiveInt32(rvtest::kLanguageId)});
}

// ---- The catalogues -------------------------------------------------------------

class BulkLoadTest : public testing::Test {
 protected:
  void SetUp() override {
    rvtest::MakeFolder(m_folder.Join("Language/5"));
    rvtest::MakeFolder(m_folder.Join("Resources"));
  }

  rvtest::TempFolder m_folder;
  CrvLanguage m_german{u"de", rvtest::kLanguageId};
};

TEST_F(BulkLoadTest, AStringDictionaryKeepsWhatTheFieldReadersKeep) {
  rvtest::ScopedApp app(m_folder.ProjectPath());
  NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(&m_german);
  ASSERT_NE(dictionary, nullptr);
  const std::string path = m_folder.Join("Language/5/StringDictionary.rvp");
  for (const Body& body : Bodies()) {
    SCOPED_TRACE(body.what);
    const Bytes bytes = Concat(
        {LanguageRecord(), ArchiveInt32(1), ArchiveInt32(body.count), body.records});
    rvtest::WriteBytes(path, bytes);
    Outcome loaded;
    try {
      EXPECT_EQ(dictionary->Load(), 0);
    } catch (const NrvCore::CrvArchiveException& failure) {
      loaded.failure.emplace(failure.GetKind(), failure.GetOffset());
    }
    std::vector<NrvResource::CrvStringTranslateItem*> items;
    dictionary->GetItems(items);
    for (const auto* item : items) {
      loaded.records.emplace_back(item->GetSource(), item->GetTranslation());
    }
    const Outcome reference = ReadFieldByField(bytes, [](NrvCore::CrvArchive& archive) {
      std::u16string name;
      int32_t id = 0;
      NrvCore::internal::ReadLanguageRecord(archive, name, id);
    });
    ExpectSame(loaded, reference);
    // And the index finds each of them.
    for (const auto& [source, translation] : reference.records) {
      if (source.empty()) continue;
      std::u16string found;
      EXPECT_EQ(dictionary->Translate(source, found), 0);
      EXPECT_EQ(found, translation);
    }
  }
}

TEST_F(BulkLoadTest, AnImageCatalogueKeepsWhatTheFieldReadersKeep) {
  rvtest::ScopedApp app(m_folder.ProjectPath());
  NrvResource::IrvImageFileManager* images = app->GetImageFileManager();
  ASSERT_NE(images, nullptr);
  const std::string path = m_folder.Join("Resources/Images.rvp");
  for (const Body& body : Bodies()) {
    SCOPED_TRACE(body.what);
    const Bytes bytes = Concat({ArchiveInt32(1), ArchiveInt32(body.count), body.records});
    rvtest::WriteBytes(path, bytes);
    Outcome loaded;
    try {
      EXPECT_EQ(images->Load(), 0);
    } catch (const NrvCore::CrvArchiveException& failure) {
      loaded.failure.emplace(failure.GetKind(), failure.GetOffset());
    }
    std::vector<NrvResource::IrvImageFile*> records;
    images->GetAll(records);
    for (NrvResource::IrvImageFile* record : records) {
      loaded.records.emplace_back(record->GetName(), record->GetFileName());
    }
    const Outcome reference = ReadFieldByField(bytes, [](NrvCore::CrvArchive&) {});
    ExpectSame(loaded, reference);
    for (const auto& [name, fileName] : reference.records) {
      if (name.empty()) continue;
      NrvResource::IrvImageFile* found = images->FindByName(name);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->GetFileName(), fileName);
    }
  }
}

}  // namespace
