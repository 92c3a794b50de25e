// The file operations reach the disk through the Env in force: a call that
// the Env fails is a failed operation, and nothing on disk changes.
#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "rvResource/FileOperHelper.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::Call;

// Each case runs twice, once with its Env call failing and once without, so the 0 of the first run
// comes from the fault and not from the arguments.
TEST(FileOperationsSeamTest, EachOperationFailsWhenItsCallFails) {
  rvtest::TempFolder folder;
  rvtest::WriteText(folder.Join("a.txt"), "a");
  // FileRemove and FileRename work on b.txt, so that a.txt stays in place as the source of the
  // other cases.
  rvtest::WriteText(folder.Join("b.txt"), "a");
  const std::u16string a = folder.Join16("a.txt");
  const std::u16string b = folder.Join16("b.txt");
  struct Case {
    const char* name;
    // The Env call that the operation has to go through.
    Call call;
    std::function<int32_t()> run;
  };
  const Case cases[] = {
      {"CreateDir", Call::kMakeDirectory,
       [&] { return CrvFileOperHelper::CreateDir(folder.Join16("new")); }},
      {"FileCompare", Call::kGetFileStatus,
       [&] { return CrvFileOperHelper::FileCompare(a, a); }},
      {"FileDirCheck", Call::kPathExists,
       [&] { return CrvFileOperHelper::FileDirCheck(a); }},
      {"FileDirCheck, pattern", Call::kMatchesAnyEntry,
       [&] { return CrvFileOperHelper::FileDirCheck(folder.Join16("*.txt")); }},
      {"FileCopy", Call::kCopyFileExclusive,
       [&] { return CrvFileOperHelper::FileCopy(a, folder.Join16("copy.txt")); }},
      {"FileRemove", Call::kRemoveFile, [&] { return CrvFileOperHelper::FileRemove(b); }},
      {"FileRename", Call::kRenameNoReplace,
       [&] { return CrvFileOperHelper::FileRename(b, folder.Join16("moved.txt")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The fault holds for this block alone; the second run comes after env is gone.
      rvtest::FaultEnv env;
      env.Fail(c.call, EIO);
      EXPECT_EQ(c.run(), 0);
      // One call shows that the operation did reach the Env and did not try again after the error.
      EXPECT_EQ(env.Calls(c.call), 1);
    }
    EXPECT_FALSE(rvtest::Exists(folder.Join("new")));
    EXPECT_FALSE(rvtest::Exists(folder.Join("copy.txt")));
    EXPECT_FALSE(rvtest::Exists(folder.Join("moved.txt")));
    EXPECT_TRUE(rvtest::Exists(folder.Join("b.txt")));
    // Without the fault the same operation succeeds.
    EXPECT_EQ(c.run(), 1);
    // A removal or rename that succeeded took b.txt away, and the next case expects it.
    rvtest::WriteText(folder.Join("b.txt"), "a");
    // Each case makes at most one of these. Removing a name that does not exist returns false
    // without throwing, so the list serves every case.
    for (const char* made : {"new", "copy.txt", "moved.txt"}) {
      std::filesystem::remove(folder.Join(made));
    }
  }
}

}  // namespace
