// The library follows no symbolic link out of the project folder. Every test
// builds a real project beside a folder "outside", points a link of the
// project there and checks that the outside folder keeps every entry and
// byte, whatever the operation answers.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::Utf16ToUtf8;
using NrvCore::Utf8ToUtf16;
using NrvResource::IrvImageFile;
using NrvResource::IrvLanguage;
using NrvResource::IrvResourceFile;
using rvtest::ScopedApp;

// The path tables below spell this name out, as in "Genius/Pump/5/Images", so a change here has to
// be made there too.
constexpr char16_t kGenius[] = u"Pump";

// base/project, base/outside and base/sources (the files to import), made
// anew for every case.
class Layout {
 public:
  // The three folders are siblings under one temporary base. Sources stay apart from "outside", so
  // writing a file to import does not disturb a snapshot of the outside folder.
  Layout() {
    rvtest::MakeFolder(Path("project"));
    rvtest::MakeFolder(Path("outside"));
    rvtest::MakeFolder(Path("sources"));
  }

  std::string Path(const std::string& relative) const { return m_base.Join(relative); }
  // Gives a UTF-8 path for looking at the disk directly, past the library. The relative part uses
  // forward slashes and carries no leading one.
  std::string InProject(const std::string& relative) const {
    return Path("project/" + relative);
  }
  // The trailing slash belongs to the value: a test below builds an expected path by appending
  // "Resources/Images/..." straight to such a project path.
  std::u16string ProjectPath() const { return Utf8ToUtf16(Path("project/")); }
  // Writes the file anew at each call and returns its path. The content follows the name, so
  // "l.png" holds the text "source l.png" and two sources of different names can be told apart by
  // their bytes.
  std::u16string Source(const std::string& name) {
    rvtest::WriteText(Path("sources/" + name), "source " + name);
    return Utf8ToUtf16(Path("sources/" + name));
  }
  // Take the first snapshot after MoveOut or LinkOut, since both add entries to the outside folder
  // themselves. Comparing the maps before and after an operation then shows what that operation
  // alone did.
  std::map<std::string, std::string> Outside() const {
    return rvtest::Snapshot(Path("outside"));
  }

  // Moves project/<relative> to outside/<name> and leaves a link to it in
  // its place.
  void MoveOut(const std::string& relative, const std::string& name) {
    // The move comes first because the link takes over the very name that it frees. A failed
    // ASSERT here ends this helper and not the calling test, which runs on with the failure
    // recorded.
    ASSERT_EQ(rename(InProject(relative).c_str(), Path("outside/" + name).c_str()), 0)
        << relative;
    ASSERT_TRUE(rvtest::MakeLink(Path("outside/" + name), InProject(relative)))
        << relative;
  }

  // Makes an empty folder outside/folder and puts a link to it at
  // project/<relative>.
  void LinkOut(const std::string& relative) {
    rvtest::MakeFolder(Path("outside/folder"));
    const std::string link = InProject(relative);
    // The parent of the link has to exist first. For "Language/5" this makes project/Language; for
    // "Language" it is the project folder itself, which the constructor already made.
    rvtest::MakeFolder(link.substr(0, link.rfind('/')));
    ASSERT_TRUE(rvtest::MakeLink(Path("outside/folder"), link)) << relative;
  }

  // A project with language 5, the image "logo" with its translation, the
  // resource file "doc", the Genius image "pump", every catalogue written.
  void MakeProject() { MakeProject(ProjectPath()); }
  // The application lives only as long as this call, so whatever the tests are to find later must
  // be on disk by the end; hence the Save after each change. The path is a parameter so that the
  // project can also be made through a link to its folder.
  void MakeProject(const std::u16string& projectPath) {
    ScopedApp app(projectPath);
    IrvLanguage* language = nullptr;
    // The language comes first because the dictionaries below are asked for by language. Its id
    // gives the folder name: 5 leads to Language/5 and Genius/Pump/5.
    ASSERT_EQ(app->GetLanguageManager()->AddLanguage(u"German", 5, &language), 0);
    ASSERT_EQ(app->GetLanguageManager()->Save(), 0);
    // Both written empty by their getters.
    ASSERT_NE(app->GetStringDictionary(language), nullptr);
    ASSERT_NE(app->GetResourceFileDictionary(language), nullptr);
    IrvImageFile* image = nullptr;
    // Stored as Resources/Images/logo.png with the bytes "source l.png". The translation below
    // gets another source and another file name, so the two stored files cannot be confused.
    ASSERT_EQ(app->GetImageFileManager()->ImportImage(u"logo", Source("l.png"),
                                                      u"logo.png", &image),
              0);
    ASSERT_EQ(app->GetImageFileManager()->Save(), 0);
    // The entry name "logo" is the same as in the image manager, which makes this its translation:
    // removing "logo" from the manager later has to deal with this file as well. It is stored as
    // Language/5/Images/logo-de.png.
    ASSERT_EQ(app->GetImageFileDictionary(language)->ImportImage(u"logo", Source("d.png"),
                                                                 u"logo-de.png", &image),
              0);
    ASSERT_EQ(app->GetImageFileDictionary(language)->Save(), 0);
    IrvResourceFile* file = nullptr;
    // The type RES_FILE_OTHER decides the folder: the copy lands in Resources/Files/Other/doc.dat,
    // the path that the tables below use.
    ASSERT_EQ(app->GetResourceFileManager()->ImportFile(
                  u"doc", RES_FILE_OTHER, Source("s.dat"), u"doc.dat", &file),
              0);
    ASSERT_EQ(app->GetResourceFileManager()->Save(), 0);
    NrvResource::IrvImageFileDictionary* genius =
        app->GetGeniusImageDictionary(kGenius, language);
    // Stored as Genius/Pump/5/Images/pump.png, with its catalogue one level up in Genius/Pump/5. A
    // link in place of the Images folder therefore leaves the catalogue readable.
    ASSERT_EQ(genius->ImportImage(u"pump", Source("p.png"), u"pump.png", &image), 0);
    ASSERT_EQ(genius->Save(), 0);
  }

