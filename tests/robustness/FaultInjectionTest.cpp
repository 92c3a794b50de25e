// Saves and copies that fail part-way, processes killed while saving, and
// project folders that are missing, blocked or locked.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvImageFile;
using NrvResource::IrvResourceFile;
using rvtest::Bytes;
using rvtest::CatalogueKinds;

#ifdef _WIN32
// Windows has no limit on the size of a process's files (RLIMIT_FSIZE).
constexpr const char* kNoFileSizeLimit =
    "POSIX only: a per-process file size limit (RLIMIT_FSIZE) makes the write fail "
    "part-way";
#else
// Runs body in a child process whose files cannot grow beyond limit bytes
// (0: no limit); the child's exit status, or 128 + signal.
int InChild(rlim_t limit, const std::function<int()>& body) {
  // The child gets a copy of the test's memory, so body may use whatever its lambda captured by
  // reference. What body changes in memory stays in the child: only files on disk and the exit
  // status reach the parent.
  const pid_t child = fork();
  if (child == 0) {
    if (limit != 0) {
      // Going past the limit must fail the write, not kill the process.
      signal(SIGXFSZ, SIG_IGN);
      // Soft and hard limit are set to the same value. The limit belongs to the child process and
      // ends with it, so the parent goes on to write files of any size.
      const rlimit size{limit, limit};
      // 120 reports that the limit could not be set and 122 that body threw, so neither is taken
      // for one of the small results the bodies return.
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(120);
    }
    int result = 121;
    try {
      result = body();
    } catch (...) {
      result = 122;
    }
    // Leaves without running static destructors, exit handlers or stdio flushes copied from the
    // parent, and without returning into the test, which would otherwise go on in two processes.
    _exit(result);
  }
  int status = 0;
  // After a failed fork child is -1, and waitpid(-1) would wait for any child of the test. The
  // short circuit avoids that call, and both failures come back as -1.
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  // A body that returns 1 gives 1; a child killed by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

// Lists the names directly inside folder, without descending. A set makes two listings comparable
// whatever order the directory is read in. The folder must exist, or the iterator throws.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rvtest::FsPath(folder))) {
    names.insert(rvtest::Utf8Path(entry.path().filename()));
  }
  return names;
}

using App = rvtest::ScopedApp;

std::u16string Text(const std::string& text) { return NrvCore::Utf8ToUtf16(text); }

// ---- A save that fails part-way --------------------------------------------

struct GrowingCatalogue {
  const char* name;
  // Path of the catalogue file inside the project folder. The test reads this file and lists its
  // parent folder before and after the failing save.
  const char* relativePath;
  // Adds content to the catalogue (many entries when many is set) and saves.
  std::function<int32_t(CrvResourceApplication&, bool many)> addAndSave;
};

// Unsaved: only the catalogue under test is saved.
[[maybe_unused]] void AddTexts(CrvResourceApplication& app, bool many) {
  CrvStringItem* item = nullptr;
  // Each text has at least 48 characters, so the large table holds more than 144,000 characters,
  // while the small one stays at a few hundred bytes.
  const int count = many ? 3000 : 3;
  for (int i = 0; i < count; ++i) {
    app.GetStringManager()->AddString(
        Text("text number " + std::to_string(i) + " of a table that outgrows the limit"),
        0, &item);
  }
}

