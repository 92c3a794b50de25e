/*
 * Exercises CrvCatalogueFile::Save and Load on real files in a temporary folder. Both calls hand
 * the caller's body a CrvArchive; a test reads or writes through it, then checks the result code
 * or exception, the bytes on disk, the folder listing and whether the file can be locked. The
 * common thread is all or nothing: a save puts its whole body in place or leaves the old file as
 * it was, with no extra name in the folder. A file that cannot be opened gives RES_E_OPEN_FILE
 * without the body being run, while a failure in the body or in writing leaves as an exception.
 */
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvResource/Archive.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvArchiveException;
using NrvCore::CrvCatalogueFile;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

// Sorted because directory_iterator gives entries in no specified order, and the tests compare the
// result with literal lists. Names that start with a dot are included, so a left-over hidden file
// shows up too.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rvtest::FsPath(folder))) {
    names.push_back(rvtest::Utf8Path(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
// The mask drops the file type from st_mode and keeps the nine permission bits plus setuid, setgid
// and sticky. If stat fails, the zeroed struct makes this return 0 after the failed expectation.
mode_t PermissionBits(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}
#endif

// Whether another program could hold the file now, that is, whether the
// library let it go.
bool CanLock(const std::string& path) { return rvtest::HeldFile(path).Held(); }

// GoogleTest builds a new fixture for every test, so no test sees files of another one and the
// listings can be compared exactly.
class CatalogueFileTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_folder.Join(name); }
  std::u16string File16(const std::string& name) const { return m_folder.Join16(name); }
  std::vector<std::string> Listing() const { return ListFolder(m_folder.Path()); }

  rvtest::TempFolder m_folder;
  // Begins with the same int32 1 that several bodies write. It is the string behind it that tells
  // an untouched file from one such a body has replaced.
  const Bytes m_oldBytes = Concat({ArchiveInt32(1), ArchiveString(u"old contents")});
};

TEST_F(CatalogueFileTest, SaveWritesExactlyTheBodyAndLoadReadsItBack) {
#ifndef _WIN32
  // Pins the mask so that the mode checked below does not depend on the environment: 0666 under a
  // mask of 022 gives 0644. The mask belongs to the whole process, so it has to be put back.
  const mode_t previousMask = ::umask(022);
#endif
  const int32_t rc = CrvCatalogueFile::Save(File16("cat.rvp"), [](CrvArchive& ar) {
    EXPECT_TRUE(ar.IsStoring());
    ar.WriteInt32(1);
    ar.WriteString(u"Grüße");
    ar.WriteByte(7);
  });
#ifndef _WIN32
  ::umask(previousMask);
#endif
  // Asserted only after the mask is restored: a failing ASSERT returns from the test at once and
  // would leave the changed mask to the tests that follow.
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")),
            Concat({ArchiveInt32(1), ArchiveString(u"Grüße"), {7}}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
#ifndef _WIN32
  EXPECT_EQ(PermissionBits(File("cat.rvp")), 0644u);
#endif

  // Counts the runs of the body, because the expectations inside it would pass unnoticed if Load
  // never called it.
  int calls = 0;
  ASSERT_EQ(CrvCatalogueFile::Load(File16("cat.rvp"),
                                   [&](CrvArchive& ar) {
                                     ++calls;
                                     EXPECT_TRUE(ar.IsLoading());
                                     EXPECT_EQ(ar.ReadInt32(), 1);
                                     EXPECT_EQ(ar.ReadString(), u"Grüße");
                                     EXPECT_EQ(ar.ReadByte(), 7);
                                     // Nothing may follow the last byte written, so a trailer or
                                     // padding added by Save would fail here.
                                     EXPECT_EQ(ar.GetRemaining(), 0u);
                                   }),
            0);
  EXPECT_EQ(calls, 1);
}

TEST_F(CatalogueFileTest, SaveReplacesALongerFileAndKeepsItsPermissionBits) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits";
#else
  // 10000 old bytes against 4 new ones: a save that wrote over the start of the file without
  // shortening it would leave 9996 bytes of 0x55 behind.
  rvtest::WriteBytes(File("cat.rvp"), Bytes(10000, 0x55));
  // Differs from the 0644 that a new file gets under a mask of 022, so there the bits can only
  // have come from the replaced file.
  ASSERT_EQ(::chmod(File("cat.rvp").c_str(), 0640), 0);
  ASSERT_EQ(
      CrvCatalogueFile::Save(File16("cat.rvp"), [](CrvArchive& ar) { ar.WriteInt32(0); }),
      0);
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), ArchiveInt32(0));
  EXPECT_EQ(PermissionBits(File("cat.rvp")), 0640u);
  EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
