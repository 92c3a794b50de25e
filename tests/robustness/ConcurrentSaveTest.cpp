// Saves killed at each step, and several writers of one catalogue: after a
// kill the file is one whole version, and no writer's reported change is lost.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rvResource/TextConversion.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::Bytes;
using rvtest::Call;

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process; its exit status, or 128 + signal.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    int result = 121;
    try {
      result = body();
    } catch (...) {
      result = 122;
    }
    _exit(result);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

NrvCore::CrvCatalogueFile::Serializer Body(const Bytes& bytes) {
  return [&bytes](NrvCore::CrvArchive& ar) {
    for (const uint8_t byte : bytes) ar.WriteByte(byte);
  };
}

// ---- Killed at each step ------------------------------------------------------

TEST(ConcurrentSaveTest, AKillAtAnyStepLeavesAWholeVersionAndTheNextSaveCleansUp) {
  constexpr int kKilled = 42;
  struct Step {
    Call call;
    const char16_t* pathPart;
    int nth;
    bool newVersion;  // what the file holds after the kill
  };
  const Step steps[] = {
      {Call::kTryLock, u"", 1, false},        {Call::kCreate, u"", 1, false},
      {Call::kSetPermissions, u"", 1, false}, {Call::kWrite, u"", 1, false},
      {Call::kWrite, u"", 2, false},          {Call::kSync, u"", 1, false},
      {Call::kClose, u".rvsave-", 1, false},  {Call::kRename, u"", 1, false},
      {Call::kSyncFolder, u"", 1, true},
  };
  rvtest::TempFolder folder;
  const std::string path = folder.Join("cat.rvp");
  const std::u16string path16 = folder.Join16("cat.rvp");
  // Several blocks, so that the writer thread is the one to die.
  const Bytes oldBytes((5u << 20) / 2, 0x11);
  const Bytes newBytes((5u << 20) / 2 + 7, 0x22);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(rvtest::CallName(step.call)) + " #" +
                 std::to_string(step.nth));
    ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(path16, Body(oldBytes)), 0);
    const int result = InChild([&] {
      rvtest::FaultEnv env;
      env.ExitAt(step.call, kKilled, step.nth, step.pathPart);
      NrvCore::CrvCatalogueFile::Save(path16, Body(newBytes));
      return 0;
    });
    ASSERT_EQ(result, kKilled) << "the child was not stopped at the step";
    EXPECT_TRUE(rvtest::ReadBytes(path) == (step.newVersion ? newBytes : oldBytes));

    // Whatever the dead save left beside the file goes with the next save.
    const Bytes next(10, 0x33);
    ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(path16, Body(next)), 0);
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"cat.rvp"});
  }
}

// ---- Writers that race ---------------------------------------------------------

std::u16string Change(int writer, int round) {
  return NrvCore::Utf8ToUtf16("writer " + std::to_string(writer) + " change " +
                              std::to_string(round));
}

// Adds one text per round to the string table and saves it; when the save is
// refused, reloads and applies the change again. 0 when every change was
// saved; 1 when one never got through; 2 when a save raised.
int AddTextsRetrying(const std::u16string& projectPath, int writer, int rounds,
                     int start) {
  rvtest::ScopedApp app(projectPath);
  NrvResource::IrvStringManager* table = app->GetStringManager();
  if (table == nullptr) return 3;
  // Both writers begin together, so that their rounds interleave.
  char go = 0;
  if (read(start, &go, 1) != 1) return 6;
  for (int round = 0; round < rounds; ++round) {
    bool saved = false;
    for (int attempt = 0; attempt < 10000 && !saved; ++attempt) {
      CrvStringItem* item = nullptr;
      table->AddString(Change(writer, round), 0, &item);
      usleep(200);  // time for the other writer to save in between
      try {
        const int32_t rc = table->Save();
        if (rc == 0) {
          saved = true;
          break;
        }
        if (rc != RES_E_OPEN_FILE) return 4;
      } catch (const NrvCore::CrvArchiveException&) {
        return 2;
      }
      // Someone else saved first, or holds the file right now.
      while (table->Load() != 0) usleep(100);
    }
    if (!saved) return 1;
  }
  return 0;
}

TEST(ConcurrentSaveTest, TwoProcessesChangingOneCatalogueLoseNoReportedChange) {
  constexpr int kRounds = 40;
  rvtest::TempFolder folder;
  { rvtest::ScopedApp app(folder.ProjectPath()); }  // makes the empty table

  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      int result = 5;
      try {
        result = AddTextsRetrying(folder.ProjectPath(), writer, kRounds, start[0]);
      } catch (...) {
      }
      _exit(result);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  close(start[0]);
  const char go[2] = {1, 1};
  EXPECT_EQ(write(start[1], go, 2), 2);
  close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: a change never got through, 2: a save raised, other: setup";
  }

  rvtest::ScopedApp app(folder.ProjectPath());
  NrvResource::IrvStringManager* table = app->GetStringManager();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetCount(), 2 * kRounds);
  for (int writer = 0; writer < 2; ++writer) {
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_NE(table->FindString(Change(writer, round)), nullptr)
          << "writer " << writer << " round " << round;
    }
  }
}

TEST(ConcurrentSaveTest, ASaveOverAnotherApplicationsUpdateIsRefusedUntilReloaded) {
  rvtest::TempFolder folder;
  rvtest::ScopedApp mine(folder.ProjectPath());
  rvtest::ScopedApp theirs(folder.ProjectPath());
  NrvResource::IrvStringManager* myTable = mine->GetStringManager();
  NrvResource::IrvStringManager* theirTable = theirs->GetStringManager();
  ASSERT_TRUE(myTable != nullptr && theirTable != nullptr);
  CrvStringItem* item = nullptr;
  theirTable->AddString(u"theirs", 0, &item);
  ASSERT_EQ(theirTable->Save(), 0);
  const std::string path = folder.Join("Resources/string.rvp");
  const Bytes saved = rvtest::ReadBytes(path);

  myTable->AddString(u"mine", 0, &item);
  EXPECT_EQ(myTable->Save(), RES_E_OPEN_FILE);
  EXPECT_EQ(rvtest::ReadBytes(path), saved);

  ASSERT_EQ(myTable->Load(), 0);
  myTable->AddString(u"mine", 0, &item);
  ASSERT_EQ(myTable->Save(), 0);
  rvtest::ScopedApp reader(folder.ProjectPath());
  EXPECT_NE(reader->GetStringManager()->FindString(u"theirs"), nullptr);
  EXPECT_NE(reader->GetStringManager()->FindString(u"mine"), nullptr);
}

}  // namespace
