// A batch of imports, removals, renames, text removals and translations on a
// project with two languages: committed, it writes each catalogue once and
// leaves exactly the bytes the same operations leave one by one; dropped or
// refused, it leaves the disk and memory as they were; what cannot join a
// batch is refused inside one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rvResource/Batch.h"
#include "rvResource/TextConversion.h"
#include "rvResource/host/Project.h"
#include "rvResource/rvResource.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/FolderApp.h"
#include "tests/support/HeldFile.h"
#include "tests/support/StepRunner.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using NrvResource::IrvLanguage;
using App = rvtest::FolderApp;
using rvtest::ProjectSnapshot;
using rvtest::TempFolder;

constexpr int32_t kGerman = 2;
constexpr int32_t kFrench = 3;

// Every catalogue the script below changes, relative to the project folder.
const char* const kChanged[] = {
    "Resources/Images.rvp",
    "Resources/Files.rvp",
    "Resources/string.rvp",
    "Language/2/Images.rvp",
    "Language/3/Images.rvp",
    "Language/3/Files.rvp",
    "Language/2/StringDictionary.rvp",
    "Language/3/StringDictionary.rvp",
};

class BatchTest : public ::testing::Test {
 protected:
  // Texts Pump, Valve and Tank translated in German and French, Horn in
  // neither; images a
  // (translated in both languages) and b; the file bell (translated in
  // French). Everything saved.
  void SetUp() override {
    App app(m_folder.ProjectPath());
    for (const auto& [name, id] :
         {std::pair{u"de", kGerman}, std::pair{u"fr", kFrench}}) {
      IrvLanguage* language = nullptr;
      ASSERT_EQ(app->GetLanguageManager()->AddLanguage(name, id, &language), 0);
    }
    ASSERT_EQ(app->GetLanguageManager()->Save(), 0);
    for (const char16_t* text : {u"Pump", u"Valve", u"Tank", u"Horn"}) {
      CrvStringItem* item = nullptr;
      ASSERT_EQ(app->GetStringManager()->AddString(text, 0, &item), 0);
    }
    ASSERT_EQ(app->GetStringManager()->Save(), 0);
    NrvResource::IrvImageFile* picture = nullptr;
    NrvResource::IrvResourceFile* file = nullptr;
    auto* catalogue = app->GetImageFileManager();
    for (const char* name : {"a", "b"}) {
      const std::string fileName = std::string(name) + ".png";
      ASSERT_EQ(catalogue->ImportImage(NrvCore::Utf8ToUtf16(name), Source(fileName),
                                       NrvCore::Utf8ToUtf16(fileName), &picture),
                0);
    }
    ASSERT_EQ(catalogue->Save(), 0);
    for (int32_t id : {kGerman, kFrench}) {
      auto* strings = app->GetStringDictionary(app.Language(id));
      for (const char16_t* text : {u"Pump", u"Valve", u"Tank"}) {
        NrvResource::CrvStringTranslateItem* item = nullptr;
        ASSERT_EQ(strings->SetTranslation(text, std::u16string(text) + u"-t", &item), 0);
      }
      ASSERT_EQ(strings->Save(), 0);
      auto* images = app->GetImageFileDictionary(app.Language(id));
      ASSERT_EQ(images->ImportImage(u"a", Source("a.png"), u"a.png", &picture), 0);
      ASSERT_EQ(images->Save(), 0);
      ASSERT_NE(app->GetResourceFileDictionary(app.Language(id)), nullptr);
    }
    ASSERT_EQ(app->GetResourceFileManager()->ImportFile(
                  u"bell", RES_FILE_AUDIO, Source("bell.wav"), u"bell.wav", &file),
              0);
    ASSERT_EQ(app->GetResourceFileManager()->Save(), 0);
    auto* files = app->GetResourceFileDictionary(app.Language(kFrench));
    ASSERT_EQ(files->ImportFile(u"bell", RES_FILE_AUDIO, Source("bell.wav"), u"bell.wav",
                                &file),
              0);
    ASSERT_EQ(files->Save(), 0);
    m_before = ProjectSnapshot(m_folder.Path());
  }

