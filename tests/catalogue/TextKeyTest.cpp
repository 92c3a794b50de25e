// The index hash must see every code unit of a key, at every length: one it
// skipped would put all keys that differ there on one probe run.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "catalogue/TextKey.h"

namespace {

using NrvCore::internal::HashText;
using NrvCore::internal::SameText;
using NrvCore::internal::TextBefore;

TEST(TextKeyTest, EveryUnitAndTheLengthChangeTheHash) {
  // Past 64 units too: keys of up to 128 bytes and longer ones are hashed
  // in different ways.
  for (size_t length = 0; length <= 72; ++length) {
    const std::u16string base(length, u'a');
    const size_t hash = HashText(base);
    for (size_t at = 0; at < length; ++at) {
      for (char16_t other : {u'b', u'\u0161', u'\uFFFF', u'\0'}) {
        std::u16string changed = base;
        changed[at] = other;
        EXPECT_NE(HashText(changed), hash) << "length " << length << " unit " << at;
      }
    }
    // Keys that are prefixes of one another.
    EXPECT_NE(HashText(base + u'a'), hash) << "length " << length;
  }
}

TEST(TextKeyTest, SlotBitsSpreadOverSimilarKeys) {
  // Keys as a project names them: a word and a number. The low bits pick
  // the home slot; too few distinct values would mean long probe runs.
  std::set<size_t> lowBits;
  for (int i = 0; i < 4096; ++i) {
    const std::u16string key = u"Pump " + std::u16string(1, char16_t(u'0' + i % 10)) +
                               std::u16string(1, char16_t(u'A' + i / 10 % 26)) +
                               std::u16string(1, char16_t(u'a' + i / 260));
    lowBits.insert(HashText(key) & 0xFFF);
  }
  // 4096 keys thrown into 4096 slots fill about 63 % of them.
  EXPECT_GT(lowBits.size(), 2400u);
}

// Screen texts of 15 to 80 units that differ in a number at their start,
// middle or end. Both ends of the hash must spread: a string dictionary
// takes its home slot from the top bits of the hash folded to 32 bits.
TEST(TextKeyTest, SlotBitsSpreadOverScreenTexts) {
  const std::u16string head = u"Feed pump ";
  const std::u16string tail = u" pressure above the upper limit";
  const auto number = [](int i) {
    std::u16string text;
    for (int rest = i; rest > 0 || text.empty(); rest /= 10) {
      text.insert(text.begin(), static_cast<char16_t>(u'0' + rest % 10));
    }
    return text;
  };
  struct Shape {
    const char* name;
    std::u16string (*make)(const std::u16string&, const std::u16string&,
                           const std::u16string&);
  };
  const Shape shapes[] = {
      {"number last", [](const std::u16string& h, const std::u16string& t,
                         const std::u16string& n) { return h + t + n; }},
      {"number first", [](const std::u16string& h, const std::u16string& t,
                          const std::u16string& n) { return n + h + t; }},
      {"number inside", [](const std::u16string& h, const std::u16string& t,
                           const std::u16string& n) { return h + n + t; }},
      {"long", [](const std::u16string& h, const std::u16string& t,
                  const std::u16string& n) { return h + t + n + t; }},
      {"short", [](const std::u16string& h, const std::u16string&,
                   const std::u16string& n) { return h + n + u" on"; }},
  };
  for (const Shape& shape : shapes) {
    std::set<size_t> lowBits;
    std::set<uint32_t> slotBits;
    for (int i = 0; i < 4096; ++i) {
      const size_t hash = HashText(shape.make(head, tail, number(i)));
      lowBits.insert(hash & 0xFFF);
      const auto folded =
          static_cast<uint32_t>(hash ^ (static_cast<uint64_t>(hash) >> 32));
      slotBits.insert(folded >> 20);
    }
    // 4096 keys thrown into 4096 slots fill about 63 % of them.
    EXPECT_GT(lowBits.size(), 2400u) << shape.name;
    EXPECT_GT(slotBits.size(), 2400u) << shape.name;
  }
}

// Equality at every length, short and past the inline words: a unit changed
// anywhere, or one more unit, makes texts differ.
TEST(TextKeyTest, SameTextSeesEveryUnitAtEveryLength) {
  for (size_t length = 0; length <= 48; ++length) {
    std::u16string base;
    for (size_t i = 0; i < length; ++i) base += static_cast<char16_t>(u'a' + i % 26);
    const std::u16string copy = base;  // another buffer
    EXPECT_TRUE(SameText(base, copy)) << "length " << length;
    EXPECT_FALSE(SameText(base, base + u'a')) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      for (char16_t other : {u'\0', u'\u0161', u'\uFFFF'}) {
        std::u16string changed = base;
        changed[at] = other;
        EXPECT_FALSE(SameText(changed, base)) << "length " << length << " unit " << at;
      }
    }
  }
}

// Order as std::u16string_view orders: units compared as unsigned numbers,
// a prefix first, with the first difference anywhere in or past the blocks
// of eight and four units compared at once.
TEST(TextKeyTest, TextBeforeOrdersAsTheUnitsDo) {
  for (size_t length = 0; length <= 40; ++length) {
    std::u16string base;
    for (size_t i = 0; i < length; ++i) base += static_cast<char16_t>(u'b' + i % 20);
    EXPECT_FALSE(TextBefore(base, base)) << "length " << length;
    EXPECT_TRUE(TextBefore(base, base + u'\0')) << "length " << length;
    EXPECT_FALSE(TextBefore(base + u'\0', base)) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      for (char16_t other : {u'\0', u'a', u'c', u'\u0161', char16_t{0xD800}, u'\uFFFF'}) {
        std::u16string changed = base;
        changed[at] = other;
        const std::u16string_view a = changed;
        const std::u16string_view b = base;
        EXPECT_EQ(TextBefore(a, b), a < b) << "length " << length << " unit " << at;
        EXPECT_EQ(TextBefore(b, a), b < a) << "length " << length << " unit " << at;
        // The shorter side ends before the difference.
        EXPECT_EQ(TextBefore(a, b.substr(0, at)), a < b.substr(0, at))
            << length << " " << at;
      }
    }
  }
}

}  // namespace
