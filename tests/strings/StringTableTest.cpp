/*
 * Exercises the project's string table through the manager that the application object hands out,
 * and through the file the table is stored in. Texts go in by AddString and come back by
 * FindString, GetAt or GetStrings, so the tests compare statuses, reference counts, positions and
 * pointers after each change. For the stored form they compare raw bytes, or plant bytes of their
 * own and call Load. Reopen starts again from what is on disk, so changes that must outlive it are
 * saved first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "strings/CrvStringManager.h"
#include "tests/support/HeldFile.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvStringManager;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

class StringTableTest : public rvtest::ProjectTest {
 protected:
  IrvStringManager& Table() { return *App().GetStringManager(); }
  std::string FilePath() const { return PathOf("Resources/string.rvp"); }

  // Gives back only the status. AddString refuses a null item pointer, so a local one is passed
  // and dropped.
  int32_t Add(const std::u16string& text, int32_t fixed) {
    CrvStringItem* item = nullptr;
    return Table().AddString(text, fixed, &item);
  }
  // The text must be in the table and in its stored, trimmed form: FindString gives null for
  // anything else, and the result is dereferenced unchecked.
  int32_t CountOf(const std::u16string& text) {
    return Table().FindString(text)->GetReferenceCount();
  }
};

TEST_F(StringTableTest, EmptyProjectGetsResourcesAndAnEmptyTable) {
  // Nothing is added or saved before the check, so the file must already hold an empty table:
  // marker 1, then a record count of 0.
  Table();
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Resources")));
  EXPECT_EQ(rvtest::ReadBytes(FilePath()), Concat({ArchiveInt32(1), ArchiveInt32(0)}));
}

TEST_F(StringTableTest, AddStringRefusesBlankTextsAndOddFlags) {
  // U+3000 is white space outside ASCII, so trimming has to go beyond blanks, tabs and line ends
  // for it to count as blank.
  for (const std::u16string& blank : {std::u16string(u" "), std::u16string(u"\t\r\n"),
                                      std::u16string(u"\u3000"), std::u16string()}) {
    EXPECT_EQ(Add(blank, 0), RES_E_INVALID_ARG);
  }
  EXPECT_EQ(Add(u"Hello", 2), RES_E_INVALID_ARG);
  EXPECT_EQ(Add(u"Hello", -1), RES_E_INVALID_ARG);
  EXPECT_EQ(Table().AddString(u"Hello", 0, nullptr), RES_E_INVALID_ARG);
  // None of the refused calls may leave an entry behind, not even those whose text was acceptable.
  EXPECT_EQ(Table().GetCount(), 0);
}

// FindString compares the text as given, so callers look up the trimmed form. The last text is
// built with an explicit length of 10 (5 + 1 + 4); without it the string would already stop at the
// null and the cut would not be tested.
TEST_F(StringTableTest, AddStringTrimsAndFindStringDoesNot) {
  CrvStringItem* item = nullptr;
  ASSERT_EQ(Table().AddString(u"  Hello \t", 0, &item), 0);
  EXPECT_EQ(item->GetText(), u"Hello");
  EXPECT_EQ(item->GetReferenceCount(), 1);
  EXPECT_EQ(Table().FindString(u"Hello"), item);
  EXPECT_EQ(Table().FindString(u"  Hello \t"), nullptr);
  // A text ends at its first U+0000.
  EXPECT_EQ(Table().AddString(std::u16string(u"Hello\0tail", 10), 0, &item),
            RES_E_RESOURCE_NAME_REPEAT);
}

// A repeated add reports RES_E_RESOURCE_NAME_REPEAT but still counts: three loose adds of "Hello"
// give 3. For "Hi" the count goes 1, 2 as the flag turns to 1, stays 2 on a second fixed add, and
// reaches 3 on a loose one.
TEST_F(StringTableTest, CountingFollowsTheFixedFlag) {
  ASSERT_EQ(Add(u"Hello", 0), 0);
  EXPECT_EQ(Add(u"Hello", 0), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(Add(u"Hello", 0), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(CountOf(u"Hello"), 3);

  ASSERT_EQ(Add(u"Hi", 0), 0);
  EXPECT_EQ(Add(u"Hi", 1), RES_E_RESOURCE_NAME_REPEAT);  // becomes fixed
  EXPECT_EQ(Table().FindString(u"Hi")->GetFixed(), 1);
  EXPECT_EQ(CountOf(u"Hi"), 2);
  EXPECT_EQ(Add(u"Hi", 1), RES_E_RESOURCE_NAME_REPEAT);  // no change
  EXPECT_EQ(CountOf(u"Hi"), 2);
  EXPECT_EQ(Add(u"Hi", 0), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(CountOf(u"Hi"), 3);
}

// Code unit order puts "H" (0x48) before "h" (0x68) and U+00C4 last. "Hell" precedes "Hello"
// because it is a prefix of it.
TEST_F(StringTableTest, KeysAreCaseSensitiveAndOrderedByCodeUnit) {
  Add(u"hello", 0);
  Add(u"Hello", 0);
  Add(u"Hell", 0);
  Add(u"\u00C4rger", 0);
  ASSERT_EQ(Table().GetCount(), 4);
  EXPECT_EQ(Table().GetAt(0)->GetText(), u"Hell");
  EXPECT_EQ(Table().GetAt(1)->GetText(), u"Hello");
  EXPECT_EQ(Table().GetAt(2)->GetText(), u"hello");
  EXPECT_EQ(Table().GetAt(3)->GetText(), u"\u00C4rger");
  EXPECT_EQ(Table().GetAt(-1), nullptr);
  EXPECT_EQ(Table().GetAt(4), nullptr);

  // GetStrings appends and leaves existing elements alone: 2 nulls and 4 entries make 6, with the
  // first entry at index 2.
  std::vector<CrvStringItem*> all = {nullptr, nullptr};
  Table().GetStrings(all);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], nullptr);
  EXPECT_EQ(all[2]->GetText(), u"Hell");
}

// Index 2 is read after each change, so positions remembered from an earlier read would show: b d
// f h gives "f", a b d f h gives "d", a d f h gives "f". After the reset only "h" is counted
// again, so the sweep leaves it alone.
TEST_F(StringTableTest, PositionsFollowEveryChange) {
  for (const char16_t* text : {u"b", u"d", u"f", u"h"}) Add(text, 0);
  EXPECT_EQ(Table().GetAt(2)->GetText(), u"f");
  Add(u"a", 0);
  EXPECT_EQ(Table().GetAt(2)->GetText(), u"d");
  Table().RemoveString(u"b");
  EXPECT_EQ(Table().GetAt(2)->GetText(), u"f");
  Table().ResetReferenceCounts();
  Add(u"h", 0);
  Table().RemoveUnreferenced();
  EXPECT_EQ(Table().GetAt(0)->GetText(), u"h");
  EXPECT_EQ(Table().GetAt(1), nullptr);
}

// A table read back from its file has its entries in text order; a removal
// or an append out of order must move the positions on.
TEST_F(StringTableTest, PositionsOfALoadedTableFollowItsChanges) {
  for (const char16_t* text : {u"a", u"b", u"c", u"d"}) Add(text, 0);
  ASSERT_EQ(Table().Save(), 0);
  Reopen();
  EXPECT_EQ(Table().GetAt(3)->GetText(), u"d");
  EXPECT_EQ(Table().GetAt(4), nullptr);
  ASSERT_EQ(Table().RemoveString(u"a"), 0);
  // With "a" gone, b, c and d each move down one place, and index 3 is past the end.
  EXPECT_EQ(Table().GetAt(0)->GetText(), u"b");
  EXPECT_EQ(Table().GetAt(2)->GetText(), u"d");
  EXPECT_EQ(Table().GetAt(3), nullptr);
  Add(u"e", 0);  // takes the number "a" had
  EXPECT_EQ(Table().GetAt(0)->GetText(), u"b");
  EXPECT_EQ(Table().GetAt(3)->GetText(), u"e");
}

TEST_F(StringTableTest, ResetAndSweepKeepFixedAndRecountedTexts) {
  Add(u"fixed", 1);
  Add(u"loose", 0);
  Add(u"again", 0);
  Add(u"again", 0);
  EXPECT_EQ(Table().ResetReferenceCounts(), 0);
  EXPECT_EQ(CountOf(u"fixed"), 1);
  EXPECT_EQ(CountOf(u"loose"), 0);
  // Counting restarts from the reset: "again" had 2, went to 0 and is now 1, which is enough to
  // survive the sweep. "loose" stays at 0 and is removed.
  Add(u"again", 0);
  EXPECT_EQ(Table().RemoveUnreferenced(), 0);
  ASSERT_EQ(Table().GetCount(), 2);
  EXPECT_EQ(CountOf(u"fixed"), 1);
  EXPECT_EQ(CountOf(u"again"), 1);
  EXPECT_EQ(Table().FindString(u"loose"), nullptr);
}

TEST_F(StringTableTest, SavesTheDesignedBytesAndLoadsThemBack) {
  Add(u"Hi", 0);
  ASSERT_EQ(Table().Save(), 0);
  // The layout is a marker and the record count, then for each record an integer 1, the text, its
  // reference count and one flag byte.
  const Bytes expected = Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1),
                                 ArchiveString(u"Hi"), ArchiveInt32(1), Bytes{0x00}});
  // Four integers take 16 bytes, the archived text 8 and the flag 1, which makes 25.
  ASSERT_EQ(expected.size(), 25u);
  EXPECT_EQ(rvtest::ReadBytes(FilePath()), expected);

  Add(u"Hi", 0);
  Add(u"Fixed", 1);
  ASSERT_EQ(Table().Save(), 0);
  Reopen();
  ASSERT_EQ(Table().GetCount(), 2);
  EXPECT_EQ(CountOf(u"Hi"), 2);  // counts are kept as stored
  EXPECT_EQ(Table().FindString(u"Fixed")->GetFixed(), 1);
}

TEST_F(StringTableTest, LoadTakesOddFilesAsTheyAre) {
  // The manager is fetched before its file is replaced, so the explicit Load calls below are what
  // read the planted bytes.
  Table();
  // Marker 0: empty table.
  rvtest::WriteBytes(FilePath(), Concat({ArchiveInt32(0), ArchiveInt32(3)}));
  // The count of 3 has no records behind it; with marker 0 the load must succeed without looking
  // for them.
  ASSERT_EQ(Table().Load(), 0);
  EXPECT_EQ(Table().GetCount(), 0);

  // The same text twice: the first record wins; a flag byte of 7 survives.
  auto entry = [](const std::u16string& text, int32_t count, uint8_t fixed) {
    return Concat(
        {ArchiveInt32(1), ArchiveString(text), ArchiveInt32(count), Bytes{fixed}});
  };
  rvtest::WriteBytes(FilePath(),
                     Concat({ArchiveInt32(1), ArchiveInt32(3), entry(u"A", 4, 7),
                             entry(u"A", 9, 0), entry(u"B", 1, 0)}));
  // The second "A" is dropped whole: its count of 9 is neither added to the 4 nor put in its
  // place.
  ASSERT_EQ(Table().Load(), 0);
  ASSERT_EQ(Table().GetCount(), 2);
  EXPECT_EQ(CountOf(u"A"), 4);
  EXPECT_EQ(Table().FindString(u"A")->GetFixed(), 7);
  // A flag other than 0 and 1 keeps its count on reset and counts fixed adds.
  Table().ResetReferenceCounts();
  EXPECT_EQ(CountOf(u"A"), 4);
  // With flag 1 a fixed add would leave the count alone; with flag 7 it goes from 4 to 5.
  EXPECT_EQ(Add(u"A", 1), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(CountOf(u"A"), 5);
}

TEST_F(StringTableTest, DamageRaisesAndKeepsWhatWasRead) {
  Add(u"gone", 0);
  // The header announces five records, but only "kept" is complete and the second breaks off in
  // its text. "gone" exists only in memory and must not survive the load.
  rvtest::WriteBytes(FilePath(),
                     Concat({ArchiveInt32(1), ArchiveInt32(5), ArchiveInt32(1),
                             ArchiveString(u"kept"), ArchiveInt32(1), Bytes{0},
                             ArchiveInt32(1), Bytes{0xFF, 0xFE, 0xFF, 0x40}}));
  EXPECT_THROW(Table().Load(), NrvCore::CrvArchiveException);
  ASSERT_EQ(Table().GetCount(), 1);
  EXPECT_NE(Table().FindString(u"kept"), nullptr);

  std::filesystem::remove(FilePath());
  // A file that cannot be opened also empties the table, so "kept" goes too.
  EXPECT_EQ(Table().Load(), RES_E_OPEN_FILE);
  EXPECT_EQ(Table().GetCount(), 0);
}

// RemoveString trims its argument, unlike FindString, so " Hello " removes "Hello". Case still has
// to match.
TEST_F(StringTableTest, RemoveStringRefusals) {
  Add(u"Hello", 0);
  EXPECT_EQ(Table().RemoveString(u"  "), RES_E_INVALID_ARG);
  EXPECT_EQ(Table().RemoveString(u"hello"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Table().RemoveString(u" Hello "), 0);
  EXPECT_EQ(Table().GetCount(), 0);
  EXPECT_EQ(Table().Clear(), 0);
}

}  // namespace

namespace {

// A load leaves the table ready for lookups: AddString and FindString right
// after it do no index work.
TEST_F(StringTableTest, ALoadLeavesTheIndexBuiltBeforeAnyLookup) {
  Add(u"Pump", 0);
  Add(u"Valve", 1);
  ASSERT_EQ(Table().Save(), 0);
  Reopen();
  // The cast relies on the application handing out a CrvStringManager. Readiness is asked before
  // CountOf, because a lookup could itself build the index.
  auto& loaded = static_cast<CrvStringManager&>(Table());
  EXPECT_TRUE(loaded.ReadyForLookups());
  ASSERT_EQ(loaded.Load(), 0);
  EXPECT_TRUE(loaded.ReadyForLookups());
  EXPECT_EQ(CountOf(u"Valve"), 1);
}

// Entries are views of the table's records: an entry and the string it
// returned keep showing their text while other texts come and go and the
// table's buffer is rewritten, and every call hands out the same pointer.
TEST_F(StringTableTest, EntriesAndTheirTextsStayValidWhileTheTableChanges) {
  CrvStringItem* pump = nullptr;
  ASSERT_EQ(Table().AddString(u"Pump", 0, &pump), 0);
  const std::u16string& text = pump->GetText();
  std::vector<std::u16string> others;
  // The letter (i % 26) and the number of z's (i / 26) together make each text unique: i = 27
  // gives 28 x's, "B" and one "z". All of them start with "text " and so sort after "Pump".
  for (int i = 0; i < 2000; ++i) {
    others.push_back(u"text " + std::u16string(static_cast<size_t>(1 + i % 50), u'x') +
                     u" " + std::u16string(1, char16_t(u'A' + i % 26)) +
                     std::u16string(static_cast<size_t>(i / 26), u'z'));
    ASSERT_EQ(Add(others.back(), 0), 0);
  }
  // The reset takes "Pump" to 0 as well; raising its count directly makes it the one entry the
  // sweep keeps.
  Table().ResetReferenceCounts();
  pump->IncrementReferenceCount();
  ASSERT_EQ(Table().RemoveUnreferenced(), 0);
  for (const std::u16string& other : others) ASSERT_EQ(Add(other, 1), 0);

  EXPECT_EQ(&pump->GetText(), &text);
  EXPECT_EQ(text, u"Pump");
  EXPECT_EQ(Table().FindString(u"Pump"), pump);
  EXPECT_EQ(pump->GetReferenceCount(), 1);
  std::vector<CrvStringItem*> entries;
  Table().GetStrings(entries);
  ASSERT_EQ(entries.size(), others.size() + 1);
  EXPECT_EQ(Table().GetAt(0), pump);
  EXPECT_EQ(entries.front(), pump);
  for (size_t i = 1; i < entries.size(); ++i) {
    // Strictly less also rules out duplicates, not just wrong order.
    ASSERT_LT(entries[i - 1]->GetText(), entries[i]->GetText());
  }
}

// A removal whose commit is refused gives back the very entries it took:
// pointers handed out before stay valid, with their counts.
TEST_F(StringTableTest, ARefusedRemovalKeepsTheEntriesHandedOut) {
  CrvStringItem* pump = nullptr;
  ASSERT_EQ(Table().AddString(u"Pump", 1, &pump), 0);
  pump->IncrementReferenceCount();
  Add(u"Valve", 0);
  ASSERT_EQ(Table().Save(), 0);

  // While the file is held, the removal cannot write the table back and must undo itself. The
  // holder is released before the second removal, which has to succeed.
  rvtest::HeldFile holder(FilePath());
  ASSERT_TRUE(holder.Held());
  EXPECT_EQ(Table().RemoveString(u"Pump"), RES_E_OPEN_FILE);
  holder.Release();

  EXPECT_EQ(Table().FindString(u"Pump"), pump);
  EXPECT_EQ(Table().GetCount(), 2);
  EXPECT_EQ(Table().GetAt(0), pump);
  EXPECT_EQ(pump->GetText(), u"Pump");
  // One from the add and one from the increment, both untouched by the refused removal.
  EXPECT_EQ(pump->GetReferenceCount(), 2);
  EXPECT_EQ(Table().RemoveString(u"Pump"), 0);
  EXPECT_EQ(Table().FindString(u"Pump"), nullptr);
  EXPECT_EQ(Table().GetCount(), 1);
}

// An entry of its own, and a copy of a table's entry, stand apart from the
// table; assigning to a table's entry changes only its count and flag.
TEST_F(StringTableTest, EntriesOfTheirOwnAreApartFromTheTable) {
  CrvStringItem* pump = nullptr;
  ASSERT_EQ(Table().AddString(u"Pump", 0, &pump), 0);
  // The copy is taken before Clear; pump is not used again until the next AddString has set it
  // anew.
  CrvStringItem copy(*pump);
  Table().Clear();
  EXPECT_EQ(copy.GetText(), u"Pump");
  EXPECT_EQ(copy.GetReferenceCount(), 1);

  // An entry built directly keeps its text untrimmed. Its count is 1 at first and 2 after the
  // increment, which is what the assignment below carries over.
  CrvStringItem own(u" Valve ", 1);
  own.IncrementReferenceCount();
  ASSERT_EQ(Table().AddString(u"Pump", 0, &pump), 0);
  *pump = own;
  EXPECT_EQ(pump->GetText(), u"Pump");
  EXPECT_EQ(pump->GetReferenceCount(), 2);
  EXPECT_EQ(pump->GetFixed(), 1);
  // The copy belongs to no table, so here assignment replaces the text too.
  copy = own;
  EXPECT_EQ(copy.GetText(), u" Valve ");
}

}  // namespace