 private:
  rvtest::TempFolder m_base;
};

// Index 0 works because MakeProject adds a single language. These helpers fit projects made by it.
IrvLanguage* German(CrvResourceApplication& app) {
  return app.GetLanguageManager()->GetAt(0);
}
// Looks the record up by its entry name and not by its file name, so it is still found when the
// stored file has moved or could not be renamed.
IrvImageFile* Logo(CrvResourceApplication& app) {
  return app.GetImageFileManager()->FindByName(u"logo");
}
// Asking for the dictionary also opens it in this application, which matters wherever a removal
// deals with open catalogues.
IrvImageFile* LogoDe(CrvResourceApplication& app) {
  return app.GetImageFileDictionary(German(app))->FindByName(u"logo");
}
IrvResourceFile* Doc(CrvResourceApplication& app) {
  return app.GetResourceFileManager()->FindByName(u"doc");
}
IrvImageFile* PumpImage(CrvResourceApplication& app) {
  return app.GetGeniusImageDictionary(kGenius, German(app))->FindByName(u"pump");
}

// The record's path; a record that is gone has none to show.
template <class Record>
std::u16string PathOf(Record* record) {
  // The text for a null record differs from the empty path that the tests expect. A record that a
  // failed removal dropped from its catalogue thus fails the comparison with a readable value
  // instead of crashing the test.
  return record == nullptr ? u"(no record)" : record->GetFilePath();
}

// ---- A folder of stored files that is a link out of the project -----------

