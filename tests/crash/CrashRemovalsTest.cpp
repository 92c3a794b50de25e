// The removals of texts, languages and genius groups, each one commit of
// several files, and a batch of text removals and translations committed as
// one: ended at every durable step, failed at every one, and killed at
// random moments. The next application then sees the project as it was or
// as the removal makes it, and rvres check finds nothing wrong with it.
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "rvResource/Batch.h"
#include "rvResource/rvResource.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FolderApp.h"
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
constexpr int32_t kPolish = 4;

// What an operation returns when the project does not hold what it needs.
constexpr int32_t kMissing = 1000;

IrvLanguage* Language(CrvResourceApplication& app, int32_t id) {
  return app.GetLanguageManager()->FindLanguage(id);
}

NrvResource::IrvImageFileDictionary* FrenchPump(CrvResourceApplication& app) {
  IrvLanguage* french = Language(app, kFrench);
  return french == nullptr ? nullptr : app.GetGeniusImageDictionary(u"Pump", french);
}

// Opens the German string dictionary (the others stay unopened) and runs
// change on the string table.
int32_t OnStrings(CrvResourceApplication& app,
                  const std::function<int32_t(NrvResource::IrvStringManager&)>& change) {
  IrvLanguage* german = Language(app, kGerman);
  if (german == nullptr || app.GetStringDictionary(german) == nullptr) return kMissing;
  return change(*app.GetStringManager());
}

// One removal, as an application runs it: what it opens first, then the
// call. Runs in a child process: no GoogleTest assertions.
struct Operation {
  const char* name;
  std::function<int32_t(CrvResourceApplication&)> run;
};

// Names the operation in GoogleTest's messages.
void PrintTo(const Operation& operation, std::ostream* out) { *out << operation.name; }

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"RemoveString",
       [](CrvResourceApplication& app) {
         return OnStrings(app, [](NrvResource::IrvStringManager& strings) {
           return strings.RemoveString(u"Pump");
         });
       }},
      {"RemoveUnreferenced",
       [](CrvResourceApplication& app) {
         return OnStrings(app, [](NrvResource::IrvStringManager& strings) {
           strings.ResetReferenceCounts();
           CrvStringItem* item = nullptr;
           // Counted again: it is used.
           if (strings.AddString(u"Tank", 0, &item) != RES_E_RESOURCE_NAME_REPEAT) {
             return kMissing;
           }
           return strings.RemoveUnreferenced();
         });
       }},
      {"RemoveLanguage",
       [](CrvResourceApplication& app) {
         // Its strings and one genius dictionary are open; its pictures and
         // files are not.
         IrvLanguage* french = Language(app, kFrench);
         if (french == nullptr || app.GetStringDictionary(french) == nullptr ||
             FrenchPump(app) == nullptr) {
           return kMissing;
         }
         return app.GetLanguageManager()->RemoveLanguageById(kFrench);
       }},
      {"RemoveGenius",
       [](CrvResourceApplication& app) {
         if (FrenchPump(app) == nullptr) return kMissing;
         return app.RemoveGenius(u"Pump");
       }},
      {"GeniusRemoveByName",
       [](CrvResourceApplication& app) {
         auto* pump = FrenchPump(app);
         return pump == nullptr ? kMissing : pump->RemoveByName(u"motor");
       }},
      {"GeniusRemoveAll",
       [](CrvResourceApplication& app) {
         auto* pump = FrenchPump(app);
         return pump == nullptr ? kMissing : pump->RemoveAll();
       }},
      {"Batch",
       [](CrvResourceApplication& app) {
         return OnStrings(app, [&app](NrvResource::IrvStringManager& strings) {
           CrvResourceBatch batch(&app);
           auto* german = app.GetStringDictionary(Language(app, kGerman));
           NrvResource::CrvStringTranslateItem* item = nullptr;
           for (const int32_t result :
                {strings.RemoveString(u"Pump"),
                 german->SetTranslation(u"Valve", u"Ventil", &item), german->Save(),
                 strings.RemoveString(u"Tank"), strings.Save()}) {
             if (result != 0) return result;
           }
           return batch.Commit();
         });
       }},
      {"GeniusRemoveDictionary",
       [](CrvResourceApplication& app) {
         if (FrenchPump(app) == nullptr) return kMissing;
         return app.GetGeniusManager(u"Pump")->RemoveDictionary(Language(app, kFrench));
       }},
  };
  return operations;
}

