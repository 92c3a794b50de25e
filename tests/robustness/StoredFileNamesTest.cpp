// How the stored file names of records are used: by their exact names ("*"
// and "?" are plain characters, never a pattern that finds some other file),
// and only where they name a file inside their folder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"
#include "tests/resourcefiles/ResourceFilesFixture.h"
#include "tests/support/TestFiles.h"

namespace {

// Windows refuses the names of files that hold a wildcard character.
#ifdef _WIN32
constexpr bool kNoWildcardNames = true;
#else
// The tests check this value with a plain run-time if instead of leaving their bodies out, so the
// bodies compile on Windows too and are skipped there.
constexpr bool kNoWildcardNames = false;
#endif

using NrvCore::Utf16ToUtf8;
using NrvResource::IrvImageFile;
using NrvResource::IrvResourceFile;
using rvtest::Bytes;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- Resource files read from a catalogue -----------------------------------

struct StoredCase {
  const char* stored;   // the record's file name, as the catalogue holds it
  const char* similar;  // a file that the name would match as a pattern
  // When false the record points at a file that is missing, so the similar file is the only one
  // that a pattern match could hit; removing the record must succeed all the same.
  bool storedPresent;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, which
// would otherwise appear as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* out) {
  *out << c.stored << (c.storedPresent ? " present" : " missing") << " beside "
       << c.similar;
}

// Prepare() must run before the first Files() of a test: nothing here calls Load(), so the record
// has to be on disk by the time the catalogue is asked for it.
class StoredNameRemovalTest : public rvtest::ResourceFilesTest,
                              public ::testing::WithParamInterface<StoredCase> {
 protected:
  std::string Other(const std::string& name) const {
    return PathOf("Resources/Files/Other/" + name);
  }
  // A catalogue whose one record "Odd" names the stored file, and the files.
  void Prepare() {
    const StoredCase& c = GetParam();
    rvtest::MakeFolder(PathOf("Resources/Files/Other"));
    // The catalogue is written as bytes and not made by an import, so the name reaches the record
    // just as given, even where no such file exists.
    rvtest::WriteBytes(PathOf("Resources/Files.rvp"),
                       rvtest::CatalogueBytes({rvtest::RecordBytes(
                           RES_FILE_OTHER, u"Odd", NrvCore::Utf8ToUtf16(c.stored))}));
    // The two files hold different text, so reading the similar one back shows both that it
    // survived and that it was not overwritten.
    if (c.storedPresent) rvtest::WriteText(Other(c.stored), "stored");
    rvtest::WriteText(Other(c.similar), "similar");
  }
};

TEST_P(StoredNameRemovalTest, RemovesTheStoredFileAndNoOther) {
  if (kNoWildcardNames)
    GTEST_SKIP() << "file names with '*' or '?' cannot exist on Windows";
  const StoredCase& c = GetParam();
  Prepare();
  ASSERT_NE(Files()->FindByName(u"Odd"), nullptr);
  // The result is 0 in the missing case as well: a record whose file is already gone can still be
  // removed.
  EXPECT_EQ(Files()->RemoveByName(u"Odd"), 0);
  EXPECT_EQ(Files()->FindByName(u"Odd"), nullptr);
  EXPECT_FALSE(rvtest::Exists(Other(c.stored)));
  // This is the check that counts when the stored file was missing, because the one before it then
  // holds from the start. Taken as a pattern, "a*b.dat" would find "aXb.dat" with "X" for the
  // star.
  EXPECT_EQ(rvtest::ReadBytes(Other(c.similar)), Text("similar"));
}

TEST_P(StoredNameRemovalTest, RemoveAllEndsWithTheOtherFileKept) {
  if (kNoWildcardNames)
    GTEST_SKIP() << "file names with '*' or '?' cannot exist on Windows";
  const StoredCase& c = GetParam();
  Prepare();
  // Removing everything goes through the same stored name, so a missing file must neither stop it
  // nor leave the record counted.
  EXPECT_EQ(Files()->RemoveAll(), 0);
  EXPECT_EQ(Files()->GetCount(), 0);
  EXPECT_FALSE(rvtest::Exists(Other(c.stored)));
  EXPECT_EQ(rvtest::ReadBytes(Other(c.similar)), Text("similar"));
}

// The "X" is a single character, so the one similar name fits both the star and the question mark;
// each wildcard runs with the stored file present and missing.
INSTANTIATE_TEST_SUITE_P(Wildcards, StoredNameRemovalTest,
                         ::testing::Values(StoredCase{"a*b.dat", "aXb.dat", true},
                                           StoredCase{"a*b.dat", "aXb.dat", false},
                                           StoredCase{"a?b.dat", "aXb.dat", true},
                                           StoredCase{"a?b.dat", "aXb.dat", false}));

// ---- Resource file names given to imports and renames -----------------------

class ResourceFileStoredNameTest : public rvtest::ResourceFilesTest {
 protected:
  std::string Other(const std::string& name) const {
    return PathOf("Resources/Files/Other/" + name);
  }
};

TEST_F(ResourceFileStoredNameTest, RenameToAWildcardNameIgnoresFilesItWouldMatch) {
  if (kNoWildcardNames)
    GTEST_SKIP() << "file names with '*' or '?' cannot exist on Windows";
  struct Case {
    const char16_t* from;
    const char16_t* to;
    const char* similar;
  };
  // The wildcard sits in the extension: "y.d*t" would match "y.dat" with "a" for the star. Each
  // row has its own letters because both run in the same project folder.
  const Case cases[] = {
      {u"x.d*t", u"y.d*t", "y.dat"},
      {u"p.d?t", u"q.d?t", "q.dat"},
  };
  for (const Case& c : cases) {
    const std::string what = Utf16ToUtf8(c.to);
    ASSERT_NE(Files(), nullptr);
    rvtest::WriteText(Other(c.similar), "similar");
    IrvResourceFile* record =
        Import(Files(), u"renamed", RES_FILE_OTHER, Utf16ToUtf8(c.from), c.from);
    ASSERT_NE(record, nullptr) << what;
    // A check by pattern would take the similar file for an existing target and refuse the rename.
    EXPECT_EQ(record->RenameFile(c.to), 0) << what;
    EXPECT_EQ(record->GetFileName(), c.to) << what;
    // The rename has to move the file and not only change the record, so the new name must exist
    // and the old one must be gone.
    EXPECT_TRUE(rvtest::Exists(Other(what))) << what;
    EXPECT_FALSE(rvtest::Exists(Other(Utf16ToUtf8(c.from)))) << what;
    EXPECT_EQ(rvtest::ReadBytes(Other(c.similar)), Text("similar")) << what;
  }
}

TEST_F(ResourceFileStoredNameTest, ImportNumbersOnlyAgainstTheExactName) {
  if (kNoWildcardNames)
    GTEST_SKIP() << "file names with '*' or '?' cannot exist on Windows";
  ASSERT_NE(Files(), nullptr);
  // "z.d*t" is free although it would match z.dat; its first numbered form
  // is free although it would match z1.dat.
  rvtest::WriteText(Other("z.dat"), "similar");
  // This file lies in wait for the second import: "z1.d*t" read as a pattern would match it and
  // make the first numbered name look taken.
  rvtest::WriteText(Other("z1.dat"), "similar");
  IrvResourceFile* first = Import(Files(), u"first", RES_FILE_OTHER, "s.d*t", u"z.d*t");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFileName(), u"z.d*t");
  // The first import now really occupies "z.d*t", so this one must be numbered. The digit goes
  // before the extension, giving "z1.d*t", and no higher number is needed.
  IrvResourceFile* second = Import(Files(), u"second", RES_FILE_OTHER, "s.d*t", u"z.d*t");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetFileName(), u"z1.d*t");
  EXPECT_EQ(rvtest::ReadBytes(Other("z.dat")), Text("similar"));
  EXPECT_EQ(rvtest::ReadBytes(Other("z1.dat")), Text("similar"));
}