TEST(ProjectLinksTest, NothingIsCopiedRenamedOrDeletedThroughALinkedFolder) {
  // Some systems or accounts may not create symbolic links, Windows without the needed privilege
  // among them. The test is then reported as skipped, not as passed.
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  using Operation = int32_t (*)(CrvResourceApplication&, const std::u16string& source);
  // One row is one operation run against one linked folder. The rows use plain function pointers,
  // so their lambdas must not capture; what they need comes in as the application and the source
  // path.
  struct Case {
    const char* what;
    const char* folder;  // the folder that becomes a link
    Operation operation;
    int32_t expected;
    // The record whose stored file now lies outside: it shows no path.
    std::u16string (*path)(CrvResourceApplication&);
  };
  // Named because several rows share them. They look the record up when called, after the
  // operation, and so also show that the record outlived the failure.
  const auto logoPath = [](CrvResourceApplication& app) { return PathOf(Logo(app)); };
  const auto logoDePath = [](CrvResourceApplication& app) { return PathOf(LogoDe(app)); };
  const auto docPath = [](CrvResourceApplication& app) { return PathOf(Doc(app)); };
  const auto pumpPath = [](CrvResourceApplication& app) {
    return PathOf(PumpImage(app));
  };
  const Case cases[] = {
      {"ImportImage", "Resources/Images",
       [](CrvResourceApplication& app, const std::u16string& source) {
         IrvImageFile* record = nullptr;
         return app.GetImageFileManager()->ImportImage(u"new", source, u"new.png",
                                                       &record);
       },
       RES_E_FILE_COPY, logoPath},
      {"AddImage", "Resources/Images",
       [](CrvResourceApplication& app, const std::u16string& source) {
         // The image is handed over as an object and not as a file to copy, so the refusal shows
         // up when it is saved: RES_E_IMAGE_SAVE where ImportImage answers RES_E_FILE_COPY.
         NrvGDI::Style::CrvImage image(source.c_str(), 0);
         IrvImageFile* record = nullptr;
         return app.GetImageFileManager()->AddImage(u"new", u"new.png", &image, &record);
       },
       RES_E_IMAGE_SAVE, logoPath},
      {"RemoveByName", "Resources/Images",
       [](CrvResourceApplication& app, const std::u16string&) {
         // A refused deletion must leave the record in the catalogue. If "logo" were gone,
         // logoPath would give "(no record)" and not the expected empty path.
         return app.GetImageFileManager()->RemoveByName(u"logo");
       },
       RES_E_DELETE_FILE, logoPath},
      {"RemoveAll", "Resources/Images",
       [](CrvResourceApplication& app, const std::u16string&) {
         return app.GetImageFileManager()->RemoveAll();
       },
       RES_E_DELETE_FILE, logoPath},
      {"RenameFile", "Resources/Images",
       [](CrvResourceApplication& app, const std::u16string&) {
         return Logo(app)->RenameFile(u"renamed.png");
       },
       RES_E_FILE_RENAME, logoPath},
      {"RenameFile onto a name taken outside", "Resources/Images",
       [](CrvResourceApplication& app, const std::u16string&) {
         // The record's own stored name, which after the move exists in the outside folder. The
         // answer has to be the same as for the free name in the row above.
         return Logo(app)->RenameFile(u"logo.png");
       },
       RES_E_FILE_RENAME, logoPath},
      {"dictionary ImportImage", "Language/5/Images",
       [](CrvResourceApplication& app, const std::u16string& source) {
         IrvImageFile* record = nullptr;
         // "logo" already has a translation, logo-de.png, and this import would replace it. The
         // copy is refused, and the old record has to stay, which logoDePath checks.
         return app.GetImageFileDictionary(German(app))
             ->ImportImage(u"logo", source, u"new.png", &record);
       },
       RES_E_FILE_COPY, logoDePath},
      {"RemoveByName with its translation", "Language/5/Images",
       [](CrvResourceApplication& app, const std::u16string&) {
         // Resources/Images is a real folder in this row and only the folder of the translation is
         // a link. The removal starts at the manager and fails on the translation, hence a code of
         // its own.
         return app.GetImageFileManager()->RemoveByName(u"logo");
       },
       RES_E_DELETE_TRANSLATION, logoDePath},
      {"ImportFile", "Resources/Files/Other",
       [](CrvResourceApplication& app, const std::u16string& source) {
         IrvResourceFile* record = nullptr;
         // The type has to be RES_FILE_OTHER for the copy to aim at the linked folder; the row
         // tests nothing if type and folder do not match.
         return app.GetResourceFileManager()->ImportFile(u"new", RES_FILE_OTHER, source,
                                                         u"new.png", &record);
       },
       RES_E_FILE_COPY, docPath},
      {"file RemoveByName", "Resources/Files/Other",
       [](CrvResourceApplication& app, const std::u16string&) {
         return app.GetResourceFileManager()->RemoveByName(u"doc");
       },
       RES_E_DELETE_FILE, docPath},
      {"file RemoveAll", "Resources/Files/Other",
       [](CrvResourceApplication& app, const std::u16string&) {
         // Same expectation as for the images: the deletion fails and "doc" remains in the
         // catalogue, without a path.
         return app.GetResourceFileManager()->RemoveAll();
       },
       RES_E_DELETE_FILE, docPath},
      {"file RenameFile", "Resources/Files/Other",
       [](CrvResourceApplication& app, const std::u16string&) {
         return Doc(app)->RenameFile(u"renamed.dat");
       },
       RES_E_FILE_RENAME, docPath},
      {"file RenameFile onto a name taken outside", "Resources/Files/Other",
       [](CrvResourceApplication& app, const std::u16string&) {
         // doc.dat is the current name of the stored file, found outside after the move; the
         // refusal must not differ from that for an unused name.
         return Doc(app)->RenameFile(u"doc.dat");
       },
       RES_E_FILE_RENAME, docPath},
      {"Genius ImportImage", "Genius/Pump/5/Images",
       [](CrvResourceApplication& app, const std::u16string& source) {
         IrvImageFile* record = nullptr;
         // Imports under the new name "new", so the record "pump" is not involved and docks no
         // change: pumpPath reads the record that was there before.
         return app.GetGeniusImageDictionary(kGenius, German(app))
             ->ImportImage(u"new", source, u"new.png", &record);
       },
       RES_E_FILE_COPY, pumpPath},
      {"Genius RemoveByName", "Genius/Pump/5/Images",
       [](CrvResourceApplication& app, const std::u16string&) {
         return app.GetGeniusImageDictionary(kGenius, German(app))->RemoveByName(u"pump");
       },
       RES_E_DELETE_FILE, pumpPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new project for each row, because the operations may change catalogues and the move
    // changes the tree. The trace above names the row in any failure message.
    Layout layout;
    layout.MakeProject();
    // Needs the finished project: the folder must exist and hold its stored file. For
    // "Language/5/Images" the catalogue Language/5/Images.rvp lies beside the folder and stays in
    // the project, so the record can still be loaded.
    layout.MoveOut(c.folder, "folder");
    const std::u16string source = layout.Source("new.png");
    // Taken between the move and the operation. For the first row it already holds folder/logo.png
    // with "source l.png", and exactly that has to be there afterwards.
    const auto before = layout.Outside();
    // Opened after the link is in place, so this application meets the linked folder from its
    // first look at the project.
    ScopedApp app(layout.ProjectPath());
    EXPECT_EQ(c.operation(*app, source), c.expected);
    EXPECT_EQ(c.path(*app), u"");
    EXPECT_EQ(layout.Outside(), before);
  }
}

// ---- Catalogue files reached through a link --------------------------------

// Another program that swaps the images folder for a link out of the project
// while an import or a removal runs, after the folder was judged and just
// before the file is touched, cannot lead the operation out: it copies into,
// and deletes from, the folder that was judged, wherever that is now.
TEST(ProjectLinksTest, AFolderSwappedForALinkMidOperationLeadsNothingOut) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  Layout layout;
  layout.MakeProject();
  // Bears the name of the stored image on purpose: a deletion that went by the path after the swap
  // would hit this file, and the snapshot would show it.
  rvtest::WriteText(layout.Path("outside/logo.png"), "outside, named as the stored one");
  const std::string images = layout.InProject("Resources/Images");
  const std::string moved = layout.InProject("Resources/Moved");
  // The real folder moves to Resources/Moved, still inside the project, and its old path becomes a
  // link. A step that resolves the path again ends up outside, while one that works from the
  // folder already opened ends up in Moved.
  const auto swapOut = [&] {
    ASSERT_EQ(rename(images.c_str(), moved.c_str()), 0);
    ASSERT_TRUE(rvtest::MakeLink(layout.Path("outside"), images));
  };
  // Takes the link away before the folder returns to its name, so that the second half starts from
  // a real images folder again.
  const auto swapBack = [&] {
    ASSERT_EQ(remove(images.c_str()), 0);
    ASSERT_EQ(rename(moved.c_str(), images.c_str()), 0);
  };
  const std::map<std::string, std::string> outside = layout.Outside();
  const std::u16string source = layout.Source("n.png");
  {
    ScopedApp app(layout.ProjectPath());
    rvtest::FaultEnv env;
    // The hook is bound to the exclusive copy that makes new.png, so the swap happens within
    // ImportImage and not before it.
    env.Before(rvtest::Call::kCopyFileExclusive, swapOut, 1, u"new.png");
    IrvImageFile* image = nullptr;
    EXPECT_EQ(app->GetImageFileManager()->ImportImage(u"new", source, u"new.png", &image),
              0);
  }
  EXPECT_EQ(layout.Outside(), outside);
  // The import reported success, so the copy has to be somewhere: it went into the folder that was
  // judged, which is now called Moved.
  EXPECT_TRUE(rvtest::Exists(moved + "/new.png"));
  swapBack();
  {
    // A second application, so the removal starts with no state from the import. It finds "logo"
    // in the catalogue that MakeProject saved.
    ScopedApp app(layout.ProjectPath());
    rvtest::FaultEnv env;
    // This time the swap comes just before logo.png is unlinked, when both Moved and the outside
    // folder have a file of that name.
    env.Before(rvtest::Call::kUnlink, swapOut, 1, u"logo.png");
    EXPECT_EQ(app->GetImageFileManager()->RemoveByName(u"logo"), 0);
  }
  EXPECT_EQ(layout.Outside(), outside);
  // Together with the unchanged snapshot this shows which of the two files was deleted: the stored
  // one in Moved.
  EXPECT_FALSE(rvtest::Exists(moved + "/logo.png"));
}