// rvres check on a folder: its exit status and what it wrote.
std::pair<int, std::string> RunCheck(const std::string& folder) {
  const TempFolder output;
  const std::string outPath = output.Join("out");
  const std::string errPath = output.Join("err");
  const int status = rvtest::RunProgram(RVRES_PATH, {"check", folder}, outPath, errPath);
  std::string text;
  for (const std::string& path : {outPath, errPath}) {
    if (!rvtest::Exists(path)) return {-1, "rvres did not run"};
    const rvtest::Bytes bytes = rvtest::ReadBytes(path);
    text.append(bytes.begin(), bytes.end());
  }
  return {status, text};
}

// The named operation as a child runs it, on the project in folder.
int32_t RunOperationIn(const std::string& name, const std::string& folder) {
  for (const Operation& operation : Operations()) {
    if (name != operation.name) continue;
    App app(NrvCore::Utf8ToUtf16(folder + rvtest::kSeparator));
    return operation.run(*app);
  }
  return kMissing;
}

RVTEST_STEP_OPERATION(CrashRemoval) { return RunOperationIn(args.at(0), args.at(1)); }

RVTEST_CHILD_STEP(CrashRemovalToTheEnd) {
  return RunOperationIn(args.at(0), args.at(1)) == 0 ? 0 : 1;
}

// Three languages; the texts Pump, Valve and Tank translated in each; a
// picture and a file of their own for French; the genius Pump with the
// picture motor in every language and fan too in French, the genius Valve
// with seat in German. Saved, nothing open.
void BuildProject(const TempFolder& folder, const TempFolder& sources) {
  const auto source = [&](const std::string& name) {
    rvtest::WriteText(sources.Join(name), name);
    return sources.Join16(name);
  };
  App app(folder.ProjectPath());
  for (const auto& [name, id] : {std::pair<const char16_t*, int32_t>{u"de", kGerman},
                                 {u"fr", kFrench},
                                 {u"pl", kPolish}}) {
    IrvLanguage* language = nullptr;
    ASSERT_EQ(app->GetLanguageManager()->AddLanguage(name, id, &language), 0);
  }
  for (const char16_t* text : {u"Pump", u"Valve", u"Tank"}) {
    CrvStringItem* item = nullptr;
    ASSERT_EQ(app->GetStringManager()->AddString(text, 0, &item), 0);
  }
  NrvResource::IrvImageFile* picture = nullptr;
  for (int32_t id : {kGerman, kFrench, kPolish}) {
    IrvLanguage* language = Language(*app, id);
    auto* dictionary = app->GetStringDictionary(language);
    for (const char16_t* text : {u"Pump", u"Valve", u"Tank"}) {
      NrvResource::CrvStringTranslateItem* item = nullptr;
      const std::u16string translated =
          text + (u"-" + NrvCore::Utf8ToUtf16(std::to_string(id)));
      ASSERT_EQ(dictionary->SetTranslation(text, translated, &item), 0);
    }
    ASSERT_EQ(dictionary->Save(), 0);
    auto* genius = app->GetGeniusImageDictionary(u"Pump", language);
    ASSERT_EQ(genius->ImportImage(u"motor", source("motor.png"), u"motor.png", &picture),
              0);
    if (id == kFrench) {
      ASSERT_EQ(genius->ImportImage(u"fan", source("fan.png"), u"fan.png", &picture), 0);
    }
    ASSERT_EQ(genius->Save(), 0);
  }
  IrvLanguage* french = Language(*app, kFrench);
  auto* catalogue = app->GetImageFileManager();
  ASSERT_EQ(catalogue->ImportImage(u"logo", source("logo.png"), u"logo.png", &picture),
            0);
  ASSERT_EQ(catalogue->Save(), 0);
  NrvResource::IrvResourceFile* file = nullptr;
  auto* fileCatalogue = app->GetResourceFileManager();
  ASSERT_EQ(fileCatalogue->ImportFile(u"bell", RES_FILE_AUDIO, source("bell.wav"),
                                      u"bell.wav", &file),
            0);
  ASSERT_EQ(fileCatalogue->Save(), 0);
  auto* images = app->GetImageFileDictionary(french);
  ASSERT_EQ(images->ImportImage(u"logo", source("logo.png"), u"logo.png", &picture), 0);
  ASSERT_EQ(images->Save(), 0);
  auto* files = app->GetResourceFileDictionary(french);
  ASSERT_EQ(
      files->ImportFile(u"bell", RES_FILE_AUDIO, source("bell.wav"), u"bell.wav", &file),
      0);
  ASSERT_EQ(files->Save(), 0);
  auto* valve = app->GetGeniusImageDictionary(u"Valve", Language(*app, kGerman));
  ASSERT_EQ(valve->ImportImage(u"seat", source("seat.png"), u"seat.png", &picture), 0);
  ASSERT_EQ(valve->Save(), 0);
  ASSERT_EQ(app->GetLanguageManager()->Save(), 0);
  ASSERT_EQ(app->GetStringManager()->Save(), 0);
}