#endif
}

TEST_F(CatalogueFileTest, LoadOfAMissingFileReadsNothing) {
  bool called = false;
  EXPECT_EQ(
      CrvCatalogueFile::Load(File16("missing.rvp"), [&](CrvArchive&) { called = true; }),
      RES_E_OPEN_FILE);
  EXPECT_FALSE(called);
  // Load must not create the file it failed to find.
  EXPECT_TRUE(Listing().empty());
}

TEST_F(CatalogueFileTest, LoadOfAnEmptyFileFailsAtTheFirstRead) {
  rvtest::WriteBytes(File("empty.rvp"), {});
  try {
    // An empty file does open, so the failure comes as an exception from the body's first
    // ReadInt32, passed on through Load, and not as a result code.
    CrvCatalogueFile::Load(File16("empty.rvp"), [](CrvArchive& ar) { ar.ReadInt32(); });
    FAIL() << "no exception";
  } catch (const CrvArchiveException& e) {
    EXPECT_EQ(e.GetKind(), CrvArchiveException::Kind::kEndOfFile);
    // No byte was there to read, so the failure is reported at the very start of the file.
    EXPECT_EQ(e.GetOffset(), 0u);
    EXPECT_EQ(e.GetFile(), File("empty.rvp"));
  }
  EXPECT_TRUE(CanLock(File("empty.rvp")));  // closed as the exception passed
}