// A batch holds the images folder open from its first import on; a folder
// swapped for a link out of the project before a later import refuses that
// import as it would outside a batch, and the held folder (moved away, still
// inside) takes nothing more. Swapped back, the imports go on.
TEST(ProjectLinksTest, AFolderSwappedForALinkBetweenImportsOfABatchLeadsNothingOut) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  Layout layout;
  layout.MakeProject();
  const std::string images = layout.InProject("Resources/Images");
  const std::string moved = layout.InProject("Resources/Moved");
  // Taken before the link exists, which is fine here because the link will point at the outside
  // folder itself and nothing is moved into it.
  const std::map<std::string, std::string> outside = layout.Outside();
  ScopedApp app(layout.ProjectPath());
  NrvResource::IrvImageFileManager* catalogue = app->GetImageFileManager();
  // Declared after the application whose address it takes, so it is destroyed before it.
  CrvResourceBatch batch(&*app);
  IrvImageFile* image = nullptr;
  ASSERT_EQ(catalogue->ImportImage(u"a", layout.Source("a.png"), u"a.png", &image), 0);
  ASSERT_EQ(rename(images.c_str(), moved.c_str()), 0);
  ASSERT_TRUE(rvtest::MakeLink(layout.Path("outside"), images));
  // The batch still holds the real folder, now Moved, and could copy there without trouble. It
  // must look at the path again and answer as a single import into a linked folder does.
  EXPECT_EQ(catalogue->ImportImage(u"b", layout.Source("b.png"), u"b.png", &image),
            RES_E_FILE_COPY);
  EXPECT_EQ(layout.Outside(), outside);
  EXPECT_FALSE(rvtest::Exists(moved + "/b.png"));
  ASSERT_EQ(remove(images.c_str()), 0);
  ASSERT_EQ(rename(moved.c_str(), images.c_str()), 0);
  // The refused import must not spoil the batch: with the folder back under its name, the next one
  // works.
  EXPECT_EQ(catalogue->ImportImage(u"c", layout.Source("c.png"), u"c.png", &image), 0);
  EXPECT_TRUE(rvtest::Exists(images + "/c.png"));
  // Commit succeeds although one import failed. The catalogue then has "a" and "c" but no record
  // for "b", whose file was not copied.
  ASSERT_EQ(batch.Commit(), 0);
  EXPECT_NE(catalogue->FindByName(u"a"), nullptr);
  EXPECT_EQ(catalogue->FindByName(u"b"), nullptr);
  EXPECT_NE(catalogue->FindByName(u"c"), nullptr);
}

