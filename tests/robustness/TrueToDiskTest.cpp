// The application's objects on real project folders: what the getters hand
// out, which language a dictionary belongs to, the current language across
// changes of the language list, and lookups that only read.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using NrvResource::IrvImageFile;
using NrvResource::IrvLanguage;
using NrvResource::IrvResourceFile;
using rvtest::Bytes;
using rvtest::ScopedApp;
using rvtest::TempFolder;

// The paths in these tests spell the id out as "Language/5" and "Genius/Pump/5", so they hold only
// while this is 5.
constexpr int32_t kGerman = rvtest::kLanguageId;

// A project with one of everything for language 5 ("de") and the Genius
// Pump: the text "Pump on" translated, the image "logo" in the catalogue and
// translated, "badge" in the catalogue only, the resource file "manual" in
// the catalogue and translated, and the Genius image "valve".
void BuildProject(const TempFolder& project) {
  // Goes away when the function returns, so the project must not depend on the source files
  // afterwards.
  TempFolder sources;
  // Each source file holds its own name as content, so no two of them have equal bytes.
  auto source = [&sources](const std::string& name) {
    rvtest::WriteText(sources.Join(name), name);
    return sources.Join16(name);
  };
  // Closed at the end of the function, before the sources go, so each test opens its own
  // application on a finished folder.
  ScopedApp app(project.ProjectPath());
  IrvLanguage* german = nullptr;
  // The language comes first because every dictionary below is asked for with this pointer. A
  // failing ASSERT returns from this function only, which is why it has to be void; the calling
  // test goes on.
  ASSERT_EQ(app->GetLanguageManager()->AddLanguage(u"de", kGerman, &german), 0);
  ASSERT_EQ(app->GetLanguageManager()->Save(), 0);
  CrvStringItem* text = nullptr;
  ASSERT_EQ(app->GetStringManager()->AddString(u"Pump on", 0, &text), 0);
  ASSERT_EQ(app->GetStringManager()->Save(), 0);
  NrvResource::CrvStringTranslateItem* translation = nullptr;
  ASSERT_EQ(app->GetStringDictionary(german)->SetTranslation(u"Pump on", u"Pumpe an",
                                                             &translation),
            0);
  ASSERT_EQ(app->GetStringDictionary(german)->Save(), 0);

  IrvImageFile* image = nullptr;
  auto* images = app->GetImageFileManager();
  ASSERT_EQ(images->ImportImage(u"logo", source("logo.png"), u"logo.png", &image), 0);
  ASSERT_EQ(images->ImportImage(u"badge", source("badge.png"), u"badge.png", &image), 0);
  ASSERT_EQ(images->Save(), 0);
  auto* translatedImages = app->GetImageFileDictionary(german);
  // The translation uses the record name of the catalogue but another file name. That is how the
  // answers tell the two apart: "logo_de.png" came from the dictionary, "logo.png" from the
  // fallback.
  ASSERT_EQ(translatedImages->ImportImage(u"logo", source("logo_de.png"), u"logo_de.png",
                                          &image),
            0);
  ASSERT_EQ(translatedImages->Save(), 0);

  IrvResourceFile* file = nullptr;
  auto* files = app->GetResourceFileManager();
  ASSERT_EQ(files->ImportFile(u"manual", RES_FILE_AUDIO, source("manual.wav"),
                              u"manual.wav", &file),
            0);
  ASSERT_EQ(files->Save(), 0);
  auto* translatedFiles = app->GetResourceFileDictionary(german);
  ASSERT_EQ(translatedFiles->ImportFile(u"manual", RES_FILE_AUDIO,
                                        source("manual_de.wav"), u"manual_de.wav", &file),
            0);
  ASSERT_EQ(translatedFiles->Save(), 0);

  auto* genius = app->GetGeniusImageDictionary(rvtest::kGeniusName, german);
  ASSERT_EQ(genius->ImportImage(u"valve", source("valve.png"), u"valve.png", &image), 0);
  ASSERT_EQ(genius->Save(), 0);
}

