/*
 * Drives the image catalogue through its public interface against a real project folder and checks
 * return codes, records in memory and the exact bytes on disk. An import copies a source picture
 * into Resources/Images and adds a record, but Resources/Images.rvp stays as it was until Save; a
 * rename writes it at once. Cases that an import could not produce, such as padded names or cut
 * records, are written to the catalogue file by hand and then read with Load. Failing calls are
 * checked for leaving the out pointer, the records and the stored files alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvImageFile;
using NrvResource::IrvImageFileManager;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ImageRecordBytes;

// Stands for "not written" in out pointers.
IrvImageFile* const kUntouched = reinterpret_cast<IrvImageFile*>(uintptr_t{0x10});

// Paths are built from the project root on each call, so a test can look at the disk apart from
// what the catalogue reports.
class ImageCatalogueTest : public rvtest::ImagesTest {
 protected:
  std::string CataloguePath() const { return PathOf("Resources/Images.rvp"); }
  std::string Stored(const std::string& name) const {
    return PathOf("Resources/Images/" + name);
  }
  // Loads a catalogue file of the given body bytes.
  void LoadFile(const Bytes& bytes) {
    // The catalogue must be open before the write, because opening it is what creates the folder
    // and an empty file.
    ASSERT_NE(Catalogue(), nullptr);
    rvtest::WriteBytes(CataloguePath(), bytes);
    // Load drops the records held in memory and takes those of the file just written.
    ASSERT_EQ(Catalogue()->Load(), 0);
  }
  // Gives the names in the order GetAll walks them, so comparing the result checks the sorting as
  // well as the content.
  std::vector<std::u16string> Names() {
    std::vector<IrvImageFile*> records;
    Catalogue()->GetAll(records);
    std::vector<std::u16string> names;
    for (IrvImageFile* record : records) names.push_back(record->GetName());
    return names;
  }
};

TEST_F(ImageCatalogueTest, ANewProjectGetsTheFolderAndAnEmptyCatalogue) {
  ASSERT_NE(Catalogue(), nullptr);
  EXPECT_TRUE(rvtest::IsDirectory(PathOf("Resources/Images")));
  // An empty catalogue is two numbers, the marker 1 and the record count 0, and it is written as
  // soon as the catalogue is opened.
  EXPECT_EQ(rvtest::ReadBytes(CataloguePath()),
            Concat({ArchiveInt32(1), ArchiveInt32(0)}));
  // The resources folder already ends with a separator, while the catalogue's folder is given
  // without one.
  EXPECT_EQ(Catalogue()->GetFolder(), App().GetResourcesFolder() + u"Images");
  EXPECT_EQ(Catalogue()->GetApplication(), &App());
}

TEST_F(ImageCatalogueTest, ImportCopiesTheSourceAndSavesInNameOrder) {
  // b is imported before a, so name order in the saved file cannot come from insertion order.
  // Blanks and tabs around both names must be trimmed.
  IrvImageFile* b = Import(Catalogue(), u"  b ", "b.png", u" b.png\t", "bee");
  IrvImageFile* a = Import(Catalogue(), u"a", "a.jpg", u"a.jpg");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName(), u"b");
  EXPECT_EQ(b->GetFileName(), u"b.png");
  EXPECT_EQ(b->GetManager(), Catalogue());
  // The copy lies under the trimmed file name and holds the source's bytes.
  EXPECT_EQ(rvtest::ReadBytes(Stored("b.png")), Bytes({'b', 'e', 'e'}));
  // Imports change no catalogue file by themselves.
  EXPECT_EQ(rvtest::ReadBytes(CataloguePath()),
            Concat({ArchiveInt32(1), ArchiveInt32(0)}));

  ASSERT_EQ(Catalogue()->Save(), 0);
  EXPECT_EQ(rvtest::ReadBytes(CataloguePath()),
            Concat({ArchiveInt32(1), ArchiveInt32(2), ImageRecordBytes(u"a", u"a.jpg"),
                    ImageRecordBytes(u"b", u"b.png")}));
  // After reopening, the records come from the saved file alone, so they are looked up again by
  // name.
  Reopen();
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(Catalogue()->FindByName(u"b")->GetFileName(), u"b.png");
}

// A taken name or file name does not fail an import: a number is added until a free one is found.
TEST_F(ImageCatalogueTest, ImportNumbersTakenNamesAndFileNames) {
  IrvImageFile* logo = Import(Catalogue(), u"logo", "logo.png", u"logo.png");
  IrvImageFile* logo1 = Import(Catalogue(), u"logo", "logo.png", u"logo.png");
  ASSERT_NE(logo1, nullptr);
  EXPECT_EQ(logo->GetName(), u"logo");
  EXPECT_EQ(logo1->GetName(), u"logo1");
  // In a file name the number goes before the extension, so logo.png becomes logo1.png.
  EXPECT_EQ(logo1->GetFileName(), u"logo1.png");

  // The number goes after the whole name.
  Import(Catalogue(), u"logo9", "x.png", u"x.png");
  // logo9 is taken, so 1 is appended and gives logo91; the 9 is not counted up to logo10. The file
  // name y.png is free and needs no number.
  EXPECT_EQ(Import(Catalogue(), u"logo9", "x.png", u"y.png")->GetName(), u"logo91");

  // Only the folder decides which file names are free.
  rvtest::WriteText(Stored("pic.png"), "by hand");
  // No record uses pic.png or pic1.png, yet both are passed over because the files exist, which
  // leaves pic2.png.
  rvtest::WriteText(Stored("pic1.png"), "by hand");
  EXPECT_EQ(Import(Catalogue(), u"pic", "pic.png", u"pic.png")->GetFileName(),
            u"pic2.png");
}

TEST_F(ImageCatalogueTest, ImportGivesUpWhereTheNumberWouldNotFit) {
  // A name of 127 characters is still accepted, but one digit more would make 128, so no numbered
  // name can be built.
  const std::u16string longName(127, u'n');
  Import(Catalogue(), longName, "p.png", u"p.png");
  IrvImageFile* out = kUntouched;
  // The source is missing too, yet the name error comes back: the free name is sought before the
  // source is looked at.
  EXPECT_EQ(
      Catalogue()->ImportImage(longName, SourceFolder("missing.png"), u"q.png", &out),
      RES_E_RESOURCE_NAME_REPEAT);
  EXPECT_EQ(out, kUntouched);

  // 123 letters and the four characters of ".png" make 127 again, so the file name has no room for
  // a number either.
  const std::u16string longFile = std::u16string(123, u'f') + u".png";
  Import(Catalogue(), u"first", "f.png", longFile);
  EXPECT_EQ(Catalogue()->ImportImage(u"second", Source("f.png"), longFile, &out),
            RES_E_FILE_NAME_REPEAT);
  EXPECT_EQ(out, kUntouched);
  // Only the two successful imports, longName and first, left a record.
  EXPECT_EQ(Catalogue()->GetCount(), 2);
}

// The checks run in the order name, source, file name, and the copy comes last. A row with several
// faults shows which check answers first.
TEST_F(ImageCatalogueTest, ImportChecksInOrderAndChangesNothingOnFailure) {
  ASSERT_NE(Catalogue(), nullptr);
  const std::u16string png = Source("p.png");
  const std::u16string missing = SourceFolder("missing.png");
  // A folder named like a picture passes the checks of the source and of the extension, and fails
  // only when it is copied.
  rvtest::MakeFolder(NrvCore::Utf16ToUtf8(SourceFolder("folder.png")));
  const std::u16string folder = SourceFolder("folder.png");
  struct Case {
    const char* what;
    std::u16string name, source, fileName;
    int32_t expected;
  };
  // The stored name needs the extension of the source, and case counts: p.png may become x.png,
  // but neither x.bmp nor x.PNG.
  const Case cases[] = {
      {"bad name before a missing source", u"a:b", missing, u"x.txt",
       RES_E_RESOURCE_NAME},
      {"blank name", u" \t ", png, u"x.png", RES_E_RESOURCE_NAME},
      {"missing source before a bad file name", u"a", missing, u"x.txt",
       RES_E_SOURCE_FILE_INVALID},
      {"no picture extension", u"a", png, u"x.txt", RES_E_FILE_NAME_INVALID},
      {"file name leaving the folder", u"a", png, u"../x.png", RES_E_FILE_NAME_INVALID},
      {"another extension", u"a", png, u"x.bmp", RES_E_FILE_NAME_INVALID},
      {"extension in other case", u"a", png, u"x.PNG", RES_E_FILE_NAME_INVALID},
      {"source that cannot be copied", u"a", folder, u"x.png", RES_E_FILE_COPY},
  };
  for (const Case& c : cases) {
    // The marker is set afresh for each row, so a failing call that stored even a null pointer
    // would be noticed.
    IrvImageFile* out = kUntouched;
    EXPECT_EQ(Catalogue()->ImportImage(c.name, c.source, c.fileName, &out), c.expected)
        << c.what;
    EXPECT_EQ(out, kUntouched) << c.what;
  }
  EXPECT_EQ(Catalogue()->GetCount(), 0);
  // The failed copy of the folder must not leave a partial x.png behind.
  EXPECT_FALSE(rvtest::Exists(Stored("x.png")));
  // A null out pointer is refused before anything else.
  EXPECT_EQ(Catalogue()->ImportImage(u"a:b", missing, u"x.txt", nullptr),
            RES_E_INVALID_ARG);
  // All other arguments are good here, so the null out pointer alone causes the refusal, and
  // nothing is copied.
  EXPECT_EQ(Catalogue()->ImportImage(u"a", png, u"x.png", nullptr), RES_E_INVALID_ARG);
  EXPECT_FALSE(rvtest::Exists(Stored("x.png")));
}

// Unlike an import, AddImage refuses a taken name or file name instead of numbering it.
TEST_F(ImageCatalogueTest, AddImageChecksInOrderAndWritesThePicture) {
  NrvGDI::Style::CrvImage picture(Source("p.png", "pixels").c_str(), 0);
  // Making an image from a missing file raises nothing here; the fault shows only when AddImage
  // tries to save it.
  NrvGDI::Style::CrvImage unreadable(SourceFolder("missing.png").c_str(), 0);
  Import(Catalogue(), u"taken", "t.png", u"t.png");
  // This file has no record, so only a look into the folder can find the clash.
  rvtest::WriteText(Stored("there.png"), "kept");
  struct Case {
    const char* what;
    std::u16string name, fileName;
    NrvGDI::Style::CrvImage* image;
    int32_t expected;
  };
  // The first three rows pass a null image, which proves that the names are judged before the
  // image. The last two pass an image, so that the existing file and then the saving are reached.
  const Case cases[] = {
      {"bad name", u"a|b", u"x.txt", nullptr, RES_E_RESOURCE_NAME},
      {"taken name", u" taken ", u"x.txt", nullptr, RES_E_RESOURCE_NAME_REPEAT},
      {"bad file name", u"a", u"x.txt", nullptr, RES_E_FILE_NAME_INVALID},
      {"no image after good names", u"a", u"x.png", nullptr, RES_E_INVALID_IMAGE},
      {"file there", u"a", u"there.png", &picture, RES_E_FILE_NAME_REPEAT},
      {"picture that cannot be saved", u"a", u"x.png", &unreadable, RES_E_IMAGE_SAVE},
  };
  for (const Case& c : cases) {
    IrvImageFile* out = kUntouched;
    EXPECT_EQ(Catalogue()->AddImage(c.name, c.fileName, c.image, &out), c.expected)
        << c.what;
    EXPECT_EQ(out, kUntouched) << c.what;
  }
  EXPECT_EQ(Catalogue()->AddImage(u"a|b", u"x.txt", nullptr, nullptr), RES_E_INVALID_ARG);
  // The one record left is "taken", from the import above.
  EXPECT_EQ(Catalogue()->GetCount(), 1);
  EXPECT_FALSE(rvtest::Exists(Stored("x.png")));
  // The existing file was refused, not overwritten.
  EXPECT_EQ(rvtest::ReadBytes(Stored("there.png")), Bytes({'k', 'e', 'p', 't'}));

  IrvImageFile* added = nullptr;
  // The same picture that was refused for there.png is stored once both names are free, so the
  // earlier failure did not spoil it.
  ASSERT_EQ(Catalogue()->AddImage(u" a ", u" x.png ", &picture, &added), 0);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetName(), u"a");
  EXPECT_EQ(added->GetFileName(), u"x.png");
  EXPECT_EQ(Catalogue()->FindByName(u"a"), added);
  EXPECT_EQ(rvtest::ReadBytes(Stored("x.png")), Bytes({'p', 'i', 'x', 'e', 'l', 's'}));
}

// b is imported first but must come second in the walk. Lookups trim what they are given and
// compare case, and a blank or empty request finds nothing.
TEST_F(ImageCatalogueTest, LookupsTrimAndWalkInNameOrder) {
  IrvImageFile* b = Import(Catalogue(), u"b", "b.png", u"same.png");
  Import(Catalogue(), u"a", "a.png", u"a.png");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Catalogue()->FindByName(u" b "), b);
  EXPECT_EQ(Catalogue()->FindByName(u"B"), nullptr);
  EXPECT_EQ(Catalogue()->FindByName(u"  "), nullptr);
  EXPECT_EQ(Catalogue()->FindByFileName(u" same.png "), b);
  EXPECT_EQ(Catalogue()->FindByFileName(u"SAME.png"), nullptr);
  EXPECT_EQ(Catalogue()->FindByFileName(u""), nullptr);
  EXPECT_EQ(Catalogue()->GetAt(0)->GetName(), u"a");
  EXPECT_EQ(Catalogue()->GetAt(1), b);
  // An index below 0 or equal to the count gives null rather than an error.
  EXPECT_EQ(Catalogue()->GetAt(-1), nullptr);
  EXPECT_EQ(Catalogue()->GetAt(2), nullptr);

  // The vector starts with one record, so appending the catalogue's two gives three.
  std::vector<IrvImageFile*> records{b};
  EXPECT_EQ(Catalogue()->GetAll(records), 0);
  ASSERT_EQ(records.size(), 3u);  // appended, not replaced
  EXPECT_EQ(records[1]->GetName(), u"a");
  EXPECT_EQ(records[2], b);
}

TEST_F(ImageCatalogueTest, RenameReKeysTheRecordAndKeepsItsFile) {
  IrvImageFile* a = Import(Catalogue(), u"a", "a.png", u"a.png");
  Import(Catalogue(), u"c", "c.png", u"c.png");
  ASSERT_EQ(Catalogue()->Save(), 0);
  const Bytes saved = rvtest::ReadBytes(CataloguePath());
  struct Case {
    std::u16string oldName, newName;
    int32_t expected;
  };
  // An illegal new name or an empty old one is an argument error, an unknown old name is not
  // found, and a taken new name is a repeat. The last row trims to the record's own name, which
  // counts as taken too.
  const Case cases[] = {
      {u"a", u"b/c", RES_E_INVALID_ARG},
      {u"", u"b", RES_E_INVALID_ARG},
      {u"x", u"b", RES_E_RESOURCE_NOT_EXIST},
      {u"a", u"c", RES_E_RESOURCE_NAME_REPEAT},
      {u"a", u" a ", RES_E_RESOURCE_NAME_REPEAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Catalogue()->Rename(c.oldName, c.newName), c.expected)
        << NrvCore::Utf16ToUtf8(c.oldName) << " -> " << NrvCore::Utf16ToUtf8(c.newName);
  }
  // After all the refusals the record is still found under its old key.
  EXPECT_EQ(Catalogue()->FindByName(u"a"), a);

  EXPECT_EQ(Catalogue()->Rename(u" a ", u" b "), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"a"), nullptr);
  // The record object itself moves to the new key, so pointers held by callers stay good after a
  // rename.
  EXPECT_EQ(Catalogue()->FindByName(u"b"), a);
  EXPECT_EQ(a->GetName(), u"b");
  // Only the name changes; from here on the record b belongs to the file a.png.
  EXPECT_EQ(a->GetFileName(), u"a.png");
  EXPECT_TRUE(rvtest::Exists(Stored("a.png")));
  // A rename saves the catalogue with the dictionaries it reaches.
  EXPECT_EQ(rvtest::ReadBytes(CataloguePath()),
            Concat({ArchiveInt32(1), ArchiveInt32(2), ImageRecordBytes(u"b", u"a.png"),
                    ImageRecordBytes(u"c", u"c.png")}));
}

TEST_F(ImageCatalogueTest, RemoveByNameDeletesTheStoredFile) {
  IrvImageFile* a = Import(Catalogue(), u"a", "a.png", u"a.png");
  Import(Catalogue(), u"gone", "g.png", u"g.png");
  Import(Catalogue(), u"stuck", "s.png", u"s.png");
  ASSERT_NE(a, nullptr);
  // An empty name is an argument error, but a blank one passes that check, trims to nothing and is
  // then simply not found.
  EXPECT_EQ(Catalogue()->RemoveByName(u""), RES_E_INVALID_ARG);
  EXPECT_EQ(Catalogue()->RemoveByName(u" "), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Catalogue()->RemoveByName(u"x"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(Catalogue()->RemoveImage(nullptr), RES_E_INVALID_ARG);

  // The record has left the catalogue after this call, so the checks that follow go by name and
  // path, not through the pointer.
  EXPECT_EQ(Catalogue()->RemoveImage(a), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"a"), nullptr);
  EXPECT_FALSE(rvtest::Exists(Stored("a.png")));

  // A file deleted by hand does not keep the record.
  std::filesystem::remove(Stored("g.png"));
  EXPECT_EQ(Catalogue()->RemoveByName(u" gone "), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"gone"), nullptr);

  // A folder in the file's place cannot be deleted as a file: the record stays.
  std::filesystem::remove(Stored("s.png"));
  rvtest::MakeFolder(Stored("s.png"));
  EXPECT_EQ(Catalogue()->RemoveByName(u"stuck"), RES_E_DELETE_FILE);
  EXPECT_NE(Catalogue()->FindByName(u"stuck"), nullptr);
}

// Lookups trim the request but not the stored name, so the records "", " pad " and "tab\t" cannot
// be found by name. RemoveAll must therefore work on the records: going by name, " pad " would
// lead to "pad" instead.
TEST_F(ImageCatalogueTest, RemoveAllEndsOnRecordsNoNameReaches) {
  ASSERT_NE(Catalogue(), nullptr);
  // The record z points here with ../x.png. The record has to go, but a file outside the image
  // folder must stay.
  rvtest::WriteText(PathOf("Resources/x.png"), "outside");
  for (const char* name : {"e.png", "p.png", "plain.png", "t.png"}) {
    rvtest::WriteText(Stored(name), "stored");
  }
  LoadFile(Concat(
      {ArchiveInt32(1), ArchiveInt32(5), ImageRecordBytes(u"", u"e.png"),
       ImageRecordBytes(u" pad ", u"p.png"), ImageRecordBytes(u"pad", u"plain.png"),
       ImageRecordBytes(u"tab\t", u"t.png"), ImageRecordBytes(u"z", u"../x.png")}));
  // " pad " and "pad" count as two names, since loading does not trim.
  ASSERT_EQ(Catalogue()->GetCount(), 5);
  EXPECT_EQ(Catalogue()->RemoveAll(), 0);
  EXPECT_EQ(Catalogue()->GetCount(), 0);
  for (const char* name : {"e.png", "p.png", "plain.png", "t.png"}) {
    EXPECT_FALSE(rvtest::Exists(Stored(name))) << name;
  }
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/x.png")));
}

// b lies between a and c, so files on both sides of the failure show whether anything was deleted
// before all were checked.
TEST_F(ImageCatalogueTest, RemoveAllChangesNothingWhenAFileCannotBeDeleted) {
  Import(Catalogue(), u"a", "a.png", u"a.png");
  Import(Catalogue(), u"b", "b.png", u"b.png");
  Import(Catalogue(), u"c", "c.png", u"c.png");
  std::filesystem::remove(Stored("b.png"));
  rvtest::MakeFolder(Stored("b.png"));
  // All or nothing: no record goes and no file is deleted.
  EXPECT_EQ(Catalogue()->RemoveAll(), RES_E_DELETE_FILE);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_TRUE(rvtest::Exists(Stored("a.png")));
  EXPECT_TRUE(rvtest::Exists(Stored("c.png")));
}

TEST_F(ImageCatalogueTest, LoadTakesOddFilesAsStored) {
  // A first marker of 0 ends the reading at once; no count has to follow.
  LoadFile(ArchiveInt32(0));
  EXPECT_EQ(Catalogue()->GetCount(), 0);

  // The first record of a name wins; names keep their blanks.
  LoadFile(
      Concat({ArchiveInt32(1), ArchiveInt32(3), ImageRecordBytes(u"a", u"first.png"),
              ImageRecordBytes(u"a", u"second.png"), ImageRecordBytes(u" b", u"b.png")}));
  // A blank sorts before any letter, so " b" comes ahead of "a".
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u" b", u"a"}));
  EXPECT_EQ(Catalogue()->FindByName(u"a")->GetFileName(), u"first.png");
  // The stored name keeps its blank and the request has none, so they never match; the file name
  // still reaches the record.
  EXPECT_EQ(Catalogue()->FindByName(u"b"), nullptr);
  EXPECT_EQ(Catalogue()->FindByFileName(u"b.png")->GetName(), u" b");

  // Saving writes the blank back unchanged and leaves out the second a, so three records read
  // become two written.
  ASSERT_EQ(Catalogue()->Save(), 0);
  EXPECT_EQ(rvtest::ReadBytes(CataloguePath()),
            Concat({ArchiveInt32(1), ArchiveInt32(2), ImageRecordBytes(u" b", u"b.png"),
                    ImageRecordBytes(u"a", u"first.png")}));
}

// Load empties the catalogue before it reads, so a failure does not bring the earlier records
// back.
TEST_F(ImageCatalogueTest, ADamagedFileThrowsAndKeepsWhatWasRead) {
  IrvImageFile* old = Import(Catalogue(), u"old", "o.png", u"o.png");
  ASSERT_NE(old, nullptr);
  // The file promises three records but holds one whole one and a second that breaks off after its
  // name.
  rvtest::WriteBytes(CataloguePath(), Concat({ArchiveInt32(1), ArchiveInt32(3),
                                              ImageRecordBytes(u"a", u"a.png"),
                                              ArchiveInt32(1), ArchiveString(u"b")}));
  EXPECT_THROW(Catalogue()->Load(), NrvCore::CrvArchiveException);
  // old is gone, a was read in full, and the half record b is not added.
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a"}));

  // A count far beyond the data ends at the end of the data.
  rvtest::WriteBytes(CataloguePath(),
                     Concat({ArchiveInt32(1), ArchiveInt32(0x7FFFFFFF)}));
  EXPECT_THROW(Catalogue()->Load(), NrvCore::CrvArchiveException);
  // The record a kept by the failed load before is gone as well.
  EXPECT_EQ(Catalogue()->GetCount(), 0);
}

}  // namespace