// The folder above the held one moved out of the project whole, with a link
// to it put in its place: the path leads to the held folder again, outside
// now, and the next import of the batch must not copy into it.
TEST(ProjectLinksTest, AFolderAboveTheHeldOneMovedOutBetweenImportsLeadsNothingOut) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
#ifdef _WIN32
  // The skip returns from the test, so on Windows the rest is compiled but not run.
  GTEST_SKIP() << "Windows keeps the folders above one the batch holds from being moved";
#endif
  Layout layout;
  layout.MakeProject();
  ScopedApp app(layout.ProjectPath());
  NrvResource::IrvImageFileManager* catalogue = app->GetImageFileManager();
  CrvResourceBatch batch(&*app);
  IrvImageFile* image = nullptr;
  ASSERT_EQ(catalogue->ImportImage(u"a", layout.Source("a.png"), u"a.png", &image), 0);
  // The held folder is now outside/moved/Images, and project/Resources/Images leads to that same
  // folder through the link. Comparing the held folder with the one at the path would find them
  // equal, so the refusal has to rest on where the folder lies.
  layout.MoveOut("Resources", "moved");
  // Has to follow the move, since the outside folder now contains the whole Resources tree, the
  // copy a.png included.
  const std::map<std::string, std::string> outside = layout.Outside();
  // Any error will do; the test fixes that the import is refused, not with which code.
  EXPECT_NE(catalogue->ImportImage(u"b", layout.Source("b.png"), u"b.png", &image), 0);
  EXPECT_EQ(layout.Outside(), outside);
  EXPECT_FALSE(rvtest::Exists(layout.Path("outside/moved/Images/b.png")));
}

// The images folder moved away or removed, and made anew, between two
// imports of a batch: the later copy goes into the new folder, where its
// record names it, not into the one the batch held.
TEST(ProjectLinksTest, AFolderMadeAnewBetweenImportsOfABatchTakesTheLaterCopy) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps a folder the batch holds from being moved";
#endif
  // No link is made in this test, so it does not ask whether links can be made. In the first round
  // the old folder lives on as Resources/Old, in the second it is deleted while the batch still
  // knows it.
  for (const bool removeOld : {false, true}) {
    SCOPED_TRACE(removeOld ? "removed" : "moved away");
    Layout layout;
    layout.MakeProject();
    const std::string images = layout.InProject("Resources/Images");
    const std::string old = layout.InProject("Resources/Old");
    ScopedApp app(layout.ProjectPath());
    NrvResource::IrvImageFileManager* catalogue = app->GetImageFileManager();
    CrvResourceBatch batch(&*app);
    IrvImageFile* image = nullptr;
    ASSERT_EQ(catalogue->ImportImage(u"a", layout.Source("a.png"), u"a.png", &image), 0);
    ASSERT_EQ(rename(images.c_str(), old.c_str()), 0);
    if (removeOld) std::filesystem::remove_all(old);
    // Same path, different folder: a batch that went on using what it held would put b.png into
    // the old one and leave the record pointing at nothing.
    rvtest::MakeFolder(images);
    EXPECT_EQ(catalogue->ImportImage(u"b", layout.Source("b.png"), u"b.png", &image), 0);
    EXPECT_TRUE(rvtest::Exists(images + "/b.png"));
    // Says something in the round where the old folder still exists; after the removal there is no
    // such folder to look in.
    EXPECT_FALSE(rvtest::Exists(old + "/b.png"));
  }
}