// The parent first makes a small good save and records the file's bytes and its folder's listing.
// The child then opens the same project and tries the large save under the size limit, and the
// parent compares both records with what is on disk.
TEST(FaultInjectionTest, SaveFailingPartWayKeepsThePreviousFileAndNoTemporary) {
#ifdef _WIN32
  GTEST_SKIP() << kNoFileSizeLimit;
#else
  const GrowingCatalogue cases[] = {
      {"string table", "Resources/string.rvp",
       [](CrvResourceApplication& app, bool many) {
         AddTexts(app, many);
         return app.GetStringManager()->Save();
       }},
      {"string dictionary", "Language/5/StringDictionary.rvp",
       [](CrvResourceApplication& app, bool many) {
         AddTexts(app, many);
         CrvLanguage german(u"de", rvtest::kLanguageId);
         NrvResource::IrvStringDictionary* dictionary = app.GetStringDictionary(&german);
         NrvResource::CrvStringTranslateItem* item = nullptr;
         // Gives each text of the table the same translation, so the dictionary grows with the
         // table: at least 3 entries for the small save, thousands for the large one.
         for (int32_t i = 0; i < app.GetStringManager()->GetCount(); ++i) {
           dictionary->SetTranslation(app.GetStringManager()->GetAt(i)->GetText(),
                                      u"\u00FCbersetzt", &item);
         }
         return dictionary->Save();
       }},
  };
  for (const GrowingCatalogue& catalogue : cases) {
    SCOPED_TRACE(catalogue.name);
    rvtest::TempFolder folder;
    rvtest::MakeFolder(folder.Join("Language/5"));
    {
      // The inner scope closes this application before the bytes are recorded and before the child
      // opens the project.
      App app(folder.ProjectPath());
      ASSERT_EQ(catalogue.addAndSave(*app, false), 0);
    }
    const std::string path = folder.Join(catalogue.relativePath);
    const Bytes previous = rvtest::ReadBytes(path);
    const std::string parent = rvtest::Utf8Path(rvtest::FsPath(path).parent_path());
    const std::set<std::string> before = Entries(parent);

    // Twice the archive buffer: the first blocks are written, a later one fails.
    const int result = InChild(2 * NrvCore::CrvArchive::kBufferSize, [&] {
      // Opened after the fork, so the child loads the small saved catalogue from disk and shares
      // no application object with the parent.
      App app(folder.ProjectPath());
      try {
        // The result code is ignored on purpose of the check: a write that fails part-way has to
        // arrive as an archive exception, and a plain return ends in 1 below.
        catalogue.addAndSave(*app, true);
      } catch (const NrvCore::CrvArchiveException& failure) {
        // An exception of another type is not caught here. It reaches the handler in InChild and
        // gives 122, which fails the test as well.
        return failure.GetKind() == NrvCore::CrvArchiveException::Kind::kWriteFailed ? 0
                                                                                     : 2;
      }
      return 1;  // the save claimed success
    });
    EXPECT_EQ(result, 0) << "1: no failure raised, 2: another failure";
    EXPECT_EQ(rvtest::ReadBytes(path), previous);
    // An extra name here would be a temporary file left behind by the failed save; a lost name
    // would be the catalogue itself.
    EXPECT_EQ(Entries(parent), before);

    // Nothing is left locked: the next save goes through.
    App app(folder.ProjectPath());
    EXPECT_EQ(catalogue.addAndSave(*app, false), 0);
  }
#endif
}

// ---- A copy that fails part-way ----------------------------------------------

struct Import {
  const char* name;
  // The folder inside the project that receives the copied file. Its listing must be the same
  // before and after the failed import.
  const char* targetFolder;
  // Imports big.png (big.wav for files) under the name logo; the result code.
  std::function<int32_t(CrvResourceApplication&, NrvResource::IrvLanguage*,
                        const std::u16string& source)>
      run;
};

