/*
 * Runs the static file operations of CrvFileOperHelper on real files and checks both the returned
 * 1 or 0 and what is then on disk. Each test builds its files in the temporary folder of its own
 * fixture, through helpers that take paths relative to that folder, so no test depends on another.
 * Refused calls are followed by a look at the files they could have harmed. Mode bits, links,
 * pipes and exact times are checked on POSIX systems only, where lstat reads them back.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <string>

#include "rvResource/FileOperHelper.h"
#include "tests/support/TestFiles.h"

namespace {

using Helper = CrvFileOperHelper;
using rvtest::Bytes;

#ifndef _WIN32
// Uses lstat, so a link is described itself and not its target. A function that returns a value
// cannot use ASSERT_EQ: on failure the test goes on with a zeroed result.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file's
// 0100444 becomes 0444.
mode_t ModeOf(const std::string& path) { return StatOf(path).st_mode & 07777; }

// Sets the access time to the same value, as utimensat takes both. Call it after the file is
// written, since writing moves the modification time.
void SetModificationTime(const std::string& path, time_t seconds, long nanoseconds) {
  const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
#endif

// Sets the permission bits (on Windows: the read-only attribute, set when no
// write bit is).
void SetMode(const std::string& path, unsigned mode) {
  // Replaces the whole mode and does not add to it, so 0444 also takes the write bits away.
  std::filesystem::permissions(rvtest::FsPath(path), std::filesystem::perms(mode));
}

// GoogleTest makes a new fixture object for each test, and with it a new folder.
class FileOperationsTest : public ::testing::Test {
 protected:
  std::string At(const std::string& relative) const { return m_folder.Join(relative); }
  std::u16string At16(const std::string& relative) const {
    return m_folder.Join16(relative);
  }
  void Write(const std::string& relative, const std::string& text) const {
    rvtest::WriteText(At(relative), text);
  }
  // Built from the byte range, so zero bytes inside the data do not end the text early.
  std::string Read(const std::string& relative) const {
    const Bytes bytes = rvtest::ReadBytes(At(relative));
    return std::string(bytes.begin(), bytes.end());
  }

  rvtest::TempFolder m_folder;
};

TEST_F(FileOperationsTest, CreateDirMakesExactlyOneFolder) {
  EXPECT_EQ(Helper::CreateDir(At16("Grüße")), 1);
  EXPECT_TRUE(rvtest::IsDirectory(At("Grüße")));
  EXPECT_EQ(Helper::CreateDir(At16("Grüße")), 0);
  // The parent does not exist either, and it must not be made on the way.
  EXPECT_EQ(Helper::CreateDir(At16("missing/child")), 0);
  EXPECT_FALSE(rvtest::Exists(At("missing")));
  Write("file", "x");
  EXPECT_EQ(Helper::CreateDir(At16("file")), 0);
  EXPECT_EQ(Read("file"), "x");
}

TEST_F(FileOperationsTest, PathsThatNoSystemCallTakesAreRefused) {
  // Cut at the U+0000, this path would name the folder "a".
  const std::u16string withNul = At16("a") + u'\0' + u"b";
  EXPECT_EQ(Helper::CreateDir(withNul), 0);
  EXPECT_FALSE(rvtest::Exists(At("a")));
  // With a file named "a" in place, a path cut at the U+0000 would be found by the check and
  // deleted by the removal.
  Write("a", "x");
  EXPECT_EQ(Helper::FileDirCheck(withNul), 0);
  EXPECT_EQ(Helper::FileRemove(withNul), 0);
  EXPECT_EQ(Helper::FileCopy(At16("a"), withNul), 0);
  EXPECT_EQ(Helper::FileRename(At16("a"), withNul), 0);
  EXPECT_EQ(Read("a"), "x");
  EXPECT_EQ(Helper::FileDirCheck(u""), 0);
  EXPECT_EQ(Helper::CreateDir(u""), 0);
}

TEST_F(FileOperationsTest, FileDirCheckFindsFilesFoldersAndLinks) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  Write("file.txt", "x");
  rvtest::MakeFolder(At("folder"));
  // The link's target does not exist, so a check that followed links would answer 0.
  ASSERT_EQ(symlink("nowhere", At("dangling").c_str()), 0);
  EXPECT_EQ(Helper::FileDirCheck(At16("file.txt")), 1);
  EXPECT_EQ(Helper::FileDirCheck(At16("folder")), 1);
  EXPECT_EQ(Helper::FileDirCheck(At16("dangling")), 1);  // the entry exists
  EXPECT_EQ(Helper::FileDirCheck(At16("missing")), 0);
  EXPECT_EQ(Helper::FileDirCheck(At16("missing/file.txt")), 0);
#endif
}

TEST_F(FileOperationsTest, FileDirCheckMatchesWildcardsInTheLastComponent) {
  // Case counts where the file system's names do: not on Windows.
#ifdef _WIN32
  constexpr int32_t kCaseCounts = 1;
#else
  constexpr int32_t kCaseCounts = 0;
#endif
  rvtest::MakeFolder(At("pics"));
  Write("pics/a.png", "x");
  Write("pics/ä.bmp", "x");
  Write("pics/x1.gif", "x");
  rvtest::MakeFolder(At("empty"));
  rvtest::MakeFolder(At("hidden"));
  // A name with a leading dot is the only entry here: "*" has to match it, unlike in a shell.
  Write("hidden/.keep", "x");
  const struct {
    const char* pattern;
    int32_t expected;
  } cases[] = {
      {"pics/*", 1},        {"pics/*.png", 1},
      {"pics/*.jpg", 0},    {"pics/?.png", 1},
      {"pics/??.png", 0},   {"pics/?.bmp", 1},  // one unit, not one byte
      {"pics/*.*", 1},      {"pics/a*g", 1},
      {"pics/*1.gif", 1},   {"pics/x?.gif", 1},
      {"pics/x[1].gif", 0}, {"pics/*A.png", kCaseCounts},
      {"empty/*", 0},       {"hidden/*", 1},
      {"missing/*", 0},     {"*", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::FileDirCheck(At16(c.pattern)), c.expected) << c.pattern;
  }
}

TEST_F(FileOperationsTest, FileDirCheckTakesOtherCharactersLiterally) {
#ifdef _WIN32
  GTEST_SKIP() << "file names with '*' or '\\' cannot exist on Windows";
#else
  // "[", "\\" and wildcards above the last component are plain characters.
  rvtest::MakeFolder(At("dir"));
  // Read as a set, "a[1]*" would match this name; read literally, it matches only once a[1].png
  // exists.
  Write("dir/a1.png", "x");
  EXPECT_EQ(Helper::FileDirCheck(At16("dir/a[1]*")), 0);
  Write("dir/a[1].png", "x");
  EXPECT_EQ(Helper::FileDirCheck(At16("dir/a[1]*")), 1);
  Write("dir/b\\c", "x");
  // If the backslash escaped the star, this would look for a name with a real star and miss b\c.
  EXPECT_EQ(Helper::FileDirCheck(At16("dir/b\\*")), 1);
  EXPECT_EQ(Helper::FileDirCheck(At16("di?/a1.png")), 0);
  rvtest::MakeFolder(At("d*"));
  Write("d*/f", "x");
  EXPECT_EQ(Helper::FileDirCheck(At16("d*/f")), 1);
  // The folder dir does hold a1.png, so a wildcard taken in the folder part would find it and give
  // 1.
  EXPECT_EQ(Helper::FileDirCheck(At16("d*/a1.png")), 0);