  std::u16string Source(const std::string& name) {
    rvtest::WriteText(m_sources.Join(name), "bytes of " + name);
    return m_sources.Join16(name);
  }

  // Many operations, each saved as a host saves it: returns the first code
  // that is not 0.
  int32_t RunScript(App& app) {
    auto* images = app->GetImageFileManager();
    auto* files = app->GetResourceFileManager();
    auto* strings = app->GetStringManager();
    auto* german = app->GetStringDictionary(app.Language(kGerman));
    NrvResource::IrvImageFile* picture = nullptr;
    NrvResource::IrvResourceFile* file = nullptr;
    NrvResource::CrvStringTranslateItem* item = nullptr;
    std::vector<std::function<int32_t()>> steps;
    for (const char* name : {"new1", "new2", "new3"}) {
      const std::string fileName = std::string(name) + ".png";
      steps.emplace_back([=, this, &picture] {
        return images->ImportImage(NrvCore::Utf8ToUtf16(name), Source(fileName),
                                   NrvCore::Utf8ToUtf16(fileName), &picture);
      });
      steps.emplace_back([=] { return images->Save(); });
    }
    steps.emplace_back([=] { return images->RemoveByName(u"a"); });
    steps.emplace_back([=] { return images->Rename(u"b", u"c"); });
    steps.emplace_back([=] { return strings->RemoveString(u"Pump"); });
    steps.emplace_back(
        [=, &item] { return german->SetTranslation(u"Valve", u"Ventil", &item); });
    steps.emplace_back([=] { return german->Save(); });
    steps.emplace_back(
        [=, &item] { return german->SetTranslation(u"Tank", u"Tankwagen", &item); });
    steps.emplace_back([=] { return german->Save(); });
    // A first translation.
    steps.emplace_back(
        [=, &item] { return german->SetTranslation(u"Horn", u"Hupe", &item); });
    steps.emplace_back([=] { return german->Save(); });
    steps.emplace_back([=, this, &file] {
      return files->ImportFile(u"horn", RES_FILE_AUDIO, Source("horn.wav"), u"horn.wav",
                               &file);
    });
    steps.emplace_back([=] { return files->Save(); });
    // A dictionary's rename changes memory only, until its Save.
    auto* frenchFiles = app->GetResourceFileDictionary(app.Language(kFrench));
    steps.emplace_back([=] { return frenchFiles->Rename(u"bell", u"chime"); });
    steps.emplace_back([=] { return frenchFiles->Save(); });
    steps.emplace_back([=] { return files->RemoveByName(u"bell"); });
    for (const auto& step : steps) {
      if (const int32_t result = step()) return result;
    }
    return 0;
  }

  // Counts the temporaries made for each catalogue of kChanged: one for a
  // first write, two for a second.
  void CountWrites(rvtest::FaultEnv& env) {
    for (const char* relative : kChanged) {
      const fs::path path(relative);
      const std::u16string part = NrvCore::Utf8ToUtf16(
          path.parent_path().string() + "/." + path.filename().string() + ".rv");
      for (int nth : {1, 2}) {
        env.Before(
            rvtest::Call::kCreate, [this, relative, nth] { m_writes[relative] = nth; },
            nth, part);
      }
    }
  }

  TempFolder m_folder;
  TempFolder m_sources;
  ProjectSnapshot m_before;
  std::map<std::string, int> m_writes;
};

