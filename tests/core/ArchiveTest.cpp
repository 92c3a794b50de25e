/*
 * Checks the archive format and its buffering from both sides: values stored into a device are
 * compared with exact bytes, and bytes made by hand or by the support helpers are loaded back as
 * values. Most tests use a memory device. CountingDevice wraps one where the size and number of
 * device calls matter. A storing archive keeps data in its own buffer until it is closed, so
 * stored bytes are compared after Close. A loading archive tracks its offset, and the failure
 * tests compare that offset with the one in the exception.
 */
#include "rvResource/Archive.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/AnsiTextGuards.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvArchiveDevice;
using NrvCore::CrvArchiveException;
using NrvCore::CrvMemoryDevice;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ScopedCodePage;
using rvtest::ScopedLocale;
using Kind = CrvArchiveException::Kind;

// Close comes before GetBytes because the archive holds small values in its buffer. Without it the
// returned bytes would lack whatever was still pending, which for a short body is everything.
Bytes Store(const std::function<void(CrvArchive&)>& body) {
  CrvMemoryDevice device;
  CrvArchive archive(device, CrvArchive::Mode::kStore);
  body(archive);
  archive.Close();
  return device.GetBytes();
}

// The offset check makes each caller also prove that the string ends exactly where the input ends,
// so a reader that leaves bytes behind fails even if the text is right. It has to be EXPECT, since
// ASSERT cannot be used in a function that returns a value.
std::u16string ReadOneString(const Bytes& bytes) {
  CrvMemoryDevice device(bytes);
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  std::u16string text = archive.ReadString();
  EXPECT_EQ(archive.GetOffset(), bytes.size());
  return text;
}

// A text of the given length whose units vary (surrogates included) and that
// holds no U+0000.
std::u16string VariedText(size_t length) {
  std::u16string text(length, u'x');
  for (size_t i = 0; i < length; ++i) {
    // The remainder is 0 to 0xFFFE, so adding 1 gives 1 to 0xFFFF and never U+0000, at which a
    // reader would cut the text. Unit 0 is 1, unit 1 is 7920, and unit 7 is 55434 (0xD88A), a high
    // surrogate with no low one behind it. Such units must survive the round trip unchanged.
    text[i] = static_cast<char16_t>(1 + (i * 7919) % 0xFFFF);
  }
  return text;
}

// Records how the archive uses its device.
class CountingDevice : public CrvArchiveDevice {
 public:
  explicit CountingDevice(Bytes bytes = {}) : m_inner(std::move(bytes)) {}
  size_t Read(void* buffer, size_t size) override {
    // Counted before the call is passed on, so a read that finds no data left counts too.
    ++reads;
    largestRequest = std::max(largestRequest, size);
    return m_inner.Read(buffer, size);
  }
  void Write(const void* data, size_t size) override {
    // One entry per call, in order: the number of entries is the number of device writes, and the
    // first entry is the size of the first block.
    writes.push_back(size);
    m_inner.Write(data, size);
  }
  uint64_t Size() const override { return m_inner.Size(); }
  std::string Name() const override { return "counting"; }
  const Bytes& GetBytes() const { return m_inner.GetBytes(); }

  int reads = 0;
  size_t largestRequest = 0;
  std::vector<size_t> writes;

 private:
  CrvMemoryDevice m_inner;
};

// The negative value shows two's complement storage: -2 is 0xFFFFFFFE, so its low byte 0xFE comes
// first. The values follow each other without padding, 4 + 4 + 1 = 9 bytes.
TEST(ArchiveTest, IntegersAndBytesAreLittleEndian) {
  const Bytes bytes = Store([](CrvArchive& ar) {
    ar.WriteInt32(0x12345678);
    ar.WriteInt32(-2);
    ar.WriteByte(0xAB);
  });
  EXPECT_EQ(bytes, (Bytes{0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xAB}));

  CrvMemoryDevice device(bytes);
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  EXPECT_EQ(archive.ReadInt32(), 0x12345678);
  EXPECT_EQ(archive.ReadInt32(), -2);
  EXPECT_EQ(archive.ReadByte(), 0xAB);
  EXPECT_EQ(archive.GetRemaining(), 0u);
}