#endif
}

TEST_F(FileOperationsTest, FileCompareLooksAtSizeAndModificationSecond) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: nanosecond write times set with utimensat";
#else
  // a and b have five bytes each and differ in content; c has four, with the same time as a.
  Write("a", "12345");
  Write("b", "abcde");
  Write("c", "1234");
  SetModificationTime(At("a"), 1'600'000'000, 100);
  SetModificationTime(At("b"), 1'600'000'000, 999'999'999);
  SetModificationTime(At("c"), 1'600'000'000, 100);
  EXPECT_EQ(Helper::FileCompare(At16("a"), At16("a")), 1);
  EXPECT_EQ(Helper::FileCompare(At16("a"), At16("b")), 1);  // contents never read
  EXPECT_EQ(Helper::FileCompare(At16("a"), At16("c")), 0);
  // One nanosecond later than before, but in the next second: 999,999,899 ns apart within one
  // second counted as equal, this does not.
  SetModificationTime(At("b"), 1'600'000'001, 0);
  EXPECT_EQ(Helper::FileCompare(At16("a"), At16("b")), 0);
  EXPECT_EQ(Helper::FileCompare(At16("a"), At16("missing")), 0);
  EXPECT_EQ(Helper::FileCompare(At16("missing"), At16("a")), 0);
#endif
}

TEST_F(FileOperationsTest, FileCopyKeepsDataTimeAndMode) {
#ifdef _WIN32
  GTEST_SKIP()
      << "POSIX only: mode bits and nanosecond times (the Windows copy has its own test)";
#else
  // The term i / 1000 shifts the pattern, which would otherwise repeat every 256 bytes: byte 0 is
  // 0 and byte 1024 is 1, so a block copied to the wrong place shows.
  std::string data(300 * 1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 1000);
  Write("source", data);
  SetModificationTime(At("source"), 1'500'000'000, 123'456'789);
  // The mode comes last, because a read-only file could not be opened for writing before.
  ASSERT_EQ(chmod(At("source").c_str(), 0444), 0);

  EXPECT_EQ(Helper::FileCopy(At16("source"), At16("copy")), 1);
  EXPECT_EQ(Read("copy"), data);
  EXPECT_EQ(ModeOf(At("copy")), 0444u);
  const struct stat copied = StatOf(At("copy"));
  EXPECT_EQ(copied.st_mtim.tv_sec, 1'500'000'000);
  EXPECT_EQ(copied.st_mtim.tv_nsec, 123'456'789);
  // Follows from the kept time: with equal sizes, the copy counts as the same file.
  EXPECT_EQ(Helper::FileCompare(At16("source"), At16("copy")), 1);

  Write("empty", "");
  ASSERT_EQ(chmod(At("empty").c_str(), 0751), 0);
  EXPECT_EQ(Helper::FileCopy(At16("empty"), At16("empty copy")), 1);
  EXPECT_EQ(Read("empty copy"), "");
  EXPECT_EQ(ModeOf(At("empty copy")), 0751u);
#endif
}

// Small files are copied through one buffer, larger ones by the kernel: the
// sizes on either side of the switch keep every byte.
TEST_F(FileOperationsTest, FileCopyKeepsEveryByteOnEitherSideOfTheSmallFileWay) {
  for (const size_t size :
       {size_t{1}, size_t{2048}, size_t{64 * 1024}, size_t{64 * 1024 + 1}}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    // Byte 0 is 0 and byte 256 is 1, so this pattern does not simply repeat every 256 bytes
    // either.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 13 + i / 251);
    const std::string name = "sized" + std::to_string(size);
    // The size in the name gives each round a new target, as FileCopy refuses one that exists.
    Write(name, data);
    EXPECT_EQ(Helper::FileCopy(At16(name), At16(name + " copy")), 1);
    EXPECT_EQ(Read(name + " copy"), data);
  }
}

TEST_F(FileOperationsTest, FileCopyNeverOverwritesOrCopiesWhatIsNoFile) {
  Write("source", "new");
  Write("target", "old");
  EXPECT_EQ(Helper::FileCopy(At16("source"), At16("target")), 0);
  EXPECT_EQ(Read("target"), "old");
  // The source is its own existing target here, and must not be emptied.
  EXPECT_EQ(Helper::FileCopy(At16("source"), At16("source")), 0);
  EXPECT_EQ(Read("source"), "new");

  EXPECT_EQ(Helper::FileCopy(At16("missing"), At16("t1")), 0);
  EXPECT_FALSE(rvtest::Exists(At("t1")));
  rvtest::MakeFolder(At("folder"));
  EXPECT_EQ(Helper::FileCopy(At16("folder"), At16("t2")), 0);
  EXPECT_FALSE(rvtest::Exists(At("t2")));
#ifndef _WIN32
  // Opening a pipe for reading normally waits for a writer, and there is none here.
  ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
  EXPECT_EQ(Helper::FileCopy(At16("fifo"), At16("t3")), 0);  // must not hang
  EXPECT_FALSE(rvtest::Exists(At("t3")));
#endif
  EXPECT_EQ(Helper::FileCopy(At16("source"), At16("missing/t4")), 0);
}

// A copy that fails part way leaves no partial target behind. The file size
// limit makes the writes fail after the first bytes.
TEST_F(FileOperationsTest, FileCopyRemovesAPartialTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a per-process file size limit (RLIMIT_FSIZE) makes the "
                  "copy fail part-way";
#else
  Write("source", std::string(64 * 1024, 'x'));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it leaves the
  // write to fail with an error that FileCopy can handle.
  void (*savedHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered to 1000 bytes, far below the 65536 of the source. The hard
  // limit stays, so that the old value can be set again without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t result = Helper::FileCopy(At16("source"), At16("target"));
  // The limit holds for the whole process, so it is lifted before the result is checked and
  // anything else is written.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  signal(SIGXFSZ, savedHandler);

  EXPECT_EQ(result, 0);
  EXPECT_FALSE(rvtest::Exists(At("target")));
#endif
}

TEST_F(FileOperationsTest, FileRemoveDeletesFilesOnly) {
  Write("plain", "x");
  Write("read-only", "x");
  // On POSIX the folder's permissions decide about a removal; on Windows the read-only attribute
  // of the file itself stands in the way.
  SetMode(At("read-only"), 0444);
  rvtest::MakeFolder(At("folder"));

  EXPECT_EQ(Helper::FileRemove(At16("plain")), 1);
  EXPECT_FALSE(rvtest::Exists(At("plain")));
  EXPECT_EQ(Helper::FileRemove(At16("read-only")), 1);
  EXPECT_FALSE(rvtest::Exists(At("read-only")));
  EXPECT_EQ(Helper::FileRemove(At16("folder")), 0);
  EXPECT_TRUE(rvtest::IsDirectory(At("folder")));
  EXPECT_EQ(Helper::FileRemove(At16("missing")), 0);
}

TEST_F(FileOperationsTest, FileRemoveOfALinkLeavesItsTargetAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  Write("target", "x");
  ASSERT_EQ(chmod(At("target").c_str(), 0444), 0);
  // The relative target is looked up from the link's own folder.
  ASSERT_EQ(symlink("target", At("link").c_str()), 0);
  EXPECT_EQ(Helper::FileRemove(At16("link")), 1);
  EXPECT_FALSE(rvtest::Exists(At("link")));
  // chmod follows links, so making the link writable before its removal would have changed this
  // mode.
  EXPECT_EQ(ModeOf(At("target")), 0444u);
#endif
}

TEST_F(FileOperationsTest, FileRenameMovesFilesAndFolders) {
  Write("old", "data");
  rvtest::MakeFolder(At("into"));
  EXPECT_EQ(Helper::FileRename(At16("old"), At16("into/new")), 1);
  EXPECT_FALSE(rvtest::Exists(At("old")));
  EXPECT_EQ(Read("into/new"), "data");

  // The folder moves with its content, the file renamed into it above.
  EXPECT_EQ(Helper::FileRename(At16("into"), At16("moved")), 1);
  EXPECT_EQ(Read("moved/new"), "data");

  Write("locked", "x");
  SetMode(At("locked"), 0444);
  EXPECT_EQ(Helper::FileRename(At16("locked"), At16("unlocked")), 1);
#ifdef _WIN32
  EXPECT_NE(std::filesystem::status(rvtest::FsPath(At("unlocked"))).permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
#else
  // The owner's write bit is added to the mode: 0444 | 0200 is 0644.
  EXPECT_EQ(ModeOf(At("unlocked")), 0644u);
#endif

  EXPECT_EQ(Helper::FileRename(At16("missing"), At16("other")), 0);
  EXPECT_FALSE(rvtest::Exists(At("other")));
  // The target's folder does not exist and is not made; the file stays under its old name.
  EXPECT_EQ(Helper::FileRename(At16("unlocked"), At16("missing/unlocked")), 0);
  EXPECT_EQ(Read("unlocked"), "x");
}

TEST_F(FileOperationsTest, FileRenameNeverReplacesButKeepsTheWriteBit) {
  Write("old", "old data");
  Write("taken", "taken data");
  SetMode(At("old"), 0440);
  EXPECT_EQ(Helper::FileRename(At16("old"), At16("taken")), 0);
  EXPECT_EQ(Read("old"), "old data");
  EXPECT_EQ(Read("taken"), "taken data");
#ifndef _WIN32
  // The bit is there although the rename was refused: 0440 | 0200 is 0640.
  EXPECT_EQ(ModeOf(At("old")), 0640u);  // only the owner's write bit is added
#endif

  // rename(2) would replace an empty folder with a folder.
  rvtest::MakeFolder(At("dir"));
  Write("dir/f", "x");
  rvtest::MakeFolder(At("empty"));
  // The target must stay an empty folder, neither replaced by dir nor filled with its content.
  EXPECT_EQ(Helper::FileRename(At16("dir"), At16("empty")), 0);
  EXPECT_EQ(Read("dir/f"), "x");
  EXPECT_TRUE(rvtest::IsDirectory(At("empty")));
  EXPECT_FALSE(rvtest::Exists(At("empty/f")));
  // A file's own name counts as taken too.
  EXPECT_EQ(Helper::FileRename(At16("old"), At16("old")), 0);
  EXPECT_EQ(Read("old"), "old data");
}

}  // namespace