// ---- Stored names that leave their folder ----------------------------------

// Each names no file inside its folder; a catalogue file can hold any of them
// (U+0000 cannot reach a record: the archive's strings end there).
std::vector<std::u16string> NamesOutsideTheFolder(const std::u16string& extension) {
  // In turn: no name, the folder itself, its parent, a step out of it, and a subfolder written
  // with either separator. The backslash counts as a separator on every platform here. The
  // caller's extension suits the record type, so the longer names are not bad merely for their
  // ending.
  return {u"", u".", u"..", u"../x" + extension, u"a/b" + extension, u"a\\b" + extension};
}

TEST_F(ResourceFileStoredNameTest, AStoredNameThatLeavesTheFolderGivesNoPath) {
  ASSERT_NE(Files(), nullptr);
  const std::vector<std::u16string> names = NamesOutsideTheFolder(u".wav");
  // The plain record is the control: it shows that the catalogue was read and that an ordinary
  // name still gets a path.
  std::vector<Bytes> records = {rvtest::RecordBytes(RES_FILE_AUDIO, u"ok", u"ok.wav")};
  for (size_t i = 0; i < names.size(); ++i) {
    records.push_back(rvtest::RecordBytes(
        RES_FILE_AUDIO, u"n" + NrvCore::Utf8ToUtf16(std::to_string(i)), names[i]));
  }
  rvtest::WriteBytes(PathOf("Resources/Files.rvp"), rvtest::CatalogueBytes(records));
  // Files() was already called above, before this catalogue was written, so it has to be loaded
  // explicitly.
  ASSERT_EQ(Files()->Load(), 0);
  EXPECT_EQ(Files()->FindByName(u"ok")->GetFilePath(),
            Folder().Join16("Resources/Files/Audios/ok.wav"));
  for (size_t i = 0; i < names.size(); ++i) {
    IrvResourceFile* record =
        Files()->FindByName(u"n" + NrvCore::Utf8ToUtf16(std::to_string(i)));
    ASSERT_NE(record, nullptr) << i;
    // The record keeps the name as it was stored; only the path made from it is withheld.
    EXPECT_EQ(record->GetFileName(), names[i]) << i;
    EXPECT_EQ(record->GetFilePath(), u"") << i;
  }
}

