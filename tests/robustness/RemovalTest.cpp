// Removals of texts, languages and genius groups on a real project folder:
// complete (open or not), saved before they return, all or nothing.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using NrvResource::IrvLanguage;
using rvtest::ScopedApp;
using rvtest::Snapshot;
using rvtest::TempFolder;

// These ids are also folder names on disk. French lives in Language/3 and Genius/Pump/3, so a
// changed value must be followed in the literal paths and in the path patterns given to FaultEnv
// below.
constexpr int32_t kGerman = 2;
constexpr int32_t kFrench = 3;
constexpr int32_t kPolish = 4;

// Looks the language up anew on each call, so a test sees nullptr once the id has been removed
// instead of holding on to an old pointer.
IrvLanguage* Language(CrvResourceApplication& app, int32_t id) {
  return app.GetLanguageManager()->FindLanguage(id);
}

// Any result of Translate other than 0 becomes "-", which keeps a missing translation apart from
// an empty one and from fixture values such as "Pump-3". The language is passed on unchecked, so
// call this only for ids that are listed.
std::u16string TranslationIn(CrvResourceApplication& app, int32_t id,
                             const std::u16string& text) {
  std::u16string out;
  return app.GetStringDictionary(Language(app, id))->Translate(text, out) == 0 ? out
                                                                               : u"-";
}

// Three languages; the texts Pump, Valve and Tank translated in each; a
// picture and a file of their own for French; the genius Pump with a picture
// in every language and the genius Valve in German. Everything saved, and
// the application released: nothing is open.
class RemovalTest : public ::testing::Test {
 protected:
  // Languages come first because everything after them is looked up by language id. Each
  // dictionary and catalogue is saved on its own, since the tests open a new application on the
  // folder and see only what reached the disk. The checks are EXPECT because gtest's ASSERT macros
  // return from the function and cannot be used in a constructor.
  RemovalTest() {
    ScopedApp app(Project());
    for (const auto& [name, id] : {std::pair<const char16_t*, int32_t>{u"de", kGerman},
                                   {u"fr", kFrench},
                                   {u"pl", kPolish}}) {
      IrvLanguage* language = nullptr;
      EXPECT_EQ(app->GetLanguageManager()->AddLanguage(name, id, &language), 0);
    }
    for (const char16_t* text : {u"Pump", u"Valve", u"Tank"}) {
      CrvStringItem* item = nullptr;
      app->GetStringManager()->AddString(text, 0, &item);
    }
    for (int32_t id : {kGerman, kFrench, kPolish}) {
      IrvLanguage* language = Language(*app, id);
      auto* dictionary = app->GetStringDictionary(language);
      for (const char16_t* text : {u"Pump", u"Valve", u"Tank"}) {
        NrvResource::CrvStringTranslateItem* item = nullptr;
        // Each language gets its own value, for example "Tank-2", "Tank-3" and "Tank-4", so a
        // translation read from the wrong dictionary shows up.
        EXPECT_EQ(dictionary->SetTranslation(text, Translated(text, id), &item), 0);
      }
      EXPECT_EQ(dictionary->Save(), 0);
      // This gives every language a Genius/Pump/<id>/Images/motor.png, so a removal for French has
      // German and Polish neighbours that must survive it.
      auto* genius = app->GetGeniusImageDictionary(u"Pump", language);
      NrvResource::IrvImageFile* picture = nullptr;
      EXPECT_EQ(
          genius->ImportImage(u"motor", Source("motor.png"), u"motor.png", &picture), 0);
      EXPECT_EQ(genius->Save(), 0);
    }
    IrvLanguage* french = Language(*app, kFrench);
    NrvResource::IrvImageFile* picture = nullptr;
    // A translated picture and file need their names in the catalogues.
    auto* catalogue = app->GetImageFileManager();
    EXPECT_EQ(catalogue->ImportImage(u"logo", Source("logo.png"), u"logo.png", &picture),
              0);
    EXPECT_EQ(catalogue->Save(), 0);
    NrvResource::IrvResourceFile* file = nullptr;
    auto* fileCatalogue = app->GetResourceFileManager();
    EXPECT_EQ(fileCatalogue->ImportFile(u"bell", RES_FILE_AUDIO, Source("bell.wav"),
                                        u"bell.wav", &file),
              0);
    EXPECT_EQ(fileCatalogue->Save(), 0);
    auto* images = app->GetImageFileDictionary(french);
    EXPECT_EQ(images->ImportImage(u"logo", Source("logo.png"), u"logo.png", &picture), 0);
    EXPECT_EQ(images->Save(), 0);
    auto* files = app->GetResourceFileDictionary(french);
    EXPECT_EQ(files->ImportFile(u"bell", RES_FILE_AUDIO, Source("bell.wav"), u"bell.wav",
                                &file),
              0);
    EXPECT_EQ(files->Save(), 0);
    // Valve has a picture in German alone. It serves as the group that must still be there after
    // Pump is removed.
    auto* valve = app->GetGeniusImageDictionary(u"Valve", Language(*app, kGerman));
    EXPECT_EQ(valve->ImportImage(u"seat", Source("seat.png"), u"seat.png", &picture), 0);
    EXPECT_EQ(valve->Save(), 0);
    EXPECT_EQ(app->GetLanguageManager()->Save(), 0);
    EXPECT_EQ(app->GetStringManager()->Save(), 0);
  }