// Every entry under root with its kind, permission bits and, for a file,
// its bytes.
std::map<std::string, std::string> Listing(const std::string& root) {
  // Comparing two of these maps shows an added, missing or changed entry alike; a folder made by a
  // lookup appears as an extra key.
  std::map<std::string, std::string> entries;
  for (const auto& [path, content] : rvtest::Snapshot(root)) {
    // The mode is written as a decimal number, so a file with mode 0644 starts with "420:" and a
    // folder with mode 0555 with "365:".
    const auto mode =
        static_cast<unsigned>(fs::status(fs::path(root) / path).permissions());
    entries[path] = std::to_string(mode) + ":" + content;
  }
  return entries;
}

// A lookup that finds nothing gives null, which becomes the empty string, so a miss can be written
// into the expected answers like any other result.
std::string FileNameOf(IrvImageFile* image) {
  return image == nullptr ? "" : NrvCore::Utf16ToUtf8(image->GetFileName());
}

std::string FileNameOf(IrvResourceFile* file) {
  return file == nullptr ? "" : NrvCore::Utf16ToUtf8(file->GetFileName());
}

// What the four lookups answer through the current language.
struct Answers {
  // A text without a translation comes back as itself, so "Pump on" here stands for not found.
  std::u16string translation;
  std::string image;          // "logo"
  std::string catalogueOnly;  // "badge", through the fallback
  std::string file;           // "manual"
  std::string genius;         // "valve" of the Genius Pump

  bool operator==(const Answers& other) const {
    return translation == other.translation && image == other.image &&
           catalogueOnly == other.catalogueOnly && file == other.file &&
           genius == other.genius;
  }
};

// Lets a failed EXPECT_EQ print both sets of answers as readable text.
std::ostream& operator<<(std::ostream& out, const Answers& answers) {
  return out << NrvCore::Utf16ToUtf8(answers.translation) << " | " << answers.image
             << " | " << answers.catalogueOnly << " | " << answers.file << " | "
             << answers.genius;
}

// The caller sets the current language first. The braces evaluate their entries from left to
// right, so the lookups run in the same order each time: text, both images, file, Genius image.
Answers LookUp(CrvResourceApplication& app, const std::u16string& geniusName = u"Pump") {
  return {app.TranslateString(u"Pump on"), FileNameOf(app.FindImageFile(u"logo")),
          FileNameOf(app.FindImageFile(u"badge")),
          FileNameOf(app.FindResourceFile(u"manual")),
          FileNameOf(app.FindGeniusImageFile(geniusName, u"valve"))};
}

const Answers kEverythingFound = {u"Pumpe an", "logo_de.png", "badge.png",
                                  "manual_de.wav", "valve.png"};

// ---- Lookups only read ---------------------------------------------------

