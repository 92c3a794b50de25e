// rvres in process: the retry of a command that lost a race to another
// writer, and how a project tells a lost race from another refused save.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "Errors.h"
#include "Project.h"
#include "ProjectLayout.h"
#include "Retry.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"

namespace rvtest {
namespace {

using std::chrono::milliseconds;

const char kLost[] =
    "rvres: text add: Resources/string.rvp was changed by another program since it was "
    "read; nothing was written";

struct Recorded {
  int attempts = 0;
  std::vector<milliseconds> pauses;
  std::ostringstream err;

  rvres::Pause Pauses() {
    return [this](milliseconds pause) { pauses.push_back(pause); };
  }
};

TEST(RvresRetryTest, ALostRaceStartsTheCommandAgainAfterAGrowingPause) {
  Recorded run;
  const int status = rvres::RunRetrying(
      [&run] {
        if (++run.attempts < 4) throw rvres::LostRace(rvres::layout::StringTable());
        return 7;
      },
      "text add", run.err, {}, run.Pauses());
  EXPECT_EQ(status, 7);
  EXPECT_EQ(run.attempts, 4);
  ASSERT_EQ(run.pauses.size(), 3u);
  EXPECT_LT(run.pauses[0], run.pauses[1]);
  EXPECT_LT(run.pauses[1], run.pauses[2]);
  const std::string again = std::string(kLost) + "; starting again\n";
  EXPECT_EQ(run.err.str(), again + again + again);
}

TEST(RvresRetryTest, TheCommandFailsOnceTheRetriesAreSpent) {
  Recorded run;
  rvres::RetryPolicy policy;
  policy.retries = 2;
  const int status = rvres::RunRetrying(
      [&run]() -> int {
        ++run.attempts;
        throw rvres::LostRace(rvres::layout::StringTable());
      },
      "text add", run.err, policy, run.Pauses());
  EXPECT_EQ(status, rvres::kExitFailed);
  EXPECT_EQ(run.attempts, 3);
  EXPECT_EQ(run.pauses.size(), 2u);
  const std::string err = run.err.str();
  EXPECT_NE(err.find(std::string(kLost) + "; gave up after 3 attempts\n"),
            std::string::npos)
      << err;
}

TEST(RvresRetryTest, OtherFailuresAreNotRetried) {
  Recorded run;
  EXPECT_THROW(rvres::RunRetrying(
                   [&run]() -> int {
                     ++run.attempts;
                     throw rvres::CommandError(RES_E_OPEN_FILE, "Resources/string.rvp");
                   },
                   "text add", run.err, {}, run.Pauses()),
               rvres::CommandError);
  EXPECT_EQ(run.attempts, 1);
  EXPECT_TRUE(run.pauses.empty());
  EXPECT_EQ(run.err.str(), "");
}

// Holds a file, as a save of another program does.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path) : m_held(path) {
    EXPECT_TRUE(m_held.Held());
  }

 private:
  rvtest::HeldFile m_held;
};

// A project with a string table read, and its table file.
class RvresRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_project = rvres::Project::OpenFolder(m_temp.Path());
    m_project->Strings();
  }

  // Replaces the table as another program's save does: a new file renamed
  // over it.
  void ReplaceTable() {
    const Bytes bytes = ReadBytes(Table());
    WriteBytes(m_temp.Join("other.rvp"), bytes);
    // Replaces the table, as std::rename does not on Windows.
    std::filesystem::rename(FsPath(m_temp.Join("other.rvp")), FsPath(Table()));
  }

  std::string Table() const { return m_temp.Join(rvres::layout::StringTable()); }

  TempFolder m_temp;
  std::unique_ptr<rvres::Project> m_project;
};