// ---- Picture file names -----------------------------------------------------
// ".jpg;*" is a leading part of the picture extension list, so "p.jpg;*" is a
// valid picture file name that would match "p.jpg;x" as a pattern.

class ImageStoredNameTest : public rvtest::ImagesTest {
 protected:
  // The id 2 reappears as the folder "Genius/Pump/2" in the Genius case below, so the two must
  // change together.
  ImageStoredNameTest() : m_german(u"German", 2) {}
  CrvLanguage m_german;
};

TEST_F(ImageStoredNameTest, AStoredNameThatLeavesTheFolderGivesNoPath) {
  ASSERT_NE(Catalogue(), nullptr);
  const std::vector<std::u16string> names = NamesOutsideTheFolder(u".png");
  Bytes records = rvtest::ImageRecordBytes(u"ok", u"ok.png");
  for (size_t i = 0; i < names.size(); ++i) {
    records = rvtest::Concat(
        {records, rvtest::ImageRecordBytes(u"n" + NrvCore::Utf8ToUtf16(std::to_string(i)),
                                           names[i])});
  }
  // Two numbers stand before the records, the second being their count: six names from the list
  // and "ok" make 7.
  rvtest::WriteBytes(
      PathOf("Resources/Images.rvp"),
      rvtest::Concat({rvtest::ArchiveInt32(1),
                      rvtest::ArchiveInt32(static_cast<int32_t>(names.size() + 1)),
                      records}));
  ASSERT_EQ(Catalogue()->Load(), 0);
  EXPECT_EQ(Catalogue()->FindByName(u"ok")->GetFilePath(),
            Folder().Join16("Resources/Images/ok.png"));
  for (size_t i = 0; i < names.size(); ++i) {
    IrvImageFile* record =
        Catalogue()->FindByName(u"n" + NrvCore::Utf8ToUtf16(std::to_string(i)));
    ASSERT_NE(record, nullptr) << i;
    EXPECT_EQ(record->GetFilePath(), u"") << i;
    // The picture object of the record must not carry a path either, or the file could still be
    // reached through it.
    EXPECT_EQ(record->GetImage()->GetPath(), u"") << i;
  }
}

