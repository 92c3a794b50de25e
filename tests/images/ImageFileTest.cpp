/*
 * Exercises a single image record: changing its name, renaming its stored file, the path and
 * picture it hands out, and its archive form. Most tests import a record through the project's
 * real catalogue and then compare result codes, the record's getters and the files on disk, so a
 * refused change shows up if it leaves a trace. The last test needs no project: it builds records
 * directly and runs them against memory devices.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "images/CrvImageFile.h"
#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvImageFile;
using rvtest::ArchiveInt32;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ImageRecordBytes;

class ImageFileTest : public rvtest::ImagesTest {
 protected:
  // The catalogue's record "a" with its file a.png.
  IrvImageFile* Record() {
    return Import(Catalogue(), u"a", "a.png", u"a.png", "a-bytes");
  }
  std::string Stored(const std::string& name) const {
    return PathOf("Resources/Images/" + name);
  }
};

TEST_F(ImageFileTest, SetNameStoresTheTrimmedNameOrKeepsTheOld) {
  IrvImageFile* record = Record();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->SetName(u"  new name\t"), 0);
  EXPECT_EQ(record->GetName(), u"new name");
  // The third name is blank, so trimming leaves it as empty as the fourth; both are refused like
  // the ones with a colon or a slash.
  for (const char16_t* refused : {u"a:b", u"a/b", u"   ", u""}) {
    EXPECT_EQ(record->SetName(refused), RES_E_RESOURCE_NAME)
        << NrvCore::Utf16ToUtf8(refused);
    EXPECT_EQ(record->GetName(), u"new name");
  }
  // The record alone is renamed: the catalogue still keys it under "a".
  EXPECT_EQ(Catalogue()->FindByName(u"a"), record);
}

TEST_F(ImageFileTest, RenameFileRefusesInOrderAndLeavesFilesAlone) {
  IrvImageFile* record = Record();
  ASSERT_NE(record, nullptr);
  // Written straight into the folder, b.png has no record in the catalogue, so its refusal below
  // can only come from looking at the disk.
  rvtest::WriteText(Stored("b.png"), "b-bytes");
  struct Case {
    const char16_t* newName;
    int32_t expected;
  };
  const Case cases[] = {
      {u"b.bmp", RES_E_FILE_NAME_INVALID},  // another kind of file
      {u"b.PNG", RES_E_FILE_NAME_INVALID},  // extensions compare case-sensitively
      {u"b*.png", RES_E_FILE_NAME_INVALID}, {u"../b.png", RES_E_FILE_NAME_INVALID},
      {u"a.png", RES_E_FILE_NAME_REPEAT},  // its own name
      {u"b.png", RES_E_FILE_NAME_REPEAT},  // another file's name
      {u" b.png ", RES_E_FILE_NAME_REPEAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record->RenameFile(c.newName), c.expected)
        << NrvCore::Utf16ToUtf8(c.newName);
    EXPECT_EQ(record->GetFileName(), u"a.png");
  }
  // The two files hold different text, so an overwrite or a swap by one of the refused renames
  // would show here.
  EXPECT_EQ(rvtest::ReadBytes(Stored("a.png")),
            Bytes({'a', '-', 'b', 'y', 't', 'e', 's'}));
  EXPECT_EQ(rvtest::ReadBytes(Stored("b.png")),
            Bytes({'b', '-', 'b', 'y', 't', 'e', 's'}));
}

TEST_F(ImageFileTest, RenameFileMovesTheFileUnderTheTrimmedName) {
  IrvImageFile* record = Record();
  ASSERT_NE(record, nullptr);
  // Taken before the rename so that the comparison further down can tell whether the move replaces
  // the picture.
  NrvGDI::Style::CrvImage* image = record->GetImage();
  EXPECT_EQ(record->RenameFile(u"  c.png  "), 0);
  EXPECT_EQ(record->GetFileName(), u"c.png");
  EXPECT_TRUE(rvtest::Exists(Stored("c.png")));
  EXPECT_FALSE(rvtest::Exists(Stored("a.png")));
  EXPECT_FALSE(rvtest::Exists(Stored("  c.png  ")));
  EXPECT_EQ(record->GetFilePath(),
            App().GetResourcesFolder() + rvtest::NativePath16(u"Images/c.png"));
  // Name, key and the picture made before stay as they were.
  EXPECT_EQ(record->GetName(), u"a");
  EXPECT_EQ(Catalogue()->FindByName(u"a"), record);
  EXPECT_EQ(record->GetImage(), image);
  // The catalogue is saved with the move.
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Images.rvp")),
            Concat({ArchiveInt32(1), ArchiveInt32(1), ImageRecordBytes(u"a", u"c.png")}));
}

TEST_F(ImageFileTest, RenameFileOfAMissingStoredFileFails) {
  IrvImageFile* record = Record();
  ASSERT_NE(record, nullptr);
  // With the file gone, b.png still passes the name checks: the extension matches and no such file
  // exists. The move itself is what fails, and the record then keeps its old file name.
  std::filesystem::remove(Stored("a.png"));
  EXPECT_EQ(record->RenameFile(u"b.png"), RES_E_FILE_RENAME);
  EXPECT_EQ(record->GetFileName(), u"a.png");
}

TEST_F(ImageFileTest, GetImageIsMadeOnceFromTheFilePath) {
  IrvImageFile* record = Record();
  ASSERT_NE(record, nullptr);
  NrvGDI::Style::CrvImage* image = record->GetImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetPath(), record->GetFilePath());
  // The stored bytes are the plain text a-bytes, so being loaded is no proof that the picture
  // could be decoded.
  EXPECT_TRUE(image->IsLoaded());
  EXPECT_EQ(record->GetImage(), image);
}

// A catalogue file can name a stored file anywhere; such a name is kept but
// never reaches the file system.
TEST_F(ImageFileTest, AStoredNameOutsideTheFolderIsNeverUsed) {
  ASSERT_NE(Catalogue(), nullptr);
  rvtest::WriteText(PathOf("Resources/x.png"), "outside");
  // After a leading 1 and the count 2 come the two records: one whose name climbs from Images to
  // Resources/x.png, and one with no file name.
  rvtest::WriteBytes(
      PathOf("Resources/Images.rvp"),
      Concat({ArchiveInt32(1), ArchiveInt32(2), ImageRecordBytes(u"out", u"../x.png"),
              ImageRecordBytes(u"none", u"")}));
  ASSERT_EQ(Catalogue()->Load(), 0);
  IrvImageFile* out = Catalogue()->FindByName(u"out");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetFilePath(), u"");
  // The new name shares the .png extension, so it passes that check and the call fails only at the
  // move, unlike the empty name below, which fails the extension check.
  EXPECT_EQ(out->RenameFile(u"y.png"), RES_E_FILE_RENAME);
  // GetImage still returns an object here, with an empty path and nothing loaded, and not null.
  EXPECT_EQ(out->GetImage()->GetPath(), u"");
  EXPECT_FALSE(out->GetImage()->IsLoaded());

  IrvImageFile* none = Catalogue()->FindByName(u"none");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetFilePath(), u"");
  EXPECT_EQ(none->RenameFile(u"z.png"), RES_E_FILE_NAME_INVALID);  // no extension to keep
  EXPECT_EQ(none->GetImage()->GetPath(), u"");

  EXPECT_EQ(Catalogue()->RemoveByName(u"out"), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"out"), nullptr);
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/x.png")),
            Bytes({'o', 'u', 't', 's', 'i', 'd', 'e'}));
  EXPECT_FALSE(rvtest::Exists(PathOf("Resources/y.png")));
}

TEST(ImageRecordArchive, StoresThreeFieldsAndStopsAtMarkerZero) {
  CrvImageFile stored(nullptr, u"logo", u"logo.png");
  NrvCore::CrvMemoryDevice device;
  {
    NrvCore::CrvArchive archive(device, NrvCore::CrvArchive::Mode::kStore);
    stored.Serialize(archive);
    archive.Close();
  }
  EXPECT_EQ(device.GetBytes(), ImageRecordBytes(u"logo", u"logo.png"));

  NrvCore::CrvMemoryDevice input(device.GetBytes());
  NrvCore::CrvArchive reader(input, NrvCore::CrvArchive::Mode::kLoad);
  CrvImageFile loaded(nullptr, u"", u"");
  loaded.Serialize(reader);
  EXPECT_EQ(loaded.GetName(), u"logo");
  EXPECT_EQ(loaded.GetFileName(), u"logo.png");

  // Marker 0 means that no fields are read: only its four bytes are consumed, the 7 is left unread
  // and the record keeps its values.
  NrvCore::CrvMemoryDevice zero(Concat({ArchiveInt32(0), ArchiveInt32(7)}));
  NrvCore::CrvArchive zeroReader(zero, NrvCore::CrvArchive::Mode::kLoad);
  CrvImageFile kept(nullptr, u"keep", u"keep.png");
  kept.Serialize(zeroReader);
  EXPECT_EQ(zeroReader.GetOffset(), 4u);
  EXPECT_EQ(kept.GetName(), u"keep");
  EXPECT_EQ(kept.GetFileName(), u"keep.png");

  // Marker and name are present but the file name is missing, so the third read runs off the end
  // and throws.
  NrvCore::CrvMemoryDevice cut(Concat({ArchiveInt32(1), rvtest::ArchiveString(u"only")}));
  NrvCore::CrvArchive cutReader(cut, NrvCore::CrvArchive::Mode::kLoad);
  EXPECT_THROW(kept.Serialize(cutReader), NrvCore::CrvArchiveException);
}

}  // namespace