TEST_F(RvresRaceTest, ARefusedSaveOfAFileReplacedSinceItWasReadIsALostRace) {
  ReplaceTable();
  HeldLock lock(Table());
  try {
    m_project->Save([&] { return m_project->Strings().Save(); },
                    rvres::layout::StringTable());
    FAIL() << "the save was not refused";
  } catch (const rvres::LostRace& race) {
    EXPECT_STREQ(race.what(),
                 "Resources/string.rvp was changed by another program since it was "
                 "read; nothing was written");
  }
  // An operation refused for another file it touched tells the same.
  EXPECT_THROW(m_project->Require(RES_E_OPEN_FILE, "text \"Pump on\""), rvres::LostRace);
}

TEST_F(RvresRaceTest, ARefusedSaveOfAnUnchangedFileIsAPlainFailure) {
  // The project's own save changes the file; that is no race.
  m_project->Save([&] { return m_project->Strings().Save(); },
                  rvres::layout::StringTable());
  HeldLock lock(Table());
  EXPECT_THROW(m_project->Save([&] { return m_project->Strings().Save(); },
                               rvres::layout::StringTable()),
               rvres::CommandError);
  EXPECT_THROW(m_project->Require(RES_E_OPEN_FILE, "text \"Pump on\""),
               rvres::CommandError);
}

// A table of one text, "Pump on".
Bytes RivalTable() {
  return Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1),
                 ArchiveString(u"Pump on"), ArchiveInt32(1), Bytes{0}});
}

// A command undone by its failure puts back what it wrote and made, and
// leaves the table that a rival saved after the command began, even though
// the command read that version.
TEST_F(RvresRaceTest, AnUndoneCommandKeepsWhatARivalSaved) {
  m_project->Save([&] { return m_project->Languages().Save(); },
                  rvres::layout::LanguageList());
  const std::string list = m_temp.Join(rvres::layout::LanguageList());
  const Bytes listBefore = ReadBytes(list);
  auto project = rvres::Project::OpenFolder(m_temp.Path());
  try {
    const rvres::Project::Undoable undoable(*project);
    WriteBytes(m_temp.Join("other.rvp"), RivalTable());
    // Replaces the table, as std::rename does not on Windows.
    std::filesystem::rename(FsPath(m_temp.Join("other.rvp")), FsPath(Table()));
    project->Strings();
    NrvResource::IrvLanguage* added = nullptr;
    project->Apply(
        [&] { return project->Languages().AddLanguage(u"Deutsch", 2, &added); },
        "language 2");
    project->Save([&] { return project->Languages().Save(); },
                  rvres::layout::LanguageList());
    ASSERT_NE(ReadBytes(list), listBefore);
    throw std::runtime_error("a later step failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadBytes(list), listBefore);
  EXPECT_FALSE(Exists(m_temp.Join(rvres::layout::LanguageFolder(2))));
  EXPECT_EQ(ReadBytes(Table()), RivalTable());
}

// The files a rival's save or commit keeps while it runs are the rival's: an
// undone command neither puts back those the rival has finished with (a
// temporary renamed into place, an intent file whose commit is done) nor
// removes one the rival still needs.
TEST_F(RvresRaceTest, AnUndoneCommandLeavesARivalsSaveAndCommitFilesAlone) {
  const std::string renamed = m_temp.Join("Resources/.string.rvp.rvsave-0a1b.tmp");
  const std::string intent = m_temp.Join("rvResource.commit");
  const std::string started = m_temp.Join("Resources/.Images.rvp.rvcommit-2c3d.tmp");
  WriteText(renamed, "a rival's new table");
  WriteText(intent, "a rival's intent");
  auto project = rvres::Project::OpenFolder(m_temp.Path());
  try {
    const rvres::Project::Undoable undoable(*project);
    std::filesystem::remove(renamed);
    std::filesystem::remove(intent);
    WriteText(started, "a rival's new catalogue");
    throw std::runtime_error("a later step failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(Exists(renamed));
  EXPECT_FALSE(Exists(intent));
  EXPECT_TRUE(Exists(started));
}

}  // namespace
}  // namespace rvtest
