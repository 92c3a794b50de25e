/*
 * Exercises how the catalogue of resource files and the per-language dictionaries of translations
 * act on each other. Removing or renaming a catalogue entry is carried into the dictionaries and
 * written to disk at once, lookup prefers the current language over the catalogue, and removing a
 * language leaves the catalogue alone. SetUp supplies three languages and two catalogue entries; a
 * test then imports translations, calls SaveAll and often Restart, so that the dictionaries have
 * to be opened from disk again. Results are judged by the bytes of the saved files as well as by
 * the objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "tests/resourcefiles/ResourceFilesFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::Bytes;
using rvtest::CatalogueBytes;
using rvtest::DictionaryBytes;
using rvtest::RecordBytes;

// Removal and rename in the catalogue carried into every language, the
// lookup through the current language, and removing a language.
class ResourceFileCascadeTest : public rvtest::ResourceFilesTest {
 protected:
  // Ids 2, 3 and 4 name the language folders and are what Restart uses to find the languages
  // again.
  void SetUp() override {
    german = AddLanguage(u"de", 2);
    french = AddLanguage(u"fr", 3);
    polish = AddLanguage(u"pl", 4);
    alarm = Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
    horn = Import(Files(), u"Horn", RES_FILE_AUDIO, "horn.wav", u"horn.wav");
    ASSERT_NE(polish, nullptr);
    ASSERT_NE(horn, nullptr);
  }
  // Polish is left out: saving it would write its dictionary file, and the first removal test
  // relies on that file being absent until the cascade reaches Polish.
  void SaveAll() {
    ASSERT_EQ(App().GetLanguageManager()->Save(), 0);
    ASSERT_EQ(Files()->Save(), 0);
    for (IrvLanguage* language : {german, french})
      ASSERT_EQ(Dictionary(language)->Save(), 0);
  }
  // Reopens the project, as a host would, with no dictionary open.
  void Restart() {
    Reopen();
    german = App().GetLanguageManager()->FindLanguage(2);
    french = App().GetLanguageManager()->FindLanguage(3);
    polish = App().GetLanguageManager()->FindLanguage(4);
  }

  IrvLanguage* german = nullptr;
  IrvLanguage* french = nullptr;
  IrvLanguage* polish = nullptr;
  // alarm and horn come from the project opened in SetUp. Restart renews the language pointers but
  // not these two, so after it a file has to be looked up again.
  IrvResourceFile* alarm = nullptr;
  IrvResourceFile* horn = nullptr;
};

TEST_F(ResourceFileCascadeTest, RemovalRemovesAndSavesEveryTranslation) {
  Import(Dictionary(german), u"Alarm", RES_FILE_AUDIO, "glocke.wav", u"bell.wav");
  Import(Dictionary(german), u"Horn", RES_FILE_AUDIO, "hupe.wav", u"hupe.wav");
  Import(Dictionary(french), u"Alarm", RES_FILE_AUDIO, "cloche.wav", u"bell.wav");
  // The name is already taken in French, so this import gets a numbered name and its own file. It
  // no longer counts as a translation of Alarm and must survive the removal.
  Import(Dictionary(french), u"Alarm", RES_FILE_AUDIO, "cloche2.wav",
         u"cloche.wav");  // Alarm1
  SaveAll();
  const Bytes catalogueFile = rvtest::ReadBytes(PathOf("Resources/Files.rvp"));
  Restart();
  // Checked first, so the empty Polish dictionary found after the removal must have been written
  // by it.
  ASSERT_FALSE(rvtest::Exists(DictionaryFile(4)));

  EXPECT_EQ(Files()->RemoveByName(u" Alarm "), 0);
  EXPECT_EQ(Files()->FindByName(u"Alarm"), nullptr);
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Files/Audios/bell.wav")));
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Audios/bell.wav")));
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(3, "Audios/bell.wav")));
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(3, "Audios/cloche.wav")));
  // Saved at once: no dictionary file lists Alarm; Polish got a file.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)),
            DictionaryBytes(u"de", 2, {RecordBytes(1, u"Horn", u"hupe.wav")}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(3)),
            DictionaryBytes(u"fr", 3, {RecordBytes(1, u"Alarm1", u"cloche.wav")}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(4)), DictionaryBytes(u"pl", 4, {}));
  // The catalogue is saved with them.
  EXPECT_NE(rvtest::ReadBytes(PathOf("Resources/Files.rvp")), catalogueFile);
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files.rvp")),
            CatalogueBytes({RecordBytes(1, u"Horn", u"horn.wav")}));

  // A name the catalogue does not hold changes nothing, in no language.
  EXPECT_EQ(Files()->RemoveByName(u"Alarm1"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_NE(Dictionary(french)->FindByName(u"Alarm1"), nullptr);
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(3, "Audios/cloche.wav")));

  // Horn is the only entry left, so this also removes the German Horn together with hupe.wav.
  EXPECT_EQ(Files()->RemoveAll(), 0);
  EXPECT_EQ(Files()->GetCount(), 0);
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files.rvp")), CatalogueBytes({}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), DictionaryBytes(u"de", 2, {}));
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Audios/hupe.wav")));
}

TEST_F(ResourceFileCascadeTest, RemovalChangesNothingWhenATranslationCannotBeDeleted) {
  for (IrvLanguage* language : {german, french, polish}) {
    Import(Dictionary(language), u"Alarm", RES_FILE_AUDIO, "t.wav", u"bell.wav");
  }
  // SaveAll skips Polish, whose file is needed for the byte comparison below.
  ASSERT_EQ(Dictionary(polish)->Save(), 0);
  SaveAll();
  // A folder now stands where the French translation's file was, and the removal refuses to delete
  // that.
  std::filesystem::remove(TranslatedFile(3, "Audios/bell.wav"));
  rvtest::MakeFolder(TranslatedFile(3, "Audios/bell.wav"));
  const Bytes germanFile = rvtest::ReadBytes(DictionaryFile(2));
  const Bytes polishFile = rvtest::ReadBytes(DictionaryFile(4));
  const Bytes catalogueFile = rvtest::ReadBytes(PathOf("Resources/Files.rvp"));

  // Both ways of removing are tried on the same state, and they report differently: RemoveByName
  // gives RES_E_DELETE_TRANSLATION, RemoveAll gives RES_E_DELETE_FILE. The second pass also
  // depends on the first having changed nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(attempt == 0 ? Files()->RemoveByName(u"Alarm") : Files()->RemoveAll(),
              attempt == 0 ? RES_E_DELETE_TRANSLATION : RES_E_DELETE_FILE);
    // Checked before anything changed: every language, German before the
    // failure and Polish after it, keeps its translation and its file.
    EXPECT_NE(Files()->FindByName(u"Alarm"), nullptr);
    EXPECT_NE(Files()->FindByName(u"Horn"), nullptr);
    EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/Audios/bell.wav")));
    for (IrvLanguage* language : {german, french, polish}) {
      EXPECT_NE(Dictionary(language)->FindByName(u"Alarm"), nullptr);
    }
    EXPECT_TRUE(rvtest::Exists(TranslatedFile(2, "Audios/bell.wav")));
    EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), germanFile);
    EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(4)), polishFile);
    EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files.rvp")), catalogueFile);
  }
}

TEST_F(ResourceFileCascadeTest, RenameVisitsEveryLanguageAndSavesWhatItChanged) {
  Import(Dictionary(german), u"Alarm", RES_FILE_AUDIO, "glocke.wav", u"bell.wav");
  Import(Dictionary(french), u"Alarm", RES_FILE_AUDIO, "a.wav", u"a.wav");
  Import(Dictionary(french), u"Alarm", RES_FILE_AUDIO, "b.wav", u"b.wav");  // Alarm1
  SaveAll();
  Restart();
  const Bytes germanFile = rvtest::ReadBytes(DictionaryFile(2));
  const Bytes frenchFile = rvtest::ReadBytes(DictionaryFile(3));

  // French already holds a numbered Alarm1: it keeps both; Polish, after
  // it, is still visited (its dictionary gets made).
  EXPECT_EQ(Files()->Rename(u"Alarm", u" Alarm1 "), 0);
  EXPECT_NE(Files()->FindByName(u"Alarm1"), nullptr);
  EXPECT_EQ(Dictionary(german)->FindByName(u"Alarm"), nullptr);
  // Only the record's name changes; the translated file stays bell.wav and is not moved.
  EXPECT_EQ(Dictionary(german)->FindByName(u"Alarm1")->GetFileName(), u"bell.wav");
  // Renaming Alarm here would collide with the Alarm1 already present, so French keeps a.wav and
  // b.wav under their old names, and the catalogue's Rename still returns 0.
  EXPECT_EQ(Dictionary(french)->FindByName(u"Alarm")->GetFileName(), u"a.wav");
  EXPECT_EQ(Dictionary(french)->FindByName(u"Alarm1")->GetFileName(), u"b.wav");
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(4)), DictionaryBytes(u"pl", 4, {}));
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(2, "Audios/bell.wav")));

  // Saved at once, the catalogue too; French, which kept its Alarm, is not.
  EXPECT_NE(rvtest::ReadBytes(DictionaryFile(2)), germanFile);
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)),
            DictionaryBytes(u"de", 2, {RecordBytes(1, u"Alarm1", u"bell.wav")}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(3)), frenchFile);
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files.rvp")),
            CatalogueBytes({RecordBytes(1, u"Alarm1", u"bell.wav"),
                            RecordBytes(1, u"Horn", u"horn.wav")}));
}

TEST_F(ResourceFileCascadeTest, FindResourceFileTriesTheCurrentLanguageFirst) {
  IrvResourceFile* translation =
      Import(Dictionary(german), u"Alarm", RES_FILE_AUDIO, "glocke.wav", u"bell.wav");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(App().FindResourceFile(u"Alarm"), alarm);  // no current language
  App().SetCurrentLanguage(german);
  EXPECT_EQ(App().FindResourceFile(u" Alarm "), translation);
  // German has no Horn, so the catalogue's own entry is returned.
  EXPECT_EQ(App().FindResourceFile(u"Horn"), horn);
  EXPECT_EQ(App().FindResourceFile(u"Siren"), nullptr);
  App().SetCurrentLanguage(french);
  // French has no Alarm; the fallback goes to the catalogue and not to another language.
  EXPECT_EQ(App().FindResourceFile(u"Alarm"), alarm);

  SaveAll();
  Restart();
  App().SetCurrentLanguage(german);
  // The pointer in translation dates from before the project was reopened, so the result is
  // recognised by its path under Language/2 instead.
  IrvResourceFile* found = App().FindResourceFile(u"Alarm");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetFilePath(), Folder().Join16("Language/2/Files/Audios/bell.wav"));
}

TEST_F(ResourceFileCascadeTest, RemovingALanguageDeletesItsTranslatedFiles) {
  Import(Dictionary(german), u"Alarm", RES_FILE_AUDIO, "glocke.wav", u"bell.wav");
  // A video goes to Videos instead of Audios, so the removal has to clear more than one subfolder.
  Import(Dictionary(german), u"Horn", RES_FILE_VIDEO, "hupe.avi", u"hupe.avi");
  Import(Dictionary(french), u"Alarm", RES_FILE_AUDIO, "cloche.wav", u"bell.wav");
  SaveAll();
  const Bytes catalogueFile = rvtest::ReadBytes(PathOf("Resources/Files.rvp"));
  // French, not German, is current: removing the current language is refused.
  App().SetCurrentLanguage(french);

  EXPECT_EQ(App().GetLanguageManager()->RemoveLanguageById(2), 0);
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Audios/bell.wav")));
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Videos/hupe.avi")));
  EXPECT_FALSE(rvtest::Exists(DictionaryFile(2)));
  EXPECT_FALSE(rvtest::Exists(PathOf("Language/2")));  // its folders went with it
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(3, "Audios/bell.wav")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/Audios/bell.wav")));
  // Removing a language does not travel back to the catalogue: its file is unchanged byte for byte
  // and both entries remain.
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files.rvp")), catalogueFile);
  EXPECT_EQ(Files()->GetCount(), 2);
}

}  // namespace
