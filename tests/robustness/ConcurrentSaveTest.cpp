// Saves killed at each step, and several writers of one catalogue: after a
// kill the file is one whole version, and no writer's reported change is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rvResource/TextConversion.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::Bytes;
using rvtest::Call;

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rvtest::FsPath(folder))) {
    names.push_back(rvtest::Utf8Path(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

NrvCore::CrvCatalogueFile::Serializer Body(const Bytes& bytes) {
  return [&bytes](NrvCore::CrvArchive& ar) {
    for (const uint8_t byte : bytes) ar.WriteByte(byte);
  };
}

// ---- Killed at each step ------------------------------------------------------

constexpr int kKilled = 42;

struct Step {
  Call call;
  const char16_t* pathPart;
  int nth;
  bool newVersion;  // what the file holds after the kill
};

const std::vector<Step>& KillSteps() {
  static const std::vector<Step> steps = {
      {Call::kTryLock, u"", 1, false},        {Call::kCreate, u"", 1, false},
      {Call::kSetPermissions, u"", 1, false}, {Call::kWrite, u"", 1, false},
      {Call::kWrite, u"", 2, false},          {Call::kSync, u"", 1, false},
      {Call::kClose, u".rvsave-", 1, false},  {Call::kRename, u"", 1, false},
      {Call::kSyncFolder, u"", 1, true},
  };
  return steps;
}

// Several blocks, so that the writer thread is the one to die.
const Bytes& OldBytes() {
  static const Bytes bytes((5u << 20) / 2, 0x11);
  return bytes;
}
const Bytes& NewBytes() {
  static const Bytes bytes((5u << 20) / 2 + 7, 0x22);
  return bytes;
}

// Saves the new version of the file args[1], ended at kill step args[0];
// 0 when the save never came to that step.
RVTEST_CHILD_STEP(SaveEndedAtStep) {
  const Step& step = KillSteps().at(std::stoul(args.at(0)));
  rvtest::FaultEnv env;
  env.ExitAt(step.call, kKilled, step.nth, step.pathPart);
  NrvCore::CrvCatalogueFile::Save(NrvCore::Utf8ToUtf16(args.at(1)), Body(NewBytes()));
  return 0;
}

TEST(ConcurrentSaveTest, AKillAtAnyStepLeavesAWholeVersionAndTheNextSaveCleansUp) {
  int reached = 0;
  rvtest::TempFolder folder;
  const std::string path = folder.Join("cat.rvp");
  const std::u16string path16 = folder.Join16("cat.rvp");
  for (size_t i = 0; i < KillSteps().size(); ++i) {
    const Step& step = KillSteps()[i];
    SCOPED_TRACE(std::string(rvtest::CallName(step.call)) + " #" +
                 std::to_string(step.nth));
    ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(path16, Body(OldBytes())), 0);
    const int result = rvtest::RunChildStep("SaveEndedAtStep", {std::to_string(i), path});
#ifdef _WIN32
    // The Win32 save makes no call of some kinds (permissions, folder sync).
    if (result == 0) continue;
#endif
    ASSERT_EQ(result, kKilled) << "the child was not stopped at the step";
    ++reached;
    EXPECT_TRUE(rvtest::ReadBytes(path) == (step.newVersion ? NewBytes() : OldBytes()));

    // Whatever the dead save left beside the file goes with the next save.
    const Bytes next(10, 0x33);
    ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(path16, Body(next)), 0);
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"cat.rvp"});
  }
  EXPECT_GE(reached, 5);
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
                     const std::string& start) {
  rvtest::ScopedApp app(projectPath);
  NrvResource::IrvStringManager* table = app->GetStringManager();
  if (table == nullptr) return 3;
  // Both writers begin together, so that their rounds interleave.
  for (int wait = 0; !rvtest::Exists(start); ++wait) {
    if (wait == 60000) return 6;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int round = 0; round < rounds; ++round) {
    bool saved = false;
    for (int attempt = 0; attempt < 10000 && !saved; ++attempt) {
      CrvStringItem* item = nullptr;
      table->AddString(Change(writer, round), 0, &item);
      // Time for the other writer to save in between.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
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
      while (table->Load() != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!saved) return 1;
  }
  return 0;
}

// args: the project folder, the writer, the rounds and the start file.
RVTEST_CHILD_STEP(AddTextsRetrying) {
  return AddTextsRetrying(NrvCore::Utf8ToUtf16(args.at(0)), std::stoi(args.at(1)),
                          std::stoi(args.at(2)), args.at(3));
}

TEST(ConcurrentSaveTest, TwoProcessesChangingOneCatalogueLoseNoReportedChange) {
  constexpr int kRounds = 40;
  rvtest::TempFolder folder;
  { rvtest::ScopedApp app(folder.ProjectPath()); }  // makes the empty table

  // Both start once the file start is there.
  rvtest::TempFolder signals;
  const std::string start = signals.Join("start");
  std::vector<std::unique_ptr<rvtest::ChildProcess>> children;
  for (int writer = 0; writer < 2; ++writer) {
    children.push_back(std::make_unique<rvtest::ChildProcess>(
        "AddTextsRetrying",
        rvtest::ChildArgs{NrvCore::Utf16ToUtf8(folder.ProjectPath()),
                          std::to_string(writer), std::to_string(kRounds), start}));
    ASSERT_TRUE(children.back()->Started());
  }
  rvtest::WriteText(start, "go");
  for (const auto& child : children) {
    EXPECT_EQ(child->Wait(), 0)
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
