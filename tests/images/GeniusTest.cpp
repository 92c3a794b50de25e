/*
 * Tests the image dictionaries of one genius, which its manager keeps one per language id, against
 * the files under Genius/Pump/<id>. Most tests ask the manager for a dictionary, change its
 * records, and then compare Images.rvp byte for byte with the expected contents: a leading 1, the
 * language, the record count and the records. GetDictionary reads or creates that file on the
 * first request and afterwards hands out the open object, so a test that prepares a file has to
 * write it before asking. Pictures lie in the Images folder beside the file and are checked by
 * their existence.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvGusResDicMgr;
using NrvResource::IrvImageFile;
using NrvResource::IrvImageFileDictionary;
using NrvResource::IrvImageFileManager;
using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ImageRecordBytes;
using rvtest::LanguageBytes;

class GeniusTest : public rvtest::ImagesTest {
 protected:
  GeniusTest() : m_german(u"German", 2), m_french(u"French", 3) {}

  IrvGusResDicMgr* Pump() { return App().GetGeniusManager(u"Pump"); }
  // Goes through the manager on each call. The first call opens the dictionary, and so may create
  // its file or throw on a damaged one; later calls give the same object until it is removed.
  IrvImageFileDictionary* PumpGerman() { return Pump()->GetDictionary(&m_german); }
  std::string FilePath(int id) const {
    return PathOf("Genius/Pump/" + std::to_string(id) + "/Images.rvp");
  }
  std::string Stored(int id, const std::string& name) const {
    return PathOf("Genius/Pump/" + std::to_string(id) + "/Images/" + name);
  }

  // Built directly instead of being added to the application's language manager: a genius manager
  // needs only the object it is handed.
  CrvLanguage m_german;
  CrvLanguage m_french;
};

TEST_F(GeniusTest, GetDictionaryWritesAnEmptyFileWithoutCatalogueMarker) {
  IrvGusResDicMgr* pump = App().GetGeniusManager(u"  Pump ");
  ASSERT_NE(pump, nullptr);
  EXPECT_EQ(pump->GetName(), u"Pump");
  EXPECT_EQ(pump->GetApplication(), &App());
  EXPECT_EQ(pump->GetDictionary(nullptr), nullptr);
  EXPECT_EQ(pump->GetCount(), 0);

  IrvImageFileDictionary* german = pump->GetDictionary(&m_german);
  ASSERT_NE(german, nullptr);
  // The file is there right after the first request, without a Save.
  EXPECT_EQ(rvtest::ReadBytes(FilePath(2)),
            Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(0)}));
  // Dictionaries are matched by language id alone. Asking with id 2 under another name gives the
  // open one, which keeps the name it was opened with.
  CrvLanguage sameId(u"Deutsch", 2);
  EXPECT_EQ(pump->GetDictionary(&sameId), german);
  EXPECT_EQ(german->GetLanguage()->GetName(), u"German");
  EXPECT_EQ(german->GetApplication(), &App());
  EXPECT_EQ(pump->GetCount(), 1);
  EXPECT_EQ(pump->GetAt(0), german);
  EXPECT_EQ(pump->GetAt(1), nullptr);
  EXPECT_EQ(pump->GetAt(-1), nullptr);

  // The images folder is made on demand and named with a second separator.
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump/2/Images")));
  EXPECT_EQ(german->GetFolder(),
            App().GetGeniusFolder() + rvtest::NativePath16(u"/Pump/2/Images"));
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Genius/Pump/2/Images")));
}

TEST_F(GeniusTest, GetFolderMakesEveryMissingLevel) {
  IrvImageFileDictionary* german = PumpGerman();
  // The dictionary stays open while its folder goes, so GetFolder has to make Pump, 2 and Images
  // again.
  std::filesystem::remove_all(PathOf("Genius/Pump"));
  EXPECT_EQ(german->GetFolder(),
            App().GetGeniusFolder() + rvtest::NativePath16(u"/Pump/2/Images"));
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Genius/Pump/2/Images")));
}

TEST_F(GeniusTest, ImportChecksInOrderAndNeverNumbers) {
  IrvImageFileDictionary* german = PumpGerman();
  const std::u16string png = Source("p.png", "first");
  const std::u16string missing = SourceFolder("missing.png");
  // A folder that bears a picture's name: it exists and passes the name checks, so only the copy
  // itself can fail.
  rvtest::MakeFolder(NrvCore::Utf16ToUtf8(SourceFolder("folder.png")));
  struct Case {
    const char* what;
    std::u16string name, source, fileName;
    int32_t expected;
  };
  // The first rows carry several faults at once, so the code returned shows which check runs
  // first. In the first row the name, the source and the file name are all bad, and the name's
  // code wins.
  const Case cases[] = {
      {"bad name before a missing source", u"a*", missing, u"x.txt", RES_E_RESOURCE_NAME},
      {"missing source before a bad file name", u"a", missing, u"x.txt",
       RES_E_SOURCE_FILE_INVALID},
      {"no picture extension", u"a", png, u"x.txt", RES_E_FILE_NAME_INVALID},
      {"another extension", u"a", png, u"x.gif", RES_E_FILE_NAME_INVALID},
      {"source that cannot be copied", u"a", SourceFolder("folder.png"), u"x.png",
       RES_E_FILE_COPY},
  };
  // A marker that is only compared, never dereferenced. It shows that a failed import does not
  // write the out pointer.
  IrvImageFile* const untouched = reinterpret_cast<IrvImageFile*>(uintptr_t{0x10});
  for (const Case& c : cases) {
    IrvImageFile* out = untouched;
    EXPECT_EQ(german->ImportImage(c.name, c.source, c.fileName, &out), c.expected)
        << c.what;
    EXPECT_EQ(out, untouched) << c.what;
  }
  // The null out pointer is checked before everything else: the name, the source and the file name
  // are bad here as well.
  EXPECT_EQ(german->ImportImage(u"a*", missing, u"x.txt", nullptr), RES_E_INVALID_ARG);
  EXPECT_EQ(german->GetCount(), 0);
  // The copy that failed must leave no file under the target name.
  EXPECT_FALSE(rvtest::Exists(Stored(2, "x.png")));

  IrvImageFile* record = nullptr;
  ASSERT_EQ(german->ImportImage(u" a ", png, u" p.png ", &record), 0);
  EXPECT_EQ(record->GetName(), u"a");
  EXPECT_EQ(record->GetManager(), static_cast<IrvImageFileManager*>(german));
  EXPECT_EQ(record->GetFilePath(),
            App().GetGeniusFolder() + rvtest::NativePath16(u"/Pump/2/Images/p.png"));
  // The copy keeps the source's time, so the same source is recognised.
  EXPECT_EQ(german->ImportImage(u"b", png, u"p.png", &record), RES_E_FILE_ALREADY_EXISTS);
  // Another picture under the taken file name is refused with a code of its own; it does not get a
  // numbered name such as a second p.png would need.
  EXPECT_EQ(german->ImportImage(u"b", Source("other.png", "second"), u"p.png", &record),
            RES_E_FILE_NAME_REPEAT);
  EXPECT_EQ(german->GetCount(), 1);
}

TEST_F(GeniusTest, NamesRepeatAndTheListKeepsItsOrder) {
  IrvImageFileDictionary* german = PumpGerman();
  IrvImageFile* first = Import(german, u"a", "1.png", u"1.png");
  IrvImageFile* second = Import(german, u"a", "2.png", u"2.png");
  Import(german, u"0", "0.png", u"0.png");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(german->FindByName(u" a"), first);
  EXPECT_EQ(german->FindByName(u""), nullptr);
  EXPECT_EQ(german->FindByFileName(u"2.png "), second);
  EXPECT_EQ(german->GetAt(2)->GetName(), u"0");  // insertion order, not name order
  // Four stale entries for three records: GetAll must replace the contents. Appending would give 7
  // entries, and overwriting in place would leave 4.
  std::vector<IrvImageFile*> records{first, first, first, first};
  EXPECT_EQ(german->GetAll(records), 0);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], second);

  ASSERT_EQ(german->Save(), 0);
  const Bytes saved =
      Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(3),
              ImageRecordBytes(u"a", u"1.png"), ImageRecordBytes(u"a", u"2.png"),
              ImageRecordBytes(u"0", u"0.png")});
  EXPECT_EQ(rvtest::ReadBytes(FilePath(2)), saved);
  // The records are fetched again after the load; no pointer taken before it is used from here on.
  ASSERT_EQ(german->Load(), 0);
  ASSERT_EQ(german->GetCount(), 3);
  EXPECT_EQ(german->GetAt(1)->GetFileName(), u"2.png");

  // Rename gives the same code for a name that exists and for empty names, so the arguments play
  // no part in these refusals.
  EXPECT_EQ(german->Rename(u"a", u"b"), RES_E_NULL_POINTER);
  EXPECT_EQ(german->Rename(u"", u""), RES_E_NULL_POINTER);
  EXPECT_EQ(german->AddImage(u"c", u"c.png", nullptr, nullptr), RES_E_NO_INTERFACE);
  // An empty name is refused as a name, while one of blanks only counts as a name that no record
  // has.
  EXPECT_EQ(german->RemoveByName(u""), RES_E_RESOURCE_NAME);
  EXPECT_EQ(german->RemoveByName(u"  "), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(german->RemoveByName(u"x"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(german->RemoveImage(nullptr), RES_E_INVALID_ARG);

  // The first of the name goes first.
  EXPECT_EQ(german->RemoveByName(u"a "), 0);
  EXPECT_FALSE(rvtest::Exists(Stored(2, "1.png")));
  EXPECT_EQ(german->FindByName(u"a")->GetFileName(), u"2.png");
  // Saved with the deletion.
  EXPECT_EQ(rvtest::ReadBytes(FilePath(2)),
            Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(2),
                    ImageRecordBytes(u"a", u"2.png"), ImageRecordBytes(u"0", u"0.png")}));
}

TEST_F(GeniusTest, RemoveAllDeletesOnlyInsideItsFolderAndSaves) {
  rvtest::MakeFolder(PathOf("Genius/Pump/2/Images"));
  // The target of the record "out" below. Seen from Genius/Pump/2/Images, the three steps up in
  // ../../../x.png lead through 2 and Pump to Genius, so the path names this file.
  rvtest::WriteText(PathOf("Genius/x.png"), "outside");
  for (const char* name : {"a.png", "c.png"}) rvtest::WriteText(Stored(2, name), "x");
  rvtest::MakeFolder(Stored(2, "b.png"));
  rvtest::WriteBytes(
      FilePath(2),
      Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(4),
              ImageRecordBytes(u"a", u"a.png"),
              ImageRecordBytes(u"out", u"../../../x.png"),
              ImageRecordBytes(u"b", u"b.png"), ImageRecordBytes(u"c", u"c.png")}));
  // The first request in this test, so it reads the file just written, with its four records.
  IrvImageFileDictionary* german = PumpGerman();
  ASSERT_EQ(german->GetCount(), 4);
  // A folder in the place of a picture is no file to delete: it stays,
  // named by no record.
  EXPECT_EQ(german->RemoveAll(), 0);
  EXPECT_EQ(german->GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(Stored(2, "a.png")));
  EXPECT_FALSE(rvtest::Exists(Stored(2, "c.png")));
  EXPECT_TRUE(rvtest::IsDirectory(Stored(2, "b.png")));
  // The record that pointed here is gone, but its file lies outside the images folder and must
  // stay.
  EXPECT_TRUE(rvtest::Exists(PathOf("Genius/x.png")));
  EXPECT_EQ(rvtest::ReadBytes(FilePath(2)),
            Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(0)}));
}

TEST_F(GeniusTest, RenameFileMovesThePictureAndSavesTheDictionaryWithIt) {
  IrvImageFile* record = nullptr;
  ASSERT_EQ(
      PumpGerman()->ImportImage(u"motor", Source("motor.png"), u"motor.png", &record), 0);
  // Puts the old file name on disk first. No Save follows the rename, so the new name found there
  // can only come from RenameFile.
  ASSERT_EQ(PumpGerman()->Save(), 0);
  EXPECT_EQ(record->RenameFile(u"engine.png"), 0);
  EXPECT_FALSE(rvtest::Exists(Stored(2, "motor.png")));
  EXPECT_TRUE(rvtest::Exists(Stored(2, "engine.png")));
  // Saved with the move: the file on disk names the picture by its new name.
  EXPECT_EQ(rvtest::ReadBytes(FilePath(2)),
            Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(1),
                    ImageRecordBytes(u"motor", u"engine.png")}));
}

TEST_F(GeniusTest, RemoveDictionaryDeletesFilesOfOpenDictionariesOnly) {
  IrvGusResDicMgr* pump = Pump();
  Import(PumpGerman(), u"a", "a.png", u"a.png");
  ASSERT_EQ(PumpGerman()->Save(), 0);
  // French was never opened here: its files stay.
  rvtest::MakeFolder(PathOf("Genius/Pump/3/Images"));
  rvtest::WriteText(Stored(3, "f.png"), "x");
  rvtest::WriteBytes(
      FilePath(3), Concat({ArchiveInt32(1), LanguageBytes(u"French", 3), ArchiveInt32(1),
                           ImageRecordBytes(u"f", u"f.png")}));

  EXPECT_EQ(pump->RemoveDictionary(nullptr), RES_E_INVALID_ARG);
  // A file on disk is not enough: the manager removes only what it has open, and answers as for an
  // unknown language.
  EXPECT_EQ(pump->RemoveDictionary(&m_french), RES_E_NOT_FOUND);
  EXPECT_TRUE(rvtest::Exists(Stored(3, "f.png")));
  EXPECT_TRUE(rvtest::Exists(FilePath(3)));

  // The id decides here too; the empty name does not matter.
  CrvLanguage sameId(u"", 2);
  EXPECT_EQ(pump->RemoveDictionary(&sameId), 0);
  EXPECT_EQ(pump->GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(Stored(2, "a.png")));
  EXPECT_FALSE(rvtest::Exists(FilePath(2)));
  // The recorded picture and Images.rvp are deleted, but the folders stay.
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Genius/Pump/2/Images")));

  // RemoveAll drops every open one the same way.
  ASSERT_EQ(pump->GetDictionary(&m_french)->GetCount(), 1);
  // German was removed above, file included. This opens it anew and writes an empty file, so
  // RemoveAll has two dictionaries to drop and the last check has a file to miss.
  PumpGerman();
  EXPECT_EQ(pump->RemoveAll(), 0);
  EXPECT_EQ(pump->GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(Stored(3, "f.png")));
  EXPECT_FALSE(rvtest::Exists(FilePath(3)));
  EXPECT_FALSE(rvtest::Exists(FilePath(2)));
}

TEST_F(GeniusTest, ADamagedFileThrowsOutOfGetDictionary) {
  ASSERT_NE(Pump(), nullptr);
  rvtest::MakeFolder(PathOf("Genius/Pump/2"));
  // A language dictionary's layout: its catalogue marker reads as a count of
  // one record that is not there.
  rvtest::WriteBytes(FilePath(2), Concat({ArchiveInt32(1), LanguageBytes(u"German", 2),
                                          ArchiveInt32(1), ArchiveInt32(0)}));
  // This damage does not raise: the 0 that ends the file still yields one record, with an empty
  // name.
  ASSERT_NO_THROW(PumpGerman());
  EXPECT_EQ(PumpGerman()->GetCount(), 1);
  EXPECT_EQ(PumpGerman()->GetAt(0)->GetName(), u"");
  // Closes the dictionary, as otherwise the next request would return the open object without
  // reading the new file.
  ASSERT_EQ(Pump()->RemoveAll(), 0);

  rvtest::MakeFolder(PathOf("Genius/Pump/2"));
  // The count promises two records but only one follows, so the read runs out of data at the
  // second.
  rvtest::WriteBytes(
      FilePath(2), Concat({ArchiveInt32(1), LanguageBytes(u"German", 2), ArchiveInt32(2),
                           ImageRecordBytes(u"a", u"a.png")}));
  EXPECT_THROW(PumpGerman(), NrvCore::CrvArchiveException);
  // The dictionary stays open with what was read, and raises no more.
  EXPECT_EQ(Pump()->GetCount(), 1);
  IrvImageFileDictionary* kept = nullptr;
  // The manager kept the dictionary although loading it threw, so this request finds it open and
  // does not read the file again.
  ASSERT_NO_THROW(kept = PumpGerman());
  EXPECT_EQ(kept, Pump()->GetAt(0));
  ASSERT_EQ(kept->GetCount(), 1);
  EXPECT_EQ(kept->GetAt(0)->GetName(), u"a");
  // Load does go back to the file, and fails on the same missing record.
  EXPECT_THROW(kept->Load(), NrvCore::CrvArchiveException);
}

}  // namespace