  static std::u16string Translated(const std::u16string& text, int32_t id) {
    return text + u"-" + NrvCore::Utf8ToUtf16(std::to_string(id));
  }
  // The file's content is its own name. It is written to a folder outside the project, so source
  // files never appear in a snapshot of the project. Asking twice for the same name, as for
  // logo.png, just writes the same bytes again.
  std::u16string Source(const std::string& name) {
    rvtest::WriteText(m_sources.Join(name), name);
    return m_sources.Join16(name);
  }
  std::u16string Project() const { return m_folder.ProjectPath(); }
  std::string PathOf(const std::string& relative) const {
    return m_folder.Join(relative);
  }
  // Maps paths relative to the project to their contents, so comparing two results finds added,
  // missing and altered entries at once. Entries whose content is "/" are not files and cannot be
  // written back as such.
  std::map<std::string, std::string> Disk() const { return Snapshot(m_folder.Path()); }
  // Every entry of the project under a relative folder.
  std::vector<std::string> Under(const std::string& relative) const {
    std::vector<std::string> found;
    for (const auto& [path, content] : Disk()) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // It is a plain text prefix: "Genius/Pump" matches the folder itself and what is in it, but
      // would also match a sibling named "Genius/Pump2".
      if (path.rfind(relative, 0) == 0) found.push_back(path);
    }
    return found;
  }

  TempFolder m_folder;
  TempFolder m_sources;
};

// ---- Texts ----------------------------------------------------------------

TEST_F(RemovalTest, TextRemovalsSaveTableAndEveryDictionaryTogether) {
  struct Case {
    const char* what;
    std::function<int32_t(NrvResource::IrvStringManager&)> remove;
    std::vector<std::u16string> dropped;
    std::vector<std::u16string> kept;
  };
  const std::vector<Case> cases = {
      {"RemoveString",
       [](NrvResource::IrvStringManager& strings) {
         // The leading space is deliberate: the text stored as "Pump" must be found and dropped
         // all the same.
         return strings.RemoveString(u" Pump");
       },
       {u"Pump"},
       {u"Valve", u"Tank"}},
      {"RemoveUnreferenced",
       [](NrvResource::IrvStringManager& strings) {
         // After the reset no text counts as used. Adding Tank again gives that one a reference,
         // so the removal must take Pump and Valve and leave Tank.
         strings.ResetReferenceCounts();
         CrvStringItem* item = nullptr;
         strings.AddString(u"Tank", 0, &item);
         return strings.RemoveUnreferenced();
       },
       {u"Pump", u"Valve"},
       {u"Tank"}},
  };
  // Taken once, before any case runs, so that each case starts from the fixture's files and not
  // from what the previous case left.
  const auto saved = Disk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [path, content] : saved) {
      if (content != "/") {
        rvtest::WriteBytes(m_folder.Join(path),
                           rvtest::Bytes(content.begin(), content.end()));
      }
    }
    {
      // German's dictionary is open, the others are not.
      ScopedApp app(Project());
      // Called only to load the dictionary. The removal then has to deal with one dictionary in
      // memory and two that exist only on disk.
      app->GetStringDictionary(Language(*app, kGerman));
      ASSERT_EQ(c.remove(*app->GetStringManager()), 0);
      // The host saves nothing.
    }
    // The application that did the removal is gone by now, so everything checked from here on was
    // read back from disk.
    ScopedApp app(Project());
    for (const std::u16string& text : c.dropped) {
      EXPECT_EQ(app->GetStringManager()->FindString(text), nullptr);
      for (int32_t id : {kGerman, kFrench, kPolish}) {
        EXPECT_EQ(TranslationIn(*app, id, text), u"-") << id;
      }
      app->SetCurrentLanguage(Language(*app, kPolish));
      // Without a translation the text itself comes back. With Polish current, a leftover entry
      // would give "Pump-4" instead of "Pump".
      EXPECT_EQ(app->TranslateString(text), text);
    }
    for (const std::u16string& text : c.kept) {
      EXPECT_NE(app->GetStringManager()->FindString(text), nullptr);
      for (int32_t id : {kGerman, kFrench, kPolish}) {
        EXPECT_EQ(TranslationIn(*app, id, text), Translated(text, id)) << id;
      }
    }
  }
}

