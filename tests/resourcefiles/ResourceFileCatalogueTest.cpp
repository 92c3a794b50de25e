/*
 * Exercises the project-wide catalogue of resource files and compares return codes, the records in
 * memory and the bytes on disk. Import copies a source into the folder of its category and adds a
 * record, Save writes the records to Resources/Files.rvp, and Load or Reopen reads them back. An
 * import leaves that file as it was, while Rename writes it at once, so byte comparisons depend on
 * the calls before them. Several tests write Files.rvp by hand before Load, to feed in records
 * that an import would refuse.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "tests/resourcefiles/ResourceFilesFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::CatalogueBytes;
using rvtest::Concat;
using rvtest::DictionaryBytes;
using rvtest::RecordBytes;

class ResourceFileCatalogueTest : public rvtest::ResourceFilesTest {
 protected:
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < Files()->GetCount(); ++i)
      names.push_back(Files()->GetAt(i)->GetName());
    return names;
  }
  // Counts regular files alone, at any depth, so a folder changes nothing. Files.rvp lies beside
  // Resources/Files and is not counted. Taken before and after a refused import, the number shows
  // whether a copy was left behind.
  size_t FilesOnDisk() {
    size_t count = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(PathOf("Resources/Files"))) {
      if (entry.is_regular_file()) ++count;
    }
    return count;
  }
  const std::string kCatalogue = PathOf("Resources/Files.rvp");
};

TEST_F(ResourceFileCatalogueTest, NewProjectGetsFoldersAndAnEmptyCatalogue) {
  ASSERT_NE(Files(), nullptr);
  for (const char* folder :
       {"Files", "Files/Audios", "Files/Videos", "Files/Documents", "Files/Other"}) {
    EXPECT_TRUE(rvtest::IsDirectory(PathOf(std::string("Resources/") + folder)))
        << folder;
  }
  // Two little-endian 32-bit numbers, the marker 1 and a record count of 0. The test body has not
  // called Save.
  EXPECT_EQ(rvtest::ReadBytes(kCatalogue), Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Files()->GetCount(), 0);
}

TEST_F(ResourceFileCatalogueTest, SavedCatalogueHasTheDocumentedBytesAndLoadsBack) {
  IrvResourceFile* alarm =
      Import(Files(), u"  Alarm ", RES_FILE_AUDIO, "bell.wav", u" bell.wav");
  ASSERT_NE(alarm, nullptr);
  EXPECT_EQ(alarm->GetManager(), Files());
  EXPECT_EQ(alarm->GetFilePath(), Folder().Join16("Resources/Files/Audios/bell.wav"));
  ASSERT_EQ(Files()->Save(), 0);

  // Spelled out instead of using CatalogueBytes, which keeps this check independent of the helper.
  // After the marker and the count comes the record: its own marker, one type byte, then two
  // strings, each with the prefix FF FE FF, a length in characters and little-endian UTF-16 units.
  const Bytes expected =
      Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1), Bytes{1},
              Bytes{0xFF, 0xFE, 0xFF, 5}, Bytes{'A', 0, 'l', 0, 'a', 0, 'r', 0, 'm', 0},
              Bytes{0xFF, 0xFE, 0xFF, 8},
              Bytes{'b', 0, 'e', 0, 'l', 0, 'l', 0, '.', 0, 'w', 0, 'a', 0, 'v', 0}});
  // Three numbers take 12 bytes, the type 1, Alarm 4 + 10 and bell.wav 4 + 16, so 12 + 1 + 14 + 20
  // = 47.
  ASSERT_EQ(expected.size(), 47u);
  EXPECT_EQ(rvtest::ReadBytes(kCatalogue), expected);

  Reopen();
  ASSERT_EQ(Files()->GetCount(), 1);
  IrvResourceFile* loaded = Files()->FindByName(u"Alarm");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetType(), RES_FILE_AUDIO);
  EXPECT_EQ(loaded->GetFileName(), u"bell.wav");
  EXPECT_EQ(loaded->GetManager(), Files());
  EXPECT_EQ(Files()->Save(), 0);
  EXPECT_EQ(rvtest::ReadBytes(kCatalogue), expected);
}

TEST_F(ResourceFileCatalogueTest, ImportChecksRunInOrder) {
  const std::u16string wav = Source("bell.wav");
  const std::u16string upperWav = Source("bell.WAV");
  const std::u16string missing = Folder().Join16("src/missing.wav");
  // 127 characters are still accepted. Once this name is taken, a second use needs a number, which
  // would make it 128.
  const std::u16string longName(127, u'n');
  IrvResourceFile* taken =
      Import(Files(), longName, RES_FILE_OTHER, "taken.bin", u"taken.bin");
  ASSERT_NE(taken, nullptr);
  // A stored file name at the length limit cannot be numbered.
  const std::u16string longFile = std::u16string(123, u'f') + u".wav";
  // 123 + 4 = 127 characters, so this import fits, while the repeat in the table's last row would
  // need a 128th.
  Import(Files(), u"Long", RES_FILE_AUDIO, "f.wav", longFile);

  struct Case {
    std::u16string name;
    int32_t type;
    std::u16string source;
    std::u16string fileName;
    int32_t expected;
  };
  // Rows with more than one fault pin down the order. Row 0 has a bad name and a missing source
  // and reports the name; row 2 fails on numbering the name before the source is looked at; row 3
  // reports the source ahead of the .mp3 name. Row 4 fails on the upper-case extension of its
  // source alone.
  const Case cases[] = {
      {u"a*b", RES_FILE_AUDIO, missing, u"bell.wav", RES_E_RESOURCE_NAME},
      {u"  ", RES_FILE_AUDIO, wav, u"bell.wav", RES_E_RESOURCE_NAME},
      {longName, RES_FILE_AUDIO, missing, u"x", RES_E_RESOURCE_NAME_REPEAT},
      {u"Alarm", RES_FILE_AUDIO, missing, u"bell.mp3", RES_E_SOURCE_FILE_INVALID},
      {u"Alarm", RES_FILE_AUDIO, upperWav, u"bell.wav", RES_E_FILE_NAME_INVALID},
      {u"Alarm", RES_FILE_AUDIO, wav, u"bell.mp3", RES_E_FILE_NAME_INVALID},
      {u"Alarm", 3, wav, u"bell.wav", RES_E_FILE_NAME_INVALID},
      {u"Alarm", 16, wav, u"bell.wav", RES_E_FILE_NAME_INVALID},
      {u"Alarm", RES_FILE_ALL, wav, u"../bell.wav", RES_E_FILE_NAME_INVALID},
      {u"Alarm", RES_FILE_AUDIO, wav, longFile, RES_E_FILE_NAME_REPEAT},
  };
  const size_t filesBefore = FilesOnDisk();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Preset to a real record, so a failed import that wrote null or anything else through the
    // pointer would show.
    IrvResourceFile* sentinel = taken;
    EXPECT_EQ(Files()->ImportFile(c.name, c.type, c.source, c.fileName, &sentinel),
              c.expected)
        << "case " << i;
    EXPECT_EQ(sentinel, taken) << "case " << i;  // out pointer untouched
  }
  EXPECT_EQ(Files()->GetCount(), 2);
  EXPECT_EQ(FilesOnDisk(), filesBefore);

  // A null out pointer is refused before anything else.
  EXPECT_EQ(Files()->ImportFile(u"Alarm", RES_FILE_AUDIO, wav, u"bell.wav", nullptr),
            RES_E_INVALID_ARG);
  // The name, the type and the source are bad here as well, so the code returned proves that the
  // pointer is checked first.
  EXPECT_EQ(Files()->ImportFile(u"a*b", 3, missing, u"x", nullptr), RES_E_INVALID_ARG);
  EXPECT_EQ(FilesOnDisk(), filesBefore);

  // The catalogue makes no folder: a category folder that has gone fails the copy.
  std::filesystem::remove_all(PathOf("Resources/Files/Videos"));
  IrvResourceFile* sentinel = taken;
  EXPECT_EQ(Files()->ImportFile(u"Clip", RES_FILE_VIDEO, Source("clip.avi"), u"clip.avi",
                                &sentinel),
            RES_E_FILE_COPY);
  EXPECT_EQ(sentinel, taken);
  EXPECT_EQ(Files()->FindByName(u"Clip"), nullptr);
}

TEST_F(ResourceFileCatalogueTest, TakenNamesAndFileNamesAreNumbered) {
  std::vector<IrvResourceFile*> records;
  for (const char* source : {"a.wav", "b.wav", "c.wav"}) {
    records.push_back(Import(Files(), u" Alarm ", RES_FILE_AUDIO, source, u"bell.wav"));
  }
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alarm", u"Alarm1", u"Alarm2"}));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->GetFileName(), u"bell.wav");
  EXPECT_EQ(records[1]->GetFileName(), u"bell1.wav");
  EXPECT_EQ(records[2]->GetFileName(), u"bell2.wav");
  // The sources hold their own names as content, so finding c.wav here shows that the third import
  // got its own file and replaced no earlier one.
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files/Audios/bell2.wav")),
            Bytes({'c', '.', 'w', 'a', 'v'}));

  // The number goes after the whole name; a file no record names is taken too.
  Import(Files(), u"Alarm1", RES_FILE_AUDIO, "d.wav", u"chime.wav");
  rvtest::WriteText(PathOf("Resources/Files/Audios/siren.wav"), "stray");
  IrvResourceFile* siren =
      Import(Files(), u"Siren", RES_FILE_AUDIO, "e.wav", u"siren.wav");
  ASSERT_NE(siren, nullptr);
  // Alarm1 is taken, so it becomes Alarm1 + 1 = Alarm11, not Alarm3. Its file name is free and
  // gets no number: the two are numbered independently.
  EXPECT_EQ(Files()->FindByName(u"Alarm11")->GetFileName(), u"chime.wav");
  EXPECT_EQ(siren->GetFileName(), u"siren1.wav");
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files/Audios/siren.wav")),
            Bytes({'s', 't', 'r', 'a', 'y'}));
}

TEST_F(ResourceFileCatalogueTest, CategoriesFoldersAndLookups) {
  Import(Files(), u"beep", RES_FILE_AUDIO, "beep.wav", u"beep.wav");
  Import(Files(), u"Clip", RES_FILE_VIDEO, "clip.avi", u"clip.avi");
  Import(Files(), u"Manual", RES_FILE_DOCUMENT, "manual.docx", u"manual.docx");
  Import(Files(), u"Blob", RES_FILE_OTHER, "blob.bin", u"blob.bin");
  IrvResourceFile* any = Import(Files(), u"Any", RES_FILE_ALL, "any.xyz", u"any.xyz");
  ASSERT_NE(any, nullptr);
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/any.xyz")));
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/Documents/manual.docx")));
  EXPECT_EQ(Files()->GetFolder(RES_FILE_ALL), Folder().Join16("Resources/Files"));
  EXPECT_EQ(Files()->GetFolder(3), Folder().Join16("Resources/Files"));
  EXPECT_EQ(Files()->GetFolder(RES_FILE_OTHER), Folder().Join16("Resources/Files/Other"));

  // Name order by code unit: uppercase before lowercase.
  EXPECT_EQ(Names(),
            (std::vector<std::u16string>{u"Any", u"Blob", u"Clip", u"Manual", u"beep"}));
  EXPECT_EQ(Files()->GetAt(-1), nullptr);
  EXPECT_EQ(Files()->GetAt(Files()->GetCount()), nullptr);

  // The list starts with one null entry that must survive in front, so the names are collected
  // from index 1.
  auto byType = [this](int32_t mask) {
    std::vector<IrvResourceFile*> found{nullptr};  // appended to, not cleared
    EXPECT_EQ(Files()->GetByType(mask, found), 0);
    std::vector<std::u16string> names;
    for (size_t i = 1; i < found.size(); ++i) names.push_back(found[i]->GetName());
    EXPECT_EQ(found[0], nullptr);
    return names;
  };
  using NameList = std::vector<std::u16string>;
  // A record matches when its type shares at least one bit with the mask. Any was imported with
  // RES_FILE_ALL, so it turns up for each of these categories and even for 128, which finds no
  // other record; 256 lies outside it.
  EXPECT_EQ(byType(RES_FILE_AUDIO | RES_FILE_VIDEO),
            (NameList{u"Any", u"Clip", u"beep"}));
  EXPECT_EQ(byType(RES_FILE_OTHER), (NameList{u"Any", u"Blob"}));
  EXPECT_EQ(byType(128), (NameList{u"Any"}));
  EXPECT_EQ(byType(256), NameList{});
  EXPECT_EQ(byType(RES_FILE_ALL),
            (NameList{u"Any", u"Blob", u"Clip", u"Manual", u"beep"}));

  EXPECT_EQ(Files()->FindByName(u"  Clip\t")->GetType(), RES_FILE_VIDEO);
  EXPECT_EQ(Files()->FindByName(u"clip"), nullptr);
  EXPECT_EQ(Files()->FindByName(u"  "), nullptr);
  EXPECT_EQ(Files()->FindByFileName(u" blob.bin ")->GetName(), u"Blob");
  EXPECT_EQ(Files()->FindByFileName(u"BLOB.BIN"), nullptr);
  EXPECT_EQ(Files()->FindByFileName(u""), nullptr);
}

TEST_F(ResourceFileCatalogueTest, RemoveByNameDeletesTheStoredFile) {
  IrvResourceFile* alarm =
      Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
  Import(Files(), u"Gone", RES_FILE_AUDIO, "gone.wav", u"gone.wav");
  Import(Files(), u"Stuck", RES_FILE_AUDIO, "stuck.wav", u"stuck.wav");
  // A folder where the stored file should be cannot be deleted as a file.
  std::filesystem::remove(PathOf("Resources/Files/Audios/stuck.wav"));
  rvtest::MakeFolder(PathOf("Resources/Files/Audios/stuck.wav"));
  std::filesystem::remove(PathOf("Resources/Files/Audios/gone.wav"));

  EXPECT_EQ(Files()->RemoveByName(u" \t"), RES_E_INVALID_ARG);
  EXPECT_EQ(Files()->RemoveByName(u"alarm"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Files()->RemoveFile(nullptr), RES_E_INVALID_ARG);
  EXPECT_EQ(Files()->RemoveFile(alarm), 0);
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Files/Audios/bell.wav")));
  EXPECT_EQ(Files()->RemoveByName(u" Gone "), 0);  // file already missing
  // The delete fails, so the record has to stay; otherwise something would remain on disk that no
  // record names.
  EXPECT_EQ(Files()->RemoveByName(u"Stuck"), RES_E_DELETE_FILE);
  EXPECT_NE(Files()->FindByName(u"Stuck"), nullptr);
  // Only Stuck is left by now. RemoveAll must report the failure and still end, although this
  // record can't be removed.
  EXPECT_EQ(Files()->RemoveAll(), RES_E_DELETE_FILE);
  EXPECT_EQ(Names(), std::vector<std::u16string>{u"Stuck"});
}

TEST_F(ResourceFileCatalogueTest, RenameChangesTheKeyAndSaves) {
  Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
  Import(Files(), u"Horn", RES_FILE_AUDIO, "horn.wav", u"horn.wav");
  ASSERT_EQ(Files()->Save(), 0);
  const Bytes saved = rvtest::ReadBytes(kCatalogue);

  EXPECT_EQ(Files()->Rename(u"Alarm", u"a?b"), RES_E_INVALID_ARG);
  EXPECT_EQ(Files()->Rename(u" ", u"Siren"), RES_E_INVALID_ARG);
  EXPECT_EQ(Files()->Rename(u"Bell", u"Siren"), RES_E_RESOURCE_NOT_EXIST);
  // The new name is trimmed first, so Alarm counts as taken by the very record being renamed. An
  // import would add a number here.
  EXPECT_EQ(Files()->Rename(u"Alarm", u" Alarm "), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(Files()->Rename(u"Alarm", u"Horn"), RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alarm", u"Horn"}));

  EXPECT_EQ(Files()->Rename(u" Alarm", u"  Siren  "), 0);
  EXPECT_EQ(Files()->FindByName(u"Alarm"), nullptr);
  IrvResourceFile* siren = Files()->FindByName(u"Siren");
  ASSERT_NE(siren, nullptr);
  EXPECT_EQ(siren->GetName(), u"Siren");
  // Only the key changes: the stored file is still bell.wav, and the record now sorts behind Horn
  // because the order follows the new name.
  EXPECT_EQ(siren->GetFileName(), u"bell.wav");
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Horn", u"Siren"}));
  // Saved with the dictionaries the rename reaches.
  EXPECT_NE(rvtest::ReadBytes(kCatalogue), saved);
  // There was no Save call after the rename, so Rename itself has written the new name to the
  // file.
  EXPECT_EQ(rvtest::ReadBytes(kCatalogue),
            CatalogueBytes({RecordBytes(1, u"Horn", u"horn.wav"),
                            RecordBytes(1, u"Siren", u"bell.wav")}));
}

TEST_F(ResourceFileCatalogueTest, LoadTakesOddFilesAsStored) {
  ASSERT_NE(Files(), nullptr);
  EXPECT_EQ(Files()->Load(), 0);

  // Four bytes holding marker 0 read as an empty catalogue. The import that follows changes no
  // byte of this file, so Load finds no record in it and drops Alarm from memory.
  rvtest::WriteBytes(kCatalogue, ArchiveInt32(0));
  Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
  EXPECT_EQ(Files()->Load(), 0);
  EXPECT_EQ(Files()->GetCount(), 0);

  std::filesystem::remove(kCatalogue);
  Import(Files(), u"Horn", RES_FILE_AUDIO, "horn.wav", u"horn.wav");
  // A failed Load empties the catalogue too: Horn was in memory before the call and is gone after
  // it.
  EXPECT_EQ(Files()->Load(), RES_E_OPEN_FILE);
  EXPECT_EQ(Files()->GetCount(), 0);

  // Duplicates (the first wins), a record with marker 0 (empty key), names
  // not in trimmed form, a count of zero or less reads no record.
  rvtest::WriteBytes(
      kCatalogue, CatalogueBytes({RecordBytes(1, u"Alarm", u"bell.wav"),
                                  RecordBytes(2, u"Alarm", u"other.avi"), ArchiveInt32(0),
                                  RecordBytes(8, u" Pad ", u"pad.bin")}));
  EXPECT_EQ(Files()->Load(), 0);
  // Four stored records give three, as the second Alarm is dropped. The empty key sorts first,
  // then " Pad ", because a blank (0x20) comes before A (0x41), then Alarm.
  ASSERT_EQ(Files()->GetCount(), 3);
  EXPECT_EQ(Files()->GetAt(0)->GetName(), u"");
  EXPECT_EQ(Files()->GetAt(0)->GetType(), RES_FILE_AUDIO);
  EXPECT_EQ(Files()->GetAt(1)->GetName(), u" Pad ");
  EXPECT_EQ(Files()->FindByName(u"Alarm")->GetFileName(), u"bell.wav");
  // Lookup trims its argument to Pad while the stored key keeps its blanks, so neither spelling
  // reaches this record by name.
  EXPECT_EQ(Files()->FindByName(u"Pad"), nullptr);
  EXPECT_EQ(Files()->RemoveByName(u" Pad "), RES_E_RESOURCE_NOT_EXIST);

  rvtest::WriteBytes(kCatalogue, Concat({ArchiveInt32(1), ArchiveInt32(-5)}));
  EXPECT_EQ(Files()->Load(), 0);
  EXPECT_EQ(Files()->GetCount(), 0);
}

TEST_F(ResourceFileCatalogueTest, CraftedFileNamesNeverLeaveTheFolder) {
  ASSERT_NE(Files(), nullptr);
  // Resources/Files/x.wav is what Audios/../x.wav would reach.
  rvtest::WriteText(PathOf("Resources/Files/x.wav"), "outside");
  rvtest::WriteText(PathOf("Resources/Files/Audios/pad.wav"), "pad");
  rvtest::WriteText(PathOf("Resources/Files/Audios/ok.wav"), "ok");
  // Escape and Dot lead above Audios, " Pad" can't be found by name and the marker 0 record has an
  // empty key. Ok is the ordinary record, whose file must really be deleted by RemoveAll below.
  rvtest::WriteBytes(
      kCatalogue,
      CatalogueBytes({RecordBytes(1, u"Escape", u"../x.wav"),
                      RecordBytes(1, u"Ok", u"ok.wav"), RecordBytes(1, u"Dot", u".."),
                      RecordBytes(1, u" Pad", u"pad.wav"), ArchiveInt32(0)}));
  ASSERT_EQ(Files()->Load(), 0);
  ASSERT_EQ(Files()->GetCount(), 5);

  // y.wav is a valid new name, so it is the stored name ../x.wav that stops the rename. The record
  // must keep it and nothing may appear in Audios.
  EXPECT_EQ(Files()->FindByName(u"Escape")->RenameFile(u"y.wav"), RES_E_FILE_RENAME);
  EXPECT_EQ(Files()->FindByName(u"Escape")->GetFileName(), u"../x.wav");
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Files/Audios/y.wav")));
  EXPECT_EQ(Files()->RemoveByName(u"Escape"), 0);  // dropped, nothing deleted
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/x.wav")));

  // Every record goes, the untrimmed key and the empty key included, and
  // the loop ends.
  EXPECT_EQ(Files()->RemoveAll(), 0);
  EXPECT_EQ(Files()->GetCount(), 0);
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/x.wav")));
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Resources/Files/Audios")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Files/Audios/ok.wav")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Files/Audios/pad.wav")));
}

TEST_F(ResourceFileCatalogueTest, DamagedFilesThrowAndKeepTheCompleteRecords) {
  ASSERT_NE(Files(), nullptr);
  const Bytes whole = CatalogueBytes(
      {RecordBytes(1, u"Alarm", u"bell.wav"), RecordBytes(2, u"Clip", u"clip.avi")});
  // The whole file has 8 + 39 + 37 = 84 bytes. A cut at 3 ends inside the marker, at 6 inside the
  // count, at 40 inside the first record, which ends at 47, and at 83 inside the second record.
  for (size_t cut : {size_t{3}, size_t{6}, size_t{40}, whole.size() - 1}) {
    rvtest::WriteBytes(
        kCatalogue,
        Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_THROW(Files()->Load(), NrvCore::CrvArchiveException) << cut;
    // Records join the catalogue as they are read, so those complete before the damage outlive the
    // exception.
    EXPECT_EQ(Files()->GetCount(), cut > 47 ? 1 : 0) << cut;
  }
  // A count far beyond the data ends at the end of the data.
  rvtest::WriteBytes(kCatalogue, Concat({ArchiveInt32(1), ArchiveInt32(0x7FFFFFFF),
                                         RecordBytes(1, u"Alarm", u"bell.wav")}));
  EXPECT_THROW(Files()->Load(), NrvCore::CrvArchiveException);
  EXPECT_EQ(Files()->GetCount(), 1);
  // A string length beyond the data.
  rvtest::WriteBytes(
      kCatalogue, Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1), Bytes{1},
                          Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}}));
  EXPECT_THROW(Files()->Load(), NrvCore::CrvArchiveException);
}

TEST_F(ResourceFileCatalogueTest, QueryInterfaceAndApplication) {
  IrvResourceFileManager* files = Files();
  ASSERT_NE(files, nullptr);
  EXPECT_EQ(files->GetApplication(), &App());
  void* object = nullptr;
  EXPECT_EQ(files->QueryInterface(NrvCore::IID_IrvUnknown, nullptr), RES_E_INVALID_ARG);
  EXPECT_EQ(files->QueryInterface(NrvResource::IID_IrvResourceService, &object),
            RES_E_NO_INTERFACE);
  EXPECT_EQ(files->QueryInterface(NrvCore::IID_IrvUnknown, &object), 0);
  EXPECT_EQ(object, files);
}

}  // namespace