TEST(LookupTest, LookupsCreateNothingAndAnswerFromWhatExists) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> prepare;
    std::u16string geniusName;
    Answers expected;
  };
  // The expected answers follow from what is left on disk. With the dictionaries gone the
  // catalogues answer, so "logo" gives "logo.png", while "valve" has no catalogue to fall back on
  // and gives nothing. A misspelt Genius name must neither reach the images of "Pump" nor get a
  // folder of its own.
  const Case cases[] = {
      {"an empty project folder",
       [](const TempFolder&) {},
       u"Pump",
       {u"Pump on", "", "", "", ""}},
      {"a language folder without dictionaries",
       [](const TempFolder& project) {
         // Built in full and then stripped, so the language list and the catalogues under
         // "Resources" stay in place for the fallback.
         BuildProject(project);
         for (const char* file : {"StringDictionary.rvp", "Images.rvp", "Files.rvp"}) {
           fs::remove(project.Join(std::string("Language/5/") + file));
         }
         fs::remove_all(project.Join("Language/5/Images"));
         fs::remove_all(project.Join("Language/5/Files"));
         fs::remove_all(project.Join("Genius/Pump/5"));
       },
       u"Pump",
       {u"Pump on", "logo.png", "badge.png", "manual.wav", ""}},
      {"a Genius name without a folder",
       BuildProject,
       u" Pmup ",
       {u"Pumpe an", "logo_de.png", "badge.png", "manual_de.wav", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder project;
    c.prepare(project);
    // Taken before the application opens, so anything made by opening it or by setting the
    // language would show as well.
    const auto before = Listing(project.Path());
    ScopedApp app(project.ProjectPath());
    // Made here and not fetched from the language list, so no getter runs between the two
    // listings.
    CrvLanguage german(u"de", kGerman);
    app->SetCurrentLanguage(&german);
    EXPECT_EQ(LookUp(*app, c.geniusName), c.expected);
    // The second round meets whatever the first one left open in the application and must answer
    // the same.
    EXPECT_EQ(LookUp(*app, c.geniusName), c.expected);
    EXPECT_EQ(Listing(project.Path()), before);
  }
}

// An object a lookup opened is completed by the host's first getter call:
// the project ends as it would had the getters come first.
TEST(LookupTest, GettersAfterLookupsMakeWhatTheyWouldHaveMade) {
  // The results are dropped on purpose: the getters are called for what they make on disk.
  auto callGetters = [](CrvResourceApplication& app, IrvLanguage* language) {
    app.GetStringDictionary(language);
    app.GetImageFileManager();
    app.GetImageFileDictionary(language);
    app.GetResourceFileManager();
    app.GetResourceFileDictionary(language);
    app.GetGeniusImageDictionary(u"Pump", language);
  };
  CrvLanguage german(u"de", kGerman);
  TempFolder reference;
  // Both projects start with the same Genius folder, so the lookups made in one of them are the
  // only difference between the two runs.
  rvtest::MakeFolder(reference.Join("Genius/Pump"));
  {
    ScopedApp app(reference.ProjectPath());
    callGetters(*app, &german);
  }
  TempFolder project;
  rvtest::MakeFolder(project.Join("Genius/Pump"));
  ScopedApp app(project.ProjectPath());
  app->SetCurrentLanguage(&german);
  LookUp(*app);
  callGetters(*app, &german);
  // The second application is still open here, so the files must already be complete and not wait
  // for it to close.
  EXPECT_EQ(Listing(project.Path()), Listing(reference.Path()));
}

TEST(LookupTest, DamagedCataloguesAnswerAsEmptyWithoutRaising) {
  struct Case {
    const char* file;
    Answers expected;
  };
  // Each row is the full set of answers less what the damaged file alone could give. Without the
  // image catalogue "badge" is lost but "logo" still comes from its dictionary. Without the file
  // catalogue nothing changes, since "manual" is answered by the dictionary. Without a dictionary
  // the catalogue's file name appears instead.
  const Case cases[] = {
      {"Language/5/StringDictionary.rvp",
       {u"Pump on", "logo_de.png", "badge.png", "manual_de.wav", "valve.png"}},
      {"Resources/Images.rvp",
       {u"Pumpe an", "logo_de.png", "", "manual_de.wav", "valve.png"}},
      {"Language/5/Images.rvp",
       {u"Pumpe an", "logo.png", "badge.png", "manual_de.wav", "valve.png"}},
      {"Resources/Files.rvp",
       {u"Pumpe an", "logo_de.png", "badge.png", "manual_de.wav", "valve.png"}},
      {"Language/5/Files.rvp",
       {u"Pumpe an", "logo_de.png", "badge.png", "manual.wav", "valve.png"}},
      {"Genius/Pump/5/Images.rvp",
       {u"Pumpe an", "logo_de.png", "badge.png", "manual_de.wav", ""}},
  };
  TempFolder built;
  // Built once and copied for each row, so that every row damages a fresh project.
  BuildProject(built);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempFolder project;
    rvtest::CopyTree(built.Path(), project.Path());
    // Cut inside the first record: the load raises.
    const std::string path = project.Join(c.file);
    Bytes bytes = rvtest::ReadBytes(path);
    // A file of six bytes or fewer would not be cut by the resize but left whole or padded with
    // zeros.
    ASSERT_GT(bytes.size(), 6u);
    bytes.resize(6);
    rvtest::WriteBytes(path, bytes);
    const auto before = Listing(project.Path());

    ScopedApp app(project.ProjectPath());
    app->SetCurrentLanguage(app->GetLanguageManager()->FindLanguage(kGerman));
    // An exception ends the test, a wrong answer is only noted. The second round shows that the
    // damage stays silent on later lookups too.
    ASSERT_NO_THROW(EXPECT_EQ(LookUp(*app), c.expected));
    ASSERT_NO_THROW(EXPECT_EQ(LookUp(*app), c.expected));
    EXPECT_EQ(Listing(project.Path()), before);
  }
}