TEST_F(CatalogueFileTest, UnusableTargetsOpenNothingAndChangeNothing) {
  rvtest::MakeFolder(File("folder.rvp"));
  rvtest::WriteBytes(File("readonly.rvp"), m_oldBytes);
  std::filesystem::permissions(rvtest::FsPath(File("readonly.rvp")),
                               std::filesystem::perms(0444));
  // Taken once the folder and the read-only file exist, so that any name that a refused save adds
  // or removes shows up in the comparison at the end.
  const std::vector<std::string> before = Listing();

  struct Case {
    const char* name;
    std::u16string path;
    bool loadable;  // whether Load may open it (a read-only file is)
  };
  // The NUL is added as a counted string, because a u16string built from a plain literal pointer
  // ends at the first NUL. A save that cut the path there would create a file called "cat", which
  // the final listing would reveal.
  const Case cases[] = {
      {"directory", File16("folder.rvp"), false},
      {"missing folder", File16("absent/cat.rvp"), false},
      {"read-only file", File16("readonly.rvp"), true},
      {"empty path", u"", false},
      {"NUL in path", File16("cat") + std::u16string(1, u'\0') + u".rvp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shared by the save and the load of a case and not reset in between, since neither may run
    // its body.
    bool called = false;
    EXPECT_EQ(CrvCatalogueFile::Save(c.path,
                                     [&](CrvArchive& ar) {
                                       called = true;
                                       ar.WriteInt32(1);
                                     }),
              RES_E_OPEN_FILE);
    EXPECT_FALSE(called);
    if (!c.loadable) {
      EXPECT_EQ(CrvCatalogueFile::Load(c.path, [&](CrvArchive&) { called = true; }),
                RES_E_OPEN_FILE);
      EXPECT_FALSE(called);
    }
  }
  EXPECT_EQ(Listing(), before);
  EXPECT_TRUE(rvtest::IsDirectory(File("folder.rvp")));
  EXPECT_EQ(rvtest::ReadBytes(File("readonly.rvp")), m_oldBytes);
#ifdef _WIN32
  // The read-only attribute, as std::filesystem shows it there.
  EXPECT_EQ(std::filesystem::status(rvtest::FsPath(File("readonly.rvp"))).permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
#else
  EXPECT_EQ(PermissionBits(File("readonly.rvp")), 0444u);
#endif
}

TEST_F(CatalogueFileTest, AFileLockedElsewhereIsNeitherLoadedNorSaved) {
  rvtest::WriteBytes(File("cat.rvp"), m_oldBytes);
  {
    // The block limits how long the other holder exists, so that the save after it meets a file
    // nobody holds.
    rvtest::HeldFile lock(File("cat.rvp"));
    ASSERT_TRUE(lock.Held());
    bool called = false;
    EXPECT_EQ(
        CrvCatalogueFile::Load(File16("cat.rvp"), [&](CrvArchive&) { called = true; }),
        RES_E_OPEN_FILE);
    EXPECT_EQ(CrvCatalogueFile::Save(File16("cat.rvp"),
                                     [&](CrvArchive& ar) {
                                       called = true;
                                       ar.WriteInt32(1);
                                     }),
              RES_E_OPEN_FILE);
    EXPECT_FALSE(called);
    // The hold ends before the file is read back, so that it cannot get in the way of the check
    // itself.
    lock.Release();
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_oldBytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
  }
  // The same save now succeeds, which shows that the lock, and nothing else about the file, caused
  // the refusals above.
  EXPECT_EQ(
      CrvCatalogueFile::Save(File16("cat.rvp"), [](CrvArchive& ar) { ar.WriteInt32(1); }),
      0);
}

// A load shares its lock with other loads and keeps saves out; a save keeps
// everyone out.
TEST_F(CatalogueFileTest, TheFileStaysLockedWhileItsBodyRuns) {
  rvtest::WriteBytes(File("cat.rvp"), m_oldBytes);
  // Opens the same file a second time from inside a running body. Everything here happens in one
  // process, so the lock has to work between two separate opens and not merely between two
  // processes.
  const auto nestedLoad = [&] {
    return CrvCatalogueFile::Load(File16("cat.rvp"), [](CrvArchive&) {});
  };
  ASSERT_EQ(CrvCatalogueFile::Load(File16("cat.rvp"),
                                   [&](CrvArchive& ar) {
                                     ar.ReadInt32();
                                     EXPECT_FALSE(CanLock(File("cat.rvp")));
                                     EXPECT_EQ(nestedLoad(), 0);
                                     EXPECT_EQ(CrvCatalogueFile::Save(File16("cat.rvp"),
                                                                      [](CrvArchive&) {}),
                                               RES_E_OPEN_FILE);
                                   }),
            0);
  // The nested save had an empty body. Had it gone through, the file would now be empty.
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_oldBytes);
  EXPECT_TRUE(CanLock(File("cat.rvp")));

  ASSERT_EQ(CrvCatalogueFile::Save(File16("cat.rvp"),
                                   [&](CrvArchive& ar) {
                                     ar.WriteInt32(1);
                                     EXPECT_FALSE(CanLock(File("cat.rvp")));
                                     EXPECT_EQ(nestedLoad(), RES_E_OPEN_FILE);
                                     EXPECT_EQ(CrvCatalogueFile::Save(File16("cat.rvp"),
                                                                      [](CrvArchive&) {}),
                                               RES_E_OPEN_FILE);
                                   }),
            0);
  // Holds the outer save's value alone, so the refused inner save left no trace in the result.
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), ArchiveInt32(1));
  EXPECT_TRUE(CanLock(File("cat.rvp")));
}

// Big bodies go to the disk in blocks, written behind while the body runs:
// every byte must arrive, in order.
TEST_F(CatalogueFileTest, ABodyOfManyBlocksIsWrittenWholeAndInOrder) {
  // 5 MiB of values plus 31 more: 1310720 + 31 = 1310751 values, or 5243004 bytes. The extra 124
  // bytes keep the size off a round block boundary, so a last block that is only partly filled has
  // to be written as well.
  constexpr int32_t kCount = (5 << 20) / 4 + 31;
  ASSERT_EQ(CrvCatalogueFile::Save(File16("big.rvp"),
                                   [](CrvArchive& ar) {
                                     for (int32_t i = 0; i < kCount; ++i)
                                       ar.WriteInt32(i);
                                   }),
            0);
  const Bytes bytes = rvtest::ReadBytes(File("big.rvp"));
  ASSERT_EQ(bytes.size(), size_t{4} * kCount);
  // Value i must sit at byte 4 * i, so a lost or swapped block shows up as the index where the
  // order first breaks. The loop stops there, which gives one failure instead of up to a million.
  int32_t wrong = -1;
  for (int32_t i = 0; i < kCount && wrong < 0; ++i) {
    if (Bytes(bytes.begin() + 4 * i, bytes.begin() + 4 * i + 4) != ArchiveInt32(i))
      wrong = i;
  }
  EXPECT_EQ(wrong, -1) << "first wrong value";
  EXPECT_EQ(Listing(), std::vector<std::string>{"big.rvp"});
}