// 0xFF 0xFE 0xFF marks UTF-16 text, and the next byte is the length in 16-bit units, not bytes:
// "abc" has length 3 and 6 bytes of text. No terminator is stored, and an empty string still takes
// the four prefix bytes.
TEST(ArchiveTest, SmallStringsHaveTheirExactBytes) {
  EXPECT_EQ(Store([](CrvArchive& ar) { ar.WriteString(u""); }),
            (Bytes{0xFF, 0xFE, 0xFF, 0x00}));
  EXPECT_EQ(Store([](CrvArchive& ar) { ar.WriteString(u"abc"); }),
            (Bytes{0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
}

// A length field whose bytes are all 0xFF means that a wider field follows. So 254 is the last
// length in one byte, and 255 moves to 16 bits. There 0xFFFE is left out as well, being what the
// UTF-16 mark itself reads as after its first 0xFF, so 65533 is the last 16-bit length and 65534
// already takes 32 bits.
TEST(ArchiveTest, LengthPrefixWidensAtEachLimit) {
  struct Case {
    size_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {254, {0xFF, 0xFE, 0xFF, 0xFE}},
      {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {65535, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::u16string text = VariedText(c.length);
    const Bytes bytes = Store([&](CrvArchive& ar) { ar.WriteString(text); });
    // Must stop the test on a mismatch, because the comparison below reads as many bytes as the
    // prefix has. For 254 units the size is 4 + 508 = 512.
    ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));
    EXPECT_EQ(bytes, ArchiveString(text));
    EXPECT_EQ(ReadOneString(bytes), text);
  }
}

// Accepted input is wider than what the archive writes: 8-bit text, and lengths in a larger field
// than they need, such as 3 in 32 bits. ReadOneString also confirms that each form is consumed to
// its last byte.
TEST(ArchiveTest, ReaderTakesEveryPrefixForm) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::u16string text;
  };
  const Bytes abc8 = {0x61, 0x62, 0x63};
  const Bytes abc16 = {0x61, 0x00, 0x62, 0x00, 0x63, 0x00};
  const Case cases[] = {
      {"8-bit, 8-bit length", Concat({{0x03}, abc8}), u"abc"},
      {"8-bit, 16-bit length", Concat({{0xFF, 0x03, 0x00}, abc8}), u"abc"},
      {"8-bit, 32-bit length", Concat({{0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}, abc8}),
       u"abc"},
      {"8-bit, empty", {0x00}, u""},
      {"UTF-16, 16-bit length", Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x03, 0x00}, abc16}),
       u"abc"},
      {"UTF-16, 32-bit length",
       Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}, abc16}),
       u"abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadOneString(c.bytes), c.text);
  }
}

TEST(ArchiveTest, TextIsCutAtItsFirstNul) {
  // The explicit 5 keeps the units behind the NUL. Built from the literal alone, the string would
  // end at "ab" and there would be nothing to cut.
  const Bytes wide =
      Concat({ArchiveString(std::u16string(u"ab\0cd", 5)), ArchiveInt32(7)});
  const Bytes narrow = Concat({{0x05, 'a', 'b', 0x00, 'c', 'd'}, ArchiveInt32(7)});
  for (const Bytes& bytes : {wide, narrow}) {
    CrvMemoryDevice device(bytes);
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    EXPECT_EQ(archive.ReadString(), u"ab");
    EXPECT_EQ(archive.ReadInt32(), 7);  // the whole stored string was consumed
  }
}