// Takes write permission from every file and folder under root, root
// included, and lets everybody read them.
[[maybe_unused]] void MakeReadOnly(const std::string& root) {
  // A folder keeps its read and search bits (0555), so the walk can still enter it after the
  // change. The iterator does not yield the root itself, which is why that is set separately.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms(0555) : fs::perms(0444));
  }
  fs::permissions(root, fs::perms(0555));
}

TEST(LookupTest, AReadOnlyProjectAnswersEveryLookupAndGainsNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: folder rights that bind every user but root";
#else
  TempFolder project;
  BuildProject(project);
  // A folder of files no lookup has a catalogue for, and a language without
  // dictionaries: neither may be written to.
  rvtest::MakeFolder(project.Join("Language/6"));
  // Must come before the listing, because the listing holds the modes.
  MakeReadOnly(project.Path());
  const auto before = Listing(project.Path());

  // The body reports by number and not through EXPECT, and the messages below translate the
  // numbers.
  const int result = rvtest::AsUnprivilegedUser([&project] {
    // Unless this user can list the folder and cannot write to it, the lookups would prove nothing
    // about read-only projects.
    if (access(project.Path().c_str(), R_OK | X_OK) != 0) return 100;
    if (access(project.Path().c_str(), W_OK) == 0) return 100;
    ScopedApp app(project.ProjectPath());
    IrvLanguage* german = app->GetLanguageManager()->FindLanguage(kGerman);
    if (german == nullptr) return 1;
    app->SetCurrentLanguage(german);
    // Answers defines only equality, hence the negated comparison.
    if (!(LookUp(*app) == kEverythingFound)) return 2;
    // A language without catalogues answers through the fallback.
    CrvLanguage italian(u"it", 6);
    app->SetCurrentLanguage(&italian);
    const Answers fallback = {u"Pump on", "logo.png", "badge.png", "manual.wav", ""};
    if (!(LookUp(*app) == fallback)) return 3;
    return 0;
  });
  // Taken before the rights are given back, since a changed mode would count as a difference.
  const auto after = Listing(project.Path());
  // Writable again, so that the folder can go.
  fs::permissions(project.Path(), fs::perms(0755));
  for (const auto& entry : fs::recursive_directory_iterator(project.Path())) {
    // Only folders need this: on POSIX, deleting a file takes write permission on its folder, not
    // on the file.
    if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0755));
  }
  // The skip waits until the rights are restored, so the folder can be deleted in that case too.
  if (result == -1) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(result, 0) << "1: no language list, 2: a lookup of language 5, "
                          "3: a lookup through the fallback";
  EXPECT_EQ(after, before);
#endif
}

// ---- What the getters hand out -------------------------------------------

// A catalogue as its getter hands it out.
struct HandedOut {
  // Used only to see whether two calls gave the same object; it is untyped because the getters
  // return different classes.
  const void* object = nullptr;
  // The default is no possible count, so an entry that was never filled in cannot pass for an
  // empty catalogue.
  int32_t count = -1;  // its records
  // Holds a bare pointer to the catalogue, so it may be called only while the application that
  // handed it out is alive.
  std::function<int32_t()> load;
};

