#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvImageFileDictionary;
using NrvResource::IrvLanguage;
using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ImageRecordBytes;
using rvtest::LanguageBytes;

class ImageCascadeTest : public rvtest::ImagesTest {
 protected:
  std::string DictionaryPath(int id) const {
    return PathOf("Language/" + std::to_string(id) + "/Images.rvp");
  }
  std::string Translated(int id, const std::string& name) const {
    return PathOf("Language/" + std::to_string(id) + "/Images/" + name);
  }
  // The dictionary file of a language holding the given records.
  static Bytes DictionaryFile(const std::u16string& language, int32_t id,
                              std::initializer_list<Bytes> records) {
    Bytes bytes = Concat({ArchiveInt32(1), LanguageBytes(language, id), ArchiveInt32(1),
                          ArchiveInt32(static_cast<int32_t>(records.size()))});
    for (const Bytes& record : records)
      bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
  }
  // Imports a translation and saves the dictionary, so that only a later
  // save can change its file.
  void Translate(IrvLanguage* language, const std::u16string& name,
                 const std::u16string& file) {
    ASSERT_NE(Import(Dictionary(language), name, "t.png", file), nullptr);
    ASSERT_EQ(Dictionary(language)->Save(), 0);
  }
  // A dictionary file in a form the library would not write (marker 7):
  // it changes only when the dictionary is saved.
  void WriteOddFile(int id, const std::u16string& language,
                    std::initializer_list<Bytes> records) {
    Bytes bytes = DictionaryFile(language, id, records);
    bytes[0] = 7;
    rvtest::MakeFolder(PathOf("Language/" + std::to_string(id) + "/Images"));
    rvtest::WriteBytes(DictionaryPath(id), bytes);
  }
};

TEST_F(ImageCascadeTest, RenameReachesEveryLanguageAndSavesIt) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  AddLanguage(u"fr", 3);
  IrvLanguage* polish = AddLanguage(u"pl", 4);
  AddLanguage(u"cs", 5);
  Import(Catalogue(), u"a", "a.png", u"a.png");
  Translate(german, u"a", u"de.png");
  // French has no translation; Polish holds the new name already; Czech has
  // no dictionary file yet. None of them is open.
  WriteOddFile(3, u"fr", {});
  WriteOddFile(4, u"pl",
               {ImageRecordBytes(u"a", u"pa.png"), ImageRecordBytes(u"b", u"pb.png")});
  const Bytes polishFile = rvtest::ReadBytes(DictionaryPath(4));

  EXPECT_EQ(Catalogue()->Rename(u"a", u" b"), 0);
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)),
            DictionaryFile(u"de", 2, {ImageRecordBytes(u"b", u"de.png")}));
  EXPECT_TRUE(rvtest::Exists(Translated(2, "de.png")));
  // A language without a translation is saved all the same; one that
  // refused the rename is not.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(3)), DictionaryFile(u"fr", 3, {}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(4)), polishFile);
  EXPECT_NE(Dictionary(polish)->FindByName(u"a"), nullptr);
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(5)), DictionaryFile(u"cs", 5, {}));
  // The catalogue is saved with them.
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Images.rvp")),
            Concat({ArchiveInt32(1), ArchiveInt32(1), ImageRecordBytes(u"b", u"a.png")}));
}

TEST_F(ImageCascadeTest, RemoveByNameDeletesEveryTranslationOrNone) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  IrvLanguage* french = AddLanguage(u"fr", 3);
  IrvLanguage* polish = AddLanguage(u"pl", 4);
  Import(Catalogue(), u"a", "a.png", u"a.png");
  Translate(german, u"a", u"de.png");
  Translate(french, u"a", u"fr.png");
  Translate(polish, u"a", u"pl.png");
  // French's translation cannot be deleted.
  std::filesystem::remove(Translated(3, "fr.png"));
  rvtest::MakeFolder(Translated(3, "fr.png"));

  const Bytes germanFile = rvtest::ReadBytes(DictionaryPath(2));
  EXPECT_EQ(Catalogue()->RemoveByName(u"a"), RES_E_DELETE_TRANSLATION);
  EXPECT_NE(Catalogue()->FindByName(u"a"), nullptr);
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Images/a.png")));
  // Checked before anything changed: German, before French, keeps its
  // translation in memory and on disk, and so does Polish, after it.
  EXPECT_TRUE(rvtest::Exists(Translated(2, "de.png")));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)), germanFile);
  EXPECT_NE(Dictionary(german)->FindByName(u"a"), nullptr);
  EXPECT_NE(Dictionary(french)->FindByName(u"a"), nullptr);
  EXPECT_NE(Dictionary(polish)->FindByName(u"a"), nullptr);
  EXPECT_TRUE(rvtest::Exists(Translated(4, "pl.png")));

  std::filesystem::remove(Translated(3, "fr.png"));
  EXPECT_EQ(Catalogue()->RemoveByName(u" a "), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"a"), nullptr);
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Images/a.png")));
  EXPECT_FALSE(rvtest::Exists(Translated(2, "de.png")));
  EXPECT_FALSE(rvtest::Exists(Translated(4, "pl.png")));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)), DictionaryFile(u"de", 2, {}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(3)), DictionaryFile(u"fr", 3, {}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(4)), DictionaryFile(u"pl", 4, {}));
}

TEST_F(ImageCascadeTest, RemovingAnUnknownImageChangesNothing) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  WriteOddFile(2, u"de", {ImageRecordBytes(u"ghost", u"ghost.png")});
  rvtest::WriteText(Translated(2, "ghost.png"), "x");
  const Bytes germanFile = rvtest::ReadBytes(DictionaryPath(2));
  ASSERT_EQ(Dictionary(german)->GetCount(), 1);
  EXPECT_EQ(Catalogue()->RemoveByName(u"ghost"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Dictionary(german)->GetCount(), 1);
  EXPECT_TRUE(rvtest::Exists(Translated(2, "ghost.png")));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)), germanFile);
}

TEST_F(ImageCascadeTest, RemoveAllTakesEveryTranslationWithIt) {
  IrvLanguage* german = AddLanguage(u"de", 2);
  Import(Catalogue(), u"a", "a.png", u"a.png");
  Import(Catalogue(), u"b", "b.png", u"b.png");
  Translate(german, u"a", u"a.png");
  Translate(german, u"b", u"b.png");
  ASSERT_EQ(Catalogue()->Save(), 0);
  ASSERT_EQ(App().GetLanguageManager()->Save(), 0);
  Reopen();  // the cascade opens the dictionary by itself

  EXPECT_EQ(Catalogue()->RemoveAll(), 0);
  EXPECT_EQ(Catalogue()->GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(Translated(2, "a.png")));
  EXPECT_FALSE(rvtest::Exists(Translated(2, "b.png")));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)), DictionaryFile(u"de", 2, {}));
}

}  // namespace