// Short texts are read whole from the buffer when it holds them, and through
// the device otherwise: either way the text ends at its first U+0000, in
// whichever of its units it lies, and the whole stored string is consumed.
TEST(ArchiveTest, ShortTextsAreCutAtTheirFirstNulWhereverTheBufferEnds) {
  // No text here is this long, so the value cannot be mistaken for the index of a unit.
  constexpr size_t kNone = SIZE_MAX;
  for (const size_t length : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5},
                              size_t{8}, size_t{9}, size_t{254}}) {
    // The last value of nul stands for a text without a NUL. Length 4 runs through 0 to 3 with the
    // NUL at that unit, then 4 with none; length 0 has the one pass without. For long texts only
    // the first ten positions are tried.
    for (size_t nul = 0; nul <= std::min<size_t>(length, 10); ++nul) {
      std::u16string stored = VariedText(length);
      const size_t at = nul == std::min<size_t>(length, 10) ? kNone : nul;
      if (at != kNone) stored[at] = u'\0';
      const std::u16string expected = at == kNone ? stored : stored.substr(0, at);
      // Leading bytes put the string at the start of the buffer, across its
      // end, and just past it.
      for (const size_t lead :
           {size_t{0}, CrvArchive::kBufferSize - 5, CrvArchive::kBufferSize - 4,
            CrvArchive::kBufferSize - 1, CrvArchive::kBufferSize + 3}) {
        SCOPED_TRACE("length " + std::to_string(length) + ", nul at " +
                     std::to_string(nul) + ", after " + std::to_string(lead) + " bytes");
        const Bytes bytes =
            Concat({Bytes(lead, 0x5A), ArchiveString(stored), ArchiveInt32(7)});
        CrvMemoryDevice device(bytes);
        CrvArchive archive(device, CrvArchive::Mode::kLoad);
        for (size_t i = 0; i < lead; ++i) archive.ReadByte();
        // Old content shows that ReadString replaces the text instead of appending to it, also
        // when the result is empty.
        std::u16string text = u"left over from an earlier read";
        archive.ReadString(text);
        ASSERT_EQ(text, expected);
        ASSERT_EQ(archive.ReadInt32(), 7);
      }
    }
  }
}

// The stored length of 8-bit text counts bytes, not decoded units: the 932 case has length 5 and
// gives four units. In it a lead byte before a space becomes U+FFFD while the space itself is
// kept.
TEST(ArchiveTest, EightBitTextIsDecodedWithTheAnsiCodePageUnderEveryLocale) {
  struct Case {
    int32_t codePage;
    Bytes bytes;
    std::u16string text;
  };
  const Case cases[] = {
      // 0x81 is unassigned in Windows-1252 and stays the control character.
      {1252, {0x05, 'A', 0x80, 0x81, 0xE9, 0x9F}, u"A\u20AC\u0081\u00E9\u0178"},
      // Bytes that would be UTF-8 are 1252 text all the same.
      {1252,
       {0x08, 'a', 0xC3, 0xA9, 0x80, 0xFF, 'b', 0xE2, 0x82},
       u"a\u00C3\u00A9\u20AC\u00FFb\u00E2\u201A"},
      {1251, {0x04, 0xCF, 0xF3, 0xF1, 0xEA}, u"\u041F\u0443\u0441\u043A"},
      // A pair, a lead byte before a space, a lead byte cut by the end.
      {932, {0x05, 0x82, 0xA0, 0x81, ' ', 0x82}, u"\u3042\uFFFD \uFFFD"},
  };
  for (const char* name : rvtest::kHostLocales) {
    ScopedLocale locale(name);
    if (!locale.Active()) GTEST_SKIP() << "no " << name << " locale";
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << name << ", code page " << c.codePage);
      // Set inside the locale's scope, so each pair of locale and code page is tried. The expected
      // text depends on the code page alone.
      ScopedCodePage codePage(c.codePage);
      EXPECT_EQ(ReadOneString(c.bytes), c.text);
    }
  }
}