TEST_F(BatchTest, CommittedItWritesEachCatalogueOnceWithTheBytesOfTheSameOperations) {
  // The same operations one by one, on a copy.
  TempFolder plain;
  rvtest::CopyTree(m_folder.Path(), plain.Path());
  {
    App app(plain.ProjectPath());
    rvtest::FaultEnv env;
    CountWrites(env);
    ASSERT_EQ(RunScript(app), 0);
  }
  // Written more than once without a batch: the count below can tell.
  EXPECT_EQ(m_writes["Resources/Images.rvp"], 2);
  m_writes.clear();

  App app(m_folder.ProjectPath());
  rvtest::FaultEnv env;
  CountWrites(env);
  CrvResourceBatch batch(&*app);
  ASSERT_TRUE(batch.IsOpen());
  ASSERT_EQ(RunScript(app), 0);
  // Lookups see the batch; no catalogue is written before Commit.
  EXPECT_EQ(app->GetImageFileManager()->FindByName(u"a"), nullptr);
  EXPECT_NE(app->GetImageFileManager()->FindByName(u"c"), nullptr);
  app->SetCurrentLanguage(app.Language(kGerman));
  EXPECT_EQ(app->TranslateString(u"Valve"), u"Ventil");
  app->SetCurrentLanguage(nullptr);
  EXPECT_TRUE(m_writes.empty());
  for (const char* relative : kChanged) {
    EXPECT_EQ(ProjectSnapshot(m_folder.Path()).Entries().at(relative),
              m_before.Entries().at(relative))
        << relative << " written before Commit";
  }
  ASSERT_EQ(batch.Commit(), 0);
  for (const char* relative : kChanged) {
    EXPECT_EQ(m_writes[relative], 1) << relative;
  }
  const ProjectSnapshot committed(m_folder.Path());
  const ProjectSnapshot expected(plain.Path());
  EXPECT_EQ(committed, expected) << committed.Difference(expected);
  EXPECT_EQ(batch.Commit(), RES_E_INVALID_ARG);
}

// What a host sees of the project in memory: every record and text of the
// catalogues and dictionaries the script changes.
std::vector<std::u16string> MemoryOf(App& app) {
  std::vector<std::u16string> seen;
  const auto records = [&seen](const char16_t* tag, auto* container) {
    for (int32_t i = 0; i < container->GetCount(); ++i) {
      auto* record = container->GetAt(i);
      seen.push_back(std::u16string(tag) + u":" + record->GetName() + u"=" +
                     record->GetFileName());
    }
  };
  records(u"images", app->GetImageFileManager());
  records(u"files", app->GetResourceFileManager());
  for (int32_t id : {kGerman, kFrench}) {
    records(u"images/l", app->GetImageFileDictionary(app.Language(id)));
    records(u"files/l", app->GetResourceFileDictionary(app.Language(id)));
    std::vector<NrvResource::CrvStringTranslateItem*> items;
    app->GetStringDictionary(app.Language(id))->GetItems(items);
    for (auto* item : items) {
      seen.push_back(u"text/l:" + item->GetSource() + u"=" + item->GetTranslation());
    }
  }
  std::vector<CrvStringItem*> texts;
  app->GetStringManager()->GetStrings(texts);
  for (CrvStringItem* text : texts) seen.push_back(u"text:" + text->GetText());
  return seen;
}

// Saves every catalogue the script changes, one by one.
void SaveAll(App& app) {
  ASSERT_EQ(app->GetImageFileManager()->Save(), 0);
  ASSERT_EQ(app->GetResourceFileManager()->Save(), 0);
  ASSERT_EQ(app->GetStringManager()->Save(), 0);
  for (int32_t id : {kGerman, kFrench}) {
    ASSERT_EQ(app->GetImageFileDictionary(app.Language(id))->Save(), 0);
    ASSERT_EQ(app->GetResourceFileDictionary(app.Language(id))->Save(), 0);
    ASSERT_EQ(app->GetStringDictionary(app.Language(id))->Save(), 0);
  }
}