TEST(ProjectLinksTest, CataloguesBehindALinkAreNeitherReadNorWritten) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    const std::string relative = kind.relativePath;
    // The first part of the path, so "Language/5/Files.rvp" gives "Language". Linking that folder
    // puts the catalogue behind a link at the top of its path, the other round makes the file
    // itself the link.
    const std::string top = relative.substr(0, relative.find('/'));
    // The top folder (Resources, Language, Genius) a link, then the file.
    for (const bool linkTheFile : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (linkTheFile ? ", file linked" : ", " + top));
      Layout layout;
      // This test builds no full project and constructs its language by hand, so the language
      // folder is made here.
      rvtest::MakeFolder(layout.InProject("Language/5"));
      ScopedApp first(layout.ProjectPath());
      CrvLanguage german(u"de", rvtest::kLanguageId);
      const rvtest::OpenedCatalogue opened = kind.open(*first, &german);
      ASSERT_TRUE(opened.save);
      // Writes the catalogue once under normal conditions. This proves that saving works without a
      // link and gives MoveOut a file to move.
      ASSERT_EQ(opened.save(), 0);
      layout.MoveOut(linkTheFile ? relative : top, "moved");
      const auto before = layout.Outside();
      // The object that read the file before the link was made writes
      // nowhere now; a new application neither reads nor writes it.
      EXPECT_EQ(opened.save(), RES_E_OPEN_FILE);
      ScopedApp second(layout.ProjectPath());
      // The first application stays open, so the object that knew the file before and the one that
      // meets the link at once are both covered.
      const rvtest::OpenedCatalogue reopened = kind.open(*second, &german);
      ASSERT_TRUE(reopened.load);
      // Behind the link lies a valid catalogue, so a load that followed it would succeed; the
      // error shows that it was not read.
      EXPECT_EQ(reopened.load(), RES_E_OPEN_FILE);
      EXPECT_EQ(reopened.save(), RES_E_OPEN_FILE);
      EXPECT_EQ(layout.Outside(), before);
    }
  }
}

// ---- A stored file that is a link out of the project -----------------------

