/*
 * Applies the same edits to a RecordMap and to a std::map that serves as the model, and compares
 * the two after every step. A sequence is a list of steps run in order on one pair, so each step
 * starts from what the last one left behind. Edits check the map's direct answer at once; the full
 * comparison then covers count, positions, lookups and the ordered walk. Records are told apart by
 * ids that are not used twice within a pair, which shows whether a record was kept, moved or
 * replaced. A second, smaller test covers the lookup by file name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/RecordMap.h"

namespace {

using NrvCore::internal::RecordMap;

// The record keeps the id it was made with, so that a rekeyed record is
// recognised as the same object.
struct Record {
  int id;
  std::u16string fileName;
  std::u16string GetFileName() const { return fileName; }
};

// What the map must show: its keys in code unit order, each with the id of
// the record stored under it.
using Model = std::map<std::u16string, int>;

// Keeps a map and its model in step. The methods use ASSERT, which only leaves the method it
// stands in, so whoever runs a step has to ask for fatal failures afterwards.
class MapAndModel {
 public:
  // Asks the model and not the map, so that the choice of the next edit does not depend on the
  // code under test.
  bool Has(const std::u16string& key) const { return m_model.count(key) != 0; }

  void Insert(const std::u16string& key) {
    // The id is used up even if the key is taken. Inserting d, b, f, b gives the second b the id 4
    // while the model keeps 2, so a map that replaced the record would be found out.
    const int id = m_nextId++;
    const bool inserted = m_map.Insert(key, std::make_unique<Record>(Record{id, key}));
    // Has must be asked before the model gets the key; afterwards it would be true in either case.
    ASSERT_EQ(inserted, !Has(key)) << Text(key);
    if (inserted) m_model.emplace(key, id);
  }
  // Removes by Take or by Erase; the key may be absent. Take must then return null, and Erase must
  // leave the map as it was, which the later comparison shows.
  void Remove(const std::u16string& key, bool take) {
    const auto at = m_model.find(key);
    if (take) {
      std::unique_ptr<Record> taken = m_map.Take(key);
      ASSERT_EQ(taken == nullptr, at == m_model.end()) << Text(key);
      if (taken) {
        EXPECT_EQ(taken->id, at->second);
      }
    } else {
      m_map.Erase(key);
    }
    if (at != m_model.end()) m_model.erase(at);
  }
  // REQUIRES (as of the map): oldKey held, newKey free.
  void Rekey(const std::u16string& oldKey, const std::u16string& newKey) {
    const auto at = m_model.find(oldKey);
    ASSERT_TRUE(at != m_model.end() && !Has(newKey));
    // The id is copied out first because the erase below invalidates the iterator. The new key
    // gets the same id, so the map has to move the record and not make another.
    const int id = at->second;
    m_map.Rekey(oldKey, newKey);
    m_model.erase(at);
    m_model.emplace(newKey, id);
  }
  // Empties the map and inserts the model's keys in order, as a load does;
  // a catalogue's reload keeps the map's memory for them.
  void Reload(bool keepMemory = false) {
    if (keepMemory) {
      m_map.ClearForReload();
    } else {
      m_map.Clear();
    }
    for (auto& [key, id] : m_model) {
      // Every record gets a new id, written into the model through the reference. A record
      // surviving from before the reload would have the right key but the wrong id.
      id = m_nextId++;
      ASSERT_TRUE(m_map.Insert(key, std::make_unique<Record>(Record{id, key})));
    }
    // ClearForReload and FinishLoad form a pair around the inserts; the plain Clear needs no
    // closing call.
    if (keepMemory) m_map.FinishLoad();
  }
  void Find(const std::u16string& key) const {
    const auto at = m_model.find(key);
    const Record* found = m_map.Find(key);
    // Ids start at 1, so -1 can stand for "not found" on both sides and one comparison covers
    // presence and identity.
    ASSERT_EQ(found == nullptr ? -1 : found->id, at == m_model.end() ? -1 : at->second)
        << Text(key);
  }

  // The first and the last position against the model.
  void ExpectEnds() const {
    // An empty model has no ends to compare, and its last position would come out as -1.
    if (m_model.empty()) return;
    const Record* first = m_map.At(0);
    const Record* last = m_map.At(static_cast<int32_t>(m_model.size()) - 1);
    ASSERT_TRUE(first != nullptr && first->id == m_model.begin()->second);
    ASSERT_TRUE(last != nullptr && last->id == m_model.rbegin()->second);
  }

  // Every position, every key and the walk against the model.
  void ExpectAgrees(const std::string& where) const {
    ASSERT_EQ(m_map.Count(), static_cast<int32_t>(m_model.size())) << where;
    int32_t index = 0;
    for (const auto& [key, id] : m_model) {
      const Record* at = m_map.At(index);
      ASSERT_TRUE(at != nullptr && at->id == id) << where << ", index " << index;
      ++index;
    }
    // Backwards: no position is the one after the last asked, so each is
    // found afresh.
    for (auto entry = m_model.rbegin(); entry != m_model.rend(); ++entry) {
      // The forward loop left index at the count, so decrementing first visits count - 1 down to
      // 0.
      const Record* at = m_map.At(--index);
      ASSERT_TRUE(at != nullptr && at->id == entry->second)
          << where << ", index " << index;
    }
    // The backward loop ended at 0, so the count is set again. One position before the first and
    // one past the last must both give null, also in an empty map, where they are -1 and 0.
    index = static_cast<int32_t>(m_model.size());
    EXPECT_EQ(m_map.At(-1), nullptr) << where;
    EXPECT_EQ(m_map.At(index), nullptr) << where;
    for (const auto& [key, id] : m_model) {
      const Record* found = m_map.Find(key);
      ASSERT_TRUE(found != nullptr && found->id == id) << where << ", " << Text(key);
    }
    auto next = m_model.begin();
    bool inOrder = true;
    m_map.ForEachInOrder([&](std::u16string_view key, const Record& record) {
      // Once false, inOrder stays false. The checks against the end keep next valid should the map
      // walk over more entries than the model has.
      inOrder = inOrder && next != m_model.end() && key == next->first &&
                record.id == next->second;
      if (next != m_model.end()) ++next;
    });
    // Reaching the end of the model shows that the walk did not stop short.
    EXPECT_TRUE(inOrder && next == m_model.end()) << where;
  }

  // Returns copies, so a caller can edit the map and the model while going through them.
  std::vector<std::u16string> Keys() const {
    std::vector<std::u16string> keys;
    for (const auto& [key, id] : m_model) keys.push_back(key);
    return keys;
  }

 private:
  // Narrows a key for failure messages and cuts it at 40 units, as some keys here have 70000.
  // Units outside ASCII do not survive this, so the result is not for comparing.
  static std::string Text(const std::u16string& key) {
    return std::string(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min<size_t>(key.size(), 40)));
  }

  RecordMap<Record> m_map;
  Model m_model;
  int m_nextId = 1;
};

// The number is not padded, so key order is not number order: "key10" sorts before "key2".
std::u16string Key(int n) {
  std::u16string key = u"key";
  for (char c : std::to_string(n)) key += static_cast<char16_t>(c);
  return key;
}

// One step of a sequence; the map is checked against the model after each.
// Steps of many edits also look at one position after every edit, so that
// positions are asked between changes as a host asks them.
struct Step {
  std::string what;
  std::function<void(MapAndModel&)> run;
};

struct Sequence {
  std::string name;
  std::vector<Step> steps;
};

// Inserts the keys from "from" up to but not including "to". They are sorted as text first, so
// that an empty map gets them in ascending order, as a load does. In a filled map they may fall
// between others: "key3000" goes between "key300" and "key301".
Step InOrder(int from, int to) {
  return {"keys " + std::to_string(from) + ".." + std::to_string(to) + " in order",
          [from, to](MapAndModel& both) {
            std::vector<std::u16string> keys;
            for (int n = from; n < to; ++n) keys.push_back(Key(n));
            std::sort(keys.begin(), keys.end());
            for (const std::u16string& key : keys) both.Insert(key);
          }};
}

Step RandomEdits(int edits, int keyRange, unsigned seed) {
  return {
      std::to_string(edits) + " random edits over " + std::to_string(keyRange) + " keys",
      [=](MapAndModel& both) {
        // The seed is fixed and the numbers are reduced with %, not with a library distribution,
        // so a failing run repeats exactly.
        std::mt19937 random(seed);
        for (int e = 0; e < edits; ++e) {
          const std::u16string key = Key(static_cast<int>(random() % keyRange));
          const unsigned kind = random() % 4;
          // Kind 0 renames a held key, unless the new name is taken, which includes its own; then
          // nothing is edited. With an absent key it falls through to an insert.
          if (kind == 0 && both.Has(key)) {
            const std::u16string renamed = Key(static_cast<int>(random() % keyRange));
            if (!both.Has(renamed)) both.Rekey(key, renamed);
          } else if (kind == 1 || !both.Has(key)) {
            // Kind 1 also comes here with a key that is held, which tests that a duplicate is
            // refused.
            both.Insert(key);
          } else {
            // Kinds 2 and 3 remain, and the key is held: 2 takes the record out, 3 erases it.
            both.Remove(key, /*take=*/kind == 2);
          }
          // Positions and lookups between edits: positions are recounted
          // lazily, so they must be right at any moment.
          both.ExpectEnds();
          both.Find(key);
          both.Find(Key(static_cast<int>(random() % keyRange)));
        }
      }};
}