// ---- Languages --------------------------------------------------------------

TEST_F(RemovalTest, RemovingALanguageDeletesAllOfItsFilesOpenOrNot) {
  struct Case {
    const char* what;
    bool openFirst;
  };
  for (const Case& c :
       {Case{"nothing open", false}, Case{"every dictionary open", true}}) {
    SCOPED_TRACE(c.what);
    TempFolder copy;
    // The temporary folder already exists, and it is removed so that the copy can create its
    // target itself. Working on a copy leaves the fixture's project whole for the second case.
    fs::remove(copy.Path());
    rvtest::CopyTree(m_folder.Path(), copy.Path());
    {
      ScopedApp app(copy.ProjectPath());
      IrvLanguage* french = Language(*app, kFrench);
      if (c.openFirst) {
        // The results are not needed. These calls put each kind of French dictionary in memory, so
        // the removal has to drop loaded objects as well as files.
        app->GetStringDictionary(french);
        app->GetImageFileDictionary(french);
        app->GetResourceFileDictionary(french);
        app->GetGeniusImageDictionary(u"Pump", french);
      }
      ASSERT_EQ(app->GetLanguageManager()->RemoveLanguageById(kFrench), 0);
      EXPECT_EQ(Language(*app, kFrench), nullptr);
    }
    EXPECT_FALSE(rvtest::Exists(copy.Join("Language/3")));
    EXPECT_FALSE(rvtest::Exists(copy.Join("Genius/Pump/3")));
    // Polish entries stand in for the languages that must not be touched, both among the genius
    // pictures and among the dictionaries.
    EXPECT_TRUE(rvtest::Exists(copy.Join("Genius/Pump/4/Images/motor.png")));
    EXPECT_TRUE(rvtest::Exists(copy.Join("Language/4/StringDictionary.rvp")));

    // language.lcg was saved with it; the id comes back empty.
    ScopedApp app(copy.ProjectPath());
    ASSERT_EQ(Language(*app, kFrench), nullptr);
    ASSERT_NE(Language(*app, kPolish), nullptr);
    IrvLanguage* again = nullptr;
    // Reusing id 3 points the new language at the same folders. Any file that survived the removal
    // would be loaded here and show up as a translation or a count above zero.
    ASSERT_EQ(app->GetLanguageManager()->AddLanguage(u"fr", kFrench, &again), 0);
    EXPECT_EQ(TranslationIn(*app, kFrench, u"Valve"), u"-");
    EXPECT_EQ(app->GetImageFileDictionary(again)->GetCount(), 0);
    EXPECT_EQ(app->GetResourceFileDictionary(again)->GetCount(), 0);
    EXPECT_EQ(app->GetGeniusImageDictionary(u"Pump", again)->GetCount(), 0);
  }
}

// ---- Genius groups ------------------------------------------------------------

TEST_F(RemovalTest, RemoveGeniusOfANameWithoutFolderCreatesNothing) {
  // Taken before the application opens, so the comparison also covers opening the project. An
  // unknown name counts as success, not as an error.
  const auto before = Disk();
  ScopedApp app(Project());
  EXPECT_EQ(app->RemoveGenius(u"Gauge"), 0);
  EXPECT_EQ(Disk(), before);
}

