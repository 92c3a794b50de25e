/*
 * Exercises the project's language list: adding, finding, saving, loading and removing records,
 * together with the folder and files a language has on disk. The application makes the manager on
 * the first request and, in doing so, writes or loads language.lcg. Tests that swap the file for
 * crafted bytes therefore call Languages() first and then Load themselves, while the damaged-file
 * test plants its bytes before that first request. Refusals come back as result codes; a file that
 * ends too early raises CrvArchiveException instead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rvResource/rvResource.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvLanguage;
using NrvResource::IrvLanguageManager;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

class LanguageManagerTest : public rvtest::ProjectTest {
 protected:
  IrvLanguageManager& Languages() { return *App().GetLanguageManager(); }
  std::string LcgPath() const { return PathOf("Language/language.lcg"); }

  IrvLanguage* Add(const std::u16string& name, int32_t id) {
    IrvLanguage* language = nullptr;
    EXPECT_EQ(Languages().AddLanguage(name, id, &language), 0);
    return language;
  }
};

TEST_F(LanguageManagerTest, NewProjectGetsAnEmptyLanguageFile) {
  ASSERT_NE(App().GetLanguageManager(), nullptr);
  EXPECT_EQ(App().GetLanguageManager(), App().GetLanguageManager());
  // The test has not called Save, so these eight bytes, a 1 and a count of 0, were written by the
  // getter.
  EXPECT_EQ(rvtest::ReadBytes(LcgPath()), Concat({ArchiveInt32(1), ArchiveInt32(0)}));
}

TEST_F(LanguageManagerTest, AddLanguageCreatesTheIdFolderAndKeepsIdsUnique) {
  IrvLanguage* english = Add(u"English", 2);
  ASSERT_NE(english, nullptr);
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Language/2")));
  EXPECT_EQ(Languages().GetCount(), 1);

  // Starts as a valid pointer instead of null, so a refused call that cleared the output would be
  // noticed.
  IrvLanguage* untouched = english;
  EXPECT_EQ(Languages().AddLanguage(u"Other", 2, &untouched), RES_E_LANGUAGE_REPEAT);
  EXPECT_EQ(untouched, english);
  EXPECT_EQ(Languages().GetCount(), 1);

  // Names may repeat and are kept as given.
  EXPECT_EQ(Add(u"", -5)->GetName(), u"");
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Language/-5")));
  EXPECT_EQ(Languages().AddLanguage(u"x", 9, nullptr), RES_E_INVALID_ARG);
}

TEST_F(LanguageManagerTest, AnExistingFolderIsTakenOverWithItsFiles) {
  rvtest::MakeFolder(PathOf("Language/3"));
  rvtest::WriteText(PathOf("Language/3/keep.txt"), "kept");
  Add(u"Polski", 3);
  EXPECT_TRUE(rvtest::Exists(PathOf("Language/3/keep.txt")));
}

TEST_F(LanguageManagerTest, AFolderThatCannotBeMadeRefusesTheLanguage) {
  // The manager has to exist before its folder is taken away, because making it writes
  // language.lcg there. A plain file named Language then blocks the creation of Language/7.
  Languages();
  std::filesystem::remove_all(PathOf("Language"));
  rvtest::WriteText(PathOf("Language"), "a file where the folder belongs");
  IrvLanguage* language = nullptr;
  EXPECT_EQ(Languages().AddLanguage(u"de", 7, &language), RES_E_CREATE_DIRECTORY);
  EXPECT_EQ(language, nullptr);
  EXPECT_EQ(Languages().GetCount(), 0);
}

TEST_F(LanguageManagerTest, LookupsByIdAndPosition) {
  IrvLanguage* first = Add(u"English", 2);
  IrvLanguage* second = Add(u"Deutsch", 7);
  EXPECT_EQ(Languages().FindLanguage(7), second);
  EXPECT_EQ(Languages().FindLanguage(8), nullptr);
  EXPECT_EQ(Languages().GetAt(0), first);
  EXPECT_EQ(Languages().GetAt(1), second);
  EXPECT_EQ(Languages().GetAt(-1), nullptr);
  EXPECT_EQ(Languages().GetAt(2), nullptr);

  // Three entries go in and two come out: the call replaces the vector's contents, size included,
  // and does not append.
  std::vector<IrvLanguage*> all = {nullptr, nullptr, nullptr};
  Languages().GetLanguages(all);
  EXPECT_EQ(all, (std::vector<IrvLanguage*>{first, second}));
}

TEST_F(LanguageManagerTest, SavesTheDesignedBytesAndLoadsThemBack) {
  Add(u"de", 7);
  ASSERT_EQ(Languages().Save(), 0);
  // Spelled out by hand instead of built with ArchiveInt32 and ArchiveString, so an error shared
  // by those helpers and the record's own code would still show.
  const Bytes record = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x02,
                        0x64, 0x00, 0x65, 0x00, 0x07, 0x00, 0x00, 0x00};
  EXPECT_EQ(rvtest::ReadBytes(LcgPath()),
            Concat({ArchiveInt32(1), ArchiveInt32(1), record}));

  Add(u"English", 2);
  Add(u"Neg", -1);
  ASSERT_EQ(Languages().Save(), 0);
  // The ids come back as 7, 2, -1, which is the order in which they were added and not a sorted
  // one.
  Reopen();
  ASSERT_EQ(Languages().GetCount(), 3);
  EXPECT_EQ(Languages().GetAt(0)->GetId(), 7);
  EXPECT_EQ(Languages().GetAt(1)->GetName(), u"English");
  EXPECT_EQ(Languages().GetAt(2)->GetId(), -1);
}

TEST_F(LanguageManagerTest, LoadTakesTheFileAsItIs) {
  Languages();
  // Two records share id 7, which AddLanguage would refuse; Load accepts both, and FindLanguage
  // then returns the first in file order, the one named a.
  const Bytes twice =
      Concat({ArchiveInt32(1), ArchiveInt32(2), ArchiveInt32(1), ArchiveString(u"a"),
              ArchiveInt32(7), ArchiveInt32(1), ArchiveString(u"b"), ArchiveInt32(7)});
  rvtest::WriteBytes(LcgPath(), twice);
  ASSERT_EQ(Languages().Load(), 0);
  ASSERT_EQ(Languages().GetCount(), 2);
  EXPECT_EQ(Languages().FindLanguage(7)->GetName(), u"a");

  // A leading 0 ends the load at once with success: the count of 5 is not followed, and the two
  // records loaded before are dropped.
  rvtest::WriteBytes(LcgPath(), Concat({ArchiveInt32(0), ArchiveInt32(5)}));
  ASSERT_EQ(Languages().Load(), 0);
  EXPECT_EQ(Languages().GetCount(), 0);

  // A record marker of 0 leaves an empty name and id 0.
  rvtest::WriteBytes(LcgPath(),
                     Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(0)}));
  ASSERT_EQ(Languages().Load(), 0);
  ASSERT_EQ(Languages().GetCount(), 1);
  EXPECT_EQ(Languages().GetAt(0)->GetId(), 0);
}

TEST_F(LanguageManagerTest, ATruncatedFileRaisesAndKeepsTheRecordsRead) {
  Languages();
  // The count promises 2147483647 records, but the data hold one complete record and a second that
  // stops before its id. Space cannot be reserved from the count up front, and the half-read
  // record must not be listed.
  rvtest::WriteBytes(LcgPath(),
                     Concat({ArchiveInt32(1), ArchiveInt32(2147483647), ArchiveInt32(1),
                             ArchiveString(u"de"), ArchiveInt32(7), ArchiveInt32(1),
                             ArchiveString(u"en")}));
  EXPECT_THROW(Languages().Load(), NrvCore::CrvArchiveException);
  ASSERT_EQ(Languages().GetCount(), 1);
  EXPECT_EQ(Languages().GetAt(0)->GetName(), u"de");
}

TEST_F(LanguageManagerTest, ADamagedFileRaisesOutOfTheGetterOnceOnly) {
  rvtest::MakeFolder(PathOf("Language"));
  rvtest::WriteBytes(LcgPath(), {0x01, 0x00});
  EXPECT_THROW(App().GetLanguageManager(), NrvCore::CrvArchiveException);
  // The manager was stored before the load and is not loaded again.
  ASSERT_NE(App().GetLanguageManager(), nullptr);
  EXPECT_EQ(Languages().GetCount(), 0);
}

TEST_F(LanguageManagerTest, MissingFileOnLoadGivesOpenFileAndEmptiesTheList) {
  Add(u"de", 7);
  std::filesystem::remove(LcgPath());
  // The list is cleared even though the load fails, so de is gone afterwards.
  EXPECT_EQ(Languages().Load(), RES_E_OPEN_FILE);
  EXPECT_EQ(Languages().GetCount(), 0);
}

TEST_F(LanguageManagerTest, RemoveLanguageRefusals) {
  IrvLanguage* german = Add(u"de", 7);
  App().SetCurrentLanguage(german);
  EXPECT_EQ(Languages().RemoveLanguage(nullptr), RES_E_INVALID_ARG);
  EXPECT_EQ(Languages().RemoveLanguage(german), RES_E_INVALID_ARG);
  EXPECT_EQ(Languages().RemoveLanguageById(8), RES_E_INVALID_ARG);

  // A dictionary's own copy carries the id but is not a listed record.
  IrvLanguage* copy = App().GetStringDictionary(german)->GetLanguage();
  // With no current language left, the next refusal can only come from the copy not being the
  // listed object, although its id matches one.
  App().SetCurrentLanguage(nullptr);
  EXPECT_EQ(Languages().RemoveLanguage(copy), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Languages().GetCount(), 1);
  EXPECT_TRUE(rvtest::Exists(PathOf("Language/7/StringDictionary.rvp")));
}

TEST_F(LanguageManagerTest, RemovalDeletesTheFilesOfOpenAndUnopenedDictionaries) {
  IrvLanguage* german = Add(u"de", 7);
  IrvLanguage* french = Add(u"fr", 8);
  ASSERT_NE(App().GetStringDictionary(german), nullptr);
  ASSERT_NE(App().GetStringDictionary(french), nullptr);
  ASSERT_EQ(Languages().Save(), 0);
  Reopen();  // no dictionary open now
  // Opens the dictionary of 7 only, so one removal below meets an open dictionary and the other an
  // unopened one.
  ASSERT_NE(App().GetStringDictionary(Languages().FindLanguage(7)), nullptr);

  EXPECT_EQ(Languages().RemoveLanguageById(7), 0);
  EXPECT_EQ(Languages().RemoveLanguageById(8), 0);
  EXPECT_EQ(Languages().GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(PathOf("Language/7")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Language/8")));
}

TEST_F(LanguageManagerTest, QueryInterfaceAndApplication) {
  void* object = nullptr;
  // The manager does not answer for its application; GetApplication is the way to reach that.
  EXPECT_EQ(Languages().QueryInterface(NrvResource::IID_IrvResourceApplication, &object),
            RES_E_NO_INTERFACE);
  EXPECT_EQ(Languages().QueryInterface(NrvCore::IID_IrvUnknown, &object), 0);
  EXPECT_EQ(object, &Languages());
  EXPECT_EQ(Languages().GetApplication(), &App());
}

}  // namespace
