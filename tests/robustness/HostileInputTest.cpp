// Damaged and crafted catalogue files and hostile names: each is either taken
// as designed or refused with a result code or the archive failure; no file
// outside its folder is ever touched.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "language/CrvLanguage.h"
#include "platform/Platform.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvImageFile;
using NrvResource::IrvLanguage;
using NrvResource::IrvResourceFile;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ScopedApp;
using Kind = NrvCore::CrvArchiveException::Kind;

// The bytes of one stored language, with the code and id of the german object used by the tests.
// The dictionary kinds carry it ahead of their records, the plain catalogues do not.
Bytes LanguageRecord() {
  return Concat(
      {ArchiveInt32(1), ArchiveString(u"de"), ArchiveInt32(rvtest::kLanguageId)});
}

// Builds names of an exact length in UTF-16 units, for the cases just at and just beyond the limit
// of 127.
std::u16string Units(size_t count, char16_t unit) { return std::u16string(count, unit); }

// ---- Lengths and counts that promise more than the file holds ----------------

// The bytes of each catalogue kind before its record count, and of one of its
// records before the record's first string.
struct Framing {
  // Written first; the record count follows it directly.
  Bytes head;
  // Written after the count, once, since the crafted files hold the beginning of a single record.
  Bytes recordPrefix;
};

// Keyed by the name of each CatalogueKind. The lookup uses at(), which throws for an unknown name,
// so a new kind needs an entry here before the test below can run with it.
const std::map<std::string, Framing>& Framings() {
  static const std::map<std::string, Framing> framings = {
      {"language list", {ArchiveInt32(1), ArchiveInt32(1)}},
      {"string table", {ArchiveInt32(1), ArchiveInt32(1)}},
      {"string dictionary",
       {Concat({LanguageRecord(), ArchiveInt32(1)}), ArchiveInt32(1)}},
      {"image catalogue", {ArchiveInt32(1), ArchiveInt32(1)}},
      {"image dictionary",
       {Concat({ArchiveInt32(1), LanguageRecord(), ArchiveInt32(1)}), ArchiveInt32(1)}},
      {"Genius image dictionary",
       {Concat({ArchiveInt32(1), LanguageRecord()}), ArchiveInt32(1)}},
      {"file catalogue", {ArchiveInt32(1), Concat({ArchiveInt32(1), {8}})}},
      {"file dictionary",
       {Concat({ArchiveInt32(1), LanguageRecord(), ArchiveInt32(1)}),
        Concat({ArchiveInt32(1), {8}})}},
  };
  return framings;
}

// Builds one file for each pair of kind and case, in the order head, count, record prefix, first
// string, and ends it there. Opening the catalogue must run out of data and report it as such,
// without touching the file.
TEST(HostileInputTest, ImpossibleCountsAndLengthsFailAsEndOfDataAndKeepTheFile) {
  struct Case {
    const char* what;
    // The number of records the file claims to hold, whatever it really holds.
    int32_t count;
    Bytes string;  // the first string of the first record, as stored
  };
  // The text abcd in two-byte units: eight bytes that follow each overlong length, so there is
  // some data to read but far less than promised.
  const Bytes few = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
  // In the first case the string itself is sound and the count is the lie: 2147483647 records are
  // claimed and the data ends within the first. In the other three the count is right and the
  // string's length is too large.
  const Case cases[] = {
      {"count 2^31-1, one record behind", INT32_MAX, ArchiveString(u"a")},
      {"string beyond the file", 1, Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x10}, few})},
      {"UTF-16 length 0xFFFFFFFF", 1,
       Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, few})},
      {"8-bit length 0xFFFFFFFF", 1,
       Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, few})},
  };
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    const Framing& framing = Framings().at(kind.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
      rvtest::TempFolder folder;
      rvtest::MakeFolder(folder.Join("Language/5"));
      const std::string path = folder.Join(kind.relativePath);
      // The kinds keep their files in different folders, and the file is written before any
      // application has had a chance to make them.
      rvtest::MakeFolder(std::filesystem::path(path).parent_path().string());
      const Bytes bytes =
          Concat({framing.head, ArchiveInt32(c.count), framing.recordPrefix, c.string});
      rvtest::WriteBytes(path, bytes);
      ScopedApp app(folder.ProjectPath());
      CrvLanguage german(u"de", rvtest::kLanguageId);
      try {
        // Opening is enough to load the file, so the exception has to come from here and not from
        // a separate load call.
        kind.open(*app, &german);
        // Records the failure without leaving the test, so the bytes on disk are still compared
        // and the remaining cases still run.
        ADD_FAILURE() << "loaded";
      } catch (const NrvCore::CrvArchiveException& failure) {
        EXPECT_EQ(failure.GetKind(), Kind::kEndOfFile);
        // The reported position may be the end of the file but never beyond it, even when a length
        // promises billions of units.
        EXPECT_LE(failure.GetOffset(), bytes.size());
      }
      // Read while the application is still open, after the failed load: the damaged file must
      // stay byte for byte as it was.
      EXPECT_EQ(rvtest::ReadBytes(path), bytes);
    }
  }
}