class CrashRemovalsTest : public ::testing::TestWithParam<Operation> {
 protected:
  void SetUp() override {
    BuildProject(m_template, m_sources);
    if (HasFatalFailure()) return;
    Restore();
    m_before = Reopened();
    ASSERT_EQ(m_before.Entries().count("rvResource.commit"), 0u);
    {
      App app(m_folder.ProjectPath());
      ASSERT_EQ(GetParam().run(*app), 0);
    }
    m_after = Reopened();
    ASSERT_NE(m_after, m_before);
    ASSERT_EQ(m_after.Entries().count("rvResource.commit"), 0u);
    ExpectChecked("after");
  }

  // The project folder, as the fixture left it.
  void Restore() {
    for (const auto& entry : fs::directory_iterator(m_folder.Path())) {
      fs::remove_all(entry.path());
    }
    rvtest::CopyTree(m_template.Path(), m_folder.Path());
  }

  rvtest::ChildArgs OperationArgs() const { return {GetParam().name, m_folder.Path()}; }

  // The project once a fresh application has opened it, which completes a
  // commit that a stopped process left.
  ProjectSnapshot Reopened() {
    {
      App app(m_folder.ProjectPath());
      NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
      app->GetStringManager();
      for (int32_t i = 0; i < languages->GetCount(); ++i) {
        app->GetStringDictionary(languages->GetAt(i));
        // The genius groups are read by a lookup, which makes nothing that
        // is missing.
        app->SetCurrentLanguage(languages->GetAt(i));
        for (const char16_t* genius : {u"Pump", u"Valve"}) {
          app->FindGeniusImageFile(genius, u"motor");
        }
      }
      app->SetCurrentLanguage(nullptr);
    }
    return ProjectSnapshot(m_folder.Path());
  }

  // rvres check finds nothing wrong with the project: what a stopped commit
  // left behind was completed or removed when the project was opened.
  void ExpectChecked(const std::string& when) {
    const auto [status, output] = RunCheck(m_folder.Path());
    EXPECT_EQ(status, 0) << when << ": rvres check says\n" << output;
  }

  // Whether now is the project after the removal; otherwise expects it to
  // be the project before.
  bool ExpectBeforeOrAfter(const ProjectSnapshot& now, const std::string& when) {
    if (now == m_after) return true;
    EXPECT_EQ(now, m_before) << when << ": neither before (" << now.Difference(m_before)
                             << ") nor after (" << now.Difference(m_after) << ")";
    return false;
  }