struct GetterKind {
  const char* name;
  const char* relativePath;
  // A plain function pointer, so the lambdas in the table can capture nothing and must take all
  // they need as arguments.
  HandedOut (*get)(CrvResourceApplication& app, IrvLanguage* language);
};

template <class Catalogue>
HandedOut Handed(Catalogue* catalogue, int32_t count) {
  return {catalogue, count, [catalogue] { return catalogue->Load(); }};
}

// Both getter tests run over this whole table, so a getter added here is covered by both. The path
// must be the file that the getter loads, because the tests hold or cut exactly that file.
const GetterKind kGetters[] = {
    {"language list", "Language/language.lcg",
     [](CrvResourceApplication& app, IrvLanguage*) {
       auto* languages = app.GetLanguageManager();
       return Handed(languages, languages->GetCount());
     }},
    {"string table", "Resources/string.rvp",
     [](CrvResourceApplication& app, IrvLanguage*) {
       auto* texts = app.GetStringManager();
       return Handed(texts, texts->GetCount());
     }},
    {"string dictionary", "Language/5/StringDictionary.rvp",
     [](CrvResourceApplication& app, IrvLanguage* language) {
       auto* dictionary = app.GetStringDictionary(language);
       std::vector<NrvResource::CrvStringTranslateItem*> items;
       // The string dictionary is counted by collecting its items, where the other rows ask for
       // the count directly.
       dictionary->GetItems(items);
       return Handed(dictionary, static_cast<int32_t>(items.size()));
     }},
    {"image catalogue", "Resources/Images.rvp",
     [](CrvResourceApplication& app, IrvLanguage*) {
       auto* images = app.GetImageFileManager();
       return Handed(images, images->GetCount());
     }},
    {"image dictionary", "Language/5/Images.rvp",
     [](CrvResourceApplication& app, IrvLanguage* language) {
       auto* dictionary = app.GetImageFileDictionary(language);
       return Handed(dictionary, dictionary->GetCount());
     }},
    {"Genius image dictionary", "Genius/Pump/5/Images.rvp",
     [](CrvResourceApplication& app, IrvLanguage* language) {
       auto* dictionary = app.GetGeniusImageDictionary(rvtest::kGeniusName, language);
       return Handed(dictionary, dictionary->GetCount());
     }},
    {"file catalogue", "Resources/Files.rvp",
     [](CrvResourceApplication& app, IrvLanguage*) {
       auto* files = app.GetResourceFileManager();
       return Handed(files, files->GetCount());
     }},
    {"file dictionary", "Language/5/Files.rvp",
     [](CrvResourceApplication& app, IrvLanguage* language) {
       auto* dictionary = app.GetResourceFileDictionary(language);
       return Handed(dictionary, dictionary->GetCount());
     }},
};

TEST(GetterTest, ARefusedLoadIsTriedAgainAtTheNextCall) {
  TempFolder project;
  BuildProject(project);
  CrvLanguage german(u"de", kGerman);
  for (const GetterKind& kind : kGetters) {
    SCOPED_TRACE(kind.name);
    const std::string path = project.Join(kind.relativePath);
    const Bytes bytes = rvtest::ReadBytes(path);
    ScopedApp app(project.ProjectPath());
    // Held before the first getter call on this application, so the very first load is the one
    // refused.
    rvtest::HeldFile holder(path);
    ASSERT_TRUE(holder.Held());
    // A refused load is no exception: the caller gets an object, only without records.
    const HandedOut refused = kind.get(*app, &german);
    ASSERT_NE(refused.object, nullptr);
    EXPECT_EQ(refused.count, 0);
    // Still held: tried again, and refused again.
    EXPECT_EQ(kind.get(*app, &german).count, 0);
    holder.Release();

    // The object from the refused call is filled in place, so a pointer the host kept from then
    // stays good.
    const HandedOut loaded = kind.get(*app, &german);
    EXPECT_EQ(loaded.object, refused.object);
    EXPECT_GT(loaded.count, 0);
    // The empty object must not have been written over the file while its load was failing.
    EXPECT_EQ(rvtest::ReadBytes(path), bytes);
  }
}