TEST(ProjectLinksTest, AStoredLinkIsRemovedItselfAndNeverFollowed) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  // One row per kind of stored file. In contrast to the linked folders above, the folder is real
  // here and only its last entry is a link, so removal can succeed while path and rename are still
  // refused.
  struct Case {
    const char* what;
    const char* stored;  // the stored file that becomes a link
    std::u16string (*path)(CrvResourceApplication&);
    int32_t (*rename)(CrvResourceApplication&);
    int32_t (*remove)(CrvResourceApplication&);
  };
  const Case cases[] = {
      {"image", "Resources/Images/logo.png",
       [](CrvResourceApplication& app) { return Logo(app)->GetImage()->GetPath(); },
       [](CrvResourceApplication& app) { return Logo(app)->RenameFile(u"other.png"); },
       [](CrvResourceApplication& app) {
         return app.GetImageFileManager()->RemoveByName(u"logo");
       }},
      {"translated image", "Language/5/Images/logo-de.png",
       [](CrvResourceApplication& app) { return LogoDe(app)->GetFilePath(); },
       [](CrvResourceApplication& app) { return LogoDe(app)->RenameFile(u"other.png"); },
       [](CrvResourceApplication& app) {
         return app.GetImageFileDictionary(German(app))->RemoveByName(u"logo");
       }},
      {"resource file", "Resources/Files/Other/doc.dat",
       [](CrvResourceApplication& app) { return Doc(app)->GetFilePath(); },
       [](CrvResourceApplication& app) { return Doc(app)->RenameFile(u"other.dat"); },
       [](CrvResourceApplication& app) {
         return app.GetResourceFileManager()->RemoveByName(u"doc");
       }},
      {"Genius image", "Genius/Pump/5/Images/pump.png",
       [](CrvResourceApplication& app) { return PumpImage(app)->GetFilePath(); },
       [](CrvResourceApplication& app) {
         return PumpImage(app)->RenameFile(u"other.png");
       },
       [](CrvResourceApplication& app) {
         return app.GetGeniusImageDictionary(kGenius, German(app))->RemoveByName(u"pump");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout;
    layout.MakeProject();
    // The bytes of the stored file are now in outside/target, and the link under the old name
    // leads to them.
    layout.MoveOut(c.stored, "target");
    const auto before = layout.Outside();
    ScopedApp app(layout.ProjectPath());
    EXPECT_EQ(c.path(*app), u"");
    EXPECT_EQ(c.rename(*app), RES_E_FILE_RENAME);
    // The refused rename must leave the link under its old name; the removal below depends on
    // that.
    EXPECT_TRUE(rvtest::Exists(layout.InProject(c.stored)));
    EXPECT_EQ(c.remove(*app), 0);
    // The target still exists outside, so this can hold only if the link itself was removed.
    EXPECT_FALSE(rvtest::Exists(layout.InProject(c.stored)));
    EXPECT_EQ(layout.Outside(), before);
  }
}

// ---- Folders that would be made behind a link -----------------------------

// 0 for an object handed out, so that getters fit the table with the rest.
int32_t HandedOut(const void* object) {
  return object != nullptr ? 0 : RES_E_NULL_POINTER;
}

TEST(ProjectLinksTest, NoFolderIsMadeThroughALinkedFolder) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  struct Case {
    const char* what;
    // LinkOut makes this link before anything else, and MakeProject is not called: the project has
    // no catalogues, and the operations would have to make what they need.
    const char* linked;  // the folder that is a link to an empty outside folder
    int32_t (*operation)(CrvResourceApplication&, IrvLanguage* german,
                         const std::u16string& source);
    int32_t expected;
  };
  const Case cases[] = {
      {"AddLanguage", "Language",
       [](CrvResourceApplication& app, IrvLanguage*, const std::u16string&) {
         IrvLanguage* added = nullptr;
         // A new language needs its folder Language/7, which would come into being behind the
         // link, so here the refusal is an error to the caller.
         return app.GetLanguageManager()->AddLanguage(u"French", 7, &added);
       },
       RES_E_CREATE_DIRECTORY},
      {"image catalogue", "Resources",
       [](CrvResourceApplication& app, IrvLanguage*, const std::u16string&) {
         // The getter hands out its object even though its folder cannot be made. The answer 0
         // therefore proves little, and the snapshot is the real check in the getter rows.
         return HandedOut(app.GetImageFileManager());
       },
       0},
      {"file catalogue", "Resources",
       [](CrvResourceApplication& app, IrvLanguage*, const std::u16string&) {
         return HandedOut(app.GetResourceFileManager());
       },
       0},
      {"image dictionary", "Language/5",
       [](CrvResourceApplication& app, IrvLanguage* german, const std::u16string&) {
         return HandedOut(app.GetImageFileDictionary(german));
       },
       0},
      {"file dictionary", "Language/5",
       [](CrvResourceApplication& app, IrvLanguage* german, const std::u16string&) {
         return HandedOut(app.GetResourceFileDictionary(german));
       },
       0},
      {"Genius manager", "Genius",
       [](CrvResourceApplication& app, IrvLanguage*, const std::u16string&) {
         return HandedOut(app.GetGeniusManager(kGenius));
       },
       0},
      {"RemoveGenius with a dictionary open", "Genius/Pump",
       [](CrvResourceApplication& app, IrvLanguage* german, const std::u16string&) {
         // Called for its effect, so that RemoveGenius finds a dictionary open; the returned
         // pointer is not needed.
         app.GetGeniusImageDictionary(kGenius, german);
         return app.RemoveGenius(kGenius);
       },
       0},
      {"Genius ImportImage", "Genius/Pump",
       [](CrvResourceApplication& app, IrvLanguage* german,
          const std::u16string& source) {
         IrvImageFile* record = nullptr;
         return app.GetGeniusImageDictionary(kGenius, german)
             ->ImportImage(u"pump", source, u"pump.png", &record);
       },
       RES_E_FILE_COPY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout;
    layout.LinkOut(c.linked);
    const std::u16string source = layout.Source("pump.png");
    const auto before = layout.Outside();
    // The project has no language of its own, so one is built by hand with id 5 to match the
    // "Language/5" rows. It stands before the application and so outlives it, as the application
    // is given its address.
    CrvLanguage german(u"German", 5);
    ScopedApp app(layout.ProjectPath());
    EXPECT_EQ(c.operation(*app, &german, source), c.expected);
    EXPECT_EQ(layout.Outside(), before);
  }
}

// ---- Catalogues of a removed language or genius behind a link --------------

TEST(ProjectLinksTest, RemovalsDeleteNoCatalogueThroughALink) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  // Looks the language up in the application it is given, because a pointer from another
  // application would not belong to this one.
  const auto removeLanguage = [](CrvResourceApplication& app) {
    return app.GetLanguageManager()->RemoveLanguage(German(app));
  };
  const auto removeGenius = [](CrvResourceApplication& app) {
    return app.RemoveGenius(kGenius);
  };
  // Strings and std::function, unlike the tables above, because rows are added at run time from
  // computed paths.
  struct Case {
    std::string linked;  // moved out, a link left in its place
    std::function<int32_t(CrvResourceApplication&)> remove;
  };
  std::vector<Case> cases = {
      {"Language/5", removeLanguage},
      {"Genius/Pump/5", removeLanguage},
      {"Genius", removeGenius},
      {"Genius/Pump", removeGenius},
  };
  // A catalogue file that is a link is removed itself, whichever removal
  // takes it.
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    const std::string relative = kind.relativePath;
    // Keeps the catalogues that belong to language 5. A path such as "Language/5/Files.rvp" adds
    // one row, while "Genius/Pump/5/Images.rvp" adds two, since removing either the language or
    // the genius takes it.
    if (relative.find("/5/") == std::string::npos) continue;
    cases.push_back({relative, removeLanguage});
    if (relative.rfind("Genius/", 0) == 0) cases.push_back({relative, removeGenius});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linked);
    Layout layout;
    layout.MakeProject();
    layout.MoveOut(c.linked, "moved");
    const auto before = layout.Outside();
    ScopedApp app(layout.ProjectPath());
    // Only open catalogues are removed with their language.
    IrvLanguage* german = German(*app);
    ASSERT_NE(german, nullptr);
    // The getters are called to open the four catalogues; without them the removal would pass them
    // by and the test would prove nothing.
    app->GetStringDictionary(german);
    app->GetImageFileDictionary(german);
    app->GetResourceFileDictionary(german);
    app->GetGeniusImageDictionary(kGenius, german);
    // The removal reports success even where it had to leave files behind the link alone.
    EXPECT_EQ(c.remove(*app), 0);
    EXPECT_EQ(layout.Outside(), before);
    // A dot in the path marks a catalogue file, as in "Genius/Pump/5/Images.rvp"; the folder rows,
    // such as "Language/5", have none. A linked file must be gone afterwards, a linked folder must
    // still be there.
    const bool fileLinked = c.linked.find('.') != std::string::npos;
    EXPECT_EQ(rvtest::Exists(layout.InProject(c.linked)), !fileLinked);
  }
}

