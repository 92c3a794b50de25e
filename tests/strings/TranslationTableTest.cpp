#include "strings/TranslationTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "strings/StringKey.h"

namespace {

using NrvResource::internal::TranslationTable;
using Ref = TranslationTable::Ref;

std::vector<std::u16string> SourcesInOrder(TranslationTable& table) {
  std::vector<std::u16string> sources;
  table.ForEachInOrder([&](Ref ref) { sources.emplace_back(table.Source(ref)); });
  return sources;
}

std::u16string Text(int n) {
  return u"text " + std::u16string(1, char16_t(u'A' + n % 26)) +
         std::u16string(static_cast<size_t>(n / 26), u'z');
}

TEST(TranslationTableTest, LoadOutOfOrderKeepsTheFirstOfEachSourceInOrder) {
  TranslationTable table;
  table.Append(u"b", u"first b");
  table.Append(u"a", u"first a");
  table.Append(u"b", u"second b");
  table.Append(u"", u"");
  table.Append(u"a", u"second a");
  table.FinishLoad();

  EXPECT_EQ(table.Size(), 3u);
  EXPECT_EQ(SourcesInOrder(table), (std::vector<std::u16string>{u"", u"a", u"b"}));
  EXPECT_EQ(table.Translation(table.Find(u"a")), u"first a");
  EXPECT_EQ(table.Translation(table.Find(u"b")), u"first b");
  EXPECT_EQ(table.Find(u"c"), TranslationTable::kNone);
}

TEST(TranslationTableTest, AnItemOnceMadeHoldsTheTranslation) {
  TranslationTable table;
  const Ref ref = table.Append(u"Pump on", u"Pumpe an");
  TranslationTable::Item* item = table.Materialise(ref);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(table.Materialise(ref), item);
  EXPECT_EQ(item->GetSource(), u"Pump on");
  item->SetTranslationText(u"Pumpe ein");
  EXPECT_EQ(table.Translation(table.Find(u"Pump on")), u"Pumpe ein");
}

// Removing most entries rewrites the buffer; items, lookups, translations
// and order must come through it, checked against a std::map.
TEST(TranslationTableTest, RandomEditsAgreeWithAnOrderedMap) {
  TranslationTable table;
  std::map<std::u16string, std::u16string> model;
  std::map<std::u16string, TranslationTable::Item*> items;
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const std::u16string source = Text(static_cast<int>(random() % 1000));
    const Ref ref = table.Find(source);
    ASSERT_EQ(ref == TranslationTable::kNone, model.count(source) == 0) << round;
    switch (random() % 4) {
      case 0:
      case 1:
        if (ref == TranslationTable::kNone) {
          const std::u16string translation = source + u" translated";
          const Ref added = table.Append(source, translation);
          model[source] = translation;
          if (round % 3 == 0) items[source] = table.Materialise(added);
        }
        break;
      case 2:
        if (ref != TranslationTable::kNone) {
          table.Remove(ref);
          model.erase(source);
          items.erase(source);
        }
        break;
      default:
        if (ref != TranslationTable::kNone) {
          EXPECT_EQ(table.Translation(ref), model[source]);
          TranslationTable::Item* item = table.Materialise(ref);
          item->SetTranslationText(u"changed " + Text(round));
          model[source] = item->GetTranslation();
          items[source] = item;
        }
    }
    if (round % 5000 == 4999) {
      std::vector<std::u16string> expected;
      for (const auto& entry : model) expected.push_back(entry.first);
      ASSERT_EQ(SourcesInOrder(table), expected);
    }
  }
  ASSERT_EQ(table.Size(), model.size());
  for (const auto& [source, translation] : model) {
    const Ref ref = table.Find(source);
    ASSERT_NE(ref, TranslationTable::kNone);
    EXPECT_EQ(table.Translation(ref), translation);
  }
  // Items made before any compaction are still the entries' items.
  for (const auto& [source, item] : items) {
    EXPECT_EQ(table.Materialise(table.Find(source)), item);
    EXPECT_EQ(item->GetSource(), source);
  }
}

// A load starts from a small reservation and grows with the part of the
// file read; its index slots are filled behind the appends. Each reload
// goes into the memory the one before kept (the second load outgrows it, the
// third fits in), and holds its own entries alone, the first of a source
// winning.
TEST(TranslationTableTest, LoadsAndReloadsIntoKeptMemoryFindEveryEntry) {
  TranslationTable table;
  table.Materialise(table.Append(u"before", u"gone"));
  for (const int count : {5, 3000, 700}) {
    SCOPED_TRACE(count);
    table.ClearForReload();
    constexpr uint64_t kRecordBytes = 40;
    uint64_t left = kRecordBytes * static_cast<uint64_t>(count);
    table.BeginLoad(left, count);
    std::map<std::u16string, std::u16string> model;
    for (int i = 0; i < count; ++i) {
      // Out of order, and every tenth record repeats the one before.
      const int n = (i % 10 == 9 ? i - 1 : i) * 13 % count;
      const std::u16string source = Text(n);
      const std::u16string translation = source + u" #" + Text(i);
      left -= kRecordBytes;
      table.AppendLoaded(source, translation, left);
      model.emplace(source, translation);
    }
    table.FinishLoad();
    EXPECT_TRUE(table.ReadyForLookups());
    ASSERT_EQ(table.Size(), model.size());
    std::vector<std::u16string> sources;
    for (const auto& [source, translation] : model) {
      sources.push_back(source);
      std::u16string_view found;
      ASSERT_TRUE(table.LookUp(source, found));
      EXPECT_EQ(found, translation);
    }
    EXPECT_EQ(SourcesInOrder(table), sources);
    EXPECT_EQ(table.Find(u"before"), TranslationTable::kNone);
  }
}

TEST(TranslationTableTest, ClearForgetsEverything) {
  TranslationTable table;
  table.Materialise(table.Append(u"x", u"y"));
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Find(u"x"), TranslationTable::kNone);
  EXPECT_TRUE(SourcesInOrder(table).empty());
  table.Append(u"x", u"z");
  EXPECT_EQ(table.Translation(table.Find(u"x")), u"z");
}

// The key of a text ends at its first U+0000 wherever that lies, in a full
// block of eight units or in the rest, and is trimmed at both ends.
TEST(StringKeyTest, TheKeyEndsAtTheFirstNullAndIsTrimmed) {
  using NrvResource::internal::StringKeyView;
  for (size_t length = 0; length <= 40; ++length) {
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(u'a' + i % 26);
    EXPECT_EQ(StringKeyView(text), std::u16string_view(text)) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      std::u16string cut = text;
      cut[at] = u'\0';
      if (at + 1 < length) cut[at + 1] = u'\0';
      EXPECT_EQ(StringKeyView(cut), std::u16string_view(text).substr(0, at))
          << "length " << length << " null at " << at;
    }
  }
  EXPECT_EQ(StringKeyView(u" \t Pump on\u3000 "), u"Pump on");
  EXPECT_EQ(StringKeyView(std::u16string(u"  Pump\0 x ", 11)), u"Pump");
  EXPECT_EQ(StringKeyView(u"\u00A0\u0085"), u"");
  EXPECT_EQ(StringKeyView(u"\u0084x\u0021"), u"\u0084x\u0021");
}

}  // namespace