// Removes the keys at positions 0, stride, 2 * stride and so on, counted before the first removal.
// Of 3000 keys, stride 3 leaves 2000 and stride 2 then leaves 1000; stride 1 empties the map.
Step RemoveEvery(int stride, bool take) {
  return {"every " + std::to_string(stride) + ". key removed", [=](MapAndModel& both) {
            const std::vector<std::u16string> keys = both.Keys();
            for (size_t i = 0; i < keys.size(); i += static_cast<size_t>(stride)) {
              both.Remove(keys[i], take);
            }
          }};
}

Step Do(std::string what, std::function<void(MapAndModel&)> run) {
  return {std::move(what), std::move(run)};
}

TEST(RecordMap, PositionsAndLookupsFollowEverySequenceOfEdits) {
  const std::u16string longKey(70000, u'm');  // more than one arena chunk
  const std::vector<Sequence> sequences = {
      {"small edits",
       {Do("adds out of order, a taken key refused",
           [](MapAndModel& both) {
             for (const char16_t* key : {u"d", u"b", u"f", u"b", u"a", u""})
               both.Insert(key);
           }),
        Do("a rename that keeps its position",
           [](MapAndModel& both) { both.Rekey(u"d", u"e"); }),
        Do("renames that change position",
           [](MapAndModel& both) {
             // The keys are now ab, b, c, f and z, so the next step's removals of ab and z hit the
             // first and the last.
             both.Rekey(u"e", u"z");
             both.Rekey(u"a", u"c");
             both.Rekey(u"", u"ab");
           }),
        Do("removals of the first, the last and an absent key",
           [](MapAndModel& both) {
             both.Remove(u"ab", true);
             both.Remove(u"z", false);
             both.Remove(u"q", true);
             both.Remove(u"q", false);
           }),
        Do("a prefix sorts first; units compare unsigned",
           [](MapAndModel& both) {
             // As signed numbers 0xFFFF would be -1 and sort before 0x0001; here "b\xFFFF" must
             // come after "bb". The lone surrogate is a key like any other, since keys are
             // compared by unit and need not be valid UTF-16.
             for (const char16_t* key : {u"b\xFFFF", u"b\x0001", u"bb", u"B", u"\xD800"})
               both.Insert(key);
           }),
        Do("reload", [](MapAndModel& both) { both.Reload(); }),
        Do("emptied and filled again",
           [](MapAndModel& both) {
             for (const std::u16string& key : both.Keys()) both.Remove(key, false);
             both.Insert(u"x");
           })}},
      {"loads of many blocks, then removals that merge them",
       {InOrder(0, 3000), RemoveEvery(3, true), RemoveEvery(2, false),
        InOrder(3000, 3500), Do("reload", [](MapAndModel& both) { both.Reload(); }),
        RemoveEvery(1, false)}},
      {"random adds split blocks, random edits, everything removed",
       {RandomEdits(6000, 4000, 1),
        Do("reload", [](MapAndModel& both) { both.Reload(); }),
        RandomEdits(3000, 4000, 2), RemoveEvery(1, true), RandomEdits(1000, 500, 3)}},
      {"adds before the first key of a full table",
       {InOrder(5000, 6000), Do("keys that sort first, last first",
                                [](MapAndModel& both) {
                                  // "a" sorts before "k", so all of these go ahead of "key5000",
                                  // the first key until then.
                                  for (int n = 999; n >= 0; --n)
                                    both.Insert(u"a" + Key(n));
                                })}},
      {"renames of every key to one that sorts elsewhere",
       {InOrder(0, 1200), Do("each key renamed, the table walked backwards",
                             [](MapAndModel& both) {
                               const std::vector<std::u16string> keys = both.Keys();
                               // Renaming from the last key down moves each from the last position
                               // to the first: "key999" becomes "0key999", and the next one sorts
                               // before it again.
                               for (auto k = keys.rbegin(); k != keys.rend(); ++k)
                                 both.Rekey(*k, u"0" + *k);
                             })}},
      {"most keys removed, so the key text is copied afresh",
       {InOrder(0, 8000), RemoveEvery(1, false), InOrder(0, 10),
        Do("all but a few removed again",
           [](MapAndModel& both) {
             // This key and the ten from the step before are all that stays; 8000 others come and
             // go, half by Take and half by Erase.
             both.Insert(u"zz");
             for (int n = 0; n < 8000; ++n) both.Insert(Key(n) + u"-2");
             for (int n = 0; n < 8000; ++n) both.Remove(Key(n) + u"-2", n % 2 == 0);
           }),
        RandomEdits(500, 50, 4)}},
      {"keys longer than an arena chunk",
       {InOrder(0, 100),
        Do("long keys between short ones",
           [&longKey](MapAndModel& both) {
             both.Insert(longKey);
             both.Insert(u"key5" + longKey);
             // This key is already held from the first step, so the insert must be refused, here
             // with a very long key close by.
             both.Insert(u"key55");
             both.Rekey(longKey, longKey + u"!");
             both.Remove(u"key5" + longKey, true);
           }),
        Do("reload", [](MapAndModel& both) { both.Reload(); })}},
      {"reloads into the memory of the last, bigger and smaller than it",
       {InOrder(0, 20000), Do("reload", [](MapAndModel& both) { both.Reload(true); }),
        InOrder(20000, 50000), Do("bigger", [](MapAndModel& both) { both.Reload(true); }),
        RemoveEvery(3, false), RemoveEvery(2, true),
        Do("smaller", [](MapAndModel& both) { both.Reload(true); }),
        Do("long keys among them",
           [&longKey](MapAndModel& both) {
             // The long keys are added before the reload, so that they too have to go into the
             // memory kept from shorter keys.
             both.Insert(longKey);
             both.Insert(u"key5" + longKey);
             both.Reload(true);
           }),
        RandomEdits(3000, 50000, 5), RemoveEvery(1, false),
        Do("empty", [](MapAndModel& both) { both.Reload(true); }), InOrder(0, 5000),
        Do("after the empty one", [](MapAndModel& both) { both.Reload(true); })}},
  };
  for (const Sequence& sequence : sequences) {
    // Every sequence starts with an empty map; only steps of the same sequence build on each
    // other.
    MapAndModel both;
    for (const Step& step : sequence.steps) {
      step.run(both);
      // Stops at the first step that fails, since map and model may have parted and later messages
      // would mislead.
      if (::testing::Test::HasFatalFailure()) {
        FAIL() << sequence.name << ": " << step.what;
      }
      both.ExpectAgrees(sequence.name + ": after " + step.what);
    }
  }
}

// FindByFileName walks in key order: the first key's record wins.
TEST(RecordMap, FileNameLookupFindsTheFirstInKeyOrder) {
  RecordMap<Record> records;
  records.Insert(u"c", std::make_unique<Record>(Record{1, u"same.png"}));
  records.Insert(u"a", std::make_unique<Record>(Record{2, u"same.png"}));
  records.Insert(u"b", std::make_unique<Record>(Record{3, u"other.png"}));
  ASSERT_NE(records.FindByFileName(u"same.png"), nullptr);
  // The record under "a" wins although "c" was inserted before it, so the order of insertion plays
  // no part.
  EXPECT_EQ(records.FindByFileName(u"same.png")->id, 2);
  EXPECT_EQ(records.FindByFileName(u"none.png"), nullptr);
}

}  // namespace