  TempFolder m_template;
  TempFolder m_sources;
  TempFolder m_folder;
  ProjectSnapshot m_before;
  ProjectSnapshot m_after;
};

TEST_P(CrashRemovalsTest, EndedAtAnyStepTheNextApplicationSeesBeforeOrAfter) {
  bool sawAfter = false;
  int steps = 0;
  rvtest::ForEachStep(
      rvtest::StepMode::kExit, [&] { Restore(); }, "CrashRemoval", OperationArgs(),
      [&](const rvtest::StepOutcome& outcome) {
        const std::string when = "ended at step " + std::to_string(outcome.step);
        const ProjectSnapshot now = Reopened();
        ExpectChecked(when);
        if (!outcome.reached) {
          steps = outcome.steps;
          EXPECT_EQ(outcome.result, 0) << outcome.exception;
          EXPECT_EQ(now, m_after) << now.Difference(m_after);
          return;
        }
        const bool isAfter = ExpectBeforeOrAfter(now, when);
        // Once a stop leaves the removal done, every later one does too.
        EXPECT_FALSE(sawAfter && !isAfter) << when;
        sawAfter = sawAfter || isAfter;
      });
  EXPECT_TRUE(sawAfter);
  std::cout << GetParam().name << ": " << steps << " durable steps\n";
}

TEST_P(CrashRemovalsTest, FailedAtAnyStepItChangesNothingOrCompletes) {
  int failed = 0;
  int completed = 0;
  rvtest::ForEachStep(
      rvtest::StepMode::kFail, [&] { Restore(); }, "CrashRemoval", OperationArgs(),
      [&](const rvtest::StepOutcome& outcome) {
        const std::string when = "failed at step " + std::to_string(outcome.step);
        ASSERT_TRUE(outcome.returned) << when;
        if (outcome.raised || outcome.result != 0) {
          ++failed;
          EXPECT_NE(outcome.result, kMissing) << when;
          // Nothing is left to complete: the project is as it was at once.
          const ProjectSnapshot now(m_folder.Path());
          EXPECT_EQ(now, m_before) << when << ": " << now.Difference(m_before);
          const ProjectSnapshot reopened = Reopened();
          EXPECT_EQ(reopened, m_before) << when << ": " << reopened.Difference(m_before);
        } else {
          ++completed;
          const ProjectSnapshot now = Reopened();
          EXPECT_EQ(now, m_after) << when << ": " << now.Difference(m_after);
        }
        ExpectChecked(when);
      },
      EIO);
  EXPECT_GT(failed, 0);
  EXPECT_GT(completed, 0);
}

TEST_P(CrashRemovalsTest, KilledAtARandomMomentTheNextApplicationSeesBeforeOrAfter) {
  // How long a whole run takes here, so that the kills fall inside one.
  const auto started = std::chrono::steady_clock::now();
  Restore();
  ASSERT_EQ(rvtest::RunChildStep("CrashRemovalToTheEnd", OperationArgs()), 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);

  std::mt19937 random(20261225);
  // The child's start and end take part of that span: the kills fall in
  // its first three quarters.
  std::uniform_int_distribution<long> delay(0, span.count() * 3 / 4);
  int killed = 0;
  for (int run = 0; run < 10; ++run) {
    const std::string when = "killed in run " + std::to_string(run);
    Restore();
    rvtest::ChildProcess child("CrashRemovalToTheEnd", OperationArgs());
    ASSERT_TRUE(child.Started());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    child.Kill();
    // One that finished first must have succeeded.
    if (const int status = child.Wait(); status != -1) {
      EXPECT_EQ(status, 0) << when;
    } else {
      ++killed;
    }
    const ProjectSnapshot now = Reopened();
    ExpectBeforeOrAfter(now, when);
    ExpectChecked(when);
  }
  std::cout << GetParam().name << ": " << killed << " of 10 runs killed\n";
}

INSTANTIATE_TEST_SUITE_P(Removals, CrashRemovalsTest, ::testing::ValuesIn(Operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