TEST_F(ImageStoredNameTest, PictureTargetsAreTestedByTheirExactName) {
  if (kNoWildcardNames)
    GTEST_SKIP() << "file names with '*' or '?' cannot exist on Windows";
  enum class Store { kImport, kGeniusImport, kAdd };
  struct Case {
    const char* what;
    Store store;
    std::string folder;  // of the target, relative to the project
    const char* fileName;
    const char* similar;
  };
  // The catalogue import and AddImage share a folder, hence "p" for one and "q" for the other;
  // with one name the later case would find its target taken.
  const Case cases[] = {
      {"catalogue import", Store::kImport, "Resources/Images", "p.jpg;*", "p.jpg;x"},
      {"Genius import", Store::kGeniusImport, "Genius/Pump/2/Images", "p.jpg;*",
       "p.jpg;x"},
      {"AddImage", Store::kAdd, "Resources/Images", "q.jpg;*", "q.jpg;x"},
  };
  ASSERT_NE(Catalogue(), nullptr);
  NrvResource::IrvImageFileDictionary* genius =
      App().GetGeniusImageDictionary(u"Pump", &m_german);
  ASSERT_NE(genius, nullptr);
  for (const Case& c : cases) {
    const std::string similar = PathOf(c.folder + "/" + c.similar);
    rvtest::MakeFolder(PathOf(c.folder));
    rvtest::WriteText(similar, "similar");
    const std::u16string source = Source("s.jpg;*", "picture");
    const std::u16string fileName = NrvCore::Utf8ToUtf16(c.fileName);
    IrvImageFile* record = nullptr;
    // Starts as a failure, so only a store that really ran and returned 0 passes.
    int32_t result = -1;
    switch (c.store) {
      case Store::kImport:
        result = Catalogue()->ImportImage(u"imported", source, fileName, &record);
        break;
      case Store::kGeniusImport:
        result = genius->ImportImage(u"imported", source, fileName, &record);
        break;
      case Store::kAdd: {
        // The image is built from the source path. The text "picture" is no decodable image, so
        // finding the same bytes at the target shows that the file is carried over as it stands.
        NrvGDI::Style::CrvImage image(source.c_str(), 0);
        result = Catalogue()->AddImage(u"added", fileName, &image, &record);
        break;
      }
    }
    EXPECT_EQ(result, 0) << c.what;
    ASSERT_NE(record, nullptr) << c.what;
    // A numbered name here would mean that the similar file had been taken for the target.
    EXPECT_EQ(record->GetFileName(), fileName) << c.what;
    EXPECT_EQ(rvtest::ReadBytes(PathOf(c.folder + "/" + c.fileName)), Text("picture"))
        << c.what;
    EXPECT_EQ(rvtest::ReadBytes(similar), Text("similar")) << c.what;
  }
}

TEST_F(ImageStoredNameTest, RenameToAWildcardNameIgnoresFilesItWouldMatch) {
  if (kNoWildcardNames)
    GTEST_SKIP() << "file names with '*' or '?' cannot exist on Windows";
  IrvImageFile* record = Import(Catalogue(), u"a", "a.jpg;*", u"a.jpg;*");
  ASSERT_NE(record, nullptr);
  // Written after the import and named to fit the new name only: "b.jpg;*" as a pattern would
  // match it with "x" for the star.
  rvtest::WriteText(PathOf("Resources/Images/b.jpg;x"), "similar");
  EXPECT_EQ(record->RenameFile(u"b.jpg;*"), 0);
  EXPECT_EQ(record->GetFileName(), u"b.jpg;*");
  EXPECT_TRUE(rvtest::Exists(PathOf("Resources/Images/b.jpg;*")));
  EXPECT_EQ(rvtest::ReadBytes(PathOf("Resources/Images/b.jpg;x")), Text("similar"));
}

}  // namespace
