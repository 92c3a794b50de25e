/*
 * Tests the image calls at the level of the application: finding a picture by name, removing a
 * genius, and removing a language. The tests fill up to three kinds of store, namely the common
 * catalogue, the dictionary of a language and the dictionaries of a genius, often with the same
 * name in several, so that the record found tells which store answered. The lookups depend on the
 * current language, which a test sets itself. Removals are checked on disk and, for a language, in
 * the open objects as well. One test covers QueryInterface on the image objects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "images/CrvImageFileDictionary.h"
#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvCore::IrvUnknown;
using NrvResource::IrvGusResDicMgr;
using NrvResource::IrvImageFile;
using NrvResource::IrvImageFileDictionary;
using NrvResource::IrvLanguage;

class ImageApplicationTest : public rvtest::ImagesTest {};

TEST_F(ImageApplicationTest, EveryImageObjectAnswersToIrvUnknownOnly) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  IrvImageFile* record = Import(Catalogue(), u"a", "a.png", u"a.png");
  IrvImageFileDictionary* dictionary = Dictionary(german);
  IrvGusResDicMgr* genius = App().GetGeniusManager(u"Pump");
  IrvImageFileDictionary* geniusDictionary = genius->GetDictionary(german);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(geniusDictionary, nullptr);
  struct Case {
    const char* what;
    IrvUnknown* object;
    // The address QueryInterface must hand out, whichever base it is called through.
    void* primary;
    // The code for a null out pointer. The genius manager differs from the others here.
    int32_t nullPointerCode;
  };
  // The dictionary appears twice. The second row casts down to the concrete class and up to its
  // catalogue base, and a query through that base must still give the address of the dictionary
  // interface, so that one object has one identity.
  const Case cases[] = {
      {"record", record, record, RES_E_INVALID_ARG},
      {"catalogue", Catalogue(), Catalogue(), RES_E_INVALID_ARG},
      {"dictionary", dictionary, dictionary, RES_E_INVALID_ARG},
      {"dictionary's catalogue base",
       static_cast<CrvImageFileManager*>(
           static_cast<CrvImageFileDictionary*>(dictionary)),
       dictionary, RES_E_INVALID_ARG},
      {"genius manager", genius, genius, RES_E_NULL_POINTER},
      {"genius dictionary", geniusDictionary, geniusDictionary, RES_E_INVALID_ARG},
  };
  for (const Case& c : cases) {
    void* out = nullptr;
    EXPECT_EQ(c.object->QueryInterface(NrvCore::IID_IrvUnknown, &out), 0) << c.what;
    EXPECT_EQ(out, c.primary) << c.what;
    // Cleared again, so that the refused query can be seen to leave it null.
    out = nullptr;
    EXPECT_EQ(c.object->QueryInterface(NrvResource::IID_IrvResourceApplication, &out),
              RES_E_NO_INTERFACE)
        << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    EXPECT_EQ(c.object->QueryInterface(NrvCore::IID_IrvUnknown, nullptr),
              c.nullPointerCode)
        << c.what;
  }
}

TEST_F(ImageApplicationTest, FindImageFileTriesTheCurrentLanguageFirst) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  IrvImageFile* logo = Import(Catalogue(), u"logo", "logo.png", u"logo.png");
  IrvImageFile* plain = Import(Catalogue(), u"plain", "plain.png", u"plain.png");
  IrvImageFile* deLogo = Import(Dictionary(german), u"logo", "de.png", u"de.png");
  // Without a current language the common catalogue answers, although German has a logo too.
  EXPECT_EQ(App().FindImageFile(u"logo"), logo);
  App().SetCurrentLanguage(german);
  EXPECT_EQ(App().FindImageFile(u" logo "), deLogo);
  // German has no such name, so the lookup falls back to the common catalogue.
  EXPECT_EQ(App().FindImageFile(u"plain"), plain);
  EXPECT_EQ(App().FindImageFile(u"none"), nullptr);
  App().SetCurrentLanguage(nullptr);
}

TEST_F(ImageApplicationTest, FindGeniusImageFileAsksTheCurrentLanguageOnly) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  IrvLanguage* french = AddLanguage(u"French", 3);
  // A decoy: the common catalogue knows the name as well, so the null results below show that a
  // genius lookup does not turn to it.
  Import(Catalogue(), u"motor", "m.png", u"m.png");
  IrvImageFile* motor = Import(App().GetGeniusImageDictionary(u"Pump", german), u"motor",
                               "pm.png", u"pm.png");
  ASSERT_NE(motor, nullptr);
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"),
            nullptr);  // no current language
  App().SetCurrentLanguage(german);
  EXPECT_EQ(App().FindGeniusImageFile(u" Pump ", u" motor "), motor);
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u""), nullptr);
  // Pump has the picture in German only, and the language that is current now has none.
  App().SetCurrentLanguage(french);
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), nullptr);  // no fallback

  // Names that cannot be folder names make nothing.
  for (const char16_t* refused : {u"..", u".", u"a/b", u"a:b", u"  "}) {
    EXPECT_EQ(App().FindGeniusImageFile(refused, u"motor"), nullptr)
        << NrvCore::Utf16ToUtf8(refused);
    EXPECT_EQ(App().GetGeniusImageDictionary(refused, german), nullptr);
    EXPECT_EQ(App().RemoveGenius(refused), RES_E_INVALID_ARG);
  }
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/a")));
  // Counts what lies directly in Genius. The import made Pump, which gives 1; a folder made there
  // for a refused name would raise the count.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(PathOf("Genius"))) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);  // Pump alone
  App().SetCurrentLanguage(nullptr);
}

TEST_F(ImageApplicationTest, RemoveGeniusDeletesTheImagesOfEveryLanguage) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  IrvLanguage* french = AddLanguage(u"French", 3);
  Import(App().GetGeniusImageDictionary(u"Pump", german), u"a", "a.png", u"a.png");
  Import(App().GetGeniusImageDictionary(u"Pump", french), u"a", "a.png", u"a.png");
  // A second genius, which the removal of Pump must leave alone.
  Import(App().GetGeniusImageDictionary(u"Valve", german), u"v", "v.png", u"v.png");

  EXPECT_EQ(App().RemoveGenius(u" Pump "), 0);
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump/2/Images/a.png")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump/3/Images/a.png")));
  // The whole folder goes, unlike the removal of a single dictionary, which leaves the folders in
  // place.
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Genius/Valve/2/Images/v.png")));

  // A genius never used gets no folder.
  EXPECT_EQ(App().RemoveGenius(u"Fresh"), 0);
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Fresh")));
  // A usable name without a genius counts as removed, but a name that can be no folder is an
  // error.
  EXPECT_EQ(App().RemoveGenius(u""), RES_E_INVALID_ARG);
}

TEST_F(ImageApplicationTest, RemovingALanguageDropsItsImagesEverywhere) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  IrvLanguage* french = AddLanguage(u"French", 3);
  Import(Catalogue(), u"logo", "logo.png", u"logo.png");
  Import(Dictionary(german), u"logo", "de.png", u"de.png");
  Import(Dictionary(french), u"logo", "fr.png", u"fr.png");
  Import(App().GetGeniusImageDictionary(u"Pump", german), u"a", "a.png", u"a.png");
  Import(App().GetGeniusImageDictionary(u"Pump", french), u"a", "a.png", u"a.png");

  // One call on the language manager has to reach both the language's own dictionary and the
  // genius dictionaries. The german pointer is not used after it.
  EXPECT_EQ(App().GetLanguageManager()->RemoveLanguage(german), 0);
  EXPECT_FALSE(rvtest::Exists(PathOf("Language/2/Images/de.png")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Language/2/Images.rvp")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump/2/Images/a.png")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump/2/Images.rvp")));
  // Two dictionaries were open in Pump; only the French one is left.
  EXPECT_EQ(App().GetGeniusManager(u"Pump")->GetCount(), 1);

  EXPECT_TRUE(rvtest::Exists(PathOf("Language/3/Images/fr.png")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Genius/Pump/3/Images/a.png")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Images/logo.png")));
  // The common catalogue belongs to no language, so its logo stays.
  EXPECT_NE(Catalogue()->FindByName(u"logo"), nullptr);
  // A new dictionary of id 2 starts empty.
  CrvLanguage again(u"German", 2);
  // The id is the removed one. A count of 1 would mean that the old dictionary with de.png had
  // come back.
  EXPECT_EQ(Dictionary(&again)->GetCount(), 0);
}

}  // namespace
