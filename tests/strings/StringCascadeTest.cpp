/*
 * Checks that removing a text from the string table also takes its translation out of the language
 * dictionaries, whether these are open or only on disk, and that TranslateString answers from the
 * current language. A text must be in the string table before a dictionary accepts a translation
 * for it, so the tests call AddText before Translate. Changes reach a reopened project through the
 * files, which is why the tests save before Reopen and fetch their languages again by id after it.
 */
#include <gtest/gtest.h>

#include "rvResource/rvResource.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::CrvStringTranslateItem;
using NrvResource::IrvLanguage;
using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::Concat;

class StringCascadeTest : public rvtest::ProjectTest {
 protected:
  // EXPECT_EQ is used because gtest's ASSERT macros return without a value and so do not compile
  // in a function that returns one.
  IrvLanguage* AddLanguage(const std::u16string& name, int32_t id) {
    IrvLanguage* language = nullptr;
    EXPECT_EQ(App().GetLanguageManager()->AddLanguage(name, id, &language), 0);
    return language;
  }
  void AddText(const std::u16string& text) {
    CrvStringItem* item = nullptr;
    App().GetStringManager()->AddString(text, 0, &item);
  }
  // A failed ASSERT leaves just this helper, and the calling test goes on.
  void Translate(IrvLanguage* language, const std::u16string& source,
                 const std::u16string& translation) {
    CrvStringTranslateItem* item = nullptr;
    ASSERT_EQ(
        App().GetStringDictionary(language)->SetTranslation(source, translation, &item),
        0);
  }
  std::string DictionaryPath(int id) const {
    return PathOf("Language/" + std::to_string(id) + "/StringDictionary.rvp");
  }
};

TEST_F(StringCascadeTest, RemoveStringRemovesTranslationsInEveryLanguage) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  AddLanguage(u"fr", 3);
  AddLanguage(u"pl", 4);
  AddText(u"Pump");
  AddText(u"Valve");
  Translate(german, u"Pump", u"Pumpe");
  Translate(german, u"Valve", u"Ventil");
  // A dictionary's file is written on its first request, so the test must not ask for the French
  // one if it is to stay absent.
  ASSERT_EQ(App().GetStringDictionary(german)->Save(), 0);
  // Polish has a dictionary without the text, in a form the library would
  // not write itself: it must not be rewritten.
  const Bytes polishFile = Concat({ArchiveInt32(0), ArchiveInt32(1), ArchiveInt32(0)});
  rvtest::WriteBytes(DictionaryPath(4), polishFile);
  ASSERT_EQ(App().GetLanguageManager()->Save(), 0);
  ASSERT_EQ(App().GetStringManager()->Save(), 0);

  Reopen();  // no dictionary is open; French has none on disk
  ASSERT_FALSE(rvtest::Exists(DictionaryPath(3)));
  // The blanks around the text are trimmed before the search, so " Pump " removes "Pump".
  EXPECT_EQ(App().GetStringManager()->RemoveString(u" Pump "), 0);
  EXPECT_EQ(App().GetStringManager()->FindString(u"Pump"), nullptr);

  // German was changed and saved with the table; French got no file;
  // Polish untouched.
  Reopen();
  german = App().GetLanguageManager()->FindLanguage(2);
  std::u16string out;
  EXPECT_EQ(App().GetStringDictionary(german)->Translate(u"Pump", out),
            RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(App().GetStringDictionary(german)->Translate(u"Valve", out), 0);
  EXPECT_EQ(App().GetStringManager()->FindString(u"Pump"), nullptr);
  EXPECT_FALSE(rvtest::Exists(DictionaryPath(3)));
  // A rewrite would show: a saved dictionary starts with marker 1 and its language's name and id,
  // these bytes with 0.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(4)), polishFile);
}

TEST_F(StringCascadeTest, RemoveStringOfAnAbsentTextTouchesNoDictionary) {
  AddLanguage(u"de", 2);
  EXPECT_EQ(App().GetStringManager()->RemoveString(u"nothing"), RES_E_RESOURCE_NOT_EXIST);
  // Opening the dictionary would have created this file.
  EXPECT_FALSE(rvtest::Exists(DictionaryPath(2)));
}

TEST_F(StringCascadeTest, TranslateStringGoesThroughTheCurrentLanguage) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  AddText(u"Pump");
  AddText(u"Valve");
  Translate(german, u"Pump", u" Pumpe ");

  EXPECT_EQ(App().TranslateString(u" Pump "), u" Pump ");  // no current language
  App().SetCurrentLanguage(german);
  // The source is trimmed for the lookup, but the translation comes back with its own blanks.
  EXPECT_EQ(App().TranslateString(u" Pump"), u" Pumpe ");
  // Without a translation the argument is returned as it was passed, blanks included.
  EXPECT_EQ(App().TranslateString(u"Valve "), u"Valve ");  // no translation
  EXPECT_EQ(App().TranslateString(u"  "), u"  ");

  // Sweeping the table takes the translations of dropped texts along.
  App().GetStringManager()->ResetReferenceCounts();
  // The 0 is the success code, not the number of texts dropped: both go.
  EXPECT_EQ(App().GetStringManager()->RemoveUnreferenced(), 0);
  EXPECT_EQ(App().GetStringManager()->GetCount(), 0);
  EXPECT_EQ(App().TranslateString(u"Pump"), u"Pump");
}

TEST_F(StringCascadeTest, TranslateStringOpensTheCurrentLanguagesDictionary) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  AddText(u"Pump");
  Translate(german, u"Pump", u"Pumpe");
  App().GetStringDictionary(german)->Save();
  App().GetLanguageManager()->Save();

  Reopen();
  App().SetCurrentLanguage(App().GetLanguageManager()->FindLanguage(2));
  // The dictionary has not been requested since Reopen, so TranslateString itself has to load it.
  EXPECT_EQ(App().TranslateString(u"Pump"), u"Pumpe");
}

}  // namespace
