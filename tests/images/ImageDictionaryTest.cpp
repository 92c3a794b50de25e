/*
 * Tests the dictionary that holds one language's translated images in Language/<id>/Images, with
 * its records in Language/<id>/Images.rvp. Importing a translation first asks the project's
 * catalogue whether the image exists; renaming, removing and saving then touch only the
 * dictionary's own records and files. The same object is used through its dictionary interface and
 * through its catalogue base, and both must reach the same code. Files prepared by hand have to be
 * in place before the first Dictionary call for that language, since that call reads them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "images/CrvImageFileDictionary.h"
#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvImageFile;
using NrvResource::IrvImageFileDictionary;
using NrvResource::IrvImageFileManager;
using NrvResource::IrvLanguage;
using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ImageRecordBytes;
using rvtest::LanguageBytes;

// The paths are keyed by the language's id, not its name, so German with id 2 lives under
// Language/2.
class ImageDictionaryTest : public rvtest::ImagesTest {
 protected:
  std::string DictionaryPath(int id) const {
    return PathOf("Language/" + std::to_string(id) + "/Images.rvp");
  }
  std::string Translated(int id, const std::string& name) const {
    return PathOf("Language/" + std::to_string(id) + "/Images/" + name);
  }
  // The dictionary seen through its catalogue base, as its records see it.
  static CrvImageFileManager* BaseView(IrvImageFileDictionary* dictionary) {
    // The interface is first cast down to the class behind it, which then converts to its
    // catalogue base. The two base parts have different addresses, so the compiler must adjust the
    // pointer, and a reinterpret_cast would give a wrong one.
    return static_cast<CrvImageFileDictionary*>(dictionary);
  }
};

TEST_F(ImageDictionaryTest, AnEmptyDictionaryOfGermanHasTheLanguageInFront) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  IrvImageFileDictionary* dictionary = Dictionary(german);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Language/2/Images")));
  // Opening the dictionary writes its file at once. The language record stands between two
  // markers, and the second marker and the count form an empty catalogue.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)),
            Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(1),
                    ArchiveInt32(0)}));
  EXPECT_EQ(dictionary->GetFolder(),
            App().GetLanguageFolder() + rvtest::NativePath16(u"2/Images"));
  // Its own copy of the language, not the manager's record.
  EXPECT_NE(dictionary->GetLanguage(), german);
  EXPECT_EQ(dictionary->GetLanguage()->GetId(), 2);
  EXPECT_EQ(dictionary->GetLanguage()->GetName(), u"German");
  EXPECT_EQ(dictionary->GetApplication(), &App());
}

TEST_F(ImageDictionaryTest, OnlyImagesOfTheCatalogueAreTranslated) {
  // The catalogue is left unopened on purpose, so that the test can see whether a refused import
  // creates it.
  IrvImageFileDictionary* dictionary = Dictionary(AddLanguage(u"German", 2));
  const std::u16string source = Source("de.png", "deutsch");
  // Refused before any work: the catalogue is not even made.
  EXPECT_EQ(dictionary->ImportImage(u"logo", source, u"logo.png", nullptr),
            RES_E_INVALID_ARG);
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Images.rvp")));
  IrvImageFile* out = nullptr;
  // Source and file name are good, so the only reason for the refusal is that the catalogue has no
  // logo.
  EXPECT_EQ(dictionary->ImportImage(u"logo", source, u"logo.png", &out),
            RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(rvtest::Exists(Translated(2, "logo.png")));

  Import(Catalogue(), u"logo", "logo.png", u"logo.png", "base");
  // The name is trimmed before it is looked up in the catalogue. Both pictures are called logo.png
  // and do not clash, because each manager looks only into its own folder.
  IrvImageFile* first = Import(dictionary, u" logo ", "de.png", u"logo.png", "deutsch");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(rvtest::ReadBytes(Translated(2, "logo.png")),
            Bytes({'d', 'e', 'u', 't', 's', 'c', 'h'}));
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Images/logo.png")),
            Bytes({'b', 'a', 's', 'e'}));
  EXPECT_EQ(first->GetFilePath(),
            App().GetLanguageFolder() + rvtest::NativePath16(u"2/Images/logo.png"));
  // A record knows its manager through the catalogue base, so the dictionary has to be turned to
  // that view before the pointers can be compared.
  EXPECT_EQ(first->GetManager(), static_cast<IrvImageFileManager*>(BaseView(dictionary)));

  // A second translation is numbered inside the dictionary and its folder.
  IrvImageFile* second = Import(dictionary, u"logo", "de.png", u"logo.png");
  ASSERT_NE(second, nullptr);
  // The catalogue is asked for the name as given, logo, before numbering; logo1 is accepted
  // although the catalogue has no such image.
  EXPECT_EQ(second->GetName(), u"logo1");
  EXPECT_EQ(second->GetFileName(), u"logo1.png");
  EXPECT_EQ(dictionary->FindByName(u"logo"), first);
  EXPECT_EQ(Catalogue()->FindByName(u"logo1"), nullptr);

  // Adding an image is not offered by a dictionary, and this answer comes even before the null out
  // pointer is refused.
  EXPECT_EQ(dictionary->AddImage(u"logo", u"x.png", nullptr, nullptr),
            RES_E_NO_INTERFACE);
  NrvGDI::Style::CrvImage picture(source.c_str(), 0);
  out = nullptr;
  // A readable picture and a valid out pointer change nothing about the answer.
  EXPECT_EQ(dictionary->AddImage(u"new", u"new.png", &picture, &out), RES_E_NO_INTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(rvtest::Exists(Translated(2, "new.png")));
}

TEST_F(ImageDictionaryTest, BothViewsReachTheDictionarysCode) {
  Import(Catalogue(), u"logo", "logo.png", u"logo.png");
  IrvImageFileDictionary* dictionary = Dictionary(AddLanguage(u"German", 2));
  CrvImageFileManager* base = BaseView(dictionary);
  IrvImageFileManager* view = base;
  // The views must differ in address, or the calls below would not show that both lead to the same
  // object.
  ASSERT_NE(static_cast<void*>(view), static_cast<void*>(dictionary));

  EXPECT_EQ(view->GetFolder(), dictionary->GetFolder());
  EXPECT_EQ(base->GetCatalogueFilePath(),
            App().GetLanguageFolder() + rvtest::NativePath16(u"2/Images.rvp"));
  // A plain catalogue would report an invalid argument here, so this code proves that the
  // dictionary's version runs.
  EXPECT_EQ(view->AddImage(u"a", u"a.png", nullptr, nullptr), RES_E_NO_INTERFACE);
  EXPECT_EQ(view->RemoveByName(u""), RES_E_RESOURCE_NOT_EXIST);  // no catalogue's check
  IrvImageFile* out = nullptr;
  EXPECT_EQ(view->ImportImage(u"other", Source("o.png"), u"o.png", &out),
            RES_E_RESOURCE_NOT_EXIST);

  IrvImageFile* record = nullptr;
  // The record imported through one view is found through the other, as both share one set of
  // records.
  ASSERT_EQ(view->ImportImage(u"logo", Source("de.png"), u"de.png", &record), 0);
  EXPECT_EQ(dictionary->FindByName(u"logo"), record);
  EXPECT_EQ(view->GetAt(0), record);
  EXPECT_TRUE(rvtest::Exists(Translated(2, "de.png")));

  // Renaming through the base view stays inside the dictionary.
  EXPECT_EQ(view->Rename(u"logo", u"renamed"), 0);
  EXPECT_NE(Catalogue()->FindByName(u"logo"), nullptr);
  EXPECT_EQ(Catalogue()->FindByName(u"renamed"), nullptr);

  ASSERT_EQ(view->Save(), 0);
  // The language is still in front, so Save through the base view wrote the dictionary's form and
  // not that of a plain catalogue.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryPath(2)),
            Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(1),
                    ArchiveInt32(1), ImageRecordBytes(u"renamed", u"de.png")}));
  // Reading through the base view must expect the language record as well, or the records after it
  // would be misread.
  ASSERT_EQ(view->Load(), 0);
  EXPECT_NE(dictionary->FindByName(u"renamed"), nullptr);

  void* object = nullptr;
  // Asking any view for IrvUnknown has to give one and the same address, since that pointer serves
  // as the object's identity.
  ASSERT_EQ(view->QueryInterface(NrvCore::IID_IrvUnknown, &object), 0);
  EXPECT_EQ(object, static_cast<void*>(dictionary));
}

// The catalogue and the dictionary hold the same names and file names here, so a change that
// strayed into the catalogue would be seen.
TEST_F(ImageDictionaryTest, RenameAndRemoveStayInsideTheDictionary) {
  Import(Catalogue(), u"logo", "logo.png", u"logo.png");
  Import(Catalogue(), u"other", "other.png", u"other.png");
  IrvImageFileDictionary* dictionary = Dictionary(AddLanguage(u"German", 2));
  IrvImageFile* logo = Import(dictionary, u"logo", "de.png", u"logo.png");
  Import(dictionary, u"other", "de.png", u"other.png");
  ASSERT_NE(logo, nullptr);

  EXPECT_EQ(dictionary->Rename(u"logo", u"a?"), RES_E_INVALID_ARG);
  EXPECT_EQ(dictionary->Rename(u"none", u"x"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(dictionary->Rename(u"logo", u"other"), RES_E_RESOURCE_NAME_REPEAT);
  // None of the three refused renames lost or added a record.
  EXPECT_EQ(dictionary->GetCount(), 2);
  EXPECT_EQ(dictionary->Rename(u" logo", u"fresh "), 0);
  // The same record object is found under the trimmed new name.
  EXPECT_EQ(dictionary->FindByName(u"fresh"), logo);
  EXPECT_NE(Catalogue()->FindByName(u"logo"), nullptr);

  EXPECT_EQ(dictionary->RemoveByName(u""), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(dictionary->RemoveImage(nullptr), RES_E_INVALID_ARG);
  // The record is now called fresh but still owns logo.png, so that is the file to be deleted from
  // the dictionary's folder.
  EXPECT_EQ(dictionary->RemoveImage(logo), 0);
  EXPECT_FALSE(rvtest::Exists(Translated(2, "logo.png")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Images/logo.png")));
  EXPECT_NE(Catalogue()->FindByName(u"logo"), nullptr);
}

TEST_F(ImageDictionaryTest, RemoveAllDropsEveryRecordItCanReach) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  // The dictionary has not been opened yet, so its folder must be made by hand before files can be
  // put there.
  rvtest::MakeFolder(PathOf("Language/2/Images"));
  for (const char* name : {"a.png", "p.png", "s.png"})
    rvtest::WriteText(Translated(2, name), "x");
  // The name " pad" keeps its blank when read, so no lookup by name finds it; RemoveAll has to
  // reach it all the same.
  rvtest::WriteBytes(
      DictionaryPath(2),
      Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(1),
              ArchiveInt32(3), ImageRecordBytes(u" pad", u"p.png"),
              ImageRecordBytes(u"a", u"a.png"), ImageRecordBytes(u"s", u"s.png")}));
  IrvImageFileDictionary* dictionary = Dictionary(german);
  ASSERT_EQ(dictionary->GetCount(), 3);
  // s is the last of the three in name order, so deleting one by one without a check beforehand
  // would already have taken p.png and a.png.
  std::filesystem::remove(Translated(2, "s.png"));
  rvtest::MakeFolder(Translated(2, "s.png"));
  // All or nothing: every record and file stays.
  EXPECT_EQ(dictionary->RemoveAll(), RES_E_DELETE_FILE);
  EXPECT_EQ(dictionary->GetCount(), 3);
  EXPECT_TRUE(rvtest::Exists(Translated(2, "a.png")));
  EXPECT_TRUE(rvtest::Exists(Translated(2, "p.png")));

  std::filesystem::remove(Translated(2, "s.png"));
  // s.png is now missing altogether, which does not hinder the removal.
  EXPECT_EQ(dictionary->RemoveAll(), 0);
  EXPECT_EQ(dictionary->GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(Translated(2, "a.png")));
  EXPECT_FALSE(rvtest::Exists(Translated(2, "p.png")));
}

// The folder decides which language a dictionary belongs to, not the language record found in its
// file.
TEST_F(ImageDictionaryTest, AStoredLanguageOfAnotherIdMovesNothing) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  AddLanguage(u"French", 4);
  rvtest::MakeFolder(PathOf("Language/2/Images"));
  // The file under id 2 claims to be Polski with id 3.
  rvtest::WriteBytes(
      DictionaryPath(2),
      Concat({ArchiveInt32(1), LanguageBytes(u"Polski", 3), ArchiveInt32(1),
              ArchiveInt32(1), ImageRecordBytes(u"logo", u"pl.png")}));
  IrvImageFileDictionary* kept = Dictionary(german);
  ASSERT_NE(kept, nullptr);
  // The stored language is passed over because its id differs, but the records after it are still
  // read.
  EXPECT_EQ(kept->GetLanguage()->GetId(), 2);
  EXPECT_EQ(kept->GetLanguage()->GetName(), u"German");
  EXPECT_EQ(kept->GetFolder(),
            App().GetLanguageFolder() + rvtest::NativePath16(u"2/Images"));
  EXPECT_EQ(BaseView(kept)->GetCatalogueFilePath(),
            App().GetLanguageFolder() + rvtest::NativePath16(u"2/Images.rvp"));
  // The record's path follows the folder of id 2, where its picture would be looked for.
  EXPECT_EQ(kept->FindByName(u"logo")->GetFilePath(),
            App().GetLanguageFolder() + rvtest::NativePath16(u"2/Images/pl.png"));

  // A first marker of 0 reads nothing: the language stays as constructed.
  rvtest::MakeFolder(PathOf("Language/4/Images"));
  rvtest::WriteBytes(DictionaryPath(4), ArchiveInt32(0));
  IrvImageFileDictionary* french =
      Dictionary(App().GetLanguageManager()->FindLanguage(4));
  // With no records and no language read, the dictionary still works with the language it was
  // opened for.
  EXPECT_EQ(french->GetCount(), 0);
  EXPECT_EQ(french->GetLanguage()->GetId(), 4);
  EXPECT_EQ(french->GetLanguage()->GetName(), u"French");
}

TEST_F(ImageDictionaryTest, ADamagedDictionaryFileThrowsOnceAndTheDictionaryIsKept) {
  IrvLanguage* german = AddLanguage(u"German", 2);
  rvtest::MakeFolder(PathOf("Language/2/Images"));
  // A language record cut short.
  rvtest::WriteBytes(DictionaryPath(2), Concat({ArchiveInt32(1), ArchiveInt32(1)}));
  // The first call opens the dictionary and reads the file, so the damage is raised here.
  EXPECT_THROW(Dictionary(german), NrvCore::CrvArchiveException);
  IrvImageFileDictionary* kept = nullptr;
  // The file is still damaged, so a second call can succeed only because the dictionary made
  // before is returned without reading again.
  ASSERT_NO_THROW(kept = Dictionary(german));
  ASSERT_NE(kept, nullptr);
  // A count beyond the records: its Load raises and keeps what it read.
  rvtest::WriteBytes(
      DictionaryPath(2),
      Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(1),
              ArchiveInt32(2), ImageRecordBytes(u"a", u"a.png")}));
  // An explicit Load does read again. Two records are promised and one is there, so it fails after
  // a.
  EXPECT_THROW(kept->Load(), NrvCore::CrvArchiveException);
  // A failed Load does not make the next call build a new dictionary, so pointers to this one stay
  // good.
  EXPECT_EQ(Dictionary(german), kept);
  EXPECT_EQ(kept->GetCount(), 1);
}

}  // namespace
