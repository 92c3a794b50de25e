// The renames and removals of the image and resource-file catalogues and of
// their language dictionaries, and a batch of them committed as one: each
// ended at every durable step it makes, failed at every one, and killed at
// random moments. The next application finds the project as it was or as
// the operation leaves it, and rvres check finds nothing wrong with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rvResource/Batch.h"
#include "rvResource/TextConversion.h"
#include "rvResource/host/Project.h"
#include "rvResource/rvResource.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StepRunner.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using NrvResource::IrvLanguage;

constexpr int32_t kGerman = 2;
constexpr int32_t kFrench = 3;
constexpr int32_t kPolish = 4;
const int32_t kLanguages[] = {kGerman, kFrench, kPolish};

// A project opened by an application of its own, released when it goes.
class OpenProject {
 public:
  explicit OpenProject(const std::u16string& folder)
      : m_project(std::make_unique<NrvCore::CrvFolderProject>(folder)),
        m_app(new CrvResourceApplication(m_project.get(), nullptr)) {}
  ~OpenProject() { m_app->Release(); }
  OpenProject(const OpenProject&) = delete;
  OpenProject& operator=(const OpenProject&) = delete;

  CrvResourceApplication& App() { return *m_app; }
  IrvLanguage* Language(int32_t id) {
    return m_app->GetLanguageManager()->FindLanguage(id);
  }

 private:
  std::unique_ptr<NrvCore::CrvFolderProject> m_project;
  CrvResourceApplication* m_app;
};

// The fixture every run starts from, made once with the library:
//   images     catalogue a, b; German a; French a, b; Polish b
//   files      catalogue a, b; German a; French a, b; Polish b
// so that "a" has translations in two languages and "b" in two others.
class Template {
 public:
  static const Template& Get() {
    static const Template made;
    return made;
  }
  const std::string& Path() const { return m_folder.Path(); }

 private:
  Template() {
    OpenProject open(m_folder.ProjectPath());
    CrvResourceApplication& app = open.App();
    for (const auto& [name, id] : {std::pair{u"de", kGerman}, std::pair{u"fr", kFrench},
                                   std::pair{u"pl", kPolish}}) {
      IrvLanguage* language = nullptr;
      Expect(app.GetLanguageManager()->AddLanguage(name, id, &language));
    }
    Expect(app.GetLanguageManager()->Save());
    const auto add = [&](int32_t id, const std::u16string& name) {
      const std::string stem =
          (id == 0 ? std::string("main") : "lang" + std::to_string(id)) + "_" +
          NrvCore::Utf16ToUtf8(name);
      const std::string image = m_sources.Join(stem + ".png");
      const std::string audio = m_sources.Join(stem + ".wav");
      rvtest::WriteText(image, "picture " + stem);
      rvtest::WriteText(audio, "sound " + stem);
      NrvResource::IrvImageFile* picture = nullptr;
      NrvResource::IrvResourceFile* sound = nullptr;
      NrvResource::IrvImageFileManager* images =
          id == 0 ? app.GetImageFileManager()
                  : app.GetImageFileDictionary(open.Language(id));
      NrvResource::IrvResourceFileManager* files =
          id == 0 ? app.GetResourceFileManager()
                  : app.GetResourceFileDictionary(open.Language(id));
      Expect(images->ImportImage(name, NrvCore::Utf8ToUtf16(image),
                                 NrvCore::Utf8ToUtf16(stem + ".png"), &picture));
      Expect(files->ImportFile(name, RES_FILE_AUDIO, NrvCore::Utf8ToUtf16(audio),
                               NrvCore::Utf8ToUtf16(stem + ".wav"), &sound));
    };
    add(0, u"a");
    add(0, u"b");
    add(kGerman, u"a");
    add(kFrench, u"a");
    add(kFrench, u"b");
    add(kPolish, u"b");
    Expect(app.GetImageFileManager()->Save());
    Expect(app.GetResourceFileManager()->Save());
    for (int32_t id : kLanguages) {
      Expect(app.GetImageFileDictionary(open.Language(id))->Save());
      Expect(app.GetResourceFileDictionary(open.Language(id))->Save());
    }
  }
  static void Expect(int32_t result) { EXPECT_EQ(result, 0); }

  rvtest::TempFolder m_sources;
  rvtest::TempFolder m_folder;
};

NrvResource::IrvImageFileManager* Images(OpenProject& open, int32_t id) {
  if (id == 0) return open.App().GetImageFileManager();
  return open.App().GetImageFileDictionary(open.Language(id));
}

NrvResource::IrvResourceFileManager* Files(OpenProject& open, int32_t id) {
  if (id == 0) return open.App().GetResourceFileManager();
  return open.App().GetResourceFileDictionary(open.Language(id));
}