TEST_F(RemovalTest, RemoveGeniusRemovesEveryLanguageOfTheGroup) {
  {
    ScopedApp app(Project());
    // Only German's dictionary is opened, so the group has to be removed for French and Polish
    // from disk alone. The pointer is not used again after the removal.
    auto* german = app->GetGeniusImageDictionary(u"Pump", Language(*app, kGerman));
    ASSERT_EQ(german->GetCount(), 1);
    ASSERT_EQ(app->RemoveGenius(u"Pump "), 0);
    // Forgotten: asking again finds no picture.
    EXPECT_EQ(app->FindGeniusImageFile(u"Pump", u"motor"), nullptr);
  }
  // The prefix also matches the entry of the group's own folder, so an empty list means that the
  // folder is gone too, not just its files.
  EXPECT_EQ(Under("Genius/Pump"), std::vector<std::string>{});
  EXPECT_TRUE(rvtest::Exists(PathOf("Genius/Valve/2/Images/seat.png")));
}

// ---- Failures change nothing --------------------------------------------------

// Whether the project commit refuses, in Check, a deletion the Env says
// cannot be done; until it does, the refusals below cannot be seen.
bool CommitChecksDeletions() {
  TempFolder folder;
  rvtest::MakeFolder(folder.Join("probe"));
  rvtest::WriteText(folder.Join("probe/file"), "x");
  rvtest::FaultEnv env;
  // Both the access check and the deletion itself are made to fail for this path. Only Check is
  // called and never Commit, so a nonzero result shows that the refusal came before anything was
  // deleted.
  env.Fail(rvtest::Call::kCheckWriteAccess, EACCES, 1, u"probe", /*every=*/true);
  env.Fail(rvtest::Call::kUnlink, EACCES, 1, u"probe", /*every=*/true);
  NrvCore::internal::ProjectCommit commit(folder.ProjectPath());
  commit.Delete(folder.Join16("probe/file"));
  return commit.Check() != 0;
}

// Whether a commit whose second catalogue is refused leaves the first one
// unwritten.
bool CommitIsAllOrNothing() {
  TempFolder folder;
  rvtest::WriteText(folder.Join("held"), "held");
  rvtest::HeldFile holder(folder.Join("held"));
  if (!holder.Held()) return false;
  NrvCore::internal::CatalogueFileState first;
  NrvCore::internal::CatalogueFileState second;
  const auto body = [](NrvCore::CrvArchive& archive) { archive.WriteInt32(1); };
  NrvCore::internal::ProjectCommit commit(folder.ProjectPath());
  // The order matters: the catalogue that can be written is queued before the held one. A commit
  // that wrote them one after another would leave "first" on disk before it met the refusal.
  commit.Save(folder.Join16("first"), first, body);
  commit.Save(folder.Join16("held"), second, body);
  const int32_t result = commit.Commit();
  holder.Release();
  return result != 0 && !rvtest::Exists(folder.Join("first"));
}

// What one removal changes, and what the application must still hold when
// it fails.
struct Removal {
  const char* what;
  // Opens what the removal finds open.
  std::function<void(CrvResourceApplication&)> open;
  std::function<int32_t(CrvResourceApplication&)> run;
  std::function<void(CrvResourceApplication&)> expectUnchanged;
};

void ExpectFrenchListed(CrvResourceApplication& app) {
  EXPECT_NE(Language(app, kFrench), nullptr);
}

// Loads the French Pump dictionary so that there is something in memory a failed removal could
// wrongly drop.
void OpenFrenchPump(CrvResourceApplication& app) {
  app.GetGeniusImageDictionary(u"Pump", Language(app, kFrench));
}