// How a batch ends without its changes.
struct Ending {
  const char* name;
  // Ends the batch; returns what its Commit returned (0 when none ran).
  std::function<int32_t(App&, std::unique_ptr<CrvResourceBatch>&, const TempFolder&)> end;
  int32_t expected;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class DroppedBatchTest : public BatchTest,
                         public ::testing::WithParamInterface<Ending> {};

TEST_P(DroppedBatchTest, LeavesTheDiskAndMemoryAsTheyWere) {
  App app(m_folder.ProjectPath());
  const std::vector<std::u16string> memory = MemoryOf(app);
  NrvResource::IrvImageFile* held = app->GetImageFileManager()->FindByName(u"b");
  auto batch = std::make_unique<CrvResourceBatch>(&*app);
  ASSERT_EQ(RunScript(app), 0);
  EXPECT_EQ(GetParam().end(app, batch, m_folder), GetParam().expected);
  batch.reset();

  const ProjectSnapshot now(m_folder.Path());
  EXPECT_EQ(now, m_before) << now.Difference(m_before);
  EXPECT_EQ(MemoryOf(app), memory);
  // The same record object, under its old name again.
  EXPECT_EQ(app->GetImageFileManager()->FindByName(u"b"), held);
  EXPECT_EQ(held->GetName(), u"b");
  // What memory holds is what the files hold: saved, nothing changes.
  SaveAll(app);
  const ProjectSnapshot saved(m_folder.Path());
  EXPECT_EQ(saved, m_before) << saved.Difference(m_before);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DroppedBatchTest,
    ::testing::Values(
        Ending{
            "Destroyed",
            [](App&, std::unique_ptr<CrvResourceBatch>&, const TempFolder&) { return 0; },
            0},
        // The last catalogue of the commit is held by another process.
        Ending{
            "Refused",
            [](App&, std::unique_ptr<CrvResourceBatch>& batch, const TempFolder& folder) {
              const rvtest::HeldFile held(folder.Join("Language/3/Files.rvp"));
              if (!held.Held()) return -1;
              return batch->Commit();
            },
            RES_E_OPEN_FILE},
        Ending{"Raised",
               [](App&, std::unique_ptr<CrvResourceBatch>& batch, const TempFolder&) {
                 rvtest::FaultEnv env;
                 env.Fail(rvtest::Call::kSync, EIO, 1, u"", /*every=*/true);
                 try {
                   batch->Commit();
                 } catch (const NrvCore::CrvArchiveException&) {
                   return 1;
                 }
                 return 0;
               },
               1}),
    [](const ::testing::TestParamInfo<Ending>& info) {
      return std::string(info.param.name);
    });

TEST_F(BatchTest, WhatCannotJoinIsRefusedAndAFailedOperationLeavesTheRestToCommit) {
  App app(m_folder.ProjectPath());
  CrvResourceBatch batch(&*app);
  ASSERT_TRUE(batch.IsOpen());
  CrvResourceBatch nested(&*app);
  EXPECT_FALSE(nested.IsOpen());
  EXPECT_EQ(nested.Commit(), RES_E_INVALID_ARG);

  auto* images = app->GetImageFileManager();
  auto* frenchFiles = app->GetResourceFileDictionary(app.Language(kFrench));
  EXPECT_EQ(images->FindByName(u"b")->RenameFile(u"moved.png"), RES_E_INVALID_ARG);
  EXPECT_EQ(frenchFiles->FindByName(u"bell")->RenameFile(u"moved.wav"),
            RES_E_INVALID_ARG);
  EXPECT_EQ(app->GetLanguageManager()->RemoveLanguageById(kFrench), RES_E_INVALID_ARG);
  EXPECT_NE(app.Language(kFrench), nullptr);
  // A failing operation changes nothing; the batch goes on.
  EXPECT_EQ(images->RemoveByName(u"missing"), RES_E_RESOURCE_NOT_EXIST);
  EXPECT_EQ(images->RemoveByName(u"b"), 0);
  EXPECT_EQ(ProjectSnapshot(m_folder.Path()), m_before);
  ASSERT_EQ(batch.Commit(), 0);
  EXPECT_FALSE(rvtest::Exists(m_folder.Join("Resources/Images/b.png")));
  EXPECT_TRUE(rvtest::Exists(m_folder.Join("Resources/Images/a.png")));
  // Closed: operations run on their own again.
  EXPECT_EQ(images->FindByName(u"a")->RenameFile(u"moved.png"), 0);
}

// The imports of a batch open the images folder once and each copy lands in
// it; the commit then records them all.
TEST_F(BatchTest, ItsImportsOpenTheirFolderOnceAndEachLands) {
  App app(m_folder.ProjectPath());
  auto* images = app->GetImageFileManager();
  CrvResourceBatch batch(&*app);
  rvtest::FaultEnv env;
  NrvResource::IrvImageFile* picture = nullptr;
  for (const char* name : {"new1", "new2", "new3"}) {
    const std::string fileName = std::string(name) + ".png";
    ASSERT_EQ(images->ImportImage(NrvCore::Utf8ToUtf16(name), Source(fileName),
                                  NrvCore::Utf8ToUtf16(fileName), &picture),
              0);
    EXPECT_TRUE(rvtest::Exists(m_folder.Join("Resources/Images/" + fileName)));
  }
  EXPECT_EQ(env.Calls(rvtest::Call::kOpenFolder), 1);
  // Nor do the later ones look their source or the folders above up by
  // name: the copy finds the source, the held folder shows the folders.
  const int looked = env.Calls(rvtest::Call::kPathExists);
  ASSERT_EQ(images->ImportImage(u"new4", Source("new4.png"), u"new4.png", &picture), 0);
  EXPECT_EQ(env.Calls(rvtest::Call::kPathExists), looked);
  ASSERT_EQ(batch.Commit(), 0);
  App reopened(m_folder.ProjectPath());
  for (const char16_t* name : {u"new1", u"new2", u"new3", u"new4"}) {
    EXPECT_NE(reopened->GetImageFileManager()->FindByName(name), nullptr);
  }
}

// An import after the batch's first leaves its source to the copy to find;
// every source is still refused, or copied, as an import outside a batch
// treats it, and a refused one copies nothing and lets the batch go on.
TEST_F(BatchTest, ALaterImportTakesItsSourceAsASingleImportDoes) {
  const std::string missing = m_sources.Join("missing.png");
  const std::string folder = m_sources.Join("folder.png");
  rvtest::MakeFolder(folder);
  const std::string dangling = m_sources.Join("dangling.png");
  const std::string linked = m_sources.Join("linked.png");
  const bool links = rvtest::CanMakeLinks() && rvtest::MakeLink(missing, dangling) &&
                     rvtest::MakeLink(m_sources.Join("picture.png"), linked);
  Source("picture.png");
  struct Row {
    const char* what;
    std::string source;
    const char16_t* fileName;
    int32_t expected;
    bool isLink;
  };
  const Row rows[] = {
      {"missing", missing, u"n.png", RES_E_SOURCE_FILE_INVALID, false},
      // The source is looked for before the file name.
      {"missing, file name refused", missing, u"n.bmp", RES_E_SOURCE_FILE_INVALID, false},
      // Not numbered: the source is looked for before the copy.
      {"missing, file name taken", missing, u"a.png", RES_E_SOURCE_FILE_INVALID, false},
      {"a folder", folder, u"n.png", RES_E_FILE_COPY, false},
      {"a folder, file name taken", folder, u"a.png", RES_E_FILE_COPY, false},
      {"a link to nothing", dangling, u"n.png", RES_E_FILE_COPY, true},
      {"a link to a picture", linked, u"n.png", 0, true},
  };
  const std::string images = m_folder.Join("Resources/Images");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.isLink && !links) continue;
    const std::u16string source = NrvCore::Utf8ToUtf16(row.source);
    NrvResource::IrvImageFile* picture = nullptr;
    for (const bool inABatch : {false, true}) {
      SCOPED_TRACE(inABatch ? "in a batch" : "alone");
      App app(m_folder.ProjectPath());
      auto* catalogue = app->GetImageFileManager();
      CrvResourceBatch batch(inABatch ? &*app : nullptr);
      // The first import of the batch opens the folder and holds it.
      if (inABatch) {
        ASSERT_EQ(
            catalogue->ImportImage(u"first", Source("first.png"), u"first.png", &picture),
            0);
      }
      const ProjectSnapshot before(images);
      EXPECT_EQ(catalogue->ImportImage(u"n", source, row.fileName, &picture),
                row.expected);
      if (row.expected != 0) {
        const ProjectSnapshot after(images);
        EXPECT_EQ(after, before) << after.Difference(before);
        EXPECT_EQ(
            catalogue->ImportImage(u"next", Source("next.png"), u"next.png", &picture),
            0);
      }
    }
  }
}

TEST(BatchOpeningTest, NoProjectNoBatch) {
  CrvResourceApplication* app = new CrvResourceApplication(nullptr, nullptr);
  {
    CrvResourceBatch batch(app);
    EXPECT_FALSE(batch.IsOpen());
    EXPECT_EQ(batch.Commit(), RES_E_INVALID_ARG);
  }
  app->Release();
  CrvResourceBatch none(nullptr);
  EXPECT_FALSE(none.IsOpen());
}

}  // namespace