TEST(GetterTest, ADamagedFileRaisesOnceAndItsObjectIsKept) {
  TempFolder built;
  BuildProject(built);
  CrvLanguage german(u"de", kGerman);
  for (const GetterKind& kind : kGetters) {
    SCOPED_TRACE(kind.name);
    TempFolder project;
    rvtest::CopyTree(built.Path(), project.Path());
    const std::string path = project.Join(kind.relativePath);
    Bytes bytes = rvtest::ReadBytes(path);
    bytes.resize(6);
    rvtest::WriteBytes(path, bytes);

    ScopedApp app(project.ProjectPath());
    // Damage differs from a refused load: the first call raises, and later calls hand out the kept
    // object without trying the file again.
    EXPECT_THROW(kind.get(*app, &german), NrvCore::CrvArchiveException);
    HandedOut kept;
    ASSERT_NO_THROW(kept = kind.get(*app, &german));
    ASSERT_NE(kept.object, nullptr);
    EXPECT_EQ(kind.get(*app, &german).object, kept.object);
    // Asking for the load explicitly still reports the damage, so the quiet getter does not hide
    // it for good.
    EXPECT_THROW(kept.load(), NrvCore::CrvArchiveException);
    EXPECT_EQ(rvtest::ReadBytes(path), bytes);
  }
}

// ---- A dictionary belongs to the language it was opened for ---------------

TEST(CopiedLanguageTest, SavingTheCopysDictionaryLeavesTheOriginalAlone) {
  struct Case {
    const char* name;
    const char* original;  // the file of language 5; the copy is language 6's
    const char* copy;
    // Gives back the language that the dictionary says it belongs to and the result of saving it.
    std::function<std::pair<IrvLanguage*, int32_t>(CrvResourceApplication&, IrvLanguage*)>
        openAndSave;
  };
  const Case cases[] = {
      {"string dictionary", "Language/5/StringDictionary.rvp",
       "Language/6/StringDictionary.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         auto* dictionary = app.GetStringDictionary(language);
         NrvResource::CrvStringTranslateItem* item = nullptr;
         dictionary->SetTranslation(u"Pump on", u"Pompa accesa", &item);
         return std::make_pair(dictionary->GetLanguage(), dictionary->Save());
       }},
      {"image dictionary", "Language/5/Images.rvp", "Language/6/Images.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         auto* dictionary = app.GetImageFileDictionary(language);
         return std::make_pair(dictionary->GetLanguage(), dictionary->Save());
       }},
      {"file dictionary", "Language/5/Files.rvp", "Language/6/Files.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         auto* dictionary = app.GetResourceFileDictionary(language);
         return std::make_pair(dictionary->GetLanguage(), dictionary->Save());
       }},
      {"Genius image dictionary", "Genius/Pump/5/Images.rvp", "Genius/Pump/6/Images.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         auto* dictionary = app.GetGeniusImageDictionary(rvtest::kGeniusName, language);
         return std::make_pair(dictionary->GetLanguage(), dictionary->Save());
       }},
  };
  TempFolder project;
  BuildProject(project);
  // Language 6 starts with byte copies of language 5's files, so the language recorded inside them
  // is still the German one.
  rvtest::CopyTree(project.Join("Language/5"), project.Join("Language/6"));
  rvtest::CopyTree(project.Join("Genius/Pump/5"), project.Join("Genius/Pump/6"));
  // The name followed by the id, as the archive writes them; this sequence has to turn up in the
  // saved copy.
  const Bytes italianRecord =
      rvtest::Concat({rvtest::ArchiveString(u"it"), rvtest::ArchiveInt32(6)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes original = rvtest::ReadBytes(project.Join(c.original));
    ScopedApp app(project.ProjectPath());
    CrvLanguage italian(u"it", 6);
    const auto [language, saved] = c.openAndSave(*app, &italian);
    EXPECT_EQ(saved, 0);
    // The language asked for wins over the one in the copied file; otherwise the dictionary would
    // count as language 5 and its save could land in the original's folder.
    EXPECT_EQ(language->GetId(), 6);
    EXPECT_EQ(language->GetName(), u"it");
    EXPECT_EQ(rvtest::ReadBytes(project.Join(c.original)), original);
    const Bytes copy = rvtest::ReadBytes(project.Join(c.copy));
    // Searched for anywhere in the file, so the test does not depend on where the record stands.
    EXPECT_NE(
        std::search(copy.begin(), copy.end(), italianRecord.begin(), italianRecord.end()),
        copy.end());
  }
}