// One operation, run on a freshly opened project.
struct Operation {
  const char* name;
  std::function<int32_t(OpenProject&)> run;
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"ImageRename", [](OpenProject& p) { return Images(p, 0)->Rename(u"a", u"c"); }},
      {"ImageRemoveByName",
       [](OpenProject& p) { return Images(p, 0)->RemoveByName(u"a"); }},
      {"ImageRemoveAll", [](OpenProject& p) { return Images(p, 0)->RemoveAll(); }},
      {"ImageDictionaryRemoveByName",
       [](OpenProject& p) { return Images(p, kFrench)->RemoveByName(u"a"); }},
      {"ImageDictionaryRemoveAll",
       [](OpenProject& p) { return Images(p, kFrench)->RemoveAll(); }},
      {"ImageRenameFile",
       [](OpenProject& p) {
         return Images(p, 0)->FindByName(u"a")->RenameFile(u"moved.png");
       }},
      {"ImageDictionaryRenameFile",
       [](OpenProject& p) {
         return Images(p, kFrench)->FindByName(u"a")->RenameFile(u"moved.png");
       }},
      {"FileRename", [](OpenProject& p) { return Files(p, 0)->Rename(u"a", u"c"); }},
      {"FileRemoveByName",
       [](OpenProject& p) { return Files(p, 0)->RemoveByName(u"a"); }},
      {"FileRemoveAll", [](OpenProject& p) { return Files(p, 0)->RemoveAll(); }},
      {"FileDictionaryRemoveByName",
       [](OpenProject& p) { return Files(p, kFrench)->RemoveByName(u"a"); }},
      {"FileRenameFile",
       [](OpenProject& p) {
         return Files(p, 0)->FindByName(u"a")->RenameFile(u"moved.wav");
       }},
      {"FileDictionaryRenameFile",
       [](OpenProject& p) {
         return Files(p, kFrench)->FindByName(u"a")->RenameFile(u"moved.wav");
       }},
      {"Batch",
       [](OpenProject& p) {
         // Removals and renames with their cascades, and a Save, in one commit.
         CrvResourceBatch batch(&p.App());
         for (const int32_t result :
              {Images(p, 0)->RemoveByName(u"a"), Images(p, kFrench)->RemoveByName(u"b"),
               Images(p, 0)->Rename(u"b", u"c"), Files(p, 0)->Rename(u"b", u"c"),
               Files(p, kPolish)->RemoveAll(), Files(p, 0)->RemoveByName(u"a"),
               Images(p, 0)->Save()}) {
           if (result != 0) return result;
         }
         return batch.Commit();
       }},
  };
  return operations;
}

// What rvres printed and how it ended.
struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun RunCheck(const std::string& folder) {
  ToolRun run;
  const rvtest::TempFolder output;
  const std::string outPath = output.Join("out");
  const std::string errPath = output.Join("err");
  run.status = rvtest::RunProgram(RVRES_PATH, {"check", folder}, outPath, errPath);
  if (rvtest::Exists(outPath) && rvtest::Exists(errPath)) {
    const rvtest::Bytes out = rvtest::ReadBytes(outPath);
    const rvtest::Bytes err = rvtest::ReadBytes(errPath);
    run.output.assign(out.begin(), out.end());
    run.output.append(err.begin(), err.end());
  }
  return run;
}

// The operation as a child runs it: a new application on the project in
// folder, one call of operation index.
int32_t RunOperationIn(size_t index, const std::string& folder) {
  OpenProject open(NrvCore::Utf8ToUtf16(folder + rvtest::kSeparator));
  return Operations()[index].run(open);
}

RVTEST_STEP_OPERATION(CrashFileOperation) {
  return RunOperationIn(std::stoul(args.at(0)), args.at(1));
}

RVTEST_CHILD_STEP(CrashFileOperationToTheEnd) {
  int32_t result = -1;
  try {
    result = RunOperationIn(std::stoul(args.at(0)), args.at(1));
  } catch (...) {
  }
  return result == 0 ? 0 : 1;
}

class CrashFileOperationsTest : public ::testing::TestWithParam<size_t> {
 protected:
  const Operation& Op() const { return Operations()[GetParam()]; }

  // The fixture, afresh in the work folder.
  void Build() {
    for (const auto& entry : fs::directory_iterator(m_work.Path())) {
      fs::remove_all(entry.path());
    }
    rvtest::CopyTree(Template::Get().Path(), m_work.Path());
  }

  // The operation as the child runs it: a new application, one call.
  int32_t RunOperation() { return RunOperationIn(GetParam(), m_work.Path()); }
  rvtest::ChildArgs OperationArgs() const {
    return {std::to_string(GetParam()), m_work.Path()};
  }