// Other tests pick entries by position: 0 is RemoveLanguage and 2 is the genius RemoveByName. Add
// new entries at the end. Each entry has to delete under Genius/Pump/3/Images, because that is
// where the deletion tests put their obstacle.
std::vector<Removal> RemovalsThatDelete() {
  return {
      {"RemoveLanguage", OpenFrenchPump,
       [](CrvResourceApplication& app) {
         return app.GetLanguageManager()->RemoveLanguageById(kFrench);
       },
       [](CrvResourceApplication& app) {
         ExpectFrenchListed(app);
         auto* pump = app.GetGeniusManager(u"Pump");
         // One dictionary is expected because open loaded French alone, and that dictionary must
         // still hold its one picture. The ASSERT keeps GetAt(0) from running on an empty manager.
         ASSERT_EQ(pump->GetCount(), 1);
         EXPECT_EQ(pump->GetAt(0)->GetCount(), 1);
       }},
      {"RemoveGenius", OpenFrenchPump,
       [](CrvResourceApplication& app) { return app.RemoveGenius(u"Pump"); },
       [](CrvResourceApplication& app) {
         // The lookup takes no language, so French is made current to reach the dictionary under
         // test, and the setting is cleared again afterwards.
         app.SetCurrentLanguage(Language(app, kFrench));
         EXPECT_NE(app.FindGeniusImageFile(u"Pump", u"motor"), nullptr);
         app.SetCurrentLanguage(nullptr);
       }},
      {"genius RemoveByName", OpenFrenchPump,
       [](CrvResourceApplication& app) {
         return app.GetGeniusImageDictionary(u"Pump", Language(app, kFrench))
             ->RemoveByName(u"motor");
       },
       [](CrvResourceApplication& app) {
         EXPECT_NE(app.GetGeniusImageDictionary(u"Pump", Language(app, kFrench))
                       ->FindByName(u"motor"),
                   nullptr);
       }},
      {"genius RemoveDictionary", OpenFrenchPump,
       [](CrvResourceApplication& app) {
         return app.GetGeniusManager(u"Pump")->RemoveDictionary(Language(app, kFrench));
       },
       [](CrvResourceApplication& app) {
         auto* pump = app.GetGeniusManager(u"Pump");
         ASSERT_EQ(pump->GetCount(), 1);
         EXPECT_EQ(pump->GetAt(0)->GetCount(), 1);
       }},
  };
}

TEST_F(RemovalTest, AFileThatCannotBeDeletedStopsTheRemovalBeforeAnyChange) {
  if (!CommitChecksDeletions()) GTEST_SKIP() << "commits do not check deletions yet";
  // All removals run on the same project folder. This works because each must leave it unchanged,
  // so the next one finds the full fixture.
  for (const Removal& removal : RemovalsThatDelete()) {
    SCOPED_TRACE(removal.what);
    const auto before = Disk();
    ScopedApp app(Project());
    removal.open(*app);
    {
      rvtest::FaultEnv env;
      // Only French's pictures are blocked. RemoveGenius also covers German and Polish, whose
      // files could be deleted, so the disk comparison catches a removal that starts on those
      // before it meets the refusal.
      env.Fail(rvtest::Call::kCheckWriteAccess, EACCES, 1, u"Pump/3/Images", true);
      env.Fail(rvtest::Call::kUnlink, EACCES, 1, u"Pump/3/Images", true);
      EXPECT_EQ(removal.run(*app), RES_E_DELETE_FILE);
    }
    EXPECT_EQ(Disk(), before);
    removal.expectUnchanged(*app);
  }
}

TEST_F(RemovalTest, AFolderTheProcessMayNotWriteKeepsEverything) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: folder rights that bind every user but root";
#else
  if (!CommitChecksDeletions()) GTEST_SKIP() << "commits do not check deletions yet";
  // Everybody may change the project, but for one pictures folder.
  for (const auto& entry : fs::recursive_directory_iterator(m_folder.Path())) {
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms(0777) : fs::perms(0666));
  }
  // The recursive iterator does not yield the folder it starts from, so the project folder needs
  // its own call.
  fs::permissions(m_folder.Path(), fs::perms(0777));
  // On POSIX, deleting a file needs write permission on its folder, not on the file. With 0555 the
  // pictures can still be listed and read, but none can be deleted.
  fs::permissions(PathOf("Genius/Pump/3/Images"), fs::perms(0555));
  for (const Removal& removal : RemovalsThatDelete()) {
    SCOPED_TRACE(removal.what);
    const auto before = Disk();
    const int status = rvtest::AsUnprivilegedUser([&] {
      ScopedApp app(Project());
      removal.open(*app);
      const int32_t result = removal.run(*app);
      removal.expectUnchanged(*app);
      // The returned number carries the verdict out: 2 for a failed expectation, 1 for a wrong
      // result code, 0 for the expected refusal. HasFailure looks at the whole test so far, not
      // just this removal.
      if (::testing::Test::HasFailure()) return 2;
      return result == RES_E_DELETE_FILE ? 0 : 1;
    });
    if (status == -1) {
      // GTEST_SKIP returns at once, so the rights must be restored here as well as at the end of
      // the test. Otherwise the files in this folder could not be deleted afterwards.
      fs::permissions(PathOf("Genius/Pump/3/Images"), fs::perms(0777));
      GTEST_SKIP() << "the user 65534 cannot be taken on";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Disk(), before);
  }
  fs::permissions(PathOf("Genius/Pump/3/Images"), fs::perms(0777));
