/*
 * Exercises one language's string dictionary through the application object: setting, finding and
 * removing translations, the exact bytes of its file, and what a load makes of unusual or damaged
 * files. The fixture provides language 7 and two texts in the string table, and its helpers
 * request the dictionary anew on each call, so they also work after Reopen. Tests of the file
 * format write bytes by hand and then call Load. The last tests cover the index being ready after
 * a load, and how long the items handed out, and the strings they return, stay valid.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "strings/CrvStringDictionary.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::CrvStringTranslateItem;
using NrvResource::IrvLanguage;
using NrvResource::IrvStringDictionary;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

// Each test starts with the language "de" under id 7 and the texts "Hello" and "Hi", both saved so
// that they survive Reopen. The constructor requests no dictionary, so a test can still put a file
// in place before the first request.
class StringDictionaryTest : public rvtest::ProjectTest {
 protected:
  StringDictionaryTest() {
    App().GetLanguageManager()->AddLanguage(u"de", 7, &m_german);
    CrvStringItem* item = nullptr;
    App().GetStringManager()->AddString(u"Hello", 0, &item);
    App().GetStringManager()->AddString(u"Hi", 0, &item);
    App().GetLanguageManager()->Save();
    App().GetStringManager()->Save();
  }

  // Looks the language up by id each time instead of keeping a pointer, which would belong to the
  // project as it was before a Reopen.
  IrvLanguage* German() { return App().GetLanguageManager()->FindLanguage(7); }
  // The first call after the project opens reads the dictionary's file or, if there is none,
  // writes an empty one. It can therefore raise on a damaged file.
  IrvStringDictionary& Dictionary() { return *App().GetStringDictionary(German()); }
  std::string FilePath(int id = 7) const {
    return PathOf("Language/" + std::to_string(id) + "/StringDictionary.rvp");
  }
  int32_t Set(const std::u16string& source, const std::u16string& translation) {
    CrvStringTranslateItem* item = nullptr;
    return Dictionary().SetTranslation(source, translation, &item);
  }
  // Translate leaves its output alone when it fails, so a result of "<untouched>" means that no
  // translation was found.
  std::u16string Translated(const std::u16string& source) {
    std::u16string out = u"<untouched>";
    Dictionary().Translate(source, out);
    return out;
  }

 private:
  IrvLanguage* m_german = nullptr;
};

TEST_F(StringDictionaryTest, FirstRequestWritesAnEmptyDictionaryWithItsLanguage) {
  Dictionary();
  // The file exists without a call to Save. Its fields are the language marker 1, the name, the id
  // 7, the catalogue marker 1 and the item count 0.
  EXPECT_EQ(rvtest::ReadBytes(FilePath()),
            Concat({ArchiveInt32(1), ArchiveString(u"de"), ArchiveInt32(7),
                    ArchiveInt32(1), ArchiveInt32(0)}));
  EXPECT_EQ(Dictionary().GetLanguage()->GetId(), 7);
  // The dictionary holds a language object of its own: the id is the same, the address is not.
  EXPECT_NE(Dictionary().GetLanguage(), German());
}

TEST_F(StringDictionaryTest, SetTranslationKeepsTheTranslationAsGiven) {
  CrvStringTranslateItem* item = nullptr;
  ASSERT_EQ(Dictionary().SetTranslation(u"  Hello ", u"Hallo ", &item), 0);
  // Only the source is trimmed. The translation keeps its trailing blank.
  EXPECT_EQ(item->GetSource(), u"Hello");
  EXPECT_EQ(Translated(u"Hello"), u"Hallo ");

  CrvStringTranslateItem* again = nullptr;
  ASSERT_EQ(Dictionary().SetTranslation(u"Hello", u"Servus", &again), 0);
  // Setting a source that is already there changes the entry in place, so the item handed out
  // earlier stays the same one.
  EXPECT_EQ(again, item);
  EXPECT_EQ(Translated(u" Hello"), u"Servus");
}

TEST_F(StringDictionaryTest, SetTranslationRefusals) {
  // A translation of nothing but white space is refused, as is a blank source.
  EXPECT_EQ(Set(u"Hello", u"  \t"), RES_E_INVALID_ARG);
  EXPECT_EQ(Set(u" ", u"x"), RES_E_INVALID_ARG);
  // The source must be a text of the string table, and the match is case-sensitive: "hello" does
  // not pass for "Hello".
  EXPECT_EQ(Set(u"Unknown", u"x"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Set(u"hello", u"x"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Dictionary().SetTranslation(u"Hello", u"x", nullptr), RES_E_INVALID_ARG);
  std::vector<CrvStringTranslateItem*> items;
  Dictionary().GetItems(items);
  // None of the refused calls may leave an entry behind.
  EXPECT_TRUE(items.empty());
}

TEST_F(StringDictionaryTest, LookupsAreExactAfterTrimming) {
  Set(u"Hello", u"Hallo");
  std::u16string out = u"<untouched>";
  EXPECT_EQ(Dictionary().Translate(u"hello", out), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Dictionary().Translate(u"   ", out), RES_E_INVALID_ARG);
  // Neither failure, the missing text or the blank one, has written to the output.
  EXPECT_EQ(out, u"<untouched>");
  EXPECT_EQ(Dictionary().FindItem(u"hello"), nullptr);
  EXPECT_NE(Dictionary().FindItem(u"Hello\t"), nullptr);
  EXPECT_EQ(Dictionary().RemoveItem(u"hello"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Dictionary().RemoveItem(u" Hello"), 0);
  EXPECT_EQ(Dictionary().FindItem(u"Hello"), nullptr);
}

TEST_F(StringDictionaryTest, GetItemsAppendsInKeyOrder) {
  Set(u"Hi", u"Servus");
  Set(u"Hello", u"Hallo");
  // The null element shows that GetItems appends to the vector and does not clear it first.
  std::vector<CrvStringTranslateItem*> items = {nullptr};
  EXPECT_EQ(Dictionary().GetItems(items), 0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], nullptr);
  // "Hi" was set first, but "Hello" comes before it because 'e' sorts before 'i'.
  EXPECT_EQ(items[1]->GetSource(), u"Hello");
  EXPECT_EQ(items[2]->GetSource(), u"Hi");
  EXPECT_EQ(Dictionary().Clear(), 0);
  items.clear();
  Dictionary().GetItems(items);
  EXPECT_TRUE(items.empty());
}

TEST_F(StringDictionaryTest, SavesTheDesignedBytesAndLoadsThemBack) {
  Set(u"Hi", u"Hallo");
  ASSERT_EQ(Dictionary().Save(), 0);
  const Bytes expected = Concat({ArchiveInt32(1), ArchiveString(u"de"), ArchiveInt32(7),
                                 ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1),
                                 ArchiveString(u"Hi"), ArchiveString(u"Hallo")});
  // The five 4-byte integers (language marker, id, catalogue marker, item count, item marker) make
  // 20 bytes, and the three strings the other 30. The fixed total also catches a change in the
  // helpers that build the expected bytes.
  ASSERT_EQ(expected.size(), 50u);
  EXPECT_EQ(rvtest::ReadBytes(FilePath()), expected);

  Reopen();
  EXPECT_EQ(Translated(u"Hi"), u"Hallo");
  EXPECT_EQ(Dictionary().GetLanguage()->GetName(), u"de");
}

// An item handed out is the entry: a translation changed through it is what
// Translate answers and Save writes.
TEST_F(StringDictionaryTest, ATranslationChangedThroughItsItemIsTheEntrys) {
  Set(u"Hi", u"Hallo");
  ASSERT_EQ(Dictionary().Save(), 0);
  Reopen();
  // After Reopen this item belongs to an entry read from the file, not to one set in this session.
  CrvStringTranslateItem* item = Dictionary().FindItem(u"Hi");
  ASSERT_NE(item, nullptr);
  item->SetTranslationText(u"Servus");
  EXPECT_EQ(Translated(u"Hi"), u"Servus");
  ASSERT_EQ(Dictionary().Save(), 0);
  Reopen();
  EXPECT_EQ(Translated(u"Hi"), u"Servus");
}

TEST_F(StringDictionaryTest, TheStoredNameIsTakenOnlyWithTheDictionarysOwnId) {
  // Requesting the dictionary first lets it write its own file, which the test then overwrites.
  // Load rereads that file into the open dictionary.
  Dictionary();
  rvtest::WriteBytes(FilePath(), Concat({ArchiveInt32(1), ArchiveString(u"Deutsch"),
                                         ArchiveInt32(7), ArchiveInt32(0)}));
  ASSERT_EQ(Dictionary().Load(), 0);
  EXPECT_EQ(Dictionary().GetLanguage()->GetName(), u"Deutsch");

  // A dictionary of language 6 dropped into the folder of language 7 stays
  // language 7's, and is saved there.
  rvtest::WriteBytes(FilePath(), Concat({ArchiveInt32(1), ArchiveString(u"it"),
                                         ArchiveInt32(6), ArchiveInt32(0)}));
  ASSERT_EQ(Dictionary().Load(), 0);
  EXPECT_EQ(Dictionary().GetLanguage()->GetId(), 7);
  // The record with the foreign id is ignored as a whole: the name stays the one from the previous
  // load, neither "it" nor "de".
  EXPECT_EQ(Dictionary().GetLanguage()->GetName(), u"Deutsch");
  // With the folder of language 6 in place, a save to the wrong language could succeed and would
  // be seen.
  rvtest::MakeFolder(PathOf("Language/6"));
  ASSERT_EQ(Dictionary().Save(), 0);
  EXPECT_FALSE(rvtest::Exists(FilePath(6)));
  // Save writes the catalogue marker 1 and a count of 0, although the file just loaded had the
  // marker 0 and no count.
  EXPECT_EQ(rvtest::ReadBytes(FilePath()),
            Concat({ArchiveInt32(1), ArchiveString(u"Deutsch"), ArchiveInt32(7),
                    ArchiveInt32(1), ArchiveInt32(0)}));
}

TEST_F(StringDictionaryTest, LoadTakesOddFilesAsTheyAre) {
  Dictionary();
  // Builds one item record: marker 1, the source, the translation.
  auto item = [](const std::u16string& source, const std::u16string& translation) {
    return Concat({ArchiveInt32(1), ArchiveString(source), ArchiveString(translation)});
  };
  // Language marker 0, duplicate sources (the first wins), a source the
  // string table does not hold.
  rvtest::WriteBytes(FilePath(), Concat({ArchiveInt32(0), ArchiveInt32(1),
                                         ArchiveInt32(3), item(u"Hi", u"one"),
                                         item(u"Hi", u"two"), item(u"Gone", u"weg")}));
  ASSERT_EQ(Dictionary().Load(), 0);
  EXPECT_EQ(Dictionary().GetLanguage()->GetId(), 7);
  EXPECT_EQ(Translated(u"Hi"), u"one");
  // Load does not check sources against the string table, whereas SetTranslation would refuse
  // "Gone".
  EXPECT_EQ(Translated(u"Gone"), u"weg");

  // Catalogue marker 0 after the language record: no items.
  rvtest::WriteBytes(FilePath(), Concat({ArchiveInt32(1), ArchiveString(u"de"),
                                         ArchiveInt32(7), ArchiveInt32(0)}));
  ASSERT_EQ(Dictionary().Load(), 0);
  // "Hi" came from the previous load, so this also shows that a load replaces the entries and does
  // not add to them.
  EXPECT_EQ(Dictionary().FindItem(u"Hi"), nullptr);
}

// A file that ends early raises, and the items read up to there are kept in
// key order with the first of each source.
TEST_F(StringDictionaryTest, AnEarlyEndKeepsWhatWasReadInOrder) {
  Dictionary();
  auto item = [](const std::u16string& source, const std::u16string& translation) {
    return Concat({ArchiveInt32(1), ArchiveString(source), ArchiveString(translation)});
  };
  // The count promises 5 items, but the file holds three whole ones and the marker of a fourth, so
  // the read of the fourth source runs into the end.
  rvtest::WriteBytes(
      FilePath(),
      Concat({ArchiveInt32(1), ArchiveString(u"de"), ArchiveInt32(7), ArchiveInt32(1),
              ArchiveInt32(5), item(u"Hi", u"one"), item(u"Hello", u"Hallo"),
              item(u"Hi", u"two"), ArchiveInt32(1)}));
  EXPECT_THROW(Dictionary().Load(), NrvCore::CrvArchiveException);
  std::vector<CrvStringTranslateItem*> items;
  Dictionary().GetItems(items);
  // Three items were read and two remain: the second "Hi" is dropped, and "Hello" is sorted ahead
  // of the first.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->GetSource(), u"Hello");
  EXPECT_EQ(items[1]->GetTranslation(), u"one");
}

TEST_F(StringDictionaryTest, ADamagedFileRaisesOnceAndTheDictionaryIsKept) {
  // The file ends after the name, where the language id should follow.
  rvtest::WriteBytes(FilePath(), Concat({ArchiveInt32(1), ArchiveString(u"de")}));
  EXPECT_THROW(App().GetStringDictionary(German()), NrvCore::CrvArchiveException);
  // Later requests return the same dictionary; its own Load raises again
  // while the file stays damaged.
  IrvStringDictionary* kept = nullptr;
  ASSERT_NO_THROW(kept = App().GetStringDictionary(German()));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(App().GetStringDictionary(German()), kept);
  EXPECT_THROW(kept->Load(), NrvCore::CrvArchiveException);
  std::filesystem::remove(FilePath());
  // A missing file is reported by a return code, unlike a damaged one, which raises.
  EXPECT_EQ(kept->Load(), RES_E_OPEN_FILE);
}

TEST_F(StringDictionaryTest, OneDictionaryPerLanguageId) {
  CrvLanguage sameId(u"other name", 7);
  // This language object was never added to the manager. The id 7 alone selects the dictionary,
  // and the different name does not matter.
  EXPECT_EQ(App().GetStringDictionary(&sameId), &Dictionary());
  EXPECT_EQ(App().GetStringDictionary(nullptr), nullptr);
}

}  // namespace

namespace {

// A load leaves the dictionary ready for lookups: the first TranslateString
// of a screen does no index work.
TEST_F(StringDictionaryTest, ALoadLeavesTheIndexBuiltBeforeAnyLookup) {
  Set(u"Hello", u"Guten Tag");
  Set(u"Hi", u"Hallo");
  ASSERT_EQ(Dictionary().Save(), 0);
  Reopen();
  // The cast to the concrete class gives access to ReadyForLookups. The request made here loads
  // the file, and no lookup may come before the check, since a lookup could build the index
  // itself.
  auto& loaded = static_cast<CrvStringDictionary&>(Dictionary());
  EXPECT_TRUE(loaded.ReadyForLookups());
  // An explicit load of a dictionary that is already open must leave the index ready too.
  ASSERT_EQ(loaded.Load(), 0);
  EXPECT_TRUE(loaded.ReadyForLookups());
  EXPECT_EQ(Translated(u"Hi"), u"Hallo");
}

// Items are views of their entries: the pointer handed out once is the one
// every later call hands out, and it and the strings it returned keep
// showing the entry while other entries come and go, the entry's
// translation changes size and the buffer is rewritten.
TEST_F(StringDictionaryTest, ItemsAndTheirStringsStayValidWhileTheDictionaryChanges) {
  NrvResource::IrvStringManager* table = App().GetStringManager();
  std::vector<std::u16string> texts;
  for (int i = 0; i < 3000; ++i) {
    // The letter gives i % 26 and the run of 'z' gives i / 26, so no two texts are equal. The run
    // of 'x' varies the length from 1 to 40. For i = 27 the text is "text ", 28 times 'x', "B", a
    // blank and one 'z'.
    texts.push_back(u"text " + std::u16string(static_cast<size_t>(1 + i % 40), u'x') +
                    std::u16string(1, char16_t(u'A' + i % 26)) + u" " +
                    std::u16string(static_cast<size_t>(i / 26), u'z'));
    CrvStringItem* entry = nullptr;
    ASSERT_EQ(table->AddString(texts.back(), 0, &entry), 0);
  }
  CrvStringTranslateItem* hello = nullptr;
  ASSERT_EQ(Dictionary().SetTranslation(u"Hello", u"Guten Tag", &hello), 0);
  // These are references, not copies: the checks below read through them to see whether the
  // strings still show the entry.
  const std::u16string& source = hello->GetSource();
  const std::u16string& translation = hello->GetTranslation();

  // Each round adds 3000 entries and removes them again, so the dictionary grows and shrinks
  // around the one entry that stays.
  for (int round = 0; round < 3; ++round) {
    for (const std::u16string& text : texts) {
      CrvStringTranslateItem* item = nullptr;
      ASSERT_EQ(Dictionary().SetTranslation(text, text + u" übersetzt", &item), 0);
    }
    for (const std::u16string& text : texts) ASSERT_EQ(Dictionary().RemoveItem(text), 0);
  }
  std::vector<CrvStringTranslateItem*> items;
  Dictionary().GetItems(items);
  // Comparing pointers shows that "Hello" is the only entry left and that its item is still the
  // one first handed out.
  EXPECT_EQ(items, std::vector<CrvStringTranslateItem*>{hello});
  EXPECT_EQ(Dictionary().FindItem(u"  Hello "), hello);
  EXPECT_EQ(source, u"Hello");
  EXPECT_EQ(translation, u"Guten Tag");

  CrvStringTranslateItem* again = nullptr;
  // The new translation has 20 characters where the old one had 9, so it does not fit in the old
  // one's place. The reference taken earlier must follow it, and also the change to the shorter
  // "Moin" made through the item.
  ASSERT_EQ(Dictionary().SetTranslation(u"Hello", u"Grüß Gott allerseits", &again), 0);
  EXPECT_EQ(again, hello);
  EXPECT_EQ(translation, u"Grüß Gott allerseits");
  hello->SetTranslationText(u"Moin");
  EXPECT_EQ(translation, u"Moin");
  EXPECT_EQ(Translated(u"Hello"), u"Moin");
}

// An item of its own, and a copy of a dictionary's item, hold their texts
// apart from any dictionary; assigning to a dictionary's item changes only
// its translation.
TEST_F(StringDictionaryTest, ItemsOfTheirOwnAreApartFromTheDictionary) {
  CrvStringTranslateItem* hi = nullptr;
  ASSERT_EQ(Dictionary().SetTranslation(u"Hi", u"Hallo", &hi), 0);
  // The copy is made while the entry exists and has to keep both texts after the entry is removed.
  CrvStringTranslateItem copy(*hi);
  ASSERT_EQ(Dictionary().RemoveItem(u"Hi"), 0);
  EXPECT_EQ(copy.GetSource(), u"Hi");
  EXPECT_EQ(copy.GetTranslation(), u"Hallo");

  // An item made directly keeps its source as given, since the trimming belongs to the
  // dictionary's methods.
  const CrvStringTranslateItem own(u" Hi ", u"Servus");
  EXPECT_EQ(own.GetSource(), u" Hi ");
  ASSERT_EQ(Dictionary().SetTranslation(u"Hi", u"Hallo", &hi), 0);
  *hi = own;
  // The entry's source is its key, so the assignment must not replace it with " Hi ".
  EXPECT_EQ(hi->GetSource(), u"Hi");
  EXPECT_EQ(Translated(u"Hi"), u"Servus");
  // The copy belongs to no dictionary, so here the assignment takes over the source as well as the
  // translation.
  copy = own;
  EXPECT_EQ(copy.GetSource(), u" Hi ");
  EXPECT_EQ(copy.GetTranslation(), u"Servus");
}

}  // namespace