  // A new application opens every catalogue and dictionary of both kinds,
  // which completes whatever commit a stopped process left.
  rvtest::ProjectSnapshot Reopened() {
    try {
      OpenProject open(m_work.ProjectPath());
      for (int32_t id : {0, kGerman, kFrench, kPolish}) {
        EXPECT_NE(Images(open, id), nullptr);
        EXPECT_NE(Files(open, id), nullptr);
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "opening the project raised: " << e.what();
    }
    return rvtest::ProjectSnapshot(m_work.Path());
  }

  void ExpectCheckFindsNothing() {
    const ToolRun run = RunCheck(m_work.Path());
    EXPECT_EQ(run.status, 0) << run.output;
  }

  bool IntentRecorded() const {
    return fs::exists(fs::path(m_work.Path()) / "rvResource.commit");
  }

  void TakeBeforeAndAfter() {
    Build();
    m_before = rvtest::ProjectSnapshot(m_work.Path());
    ASSERT_EQ(RunOperation(), 0);
    m_after = Reopened();
    ASSERT_NE(m_before, m_after);
    ASSERT_EQ(m_after.Entries().count("rvResource.commit"), 0u);
    ExpectCheckFindsNothing();
  }

  enum class Seen { kBefore, kAfter, kNeither };
  // The checks after a run that was stopped from outside: the next
  // application sees before or after, never before again once after was
  // seen or the intent was on disk, and the tool agrees. Returns what the
  // next application saw.
  Seen CheckStopped(const std::string& what, bool* sawAfter) {
    SCOPED_TRACE(what);
    const bool intent = IntentRecorded();
    const rvtest::ProjectSnapshot now = Reopened();
    Seen seen = Seen::kNeither;
    if (now == m_after) {
      seen = Seen::kAfter;
      *sawAfter = true;
    } else if (now == m_before) {
      seen = Seen::kBefore;
      EXPECT_FALSE(*sawAfter) << "before again after the operation was seen done";
      EXPECT_FALSE(intent) << "before although the intent was recorded";
    } else {
      ADD_FAILURE() << "neither before (" << now.Difference(m_before) << ") nor after ("
                    << now.Difference(m_after) << ")";
    }
    ExpectCheckFindsNothing();
    return seen;
  }

  rvtest::TempFolder m_work;
  rvtest::ProjectSnapshot m_before;
  rvtest::ProjectSnapshot m_after;
};

TEST_P(CrashFileOperationsTest, EndedAtEveryStep) {
  TakeBeforeAndAfter();
  if (HasFatalFailure()) return;
  bool sawAfter = false;
  int steps = 0;
  rvtest::ForEachStep(
      rvtest::StepMode::kExit, [&] { Build(); }, "CrashFileOperation", OperationArgs(),
      [&](const rvtest::StepOutcome& outcome) {
        steps = outcome.steps > 0 ? outcome.steps : steps;
        if (!outcome.reached) {
          EXPECT_EQ(outcome.result, 0) << outcome.exception;
          EXPECT_FALSE(outcome.raised) << outcome.exception;
        }
        CheckStopped("ended at step " + std::to_string(outcome.step), &sawAfter);
      });
  EXPECT_TRUE(sawAfter);
  RecordProperty("durable_steps", steps);
  std::printf("%s: %d durable steps\n", Op().name, steps);
}

TEST_P(CrashFileOperationsTest, FailedAtEveryStep) {
  TakeBeforeAndAfter();
  if (HasFatalFailure()) return;
  int failed = 0;
  int completed = 0;
  rvtest::ForEachStep(
      rvtest::StepMode::kFail, [&] { Build(); }, "CrashFileOperation", OperationArgs(),
      [&](const rvtest::StepOutcome& outcome) {
        SCOPED_TRACE("failed at step " + std::to_string(outcome.step));
        ASSERT_TRUE(outcome.returned);
        if (outcome.raised || outcome.result != 0) {
          ++failed;
          // Nothing to complete: the project is as it was at once.
          const rvtest::ProjectSnapshot now(m_work.Path());
          EXPECT_EQ(now, m_before) << now.Difference(m_before);
          const rvtest::ProjectSnapshot reopened = Reopened();
          EXPECT_EQ(reopened, m_before) << reopened.Difference(m_before);
        } else {
          ++completed;
          const rvtest::ProjectSnapshot reopened = Reopened();
          EXPECT_EQ(reopened, m_after) << reopened.Difference(m_after);
        }
        ExpectCheckFindsNothing();
      },
      EIO);
  EXPECT_GT(failed, 0);
  EXPECT_GT(completed, 0);
}

TEST_P(CrashFileOperationsTest, KilledAtRandomMoments) {
  TakeBeforeAndAfter();
  if (HasFatalFailure()) return;
  // How long one run takes, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  Build();
  ASSERT_EQ(RunOperation(), 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 random(20261225u + static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<long> delay(0, std::max<long>(took, 100));
  bool sawAfter = false;
  int tally[3] = {0, 0, 0};
  for (int run = 0; run < 10; ++run) {
    Build();
    const long micros = delay(random);
    rvtest::ChildProcess child("CrashFileOperationToTheEnd", OperationArgs());
    ASSERT_TRUE(child.Started());
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
    child.Kill();
    // -1: killed; otherwise it had ended by itself.
    if (const int status = child.Wait(); status != -1) {
      EXPECT_EQ(status, 0);
    }
    // A kill is no step of the operation: later runs may be killed earlier.
    sawAfter = false;
    const Seen seen =
        CheckStopped("killed after " + std::to_string(micros) + " us", &sawAfter);
    ++tally[static_cast<int>(seen)];
  }
  std::printf("%s: %d kills before, %d after (one run: %ld us)\n", Op().name, tally[0],
              tally[1], static_cast<long>(took));
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashFileOperationsTest,
                         ::testing::Range<size_t>(0, Operations().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(Operations()[info.param].name);
                         });

}  // namespace