// ---- Texts as stored ----------------------------------------------------------

class CtypeLocale {
 public:
  // Passing nullptr only asks for the current locale. The returned text belongs to the C library
  // and may change with the next setlocale call, so it is copied into a string before the
  // constructor's body makes that call.
  explicit CtypeLocale(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr)) {
    // setlocale returns null and changes nothing when the system lacks the locale; Active then
    // tells the test to leave the case out.
    m_active = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  // The locale is global to the process, so it is put back even when an assertion returns from the
  // test early.
  ~CtypeLocale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
  // A copy would restore the locale a second time, possibly while another object still relies on
  // its own setting.
  CtypeLocale(const CtypeLocale&) = delete;
  CtypeLocale& operator=(const CtypeLocale&) = delete;
  bool Active() const { return m_active; }

 private:
  std::string m_previous;
  bool m_active = false;
};

// Takes the count from the number of records given, so these files are well formed in their
// framing and only the records themselves are odd.
Bytes StringTable(const std::vector<Bytes>& records) {
  Bytes bytes =
      Concat({ArchiveInt32(1), ArchiveInt32(static_cast<int32_t>(records.size()))});
  for (const Bytes& record : records)
    bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// The text comes in already encoded, which lets a caller store either an 8-bit or a UTF-16 string.
// After it come the reference count and the fixed byte, the two values the tests read back.
Bytes Entry(const Bytes& text, int32_t count, uint8_t fixed) {
  return Concat({ArchiveInt32(1), text, ArchiveInt32(count), {fixed}});
}

// Loads a table with one 8-bit text, looks the text up in its decoded form, saves, and compares
// the whole file with the same record stored as UTF-16.
TEST(HostileInputTest, OddEightBitTextIsDecodedAsWindows1252AndSavedAsUtf16) {
  struct Case {
    const char* locale;
    // The first byte is the length, 4 or 5, and the text's bytes follow.
    Bytes stored;  // an 8-bit archive string
    std::u16string text;
  };
  const Case cases[] = {
      // Windows-1252 leaves 0x81 and 0x90 unassigned: they stay control
      // characters.
      {"C", {4, 'A', 0x81, 'B', 0x90}, u"A\u0081B\u0090"},
      // Broken UTF-8 is 1252 text like any other, whatever the locale.
      {"C.UTF-8", {5, 'A', 0xC3, '(', 0xE2, 0x82}, u"A\u00C3(\u00E2\u201A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Set before the application loads the file, so a decoder that followed the C library's locale
    // would give another text under C.UTF-8.
    CtypeLocale locale(c.locale);
    if (!locale.Active()) continue;
    rvtest::TempFolder folder;
    const std::string path = folder.Join("Resources/string.rvp");
    rvtest::MakeFolder(folder.Join("Resources"));
    rvtest::WriteBytes(path, StringTable({Entry(c.stored, 4, 0)}));
    ScopedApp app(folder.ProjectPath());
    // Found only if each byte was decoded as expected. In the second case 0x82 has to become
    // U+201A, as Windows-1252 has it, and not the control character U+0082.
    CrvStringItem* item = app->GetStringManager()->FindString(c.text);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetReferenceCount(), 4);
    ASSERT_EQ(app->GetStringManager()->Save(), 0);
    // The text changes its encoding, while the reference count 4 and the fixed byte 0 return to
    // the file as they were read.
    EXPECT_EQ(rvtest::ReadBytes(path), StringTable({Entry(ArchiveString(c.text), 4, 0)}));
  }
}

// The first record's text is six units long with a zero in the fourth place, so it is read as Hel
// and meets the second record's key. The explicit length 6 is needed, as a string built from the
// pointer alone would already end at the zero.
TEST(HostileInputTest, StoredNulEndsTheTextAndTheFirstRecordOfAKeyWins) {
  rvtest::TempFolder folder;
  rvtest::MakeFolder(folder.Join("Resources"));
  rvtest::WriteBytes(
      folder.Join("Resources/string.rvp"),
      StringTable({Entry(ArchiveString(std::u16string(u"Hel\0lo", 6)), 7, 1),
                   Entry(ArchiveString(u"Hel"), 9, 0)}));
  ScopedApp app(folder.ProjectPath());
  ASSERT_EQ(app->GetStringManager()->GetCount(), 1);
  CrvStringItem* item = app->GetStringManager()->GetAt(0);
  EXPECT_EQ(item->GetText(), u"Hel");
  // 7 is the first record's count. A 9 would mean that the second record had replaced it, and a 16
  // that the two had been added up.
  EXPECT_EQ(item->GetReferenceCount(), 7);
  EXPECT_EQ(item->GetFixed(), 1);
}

// ---- Names given to the imports ---------------------------------------------

struct Importer {
  const char* name;
  // Plain function pointers: the lambdas in the table capture nothing and get the application and
  // language with each call, so one table serves every application the test opens.
  int32_t (*import)(CrvResourceApplication&, IrvLanguage*, const std::u16string& name,
                    const std::u16string& source, const std::u16string& fileName);
  // The stored path of the record found under name; nothing when none is.
  std::optional<std::u16string> (*find)(CrvResourceApplication&, IrvLanguage*,
                                        const std::u16string& name);
  // Returns the result code of the catalogue's own Save, 0 for success.
  int32_t (*save)(CrvResourceApplication&, IrvLanguage*);
};

template <class Record>
std::optional<std::u16string> PathOf(Record* record) {
  // Keeps "no such record" apart from a record whose path is empty, which comes back as an empty
  // string.
  if (record == nullptr) return std::nullopt;
  return record->GetFilePath();
}

// The catalogues ignore the language they are given; the Genius dictionary needs it, together with
// the genius name, to be found. Adding an entry also means adding its target folder to the list
// made before the snapshot in the test below.
const Importer kImporters[] = {
    {"image catalogue",
     [](CrvResourceApplication& app, IrvLanguage*, const std::u16string& name,
        const std::u16string& source, const std::u16string& fileName) {
       IrvImageFile* record = nullptr;
       return app.GetImageFileManager()->ImportImage(name, source, fileName, &record);
     },
     [](CrvResourceApplication& app, IrvLanguage*, const std::u16string& name) {
       return PathOf(app.GetImageFileManager()->FindByName(name));
     },
     [](CrvResourceApplication& app, IrvLanguage*) {
       return app.GetImageFileManager()->Save();
     }},
    {"Genius image dictionary",
     [](CrvResourceApplication& app, IrvLanguage* language, const std::u16string& name,
        const std::u16string& source, const std::u16string& fileName) {
       IrvImageFile* record = nullptr;
       return app.GetGeniusImageDictionary(rvtest::kGeniusName, language)
           ->ImportImage(name, source, fileName, &record);
     },
     [](CrvResourceApplication& app, IrvLanguage* language, const std::u16string& name) {
       // Asks the application for the dictionary again instead of keeping a pointer, so the record
       // must be reachable through a fresh request, before and after saving.
       return PathOf(
           app.GetGeniusImageDictionary(rvtest::kGeniusName, language)->FindByName(name));
     },
     [](CrvResourceApplication& app, IrvLanguage* language) {
       return app.GetGeniusImageDictionary(rvtest::kGeniusName, language)->Save();
     }},
    {"file catalogue",
     [](CrvResourceApplication& app, IrvLanguage*, const std::u16string& name,
        const std::u16string& source, const std::u16string& fileName) {
       IrvResourceFile* record = nullptr;
       // The type decides the target folder: files imported as RES_FILE_OTHER belong in
       // Resources/Files/Other, which the test makes beforehand.
       return app.GetResourceFileManager()->ImportFile(name, RES_FILE_OTHER, source,
                                                       fileName, &record);
     },
     [](CrvResourceApplication& app, IrvLanguage*, const std::u16string& name) {
       return PathOf(app.GetResourceFileManager()->FindByName(name));
     },
     [](CrvResourceApplication& app, IrvLanguage*) {
       return app.GetResourceFileManager()->Save();
     }},
};

// Each case runs with each importer in a fresh folder. A refused import must leave the whole
// folder tree as it was; an accepted one must store a true copy and be found under the same name
// and path after a save and a reopening.
TEST(HostileInputTest, ImportedNamesAtTheEdgesAreTakenOrRefused) {
  const std::u16string lone(1, static_cast<char16_t>(0xD800));
  const std::u16string loneLow =
      u"a" + std::u16string(1, static_cast<char16_t>(0xDC00)) + u"b";
  struct Case {
    const char* what;
    std::u16string name;
    std::u16string fileName;
    // The result code the import must return; 0 where the name is accepted.
    int32_t expected;
  };
  // File names count with their extension: 123 units and .png make 127 and are taken, 124 and .png
  // make 128 and are refused. Names that hold a zero are built with an explicit length, or they
  // would end at it.
  const Case cases[] = {
      {"127-unit name", Units(127, u'n'), u"a.png", 0},
      {"128-unit name", Units(128, u'n'), u"a.png", RES_E_RESOURCE_NAME},
      {"name with U+0000", std::u16string(u"lo\0go", 5), u"a.png", RES_E_RESOURCE_NAME},
      {"lone high surrogate as name", lone, u"a.png", 0},
      {"lone low surrogate inside a name", loneLow, u"a.png", 0},
      {"127-unit file name", u"logo", Units(123, u'f') + u".png", 0},
      {"128-unit file name", u"logo", Units(124, u'f') + u".png",
       RES_E_FILE_NAME_INVALID},
      {"file name with U+0000", u"logo", std::u16string(u"lo\0go.png", 9),
       RES_E_FILE_NAME_INVALID},
      {"file name with a lone surrogate", u"logo", lone + u".png", 0},
      {"file name climbing out", u"logo", u"../escape.png", RES_E_FILE_NAME_INVALID},
      {"file name with a backslash", u"logo", u"..\\escape.png", RES_E_FILE_NAME_INVALID},
      {"file name in a subfolder", u"logo", u"sub/escape.png", RES_E_FILE_NAME_INVALID},
      {"absolute file name", u"logo", u"/escape.png", RES_E_FILE_NAME_INVALID},
      {"file name the file system cannot hold", u"logo", Units(123, u'\u4E00') + u".png",
       RES_E_FILE_COPY},
  };
  // Wine keeps names in the Unix file system, which holds no lone
  // surrogate. Windows (and Wine) hold 127 units of any other text.
  const bool wine = rvtest::UnderWine();
  bool leftOut = false;
  for (const Importer& importer : kImporters) {
    for (const Case& c : cases) {
      const std::string what = c.what;
      // Only this case is passed over. The skip is remembered and reported after the loops,
      // because GTEST_SKIP returns at once and would drop the remaining cases.
      if (wine && what == "file name with a lone surrogate") {
        leftOut = true;
        continue;
      }
      int32_t expected = c.expected;
      // In UTF-8 each U+4E00 takes three bytes, so the name needs 123 * 3 + 4 = 373 bytes, more
      // than the usual 255 of a Unix file system. Where names are counted in UTF-16 units it has
      // 127 and fits, so success is expected.
      if (NrvPlatform::kPathSeparator == u'\\' &&
          what == "file name the file system cannot hold") {
        expected = 0;
      }
      SCOPED_TRACE(std::string(importer.name) + ": " + c.what);
      rvtest::TempFolder folder;
      rvtest::MakeFolder(folder.Join("project/Language/5"));
      rvtest::WriteText(folder.Join("source.png"), "picture");
      // The project is a subfolder of the temporary folder, so the snapshots also cover the space
      // around the project.
      const std::u16string project = folder.Join16("project/");
      CrvLanguage german(u"de", rvtest::kLanguageId);
      {
        ScopedApp app(project);
        // Opens and saves the catalogue once, so its file and folders are part of the snapshot and
        // a refused import has no reason to add them.
        importer.save(*app, &german);
      }
      // Every folder an import may need is there before the snapshot.
      for (const char* records :
           {"Resources/Images", "Genius/Pump/5/Images", "Resources/Files/Other"}) {
        rvtest::MakeFolder(folder.Join(std::string("project/") + records));
      }
      // Covers the source file and everything in and around the project, so a file written in the
      // wrong place is noticed wherever it lands in the temporary folder.
      const auto before = rvtest::Snapshot(folder.Path());

      ScopedApp app(project);
      ASSERT_EQ(
          importer.import(*app, &german, c.name, folder.Join16("source.png"), c.fileName),
          expected);
      if (expected != 0) {
        // Checked while the application is still open: neither a partial copy nor a changed
        // catalogue file may be there.
        EXPECT_EQ(rvtest::Snapshot(folder.Path()), before);
        continue;
      }
      const std::optional<std::u16string> stored = importer.find(*app, &german, c.name);
      ASSERT_TRUE(stored.has_value());
      // Reads through the path the record reports, which proves that this path can be opened and
      // leads to the copy.
      EXPECT_EQ(rvtest::ReadBytes(NrvCore::Utf16ToUtf8(*stored)),
                rvtest::ReadBytes(folder.Join("source.png")));
      ASSERT_EQ(importer.save(*app, &german), 0);
      ScopedApp reopened(project);
      // The new application knows the record only from the saved file. Equal paths show that name
      // and file name, lone surrogates included, survive being stored and read again.
      EXPECT_EQ(importer.find(*reopened, &german, c.name), stored);
    }
  }
  if (leftOut)
    GTEST_SKIP()
        << "Wine cannot hold a file name with a lone surrogate; the other cases ran";
}

// Each name goes to the four calls that take a genius name, and after each round the folder tree
// is compared, so the trace shows which name left something behind.
TEST(HostileInputTest, GeniusNamesThatCannotBeFoldersAreRefused) {
  // Besides the climbing names and separators these include names of nothing but blanks, dots with
  // blanks around them, a name with a zero inside and one of 128 units, one more than the longest
  // accepted name below.
  const std::u16string names[] = {
      u"..",
      u".",
      u"  ..  ",
      u"../Escape",
      u"a/b",
      u"a\\b",
      std::u16string(u"Pu\0mp", 5),
      u"",
      u"   ",
      Units(128, u'g'),
  };
  rvtest::TempFolder folder;
  const std::u16string project = folder.Join16("project/");
  rvtest::MakeFolder(folder.Join("project"));
  ScopedApp app(project);
  IrvLanguage* german = nullptr;
  ASSERT_EQ(app->GetLanguageManager()->AddLanguage(u"de", rvtest::kLanguageId, &german),
            0);
  // FindGeniusImageFile is given no language, so one is made current; its null result then comes
  // from the name and not from a missing language.
  app->SetCurrentLanguage(german);
  // Made before the snapshot, so that the folder itself cannot count as a change.
  rvtest::MakeFolder(folder.Join("project/Genius"));
  const auto before = rvtest::Snapshot(folder.Path());
  for (const std::u16string& name : names) {
    SCOPED_TRACE(NrvCore::Utf16ToUtf8(name));
    EXPECT_EQ(app->GetGeniusManager(name), nullptr);
    EXPECT_EQ(app->GetGeniusImageDictionary(name, german), nullptr);
    EXPECT_EQ(app->FindGeniusImageFile(name, u"on"), nullptr);
    // The other three calls can only answer with null; the removal has a result code and must name
    // the argument as the reason.
    EXPECT_EQ(app->RemoveGenius(name), RES_E_INVALID_ARG);
    EXPECT_EQ(rvtest::Snapshot(folder.Path()), before);
  }
  // The longest name that can be one still is.
  ASSERT_NE(app->GetGeniusImageDictionary(Units(127, u'g'), german), nullptr);
  // The accepted name is used unchanged as the folder's name, with the language's folder inside
  // it.
  EXPECT_TRUE(
      rvtest::IsDirectory(folder.Join("project/Genius/" + std::string(127, 'g') + "/5")));
}

// ---- Stored file names that point outside their folder ------------------------

using Records = std::vector<std::pair<std::u16string, std::u16string>>;  // name, file

// Takes names and file names as they are, without checking them, so that a file can hold what no
// import would accept. The records keep the order of the list.
Bytes ImageRecords(const Records& records) {
  Bytes bytes = ArchiveInt32(static_cast<int32_t>(records.size()));
  for (const auto& [name, file] : records) {
    bytes = Concat({bytes, ArchiveInt32(1), ArchiveString(name), ArchiveString(file)});
  }
  return bytes;
}

// Differs from ImageRecords in the type byte ahead of the name, which is RES_FILE_OTHER for each
// record and so points at the Other folder.
Bytes FileRecords(const Records& records) {
  Bytes bytes = ArchiveInt32(static_cast<int32_t>(records.size()));
  for (const auto& [name, file] : records) {
    bytes = Concat({bytes,
                    ArchiveInt32(1),
                    {RES_FILE_OTHER},
                    ArchiveString(name),
                    ArchiveString(file)});
  }
  return bytes;
}

// The operations that reach a record's stored file, on one container.
struct Container {
  // Lets one test drive image and file containers alike, though their managers are different
  // types.
  std::function<int32_t(const std::u16string&)> removeByName;
  std::function<int32_t()> removeAll;
  std::function<int32_t()> count;
  // RenameFile of the record found under the name.
  std::function<int32_t(const std::u16string&, const std::u16string&)> renameFile;
  // The path the record's picture was made from; nothing for resource files.
  std::function<std::optional<std::u16string>(const std::u16string&)> picturePath;
};

// The lambdas hold the plain manager pointer, so the container may be used only while the
// application that handed it out is alive.
Container Images(NrvResource::IrvImageFileManager* images) {
  return {[images](const std::u16string& name) { return images->RemoveByName(name); },
          [images] { return images->RemoveAll(); },
          [images] { return images->GetCount(); },
          [images](const std::u16string& name, const std::u16string& fileName) {
            // The record must exist: the result of FindByName is used unchecked, so tests rename a
            // record before they remove it.
            return images->FindByName(name)->RenameFile(fileName);
          },
          [images](const std::u16string& name) -> std::optional<std::u16string> {
            return images->FindByName(name)->GetImage()->GetPath();
          }};
}

// Resource files have no picture, so picturePath answers with nothing and the test leaves its path
// check out.
Container Files(NrvResource::IrvResourceFileManager* files) {
  return {[files](const std::u16string& name) { return files->RemoveByName(name); },
          [files] { return files->RemoveAll(); }, [files] { return files->GetCount(); },
          [files](const std::u16string& name, const std::u16string& fileName) {
            return files->FindByName(name)->RenameFile(fileName);
          },
          [](const std::u16string&) -> std::optional<std::u16string> {
            return std::nullopt;
          }};
}

struct StoredKind {
  const char* name;
  const char* catalogue;  // inside the project
  const char* records;    // the folder of its stored files, inside the project
  // Builds the complete catalogue file around the given records, header included.
  Bytes (*body)(const Records&);
  // Returns the container the application opens for this kind, which reads the file built by body.
  Container (*open)(CrvResourceApplication&, IrvLanguage*);
};

// The order matters: the cascade test takes the Genius image dictionary by its index, 2. The
// headers have to agree with those in Framings, as they describe the same files.
const StoredKind kStoredKinds[] = {
    {"image catalogue", "Resources/Images.rvp", "Resources/Images",
     [](const Records& r) {
       return Concat({ArchiveInt32(1), ImageRecords(r)});
     },
     [](CrvResourceApplication& app, IrvLanguage*) {
       return Images(app.GetImageFileManager());
     }},
    {"image dictionary", "Language/5/Images.rvp", "Language/5/Images",
     [](const Records& r) {
       return Concat(
           {ArchiveInt32(1), LanguageRecord(), ArchiveInt32(1), ImageRecords(r)});
     },
     [](CrvResourceApplication& app, IrvLanguage* language) {
       return Images(app.GetImageFileDictionary(language));
     }},
    {"Genius image dictionary", "Genius/Pump/5/Images.rvp", "Genius/Pump/5/Images",
     [](const Records& r) {
       return Concat({ArchiveInt32(1), LanguageRecord(), ImageRecords(r)});
     },
     [](CrvResourceApplication& app, IrvLanguage* language) {
       return Images(app.GetGeniusImageDictionary(rvtest::kGeniusName, language));
     }},
    {"file catalogue", "Resources/Files.rvp", "Resources/Files/Other",
     [](const Records& r) {
       return Concat({ArchiveInt32(1), FileRecords(r)});
     },
     [](CrvResourceApplication& app, IrvLanguage*) {
       return Files(app.GetResourceFileManager());
     }},
    {"file dictionary", "Language/5/Files.rvp", "Language/5/Files/Other",
     [](const Records& r) {
       return Concat(
           {ArchiveInt32(1), LanguageRecord(), ArchiveInt32(1), FileRecords(r)});
     },
     [](CrvResourceApplication& app, IrvLanguage* language) {
       return Files(app.GetResourceFileDictionary(language));
     }},
};

// Stored file names that name no file inside the folder, each under its own
// record name, and the files they point at, which must stay untouched.
class Escapes {
 public:
  explicit Escapes(const rvtest::TempFolder& folder) : m_folder(folder) {
    std::u16string climb;
    // Goes up further than the temporary folder is deep; going up from the root stays at the root,
    // so the surplus steps do no harm and the depth need not be known.
    for (int i = 0; i < 24; ++i) climb += u"../";
    // Drops the first character, the leading slash of a Unix path, as the climb already ends in
    // one: /tmp/x/outside.png is appended as tmp/x/outside.png.
    climb += folder.Join16("outside.png").substr(1);
    // The last three names lead to folders or to nothing at all, so PlaceVictims needs no file for
    // them.
    m_fileNames = {u"../victim.png", climb, u"..\\victim.png", u"..", u".", u""};
  }

  // The records e0, e1, ... with the escaping file names, or with files of
  // their own inside the folder (e0.png, e1.png, ...).
  Records Escaping() const { return Make(true); }
  Records Own() const { return Make(false); }
  // The position in the list is the record's name, so tests can go through the records with an
  // index below Count.
  static std::u16string Name(size_t i) {
    return u"e" + NrvCore::Utf8ToUtf16(std::to_string(i));
  }
  size_t Count() const { return m_fileNames.size(); }

  // Puts a file where each escaping name points from the records folder.
  void PlaceVictims(const std::string& recordsFolder) const {
    // Must come first: on Unix a path with /../ in it resolves only if the folder before it
    // exists.
    rvtest::MakeFolder(m_folder.Join(recordsFolder));
    rvtest::WriteText(m_folder.Join("outside.png"), "outside the project");
    // For project/Resources/Images this is project/Resources/victim.png, inside the project but
    // outside the folder the records may reach.
    rvtest::WriteText(m_folder.Join(recordsFolder + "/../victim.png"),
                      "beside the folder");
#ifndef _WIN32
    // On Windows this name is the victim above: a backslash separates there.
    rvtest::WriteText(m_folder.Join(recordsFolder + "/..\\victim.png"), "a name with \\");
#endif
  }

 private:
  Records Make(bool escaping) const {
    Records records;
    for (size_t i = 0; i < m_fileNames.size(); ++i) {
      // Both variants give the same record names in the same order and differ only in the file: e0
      // has either ../victim.png or e0.png.
      records.emplace_back(Name(i), escaping ? m_fileNames[i] : Name(i) + u".png");
    }
    return records;
  }

  // A reference, so the temporary folder has to be declared before the Escapes object and outlive
  // it.
  const rvtest::TempFolder& m_folder;
  std::vector<std::u16string> m_fileNames;
};

// For each kind a catalogue file is written with the escaping names and one good record. One
// application renames and removes the bad records one by one, a second one removes everything, and
// snapshots show that only the good file is ever deleted.
TEST(HostileInputTest, StoredFileNamesPointingOutsideAreNeverFollowed) {
  for (const StoredKind& kind : kStoredKinds) {
    SCOPED_TRACE(kind.name);
    rvtest::TempFolder folder;
    const Escapes escapes(folder);
    const std::u16string project = folder.Join16("project/");
    rvtest::MakeFolder(folder.Join("project/Language/5"));
    CrvLanguage german(u"de", rvtest::kLanguageId);
    for (const rvtest::CatalogueKind& catalogue : rvtest::CatalogueKinds()) {
      ScopedApp app(project);
      catalogue.open(*app, &german);  // every folder and catalogue file is there
    }
    const std::string records = std::string("project/") + kind.records;
    escapes.PlaceVictims(records);
    rvtest::WriteText(folder.Join(records + "/good.png"), "good");
    Records stored = escapes.Escaping();
    // The good record is the counterpart: it proves that the container still works and that
    // deleting does happen for a name inside the folder.
    stored.emplace_back(u"good", u"good.png");
    const std::string catalogueFile = std::string("project/") + kind.catalogue;
    const Bytes storedBytes = kind.body(stored);
    // Replaces the catalogue file that the application made above, after that application has
    // closed.
    rvtest::WriteBytes(folder.Join(catalogueFile), storedBytes);
    const auto before = rvtest::Snapshot(folder.Path());

    {
      ScopedApp app(project);
      Container container = kind.open(*app, &german);
      for (size_t i = 0; i < escapes.Count(); ++i) {
        SCOPED_TRACE(i);
        // Any refusal will do, so the test asks only for a code other than 0. The rename comes
        // before the removal because it needs the record.
        EXPECT_NE(container.renameFile(Escapes::Name(i), u"moved.png"), 0);
        const std::optional<std::u16string> picture =
            container.picturePath(Escapes::Name(i));
        if (picture) {
          // An image record with an escaping name must offer no path, or loading its picture would
          // read a file outside the folder.
          EXPECT_EQ(*picture, u"");
        }
        // The removal succeeds although no file is deleted: the record goes, and what its name
        // points at stays.
        EXPECT_EQ(container.removeByName(Escapes::Name(i)), 0);
      }
      // Six escaping records are gone and the good one is left.
      EXPECT_EQ(container.count(), 1);
      // No file but the catalogue file changed: the catalogues that save
      // their removals wrote it, the others wait for a Save.
      auto after = rvtest::Snapshot(folder.Path());
      auto unchanged = before;
      after.erase(catalogueFile);
      unchanged.erase(catalogueFile);
      EXPECT_EQ(after, unchanged);
    }
    // Tells whether the removals were written at once, by comparing the file with the bytes put
    // there. It is read after the first application has closed.
    const bool saved = rvtest::ReadBytes(folder.Join(catalogueFile)) != storedBytes;
    {
      // What was saved is what a new application reads; RemoveAll deletes
      // only the file that lies inside the folder.
      ScopedApp app(project);
      Container container = kind.open(*app, &german);
      // 1 if the removals were saved; otherwise the file still lists all 7 records and RemoveAll
      // meets the escaping names too.
      EXPECT_EQ(container.count(), saved ? 1 : static_cast<int32_t>(stored.size()));
      EXPECT_EQ(container.removeAll(), 0);
      EXPECT_EQ(container.count(), 0);
    }
    auto expected = before;
    // The good file is the one loss allowed between the first snapshot and the last; the catalogue
    // file is left out because RemoveAll may rewrite it.
    expected.erase(records + "/good.png");
    expected.erase(catalogueFile);
    auto after = rvtest::Snapshot(folder.Path());
    after.erase(catalogueFile);
    EXPECT_EQ(after, expected);
  }
}

// Here the removal starts elsewhere, at a catalogue name, a language or a genius, and reaches the
// dictionaries from there. After each step the files outside the records folders must be
// unchanged.
TEST(HostileInputTest, RemovalCascadesNeverFollowStoredNamesOutside) {
  rvtest::TempFolder folder;
  const Escapes escapes(folder);
  const std::u16string project = folder.Join16("project/");
  rvtest::MakeFolder(folder.Join("project"));
  {
    ScopedApp app(project);
    IrvLanguage* german = nullptr;
    ASSERT_EQ(app->GetLanguageManager()->AddLanguage(u"de", rvtest::kLanguageId, &german),
              0);
    // Saved so that the application opened later finds the language by its id.
    ASSERT_EQ(app->GetLanguageManager()->Save(), 0);
    for (const rvtest::CatalogueKind& catalogue : rvtest::CatalogueKinds()) {
      catalogue.open(*app, german);
    }
  }
  // The catalogues hold every name with a file of their own; the dictionaries
  // hold the same names with escaping file names.
  for (const StoredKind& kind : kStoredKinds) {
    const std::string records = std::string("project/") + kind.records;
    // rfind with position 0 tests for a prefix: Resources/Images.rvp is a catalogue,
    // Language/5/Images.rvp a dictionary.
    const bool catalogue = std::string(kind.catalogue).rfind("Resources/", 0) == 0;
    escapes.PlaceVictims(records);
    if (catalogue) {
      for (size_t i = 0; i < escapes.Count(); ++i) {
        // The content "own" marks the files that removals may delete; the filter below tells them
        // from the victims by it.
        rvtest::WriteText(
            folder.Join(records + "/" + NrvCore::Utf16ToUtf8(Escapes::Name(i)) + ".png"),
            "own");
      }
    }
    rvtest::WriteBytes(folder.Join(std::string("project/") + kind.catalogue),
                       kind.body(catalogue ? escapes.Own() : escapes.Escaping()));
  }
  // Every file that no removal may delete: all but the catalogues' own.
  std::map<std::string, std::string> victims;
  // The victims are picked from a snapshot instead of a list of paths, and their contents are kept
  // for the later comparisons.
  for (const auto& [path, content] : rvtest::Snapshot(folder.Path())) {
    if (content != "own" && content != "/" && path.find(".rvp") == std::string::npos &&
        path.find(".lcg") == std::string::npos) {
      victims[path] = content;
    }
  }
  // Outside.png, and beside each records folder victim.png and (not on
  // Windows, where it cannot be made) "..\\victim.png".
  const size_t kBeside = NrvPlatform::kPathSeparator == u'\\' ? 1 : 2;
  // With five kinds this makes 1 + 2 * 5 = 11 files, or 6 on Windows; outside.png is shared and
  // counts once. Without this check an empty list would let the comparisons below pass without
  // testing anything.
  ASSERT_EQ(victims.size(), 1 + kBeside * std::size(kStoredKinds));
  // Looks only at the victims, so the files and folders that the removals delete rightly do not
  // disturb it.
  const auto expectVictimsIntact = [&] {
    const auto now = rvtest::Snapshot(folder.Path());
    for (const auto& [path, content] : victims) {
      const auto found = now.find(path);
      EXPECT_TRUE(found != now.end() && found->second == content) << path;
    }
  };

  ScopedApp app(project);
  IrvLanguage* german = app->GetLanguageManager()->FindLanguage(rvtest::kLanguageId);
  ASSERT_NE(german, nullptr);
  // A catalogue removal reaches every language's translation of the name.
  EXPECT_EQ(app->GetImageFileManager()->RemoveByName(Escapes::Name(0)), 0);
  EXPECT_EQ(app->GetResourceFileManager()->RemoveByName(Escapes::Name(0)), 0);
  // The removal was made on the catalogue, yet the dictionary must no longer know the name; its
  // record pointed at ../victim.png, which the next check finds intact.
  EXPECT_EQ(app->GetImageFileDictionary(german)->FindByName(Escapes::Name(0)), nullptr);
  EXPECT_EQ(app->GetResourceFileDictionary(german)->FindByName(Escapes::Name(0)),
            nullptr);
  expectVictimsIntact();
  // Removing the language empties its open dictionaries, the Genius one too.
  ASSERT_NE(app->GetGeniusImageDictionary(rvtest::kGeniusName, german), nullptr);
  // The Genius dictionary was requested just before, so it is open and holds its escaping records
  // when the language goes.
  EXPECT_EQ(app->GetLanguageManager()->RemoveLanguage(german), 0);
  expectVictimsIntact();
  // The dictionary files themselves are deleted with the language, while the victims beside them
  // stay.
  EXPECT_FALSE(rvtest::Exists(folder.Join("project/Language/5/Images.rvp")));
  EXPECT_FALSE(rvtest::Exists(folder.Join("project/Genius/Pump/5/Images.rvp")));

  // Removing a genius empties its open dictionaries.
  rvtest::WriteBytes(folder.Join("project/Genius/Pump/5/Images.rvp"),
                     kStoredKinds[2].body(escapes.Escaping()));
  // The language german pointed to has been removed, so a separate object with the same code and
  // id is used to open the dictionary.
  CrvLanguage copy(u"de", rvtest::kLanguageId);
  // Six records show that the file just written was read, so the removal below has escaping names
  // to deal with and not an empty dictionary.
  ASSERT_EQ(app->GetGeniusImageDictionary(rvtest::kGeniusName, &copy)->GetCount(),
            static_cast<int32_t>(escapes.Count()));
  EXPECT_EQ(app->RemoveGenius(rvtest::kGeniusName), 0);
  expectVictimsIntact();
}

}  // namespace