// ---- Links that stay inside the project ------------------------------------

TEST(ProjectLinksTest, ALinkedProjectFolderMakesAndRemovesLanguagesAndGenius) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  Layout layout;
  // The target is relative and is resolved from the folder of the link, the base folder, where
  // "project" lies beside it.
  ASSERT_TRUE(rvtest::MakeLink("project", layout.Path("projectLink")));
  const std::u16string project = Utf8ToUtf16(layout.Path("projectLink/"));
  layout.MakeProject(project);
  // Checked through the real project folder and not through the link, so the files are seen where
  // they have to be.
  const std::vector<std::string> german = {"Language/5/StringDictionary.rvp",
                                           "Language/5/Images.rvp",
                                           "Language/5/Files.rvp",
                                           "Language/5/Images/logo-de.png",
                                           "Genius/Pump/5/Images.rvp",
                                           "Genius/Pump/5/Images/pump.png"};
  for (const std::string& file : german) {
    EXPECT_TRUE(rvtest::Exists(layout.InProject(file))) << file;
  }
  ScopedApp app(project);
  IrvLanguage* language = German(*app);
  ASSERT_NE(language, nullptr);
  // Opens the catalogues of the language again in this new application, as removing the language
  // deals with open ones.
  app->GetStringDictionary(language);
  app->GetImageFileDictionary(language);
  app->GetResourceFileDictionary(language);
  app->GetGeniusImageDictionary(kGenius, language);
  ASSERT_EQ(app->GetLanguageManager()->RemoveLanguage(language), 0);
  for (const std::string& file : german) {
    // The stored images go along with the catalogues, so removal through a linked project folder
    // is complete and not refused like a link that leads out.
    EXPECT_FALSE(rvtest::Exists(layout.InProject(file))) << file;
  }
}

TEST(ProjectLinksTest, LinksInsideTheProjectAndTheProjectFolderItselfWork) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  struct Case {
    const char* what;
    std::string projectFolder;  // relative to the base folder
    void (*link)(Layout&);
  };
  const Case cases[] = {
      {"project folder a link", "projectLink/",
       [](Layout& t) {
         ASSERT_TRUE(rvtest::MakeLink("project", t.Path("projectLink")));
       }},
      {"images folder a link inside the project", "project/",
       [](Layout& t) {
         // Both the target and the parent of the link are made first. From Resources,
         // "../Shared/Pictures" leads to project/Shared/Pictures, which is still inside the
         // project.
         rvtest::MakeFolder(t.InProject("Shared/Pictures"));
         rvtest::MakeFolder(t.InProject("Resources"));
         ASSERT_TRUE(
             rvtest::MakeLink("../Shared/Pictures", t.InProject("Resources/Images")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout;
    c.link(layout);
    const std::u16string project = Utf8ToUtf16(layout.Path(c.projectFolder));
    const std::u16string source = layout.Source("logo.png");
    {
      // The block closes this application before the next one opens, so the second half relies on
      // what was saved to disk.
      ScopedApp app(project);
      IrvImageFile* record = nullptr;
      ASSERT_EQ(
          app->GetImageFileManager()->ImportImage(u"logo", source, u"logo.png", &record),
          0);
      // The path keeps the spelling of the project folder as given, and "Resources/Images" even
      // when that is a link to Shared/Pictures; links are not resolved in what the caller sees.
      EXPECT_EQ(record->GetFilePath(),
                project + rvtest::NativePath16(u"Resources/Images/logo.png"));
      EXPECT_EQ(record->RenameFile(u"renamed.png"), 0);
      EXPECT_EQ(app->GetImageFileManager()->Save(), 0);
    }
    ScopedApp app(project);
    ASSERT_EQ(app->GetImageFileManager()->GetCount(), 1);
    const std::string stored = Utf16ToUtf8(project) + "Resources/Images/renamed.png";
    // Import and rename have kept the bytes, "source logo.png", and the file is found under its
    // new name through the link.
    EXPECT_EQ(rvtest::ReadBytes(stored), rvtest::ReadBytes(Utf16ToUtf8(source)));
    // The record is still called "logo", since RenameFile changed the name of the file and not
    // that of the entry.
    EXPECT_EQ(app->GetImageFileManager()->RemoveByName(u"logo"), 0);
    EXPECT_FALSE(rvtest::Exists(stored));
  }
}

}  // namespace
