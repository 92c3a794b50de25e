/*
 * Checks the dictionary of translated resource files that belongs to one language. It works like
 * the catalogue but keeps its records and category folders under the folder of its language. An
 * import first looks the name up in the project's catalogue and only then makes the catalogue's
 * own checks. Removal saves the dictionary at once, while a rename stays in memory until the next
 * save; neither touches the catalogue or another language. Some tests write the dictionary's file
 * by hand before opening it, and the last one drives a dictionary through its base class.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "application/ApplicationContext.h"
#include "resourcefiles/CrvResourceFileDictionary.h"
#include "rvResource/rvResource.h"
#include "tests/resourcefiles/ResourceFilesFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::CatalogueBytes;
using rvtest::Concat;
using rvtest::DictionaryBytes;
using rvtest::RecordBytes;

class ResourceFileDictionaryTest : public rvtest::ResourceFilesTest {
 protected:
  // Both saves are needed for Reopen, after which language 2 is looked up again. The record Alarm
  // is the one name the dictionaries can accept in an import, so the tests below translate that.
  void SetUp() override {
    german = AddLanguage(u"de", 2);
    ASSERT_NE(german, nullptr);
    alarm = Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
    ASSERT_NE(alarm, nullptr);
    ASSERT_EQ(App().GetLanguageManager()->Save(), 0);
    ASSERT_EQ(Files()->Save(), 0);
  }
  std::vector<std::u16string> Names(IrvResourceFileManager* dictionary) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < dictionary->GetCount(); ++i) {
      names.push_back(dictionary->GetAt(i)->GetName());
    }
    return names;
  }

  // Both pointers belong to the project as it was opened, so after Reopen they have to be fetched
  // again, as LayoutFoldersAndFile does with german.
  IrvLanguage* german = nullptr;
  IrvResourceFile* alarm = nullptr;
};

TEST_F(ResourceFileDictionaryTest, LayoutFoldersAndFile) {
  IrvResourceFileDictionary* dictionary = Dictionary(german);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary->GetLanguage()->GetId(), 2);
  EXPECT_EQ(dictionary->GetLanguage()->GetName(), u"de");
  for (const char* folder : {"", "Audios", "Videos", "Documents", "Other"}) {
    EXPECT_TRUE(rvtest::IsDirectory(TranslatedFile(2, folder))) << folder;
  }
  // The test has not called Save, so opening the dictionary made this file. Opening one that
  // exists leaves its bytes alone, as the marker 0 file of language 5 shows further down.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), DictionaryBytes(u"de", 2, {}));
  EXPECT_EQ(dictionary->GetFolder(RES_FILE_VIDEO),
            Folder().Join16("Language/2/Files/Videos"));
  EXPECT_EQ(dictionary->GetFolder(RES_FILE_ALL), Folder().Join16("Language/2/Files"));
  EXPECT_EQ(dictionary->GetFolder(-7), Folder().Join16("Language/2/Files"));

  IrvResourceFile* translation =
      Import(dictionary, u" Alarm ", RES_FILE_AUDIO, "glocke.wav", u"bell.wav");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->GetFilePath(),
            Folder().Join16("Language/2/Files/Audios/bell.wav"));
  // Each source holds its own name as content. Finding glocke.wav here and bell.wav in the
  // catalogue's folder shows two separate files that share one stored name.
  EXPECT_EQ(rvtest::ReadBytes(TranslatedFile(2, "Audios/bell.wav")),
            Bytes({'g', 'l', 'o', 'c', 'k', 'e', '.', 'w', 'a', 'v'}));
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files/Audios/bell.wav")),
            Bytes({'b', 'e', 'l', 'l', '.', 'w', 'a', 'v'}));
  // A second translation of the same name is numbered; the plain name
  // still finds the first. Its type need not match the catalogue's.
  IrvResourceFile* second =
      Import(dictionary, u"Alarm", RES_FILE_OTHER, "x.wav", u"bell.wav");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetName(), u"Alarm1");
  EXPECT_EQ(second->GetFilePath(), Folder().Join16("Language/2/Files/Other/bell.wav"));
  EXPECT_EQ(dictionary->FindByName(u"Alarm"), translation);
  EXPECT_EQ(Files()->FindByName(u"Alarm1"), nullptr);

  ASSERT_EQ(dictionary->Save(), 0);
  const Bytes expected = DictionaryBytes(
      u"de", 2,
      {RecordBytes(1, u"Alarm", u"bell.wav"), RecordBytes(8, u"Alarm1", u"bell.wav")});
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), expected);

  Reopen();
  german = App().GetLanguageManager()->FindLanguage(2);
  dictionary = Dictionary(german);
  EXPECT_EQ(Names(dictionary), (std::vector<std::u16string>{u"Alarm", u"Alarm1"}));
  // Both records store bell.wav, so the first in name order is returned.
  EXPECT_EQ(dictionary->FindByFileName(u"bell.wav")->GetName(), u"Alarm");
  EXPECT_EQ(dictionary->FindByName(u"Alarm1")->GetType(), RES_FILE_OTHER);
  std::vector<IrvResourceFile*> audio;
  EXPECT_EQ(dictionary->GetByType(RES_FILE_AUDIO, audio), 0);
  ASSERT_EQ(audio.size(), 1u);
  EXPECT_EQ(audio[0]->GetName(), u"Alarm");
  EXPECT_EQ(dictionary->Save(), 0);
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), expected);
}

TEST_F(ResourceFileDictionaryTest, ImportNeedsTheNameInTheCatalogueFirst) {
  IrvResourceFileDictionary* dictionary = Dictionary(german);
  const std::u16string wav = Source("glocke.wav");
  const std::u16string missing = Folder().Join16("src/missing.wav");
  IrvResourceFile* sentinel = alarm;
  struct Case {
    std::u16string name;
    std::u16string source;
    std::u16string fileName;
    int32_t expected;
  };
  // An unknown name wins over the faults beside it. a*b, which the catalogue refuses with
  // RES_E_RESOURCE_NAME, is here just a name the catalogue does not hold. In row 4 Alarm is found
  // after trimming, so the missing source is reported, ahead of the bad file name x.
  const Case cases[] = {
      {u"Siren", wav, u"bell.wav", RES_E_RESOURCE_NOT_EXIST},
      {u"", missing, u"x", RES_E_RESOURCE_NOT_EXIST},
      {u"a*b", missing, u"x", RES_E_RESOURCE_NOT_EXIST},
      {u"alarm", wav, u"bell.wav", RES_E_RESOURCE_NOT_EXIST},
      // Then the catalogue's own checks, in their order.
      {u" Alarm", missing, u"x", RES_E_SOURCE_FILE_INVALID},
      {u"Alarm", wav, u"bell.avi", RES_E_FILE_NAME_INVALID},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(
        dictionary->ImportFile(c.name, RES_FILE_AUDIO, c.source, c.fileName, &sentinel),
        c.expected)
        << "case " << i;
  }
  EXPECT_EQ(sentinel, alarm);
  // Siren is unknown and the source is missing, yet the null pointer is reported, so that check
  // comes even before the catalogue lookup.
  EXPECT_EQ(dictionary->ImportFile(u"Siren", RES_FILE_AUDIO, missing, u"x", nullptr),
            RES_E_INVALID_ARG);
  EXPECT_EQ(dictionary->GetCount(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(TranslatedFile(2, "Audios")));
}

TEST_F(ResourceFileDictionaryTest, RemovalAndRenameStayInTheDictionaryAndRemovalSavesIt) {
  IrvLanguage* french = AddLanguage(u"fr", 3);
  IrvResourceFileDictionary* dictionary = Dictionary(german);
  IrvResourceFileDictionary* other = Dictionary(french);
  Import(dictionary, u"Alarm", RES_FILE_AUDIO, "a.wav", u"bell.wav");
  Import(dictionary, u"Alarm", RES_FILE_AUDIO, "b.wav", u"bell.wav");
  Import(other, u"Alarm", RES_FILE_AUDIO, "c.wav", u"bell.wav");
  ASSERT_EQ(dictionary->Save(), 0);
  ASSERT_EQ(other->Save(), 0);
  const Bytes germanFile = rvtest::ReadBytes(DictionaryFile(2));
  const Bytes frenchFile = rvtest::ReadBytes(DictionaryFile(3));

  // The same blank name gets two answers: the dictionary reports a name it does not hold, the
  // catalogue a bad argument. Code that tests the result has to know which of the two it called.
  EXPECT_EQ(dictionary->RemoveByName(u"  "), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Files()->RemoveByName(u"  "), RES_E_INVALID_ARG);
  EXPECT_EQ(dictionary->RemoveFile(nullptr), RES_E_INVALID_ARG);

  EXPECT_EQ(dictionary->Rename(u"Alarm", u"Alarm1"), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(dictionary->Rename(u"Alarm", u"x:y"), RES_E_INVALID_ARG);
  EXPECT_EQ(dictionary->Rename(u"Siren", u"Horn"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(dictionary->Rename(u"Alarm1", u" Siren "),
            0);  // the catalogue need not hold it
  EXPECT_EQ(Names(dictionary), (std::vector<std::u16string>{u"Alarm", u"Siren"}));
  EXPECT_EQ(Names(Files()), std::vector<std::u16string>{u"Alarm"});
  EXPECT_EQ(Names(other), std::vector<std::u16string>{u"Alarm"});
  // Unlike the catalogue's Rename, this one has changed memory alone. Siren reaches the file with
  // the removal below.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), germanFile);

  // Removing a translation leaves the catalogue and the other language alone.
  EXPECT_EQ(dictionary->RemoveByName(u" Alarm "), 0);
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Audios/bell.wav")));
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(2, "Audios/bell1.wav")));
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(3, "Audios/bell.wav")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/Audios/bell.wav")));
  EXPECT_NE(Files()->FindByName(u"Alarm"), nullptr);
  EXPECT_NE(other->FindByName(u"Alarm"), nullptr);
  // The dictionary is saved with the deletion, the rename before it too.
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)),
            DictionaryBytes(u"de", 2, {RecordBytes(1, u"Siren", u"bell1.wav")}));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(3)), frenchFile);

  EXPECT_EQ(dictionary->RemoveAll(), 0);
  EXPECT_EQ(dictionary->GetCount(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(TranslatedFile(2, "Audios")));
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)), DictionaryBytes(u"de", 2, {}));
  EXPECT_EQ(Names(other), std::vector<std::u16string>{u"Alarm"});
}

TEST_F(ResourceFileDictionaryTest, TheLanguageStaysTheOneOpened) {
  // Marker 0: empty, the language given at construction stays.
  rvtest::MakeFolder(PathOf("Language/5"));
  // Four bytes without any language record, so the id and the name can only come from the object
  // passed in.
  rvtest::WriteBytes(DictionaryFile(5), ArchiveInt32(0));
  CrvLanguage five(u"five", 5);
  IrvResourceFileDictionary* dictionary = Dictionary(&five);
  EXPECT_EQ(dictionary->GetCount(), 0);
  EXPECT_EQ(dictionary->GetLanguage()->GetId(), 5);
  EXPECT_EQ(dictionary->GetLanguage()->GetName(), u"five");
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(5)), ArchiveInt32(0));

  // A file saved for language 2 read from the folder of language 6 (a copied
  // folder): still language 6, with its own folders.
  rvtest::MakeFolder(PathOf("Language/6"));
  // The file says language 2 while the folder belongs to 6. Were the stored id taken over,
  // GetFolder and GetFilePath would lead into Language/2, and a removal would hit the German
  // files.
  rvtest::WriteBytes(DictionaryFile(6),
                     DictionaryBytes(u"de", 2, {RecordBytes(1, u"Alarm", u"b.wav")}));
  CrvLanguage six(u"six", 6);
  dictionary = Dictionary(&six);
  EXPECT_EQ(dictionary->GetLanguage()->GetId(), 6);
  EXPECT_EQ(dictionary->GetLanguage()->GetName(), u"six");
  EXPECT_EQ(dictionary->GetFolder(RES_FILE_AUDIO),
            Folder().Join16("Language/6/Files/Audios"));
  EXPECT_EQ(dictionary->FindByName(u"Alarm")->GetFilePath(),
            Folder().Join16("Language/6/Files/Audios/b.wav"));
  EXPECT_NE(Dictionary(german), dictionary);

  // Missing file: empty, language unchanged.
  CrvLanguage seven(u"seven", 7);
  // Built directly instead of through the helper, so that Load's own answer to a missing file can
  // be seen. The same object then reads the damaged file.
  CrvResourceFileDictionary loose(NrvResource::internal::ApplicationContext::Of(App()),
                                  &seven);
  EXPECT_EQ(loose.Load(), RES_E_OPEN_FILE);
  EXPECT_EQ(loose.GetLanguage()->GetId(), 7);
  rvtest::MakeFolder(PathOf("Language/7"));

  // Damaged: the language record ends early.
  rvtest::WriteBytes(DictionaryFile(7), Concat({ArchiveInt32(1), ArchiveInt32(1),
                                                rvtest::ArchiveString(u"x")}));
  EXPECT_THROW(loose.Load(), NrvCore::CrvArchiveException);
}

TEST_F(ResourceFileDictionaryTest, OddKeysAreDroppedByRemoveAll) {
  // The files have to be in place before the dictionary is opened, since opening reads them. From
  // Audios, ../x.wav leads to Language/2/Files/x.wav, which must still exist at the end.
  rvtest::MakeFolder(TranslatedFile(2, "Audios"));
  rvtest::WriteText(TranslatedFile(2, "x.wav"), "outside");
  rvtest::WriteText(TranslatedFile(2, "Audios/pad.wav"), "pad");
  rvtest::WriteBytes(
      DictionaryFile(2),
      DictionaryBytes(u"de", 2,
                      {RecordBytes(1, u"Escape", u"../x.wav"),
                       RecordBytes(1, u"Pad ", u"pad.wav"), ArchiveInt32(0)}));
  IrvResourceFileDictionary* dictionary = Dictionary(german);
  ASSERT_EQ(dictionary->GetCount(), 3);
  EXPECT_EQ(dictionary->FindByName(u"Escape")->RenameFile(u"y.wav"), RES_E_FILE_RENAME);
  EXPECT_EQ(dictionary->RemoveAll(), 0);
  EXPECT_EQ(dictionary->GetCount(), 0);
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(2, "x.wav")));
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Audios/pad.wav")));
}

// The dictionary seen through its catalogue part (the holder of its records)
// behaves as the dictionary itself.
TEST_F(ResourceFileDictionaryTest, BothViewsReachTheSameCode) {
  IrvResourceFileDictionary* dictionary = Dictionary(german);
  IrvResourceFile* translation =
      Import(dictionary, u"Alarm", RES_FILE_AUDIO, "g.wav", u"g.wav");
  ASSERT_NE(translation, nullptr);
  // Down to the concrete class, then up to its other base. Both pointers name one object, though
  // their addresses may differ.
  auto* concrete = static_cast<CrvResourceFileDictionary*>(dictionary);
  IrvResourceFileManager* part = static_cast<CrvResourceFileManager*>(concrete);
  EXPECT_EQ(translation->GetManager(), part);

  void* fromDictionary = nullptr;
  void* fromPart = nullptr;
  EXPECT_EQ(dictionary->QueryInterface(NrvCore::IID_IrvUnknown, &fromDictionary), 0);
  EXPECT_EQ(part->QueryInterface(NrvCore::IID_IrvUnknown, &fromPart), 0);
  // Asking for IID_IrvUnknown must give the same pointer from both views, or one object would look
  // like two to a caller that compares them.
  EXPECT_EQ(fromDictionary, static_cast<void*>(dictionary));
  EXPECT_EQ(fromPart, fromDictionary);
  EXPECT_EQ(part->QueryInterface(NrvCore::IID_IrvUnknown, nullptr), RES_E_INVALID_ARG);

  EXPECT_EQ(part->GetApplication(), &App());
  EXPECT_EQ(part->GetFolder(RES_FILE_AUDIO), Folder().Join16("Language/2/Files/Audios"));
  // This is the dictionary's answer to a blank name. The catalogue's own would be
  // RES_E_INVALID_ARG, so the code shows that a call through the part still reaches the
  // dictionary's rules.
  EXPECT_EQ(part->RemoveByName(u" "), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(part->FindByName(u"Alarm"), translation);
  EXPECT_EQ(part->GetCount(), 1);
  IrvResourceFile* out = nullptr;
  EXPECT_EQ(part->ImportFile(u"Siren", RES_FILE_AUDIO, Source("s.wav"), u"s.wav", &out),
            RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(
      part->ImportFile(u"Siren", RES_FILE_AUDIO, Source("s.wav"), u"s.wav", nullptr),
      RES_E_INVALID_ARG);
  EXPECT_EQ(part->Save(), 0);
  EXPECT_EQ(rvtest::ReadBytes(DictionaryFile(2)),
            DictionaryBytes(u"de", 2, {RecordBytes(1, u"Alarm", u"g.wav")}));
  // Load replaces the records, so translation is fetched again before it is used.
  EXPECT_EQ(part->Load(), 0);
  ASSERT_EQ(part->GetCount(), 1);
  translation = part->GetAt(0);
  EXPECT_EQ(translation->GetManager(), part);
  EXPECT_EQ(translation->RenameFile(u"h.wav"), 0);
  EXPECT_TRUE(rvtest::Exists(TranslatedFile(2, "Audios/h.wav")));
  EXPECT_EQ(part->RemoveFile(translation), 0);
  EXPECT_FALSE(rvtest::Exists(TranslatedFile(2, "Audios/h.wav")));
  // The dictionary is already empty here, and removing nothing counts as success.
  EXPECT_EQ(part->RemoveAll(), 0);
}

}  // namespace