#endif
}

TEST_F(RemovalTest, ARefusedSaveChangesNothing) {
  struct Case {
    const char* what;
    const char* held;  // the catalogue another process holds
    // Marks removals that write more than one catalogue. They are skipped when the probe finds
    // that a commit can leave some catalogues written and others not.
    bool severalSaves;
    Removal removal;
  };
  const std::vector<Case> cases = {
      {"RemoveString",
       "Language/3/StringDictionary.rvp",
       true,
       {"",
        [](CrvResourceApplication& app) {
          // Opens only the dictionary that will be held. The string table and the other two
          // dictionaries can be written, so they would show a removal that was carried out in
          // part.
          app.GetStringDictionary(Language(app, kFrench));
        },
        [](CrvResourceApplication& app) {
          return app.GetStringManager()->RemoveString(u"Pump");
        },
        [](CrvResourceApplication& app) {
          EXPECT_NE(app.GetStringManager()->FindString(u"Pump"), nullptr);
          for (int32_t id : {kGerman, kFrench, kPolish}) {
            EXPECT_EQ(TranslationIn(app, id, u"Pump"), Translated(u"Pump", id)) << id;
          }
        }}},
      {"RemoveUnreferenced",
       "Resources/string.rvp",
       true,
       {"",
        [](CrvResourceApplication& app) {
          // Loaded before the table is held: a load refused then would
          // leave nothing to remove.
          app.GetStringManager();
          for (int32_t id : {kGerman, kFrench, kPolish}) {
            app.GetStringDictionary(Language(app, id));
          }
        },
        [](CrvResourceApplication& app) {
          // No text is added again after the reset, so all three are due for removal. A count of 3
          // afterwards therefore means that none was dropped.
          app.GetStringManager()->ResetReferenceCounts();
          return app.GetStringManager()->RemoveUnreferenced();
        },
        [](CrvResourceApplication& app) {
          EXPECT_EQ(app.GetStringManager()->GetCount(), 3);
          EXPECT_EQ(TranslationIn(app, kPolish, u"Tank"), Translated(u"Tank", kPolish));
        }}},
      {"RemoveLanguage", "Language/language.lcg", false, RemovalsThatDelete()[0]},
      {"genius RemoveByName", "Genius/Pump/3/Images.rvp", false, RemovalsThatDelete()[2]},
  };
  const bool allOrNothing = CommitIsAllOrNothing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.severalSaves && !allOrNothing) continue;
    const auto before = Disk();
    ScopedApp app(Project());
    c.removal.open(*app);
    // Held only after open has run, so the loading succeeds and the refusal falls on the removal's
    // own save.
    rvtest::HeldFile holder(PathOf(c.held));
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(c.removal.run(*app), RES_E_OPEN_FILE);
    // Released before the checks because the snapshot reads this catalogue too, and
    // expectUnchanged may have to load from it.
    holder.Release();
    EXPECT_EQ(Disk(), before);
    c.removal.expectUnchanged(*app);
  }
}

TEST_F(RemovalTest, AFailedWriteRaisesAndChangesNothing) {
  struct Case {
    // A part of the path is enough: "Pump/3" covers the French genius catalogue,
    // Genius/Pump/3/Images.rvp.
    const char16_t* written;  // the catalogue whose write fails
    Removal removal;
  };
  const std::vector<Case> cases = {
      {u"language.lcg", RemovalsThatDelete()[0]},
      {u"Pump/3", RemovalsThatDelete()[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removal.what);
    const auto before = Disk();
    ScopedApp app(Project());
    c.removal.open(*app);
    {
      rvtest::FaultEnv env;
      env.Fail(rvtest::Call::kWrite, ENOSPC, 1, c.written, /*every=*/true);
      // A catalogue that cannot be opened gives a result code, but a write that fails midway, here
      // with a full disk, is raised as an exception. The fault ends with this block, so the checks
      // below run on a working disk.
      EXPECT_THROW(c.removal.run(*app), NrvCore::CrvArchiveException);
    }
    EXPECT_EQ(Disk(), before);
    c.removal.expectUnchanged(*app);
  }
}

}  // namespace