// ---- The current language never dangles -----------------------------------

TEST(CurrentLanguageTest, FollowsTheListAcrossLoadsAndRemovals) {
  // A complete list with a single language, "fr" with id 7; the second number is the count of
  // records.
  const Bytes frenchOnly = rvtest::Concat(
      {rvtest::ArchiveInt32(1), rvtest::ArchiveInt32(1), rvtest::ArchiveInt32(1),
       rvtest::ArchiveString(u"fr"), rvtest::ArchiveInt32(7)});
  struct Case {
    const char* what;
    // Sets the current language, then changes the list.
    std::function<void(CrvResourceApplication&, const TempFolder&)> run;
    bool listed;  // whether the list still holds language 5 afterwards
  };
  const Case cases[] = {
      {"the list reloaded",
       [](CrvResourceApplication& app, const TempFolder&) {
         auto* languages = app.GetLanguageManager();
         app.SetCurrentLanguage(languages->FindLanguage(kGerman));
         // Loading reads the records anew, so the current language has to be the one the list
         // holds now, not a pointer from before.
         EXPECT_EQ(languages->Load(), 0);
       },
       true},
      {"a list without the language loaded",
       [&frenchOnly](CrvResourceApplication& app, const TempFolder& project) {
         auto* languages = app.GetLanguageManager();
         app.SetCurrentLanguage(languages->FindLanguage(kGerman));
         // The file is replaced while the list is open, and the load then finds no language 5 to
         // carry on with.
         rvtest::WriteBytes(project.Join("Language/language.lcg"), frenchOnly);
         EXPECT_EQ(languages->Load(), 0);
       },
       false},
      {"a damaged list that holds the language",
       [](CrvResourceApplication& app, const TempFolder& project) {
         auto* languages = app.GetLanguageManager();
         app.SetCurrentLanguage(languages->FindLanguage(kGerman));
         const std::string path = project.Join("Language/language.lcg");
         Bytes bytes = rvtest::ReadBytes(path);
         // Byte 4 is the low byte of the second number, the count of records. With 2 in place of 1
         // the load reads the German record, finds no more data and raises, yet the German
         // language stays listed.
         bytes[4] = 2;  // a second record that is not there
         rvtest::WriteBytes(path, bytes);
         EXPECT_THROW(languages->Load(), NrvCore::CrvArchiveException);
       },
       true},
      {"the language removed while a dictionary's record was current",
       [](CrvResourceApplication& app, const TempFolder&) {
         auto* languages = app.GetLanguageManager();
         // The current language is set from the dictionary's own record and not from the list, so
         // removing the listed language must clear it too, by what it stands for and not by its
         // address.
         app.SetCurrentLanguage(
             app.GetStringDictionary(languages->FindLanguage(kGerman))->GetLanguage());
         EXPECT_EQ(languages->RemoveLanguageById(kGerman), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder project;
    BuildProject(project);
    ScopedApp app(project.ProjectPath());
    c.run(*app, project);
    IrvLanguage* listed = app->GetLanguageManager()->FindLanguage(kGerman);
    EXPECT_EQ(listed != nullptr, c.listed);
    // One comparison covers both outcomes: the very object now in the list, or null when the
    // language is gone.
    EXPECT_EQ(app->GetCurrentLanguage(), listed);
    // Uses the current language once more after the change; without one, the text comes back
    // untranslated.
    EXPECT_EQ(app->TranslateString(u"Pump on"), c.listed ? u"Pumpe an" : u"Pump on");
  }
}

}  // namespace