TEST_F(CatalogueFileTest, AnExceptionMidSaveLeavesTheOldFile) {
  // More than one archive buffer, and more than the blocks written behind.
  for (const int count : {5000, 1 << 20}) {
    // 5000 values are 20000 bytes, while 1 << 20 values are 4 MiB. The old file is written afresh
    // for each size.
    SCOPED_TRACE(count);
    rvtest::WriteBytes(File("cat.rvp"), m_oldBytes);
    const auto throwingBody = [count](CrvArchive& ar) {
      for (int i = 0; i < count; ++i) ar.WriteInt32(i);
      throw std::runtime_error("body failed");
    };
    // The body's own exception has to leave Save as it is, neither swallowed nor turned into a
    // result code.
    EXPECT_THROW(CrvCatalogueFile::Save(File16("cat.rvp"), throwingBody),
                 std::runtime_error);
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_oldBytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
    EXPECT_TRUE(CanLock(File("cat.rvp")));

    // A save that never completes creates no target either.
    EXPECT_THROW(CrvCatalogueFile::Save(File16("new.rvp"), throwingBody),
                 std::runtime_error);
    EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
  }
}

TEST_F(CatalogueFileTest, AWriteFailurePartWayLeavesTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: a per-process file size limit (RLIMIT_FSIZE) makes the "
                  "write fail part-way";
#else
  // The first case writes 20000 * 4 = 80000 bytes against a limit of 10000. The second writes (5
  // << 18) * 4 = 5 MiB against a limit of 1.5 MiB.
  struct Case {
    rlim_t limit;   // bytes the file may grow to
    int32_t count;  // int32 values the body writes
  };
  // A body written at the end in one go, and one whose failing block is
  // written behind while the body still runs.
  for (const Case& test : {Case{10000, 20000}, Case{(3 << 20) / 2, 5 << 18}}) {
    SCOPED_TRACE(test.limit);
    rvtest::WriteBytes(File("cat.rvp"), m_oldBytes);
    const std::u16string path = File16("cat.rvp");

    // The size limit applies to a whole process, so only a child takes it on and the parent stays
    // free to write. Expectations failed in the child would not reach the parent's test run, so
    // the child reports through its exit code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Every path through this branch ends in _exit, which skips destructors. The child must
    // neither clean up the fixture it shares with the parent nor run on into the remaining tests.
    if (child == 0) {
      // The child: writes beyond a file-size limit fail with EFBIG instead
      // of raising SIGXFSZ.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{test.limit, test.limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
      try {
        CrvCatalogueFile::Save(path, [&](CrvArchive& ar) {
          for (int32_t i = 0; i < test.count; ++i) ar.WriteInt32(i);
        });
      } catch (const CrvArchiveException& e) {
        // The reported offset may not lie beyond the limit, because no byte past it can have
        // reached the disk.
        const bool expected = e.GetKind() == CrvArchiveException::Kind::kWriteFailed &&
                              e.GetOffset() <= test.limit &&
                              e.GetFile() == NrvCore::Utf16ToUtf8(path);
        ::_exit(expected ? 0 : 11);
      } catch (...) {
        ::_exit(12);
      }
      ::_exit(13);  // the save claimed success
    }

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when a signal ended the child, in which case there is no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setrlimit, 11: wrong failure, 12: other "
                                         "exception, 13: no failure";
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_oldBytes);
    EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
  }
#endif
}

}  // namespace