TEST(FaultInjectionTest, CopyFailingPartWayLeavesNoPartialTarget) {
#ifdef _WIN32
  GTEST_SKIP() << kNoFileSizeLimit;
#else
  const Import imports[] = {
      {"image catalogue", "Resources/Images",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage*,
          const std::u16string& source) {
         // The source arrives without an extension, as .../big; each entry adds the .png or .wav
         // that suits its kind. The record pointer is only there to satisfy the call.
         IrvImageFile* record = nullptr;
         return app.GetImageFileManager()->ImportImage(u"logo", source + u".png",
                                                       u"logo.png", &record);
       }},
      {"image dictionary", "Language/5/Images",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language,
          const std::u16string& source) {
         IrvImageFile* record = nullptr;
         return app.GetImageFileDictionary(language)->ImportImage(
             u"logo", source + u".png", u"logo.png", &record);
       }},
      {"Genius image dictionary", "Genius/Pump/5/Images",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language,
          const std::u16string& source) {
         IrvImageFile* record = nullptr;
         return app.GetGeniusImageDictionary(rvtest::kGeniusName, language)
             ->ImportImage(u"logo", source + u".png", u"logo.png", &record);
       }},
      {"file catalogue", "Resources/Files/Audios",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage*,
          const std::u16string& source) {
         IrvResourceFile* record = nullptr;
         return app.GetResourceFileManager()->ImportFile(
             u"logo", RES_FILE_AUDIO, source + u".wav", u"logo.wav", &record);
       }},
      {"file dictionary", "Language/5/Files/Audios",
       [](CrvResourceApplication& app, NrvResource::IrvLanguage* language,
          const std::u16string& source) {
         IrvResourceFile* record = nullptr;
         return app.GetResourceFileDictionary(language)->ImportFile(
             u"logo", RES_FILE_AUDIO, source + u".wav", u"logo.wav", &record);
       }},
  };
  for (const Import& import : imports) {
    SCOPED_TRACE(import.name);
    rvtest::TempFolder folder;
    rvtest::MakeFolder(folder.Join("Language/5"));
    // 1 MiB, sixteen times the 64 KiB the child may write to one file, so the copy starts and then
    // runs into the limit.
    const Bytes big(1 << 20, 0x5A);
    rvtest::WriteBytes(folder.Join("big.png"), big);
    rvtest::WriteBytes(folder.Join("big.wav"), big);
    rvtest::WriteText(folder.Join("small.png"), "png");
    rvtest::WriteText(folder.Join("small.wav"), "wav");
    CrvLanguage german(u"de", rvtest::kLanguageId);
    {
      // The dictionaries translate only what the catalogues hold; every
      // folder and catalogue file exists before the child runs.
      App app(folder.ProjectPath());
      IrvImageFile* image = nullptr;
      IrvResourceFile* file = nullptr;
      ASSERT_EQ(app->GetImageFileManager()->ImportImage(
                    u"logo", folder.Join16("small.png"), u"logo.png", &image),
                0);
      ASSERT_EQ(
          app->GetResourceFileManager()->ImportFile(
              u"logo", RES_FILE_AUDIO, folder.Join16("small.wav"), u"logo.wav", &file),
          0);
      // Both catalogues are saved because the child opens the project anew and knows the name logo
      // only from the files on disk.
      ASSERT_EQ(app->GetImageFileManager()->Save(), 0);
      ASSERT_EQ(app->GetResourceFileManager()->Save(), 0);
      for (const rvtest::CatalogueKind& kind : CatalogueKinds()) kind.open(*app, &german);
    }
    const std::string target = folder.Join(import.targetFolder);
    // Entries throws on a missing folder, so the target has to exist before the first listing.
    rvtest::MakeFolder(target);
    const std::set<std::string> before = Entries(target);

    const int result = InChild(64 * 1024, [&] {
      App app(folder.ProjectPath());
      const int32_t code = import.run(*app, &german, folder.Join16("big"));
      // An exit status carries only eight bits, so the result code is compared inside the child
      // and reduced to 0 or 1.
      return code == RES_E_FILE_COPY ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "the import did not fail with RES_E_FILE_COPY";
    // Names are compared, not contents: a partial copy left under a new name, temporary or final,
    // would show up as an extra entry.
    EXPECT_EQ(Entries(target), before);
  }
#endif
}

// ---- A process killed while saving ---------------------------------------------

// Version k of the string table: texts "v<k> <i>" for i below its size.
int32_t VersionSize(int version) { return 200 + (version * 37) % 400; }

// Puts version and index into the text itself, so one text read back from disk tells which version
// it belongs to: version 1003 and index 4 give "v1003 4".
std::u16string VersionText(int version, int32_t i) {
  return Text("v" + std::to_string(version) + " " + std::to_string(i));
}

// Saves one version after the other, for ever, in the project folder args[0]
// from version args[1] on; makes the file args[2] after the first save.
RVTEST_CHILD_STEP(SaveForEver) {
  App app(NrvCore::Utf8ToUtf16(args.at(0)));
  const int firstVersion = std::stoi(args.at(1));
  NrvResource::IrvStringManager* table = app->GetStringManager();
  // The loop has no exit. The parent ends the process with Kill, at a moment the child knows
  // nothing about.
  for (int version = firstVersion;; ++version) {
    // Each version is built from an empty table, so no text of the version before can remain in
    // the next save.
    table->Clear();
    CrvStringItem* item = nullptr;
    for (int32_t i = 0; i < VersionSize(version); ++i) {
      table->AddString(VersionText(version, i), 0, &item);
    }
    table->Save();
    // Written after Save has returned, so the parent that sees this file knows that one save is
    // complete and that a later kill meets a later version.
    if (version == firstVersion) rvtest::WriteText(args.at(2), "saved");
  }
}

// Each of the 20 rounds works on the same project folder. A child saves version after version, is
// killed at a random moment, and the test then loads the table and checks it against the version
// its first text names.
TEST(FaultInjectionTest, KilledWhileSavingLeavesOneWholeSavedVersion) {
  rvtest::TempFolder folder;
  // The ready files live in a folder of their own, so the project folder holds nothing but what
  // the child's application puts there.
  rvtest::TempFolder signals;
  // The seed differs from run to run and is part of the failure message, so the pauses of a
  // failing run can be produced again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Up to 30 milliseconds, so the kills fall on different points within and between the saves.
  std::uniform_int_distribution<int> pause(0, 30000);  // microseconds

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // One file for each round; a ready file from the round before would end the wait at once.
    const std::string ready = signals.Join("ready" + std::to_string(round));
    rvtest::ChildProcess child("SaveForEver", {NrvCore::Utf16ToUtf8(folder.ProjectPath()),
                                               std::to_string(round * 1000), ready});
    ASSERT_TRUE(child.Started());
    // The first save is made once the file is there, or the child has died.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool started = false;
    // The file is looked for before the clock, and the assignment keeps the last answer. After 60
    // seconds without the file the loop ends with started still false.
    while (!(started = rvtest::Exists(ready)) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    // Comes before the assertion, since a failing ASSERT returns from the test and the child has
    // no end of its own.
    child.Kill();
    ASSERT_TRUE(started) << "the child died before its first save";

    // The file on disk is one whole version: its texts, all of them, no other.
    App app(folder.ProjectPath());
    NrvResource::IrvStringManager* table = nullptr;
    // The table is read from disk here, so a file cut off in the middle would show as an archive
    // exception.
    ASSERT_NO_THROW(table = app->GetStringManager());
    ASSERT_GT(table->GetCount(), 0);
    const std::string first = NrvCore::Utf16ToUtf8(table->GetAt(0)->GetText());
    // Drops the leading v; stoi then stops at the space, so "v1003 4" gives 1003. Any text of the
    // table will do, as each one carries the version.
    const int version = std::stoi(first.substr(1));
    // A smaller version would come from an earlier round, which would mean that this child's first
    // completed save was lost. In round 3 the version must be at least 3000.
    EXPECT_GE(version, round * 1000);
    // Version 1003 has 200 + (37111 % 400) = 511 texts. With the count equal and each of these
    // distinct texts found below, there is no room for a foreign one.
    ASSERT_EQ(table->GetCount(), VersionSize(version)) << first;
    for (int32_t i = 0; i < VersionSize(version); ++i) {
      ASSERT_NE(table->FindString(VersionText(version, i)), nullptr) << i;
    }
  }
}

// ---- Folders that are missing, blocked or locked ----------------------------

// Every catalogue refuses to load and to save with RES_E_OPEN_FILE.
void ExpectEveryCatalogueRefused(const std::u16string& projectPath) {
  // Works for any broken project: one application opens each catalogue kind in turn, so a refusal
  // by one kind must not keep the next from being opened.
  App app(projectPath);
  CrvLanguage german(u"de", rvtest::kLanguageId);
  for (const rvtest::CatalogueKind& kind : CatalogueKinds()) {
    SCOPED_TRACE(kind.name);
    rvtest::OpenedCatalogue catalogue;
    ASSERT_NO_THROW(catalogue = kind.open(*app, &german));
    // Checked before the calls below, which need both functions to be there.
    ASSERT_TRUE(catalogue.load && catalogue.save) << "no catalogue object";
    EXPECT_EQ(catalogue.load(), RES_E_OPEN_FILE);
    EXPECT_EQ(catalogue.save(), RES_E_OPEN_FILE);
  }
}

// What may not be made on a broken project, refused with a result code.
void ExpectNothingCanBeAdded(const rvtest::TempFolder& folder,
                             const std::u16string& projectPath) {
  // The sources lie in the temporary folder and can be read, so the refusals below come from the
  // target side and not from a missing source.
  rvtest::WriteText(folder.Join("source.png"), "png");
  rvtest::WriteText(folder.Join("source.wav"), "wav");
  App app(projectPath);
  NrvResource::IrvLanguage* language = nullptr;
  IrvImageFile* image = nullptr;
  IrvResourceFile* file = nullptr;
  EXPECT_EQ(app->GetLanguageManager()->AddLanguage(u"de", 7, &language),
            RES_E_CREATE_DIRECTORY);
  EXPECT_EQ(app->GetImageFileManager()->ImportImage(u"logo", folder.Join16("source.png"),
                                                    u"logo.png", &image),
            RES_E_FILE_COPY);
  EXPECT_EQ(app->GetResourceFileManager()->ImportFile(
                u"bell", RES_FILE_AUDIO, folder.Join16("source.wav"), u"bell.wav", &file),
            RES_E_FILE_COPY);
}

TEST(FaultInjectionTest, MissingProjectFolderGivesResultCodesAndStaysMissing) {
  rvtest::TempFolder folder;
  const std::u16string missing = folder.Join16("missing/");
  ExpectEveryCatalogueRefused(missing);
  ExpectNothingCanBeAdded(folder, missing);
  // The refused loads, saves and imports above must not create the project folder as a side
  // effect.
  EXPECT_FALSE(rvtest::Exists(folder.Join("missing")));
}

TEST(FaultInjectionTest, FoldersReplacedByFilesGiveResultCodesAndStayFiles) {
  rvtest::TempFolder folder;
  for (const char* blocked : {"Resources", "Language", "Genius"}) {
    rvtest::WriteText(folder.Join(blocked), "not a folder");
  }
  ExpectEveryCatalogueRefused(folder.ProjectPath());
  ExpectNothingCanBeAdded(folder, folder.ProjectPath());
  for (const char* blocked : {"Resources", "Language", "Genius"}) {
    // Compares all twelve bytes, so a blocking file that was emptied, replaced by a folder or
    // written over is noticed.
    EXPECT_EQ(rvtest::ReadBytes(folder.Join(blocked)),
              Bytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'}));
  }
}

TEST(FaultInjectionTest, CatalogueFilesReplacedByFoldersGiveResultCodesAndStayFolders) {
  rvtest::TempFolder folder;
  for (const rvtest::CatalogueKind& kind : CatalogueKinds()) {
    // Makes a folder with the catalogue file's own name, so the path exists but cannot be opened
    // as a file.
    rvtest::MakeFolder(folder.Join(kind.relativePath));
  }
  ExpectEveryCatalogueRefused(folder.ProjectPath());
  for (const rvtest::CatalogueKind& kind : CatalogueKinds()) {
    EXPECT_TRUE(rvtest::IsDirectory(folder.Join(kind.relativePath))) << kind.name;
  }
}

// For each kind the catalogue is opened first, then its file is held by another holder while load
// and save are tried, and finally released to see how the catalogue recovers.
TEST(FaultInjectionTest, LockedCatalogueIsNeitherReadNorWritten) {
  rvtest::TempFolder folder;
  rvtest::MakeFolder(folder.Join("Language/5"));
  App app(folder.ProjectPath());
  CrvLanguage german(u"de", rvtest::kLanguageId);
  for (const rvtest::CatalogueKind& kind : CatalogueKinds()) {
    SCOPED_TRACE(kind.name);
    // Must come before the lock: the catalogue is loaded and its file exists, so there are bytes
    // to compare afterwards.
    const rvtest::OpenedCatalogue catalogue = kind.open(*app, &german);
    ASSERT_TRUE(catalogue.load && catalogue.save);
    const std::string path = folder.Join(kind.relativePath);
    const Bytes bytes = rvtest::ReadBytes(path);
    const std::string parent = rvtest::Utf8Path(rvtest::FsPath(path).parent_path());
    const std::set<std::string> before = Entries(parent);

    rvtest::HeldFile holder(path);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(catalogue.load(), RES_E_OPEN_FILE);
    EXPECT_EQ(catalogue.save(), RES_E_OPEN_FILE);
    // Released before the comparison, so the test's own read does not meet the lock.
    holder.Release();
    EXPECT_EQ(rvtest::ReadBytes(path), bytes);
    EXPECT_EQ(Entries(parent), before);

    // The refused load read nothing: no save may write over the file until a
    // load succeeds, lock or no lock.
    EXPECT_EQ(catalogue.save(), RES_E_OPEN_FILE);
    EXPECT_EQ(rvtest::ReadBytes(path), bytes);
    // The successful load ends the refusal: the same save that failed just above now returns 0.
    EXPECT_EQ(catalogue.load(), 0);
    EXPECT_EQ(catalogue.save(), 0);
  }
}

}  // namespace
