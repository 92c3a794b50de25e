/*
 * Checks a single resource file record in two settings. Built alone with a null manager, it is
 * passed through an archive on a memory device, which shows its exact bytes, how odd or cut
 * records load and which names SetName accepts. Held by the project's catalogue, it is renamed
 * with RenameFile, which checks the new name, moves the stored file and has the catalogue written.
 * Name rules apply when a name is set, not when it is loaded.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "resourcefiles/CrvResourceFile.h"
#include "rvResource/rvResource.h"
#include "tests/resourcefiles/ResourceFilesFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvMemoryDevice;
using rvtest::Bytes;

// The mode of the archive decides the direction: Serialize writes here and reads in the tests that
// open the archive with kLoad.
Bytes Stored(CrvResourceFile& record) {
  CrvMemoryDevice device;
  CrvArchive archive(device, CrvArchive::Mode::kStore);
  record.Serialize(archive);
  archive.Close();
  return device.GetBytes();
}

TEST(ResourceFileRecordTest, ArchiveFormKeepsTheLowByteOfTheType) {
  struct Case {
    int32_t type;
    uint8_t stored;
  };
  // 256 is 0x100 and -1 is 0xFFFFFFFF, so their low bytes are 0 and 255. The byte is read back
  // unsigned: -1 returns as 255, and 256 as 0, a type with no bit set.
  for (const Case& c :
       {Case{1, 1}, Case{255, 255}, Case{256, 0}, Case{-1, 255}, Case{3, 3}}) {
    CrvResourceFile record(nullptr, c.type, u"Alarm", u"bell.wav");
    EXPECT_EQ(record.GetType(), c.type);  // kept as given until stored
    const Bytes bytes = Stored(record);
    EXPECT_EQ(bytes, rvtest::RecordBytes(c.stored, u"Alarm", u"bell.wav")) << c.type;

    CrvMemoryDevice device(bytes);
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    CrvResourceFile loaded(nullptr, 1, u"", u"");
    loaded.Serialize(archive);
    EXPECT_EQ(loaded.GetType(), c.stored);
    EXPECT_EQ(loaded.GetName(), u"Alarm");
    EXPECT_EQ(loaded.GetFileName(), u"bell.wav");
    // Nothing may be left over, or the next record in a catalogue would be read from the wrong
    // place.
    EXPECT_EQ(archive.GetRemaining(), 0u);
  }
}

TEST(ResourceFileRecordTest, MarkerZeroReadsFourBytesAndKeepsTheValues) {
  // A string follows the marker so that reading on would show, in the offset as well as in the
  // values.
  CrvMemoryDevice device(
      rvtest::Concat({rvtest::ArchiveInt32(0), rvtest::ArchiveString(u"x")}));
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  CrvResourceFile record(nullptr, 8, u"keep", u"keep.bin");
  record.Serialize(archive);
  EXPECT_EQ(archive.GetOffset(), 4u);
  EXPECT_EQ(record.GetType(), 8);
  EXPECT_EQ(record.GetName(), u"keep");
  EXPECT_EQ(record.GetFileName(), u"keep.bin");
}

TEST(ResourceFileRecordTest, LoadedNamesAreTakenAsStored) {
  // An import refuses the star in this name and the path step in this file name. Serialize checks
  // neither, so code that uses a loaded record can't rely on those rules.
  CrvMemoryDevice device(rvtest::RecordBytes(7, u" a*b ", u"../x.wav"));
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  CrvResourceFile record(nullptr, 1, u"", u"");
  record.Serialize(archive);
  EXPECT_EQ(record.GetType(), 7);
  EXPECT_EQ(record.GetName(), u" a*b ");
  EXPECT_EQ(record.GetFileName(), u"../x.wav");
}

TEST(ResourceFileRecordTest, TruncatedRecordThrows) {
  Bytes bytes = rvtest::RecordBytes(1, u"Alarm", u"bell.wav");
  // Characters take two bytes, so this removes the v and half of the a before it, and the record
  // ends inside its last string.
  bytes.resize(bytes.size() - 3);
  CrvMemoryDevice device(bytes);
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  CrvResourceFile record(nullptr, 1, u"", u"");
  EXPECT_THROW(record.Serialize(archive), NrvCore::CrvArchiveException);
}

TEST(ResourceFileRecordTest, SetNameStoresTheTrimmedValidName) {
  CrvResourceFile record(nullptr, 1, u"Old", u"bell.wav");
  EXPECT_EQ(record.SetName(u"  Alarm  "), 0);
  EXPECT_EQ(record.GetName(), u"Alarm");
  // The string with the embedded null needs its length of 3, or it would end after the a. 128
  // characters are one more than the 127 an import accepts.
  for (const std::u16string& bad :
       {std::u16string(), std::u16string(u" \t "), std::u16string(u"a:b"),
        std::u16string(u"a|b"), std::u16string(u"a\0b", 3), std::u16string(128, u'n')}) {
    EXPECT_EQ(record.SetName(bad), RES_E_RESOURCE_NAME);
    EXPECT_EQ(record.GetName(), u"Alarm");
  }
}

TEST(ResourceFileRecordTest, QueryInterface) {
  CrvResourceFile record(nullptr, 1, u"Alarm", u"bell.wav");
  void* object = nullptr;
  EXPECT_EQ(record.QueryInterface(NrvCore::IID_IrvUnknown, nullptr), RES_E_INVALID_ARG);
  EXPECT_EQ(record.QueryInterface(NrvResource::IID_IrvResourceApplication, &object),
            RES_E_NO_INTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(record.QueryInterface(NrvCore::IID_IrvUnknown, &object), 0);
  EXPECT_EQ(object, static_cast<NrvResource::IrvResourceFile*>(&record));
}

// RenameFile on records held by the project's catalogue.
class ResourceFileRenameTest : public rvtest::ResourceFilesTest {};

TEST_F(ResourceFileRenameTest, ChecksRunInOrderAndLeaveTheDiskAlone) {
  IrvResourceFile* bell =
      Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
  Import(Files(), u"Ring", RES_FILE_AUDIO, "ring.wav", u"ring.wav");
  rvtest::WriteText(PathOf("Resources/Files/Audios/stray.wav"), "x");
  IrvResourceFile* data =
      Import(Files(), u"Data", RES_FILE_OTHER, "data.bin", u"data.bin");
  ASSERT_NE(bell, nullptr);
  ASSERT_NE(data, nullptr);

  struct Case {
    IrvResourceFile* record;
    std::u16string newName;
    int32_t expected;
  };
  // BELL2.WAV passes the category rule and fails only against the record's present extension .wav.
  // data.txt likewise fits its category but may not replace .bin.
  const Case cases[] = {
      {bell, u"bell.mp3", RES_E_FILE_NAME_INVALID},  // category rule before the extension
      {bell, u"x/bell.wav", RES_E_FILE_NAME_INVALID},
      {bell, u"BELL2.WAV", RES_E_FILE_TYPE_CHANGED},  // letter case counts
      {data, u"data.txt", RES_E_FILE_TYPE_CHANGED},
      {bell, u" bell.wav ", RES_E_FILE_NAME_REPEAT},  // its own name
      {bell, u"ring.wav", RES_E_FILE_NAME_REPEAT},
      {bell, u"stray.wav", RES_E_FILE_NAME_REPEAT},  // a file no record names
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::u16string before = c.record->GetFileName();
    EXPECT_EQ(c.record->RenameFile(c.newName), c.expected) << "case " << i;
    EXPECT_EQ(c.record->GetFileName(), before);
  }
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files/Audios/bell.wav")),
            Bytes({'b', 'e', 'l', 'l', '.', 'w', 'a', 'v'}));
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files/Audios/stray.wav")), Bytes({'x'}));
}

TEST_F(ResourceFileRenameTest, RenamesTheFileToTheTrimmedName) {
  IrvResourceFile* bell =
      Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
  ASSERT_NE(bell, nullptr);
  ASSERT_EQ(Files()->Save(), 0);
  const Bytes saved = rvtest::ReadBytes(PathOf("Resources/Files.rvp"));

  EXPECT_EQ(bell->RenameFile(u"  chime.wav "), 0);
  EXPECT_EQ(bell->GetFileName(), u"chime.wav");
  EXPECT_EQ(bell->GetName(), u"Alarm");
  EXPECT_EQ(bell->GetFilePath(), Folder().Join16("Resources/Files/Audios/chime.wav"));
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Files/Audios/chime.wav")));
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/Files/Audios/bell.wav")));
  EXPECT_EQ(Files()->FindByName(u"Alarm"), bell);  // the key stays
  // The catalogue is saved with the move.
  EXPECT_NE(rvtest::ReadBytes(PathOf("Resources/Files.rvp")), saved);
  // No Save call follows the rename, so RenameFile itself had the catalogue written; the stored
  // record would otherwise still name bell.wav, which is gone.
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Files.rvp")),
            rvtest::CatalogueBytes({rvtest::RecordBytes(1, u"Alarm", u"chime.wav")}));
}

TEST_F(ResourceFileRenameTest, FileMissingOnDiskGivesFileRename) {
  IrvResourceFile* bell =
      Import(Files(), u"Alarm", RES_FILE_AUDIO, "bell.wav", u"bell.wav");
  ASSERT_NE(bell, nullptr);
  // The record still names bell.wav, but its file is gone. The new name passes the checks, so it
  // is the move that fails, and the record must keep its old name.
  std::filesystem::remove(PathOf("Resources/Files/Audios/bell.wav"));
  EXPECT_EQ(bell->RenameFile(u"chime.wav"), RES_E_FILE_RENAME);
  EXPECT_EQ(bell->GetFileName(), u"bell.wav");
}

}  // namespace