TEST(ArchiveTest, TruncatedFieldsFailAtTheirOffset) {
  enum class Field { kInt32, kByte, kString };
  struct Case {
    const char* name;
    Field field;
    Bytes tail;  // after a complete leading int32
    uint64_t offset;
  };
  // The offset is where the incomplete part begins, not where the data ends or where the string
  // started. In "UTF-16 text" the mark is at 4 to 6 and the length 3 at 7, so the text starts at 8
  // and needs 6 bytes where 5 are left: offset 8.
  const Case cases[] = {
      {"int32", Field::kInt32, {0x01, 0x02, 0x03}, 4},
      {"byte", Field::kByte, {}, 4},
      {"string prefix", Field::kString, {}, 4},
      {"string tag", Field::kString, {0xFF, 0xFE}, 5},
      {"UTF-16 length byte", Field::kString, {0xFF, 0xFE, 0xFF}, 7},
      {"UTF-16 16-bit length", Field::kString, {0xFF, 0xFE, 0xFF, 0xFF, 0x03}, 8},
      {"UTF-16 32-bit length",
       Field::kString,
       {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03},
       10},
      {"UTF-16 text",
       Field::kString,
       {0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63},
       8},
      {"8-bit 16-bit length", Field::kString, {0xFF, 0x03}, 5},
      {"8-bit text", Field::kString, {0x05, 'a', 'b'}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrvMemoryDevice device(Concat({ArchiveInt32(1), c.tail}), "cat.rvp");
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    // Moves the archive off zero, so an offset counted from the start of the field would not
    // match.
    ASSERT_EQ(archive.ReadInt32(), 1);
    try {
      switch (c.field) {
        case Field::kInt32:
          archive.ReadInt32();
          break;
        case Field::kByte:
          archive.ReadByte();
          break;
        case Field::kString:
          archive.ReadString();
          break;
      }
      // Does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no exception";
    } catch (const CrvArchiveException& e) {
      EXPECT_EQ(e.GetKind(), Kind::kEndOfFile);
      EXPECT_EQ(e.GetOffset(), c.offset);
      EXPECT_EQ(e.GetFile(), "cat.rvp");
    }
  }
}

TEST(ArchiveTest, EndOfFileMessageNamesFileOffsetAndShortfall) {
  // 14 bytes in all: the three integers take 12, and the fourth read finds 2 of the 4 it needs.
  CrvMemoryDevice device(
      Concat({ArchiveInt32(5), ArchiveInt32(6), ArchiveInt32(7), {1, 2}}), "Images.rvp");
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  for (int i = 0; i < 3; ++i) archive.ReadInt32();
  try {
    archive.ReadInt32();
    FAIL() << "no exception";
  } catch (const CrvArchiveException& e) {
    EXPECT_STREQ(e.what(),
                 "unexpected end of data in 'Images.rvp' at byte offset 12: "
                 "4 bytes needed, 2 left");
  }
}

TEST(ArchiveTest, HugeLengthWithFewBytesBehindIsEndOfFileNotAllocation) {
  struct Case {
    const char* name;
    Bytes prefix;
  };
  // UTF-16 lengths must be doubled without wrapping: 0xFFFFFFFF units are 0x1FFFFFFFE bytes, more
  // than 32 bits hold. In the last case 3 units need 6 bytes and 4 are left, so comparing the bare
  // count with the bytes left would let it through.
  const Case cases[] = {
      {"UTF-16 0x7FFFFFFF", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"UTF-16 0xFFFFFFFF", {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"8-bit 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"UTF-16 twice the bytes left", {0xFF, 0xFE, 0xFF, 0x03}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrvMemoryDevice device(Concat({c.prefix, {0x61, 0x00, 0x62, 0x00}}));
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    try {
      archive.ReadString();
      ADD_FAILURE() << "no exception";
    } catch (const CrvArchiveException& e) {
      EXPECT_EQ(e.GetKind(), Kind::kEndOfFile);
      // The prefix itself is complete, so the failure lies at the first byte of the text.
      EXPECT_EQ(e.GetOffset(), c.prefix.size());
    }
  }
}

TEST(ArchiveTest, DataLargerThanTheBufferRoundTripsThroughIt) {
  // Over six buffers of bytes, and the odd 17 units keep the text from being a whole number of
  // buffers.
  const std::u16string big = VariedText(3 * CrvArchive::kBufferSize + 17);
  CountingDevice out;
  {
    CrvArchive archive(out, CrvArchive::Mode::kStore);
    for (int32_t i = 0; i < 3000; ++i) archive.WriteInt32(i * 31);
    archive.WriteString(big);
    archive.WriteByte(0x5A);
    archive.WriteString(u"tail");
    archive.Close();
    archive.Close();  // a second close writes nothing more
  }
  const Bytes expected = Concat({[] {
                                   Bytes ints;
                                   for (int32_t i = 0; i < 3000; ++i) {
                                     const Bytes one = ArchiveInt32(i * 31);
                                     ints.insert(ints.end(), one.begin(), one.end());
                                   }
                                   return ints;
                                 }(),
                                 ArchiveString(big),
                                 {0x5A},
                                 ArchiveString(u"tail")});
  ASSERT_EQ(out.GetBytes(), expected);
  // Small values reach the device in buffer-sized blocks, not one by one.
  EXPECT_LT(out.writes.size(), 10u);
  // The first block is full although the integers arrive 4 bytes at a time.
  EXPECT_EQ(out.writes.front(), CrvArchive::kBufferSize);

  CountingDevice in(expected);
  CrvArchive archive(in, CrvArchive::Mode::kLoad);
  for (int32_t i = 0; i < 3000; ++i) ASSERT_EQ(archive.ReadInt32(), i * 31);
  // Both counters are checked before the long string is read, so they describe the integer reads
  // alone: 12000 bytes in at most three device calls.
  EXPECT_LE(in.reads, 3);
  EXPECT_EQ(in.largestRequest, CrvArchive::kBufferSize);
  EXPECT_EQ(archive.ReadString(), big);
  EXPECT_EQ(archive.ReadByte(), 0x5A);
  EXPECT_EQ(archive.ReadString(), u"tail");
  EXPECT_EQ(archive.GetRemaining(), 0u);
}

// The inner scope destroys the archive without Close. Its destructor drops the 22 pending bytes (4
// for the integer, 18 for the string) instead of writing them, so a save that is abandoned halfway
// does not flush its rest.
TEST(ArchiveTest, OnlyCloseWritesOutTheBuffer) {
  CountingDevice device;
  {
    CrvArchive archive(device, CrvArchive::Mode::kStore);
    archive.WriteInt32(1);
    archive.WriteString(u"pending");
  }
  EXPECT_TRUE(device.writes.empty());
  EXPECT_TRUE(device.GetBytes().empty());
}

TEST(ArchiveTest, WrongDirectionIsRejected) {
  CrvMemoryDevice loadDevice(ArchiveInt32(1));
  CrvArchive loading(loadDevice, CrvArchive::Mode::kLoad);
  CrvMemoryDevice storeDevice;
  CrvArchive storing(storeDevice, CrvArchive::Mode::kStore);
  EXPECT_TRUE(loading.IsLoading() && !loading.IsStoring());
  EXPECT_TRUE(storing.IsStoring() && !storing.IsLoading());

  // The lambdas hold references to the two archives, so all rejected calls hit the same pair and
  // the checks after the loop cover their combined effect.
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"WriteInt32", [&] { loading.WriteInt32(1); }},
      {"WriteByte", [&] { loading.WriteByte(1); }},
      {"WriteString", [&] { loading.WriteString(u"x"); }},
      {"ReadInt32", [&] { storing.ReadInt32(); }},
      {"ReadByte", [&] { storing.ReadByte(); }},
      {"ReadString", [&] { storing.ReadString(); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const CrvArchiveException& e) {
      EXPECT_EQ(e.GetKind(), Kind::kWrongDirection);
    }
  }
  // Nothing was consumed or produced by the rejected calls.
  EXPECT_EQ(loading.ReadInt32(), 1);
  // Close would write out anything a rejected read had left in the buffer, so the device is looked
  // at only afterwards.
  storing.Close();
  EXPECT_TRUE(storeDevice.GetBytes().empty());
}

}  // namespace
