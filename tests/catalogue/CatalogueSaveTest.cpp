// Catalogue loads and saves with a file state: every step of a save failed
// through the fault Env, saves that would lose someone else's update, damaged
// files, left-over temporary files and the rights of the saving process.
#include <errno.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/CatalogueFileState.h"
#include "platform/Env.h"
#include "platform/TemporaryNames.h"
#include "rvResource/Archive.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvArchiveException;
using NrvCore::internal::CatalogueFileState;
using rvtest::Bytes;
using rvtest::Call;
using Status = CatalogueFileState::Status;

// Dot files are listed as well, which these tests rely on: the temporary files of a save begin
// with a dot. Sorting makes the result comparable, as directory order is unspecified.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rvtest::FsPath(folder))) {
    names.push_back(rvtest::Utf8Path(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
// After a failed stat the struct is all zero, which would read as owned by root. The expectation
// is what exposes that.
struct stat StatOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}
#endif

// The file's identity as the platform layer sees it (the inode, or the
// file index on Windows).
uint64_t InodeOf(const std::string& path) {
  NrvPlatform::FileInfo info;
  EXPECT_EQ(NrvPlatform::DefaultEnv().PathStatus(NrvCore::Utf8ToUtf16(path), &info), 0)
      << path;
  return info.inode;
}

// Writes the bytes as the whole body.
NrvCore::CrvCatalogueFile::Serializer Body(const Bytes& bytes) {
  // Captures a copy of the bytes, so the serializer stays valid after the caller's argument is
  // gone. No length is written, so the file holds exactly these bytes.
  return [bytes](CrvArchive& ar) {
    for (const uint8_t byte : bytes) ar.WriteByte(byte);
  };
}

// Reads the whole file, or raises at its end when it holds fewer than need
// bytes (a damaged file).
NrvCore::CrvCatalogueFile::Serializer Reader(size_t need = 0) {
  return [need](CrvArchive& ar) {
    // With need 0 the loop ends when nothing remains. With need 100 and a 10-byte file, bytes 0 to
    // 9 are read, then i = 10 is still below need and ReadByte raises at the end of the file. That
    // is how the tests make a short file count as damaged.
    for (size_t i = 0; i < need || ar.GetRemaining() > 0; ++i) ar.ReadByte();
  };
}

// Another program's hold on a file, when it can take one.
class ForeignLock {
 public:
  // The hold lasts as long as the object. Used as a temporary in an expression, it is given up
  // again at the end of that statement.
  explicit ForeignLock(const std::string& path) : m_held(path) {}
  bool Locked() const { return m_held.Held(); }

 private:
  rvtest::HeldFile m_held;
};

// Load and Save work on cat.rvp and take the CatalogueFileState from the test. The state carries
// what a load saw into the later save, so a test with two states plays two independent users of
// the same file.
class CatalogueSaveTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_folder.Join(name); }
  std::u16string File16(const std::string& name) const { return m_folder.Join16(name); }
  std::vector<std::string> Listing() const { return ListFolder(m_folder.Path()); }

  int32_t Load(CatalogueFileState& state, size_t need = 0) {
    return NrvCore::internal::LoadCatalogue(m_folder.ProjectPath(), File16("cat.rvp"),
                                            state, Reader(need));
  }
  int32_t Save(CatalogueFileState& state, const Bytes& bytes) {
    return NrvCore::internal::SaveCatalogue(m_folder.ProjectPath(), File16("cat.rvp"),
                                            state, Body(bytes));
  }

  rvtest::TempFolder m_folder;
  // The old content is longer than the new one and has another fill byte, so both a mixed file and
  // one that was not shortened fail the comparison.
  const Bytes m_old = Bytes(300, 0x11);
  const Bytes m_new = Bytes(200, 0x22);
};

// ---- Every step of a save, failed --------------------------------------------

enum class Expect { kRefused, kRaised, kSaved };

// One injected failure and the outcome it must have: kRefused is a return of RES_E_OPEN_FILE,
// kRaised a CrvArchiveException of kind kWriteFailed, and kSaved a return of 0 in spite of the
// error.
struct FailedStep {
  const char* name;
  Call call;
  int error;
  Expect expect;
  // Which call of that kind fails, counted from 1. The write-behind step uses 2, so one write gets
  // through first.
  int nth = 1;
  // Handed to the fault Env to pick calls by path. The close step gives ".rvsave-", which occurs
  // in the temporary's name but not in the target's.
  const char16_t* pathPart = u"";
  size_t bodySize = 200;
};

TEST_F(CatalogueSaveTest, EachFailedStepLeavesTheOldFileAndNoTemporary) {
  // (5 << 20) / 2 = 2621440 bytes, enough for a second write to take place.
  constexpr size_t kManyBlocks = (5u << 20) / 2;  // some written behind
  // The error matters as much as the step. Creating the temporary without the right to do so is a
  // refusal, but on a full disk it raises; an owner that may not be set is tolerated, but an I/O
  // error while setting it is not. A failed folder sync still counts as saved, because the rename
  // before it has already put the new file in place.
  const FailedStep steps[] = {
      {"open target", Call::kOpen, EIO, Expect::kRefused},
      {"lock target", Call::kTryLock, EWOULDBLOCK, Expect::kRefused},
      {"right to write", Call::kCheckWriteAccess, EACCES, Expect::kRefused},
      {"create temporary, no right", Call::kCreate, EACCES, Expect::kRefused},
      {"create temporary, disk full", Call::kCreate, ENOSPC, Expect::kRaised},
      {"owner, not permitted", Call::kSetOwner, EPERM, Expect::kSaved},
      {"owner", Call::kSetOwner, EIO, Expect::kRaised},
      {"permissions", Call::kSetPermissions, EIO, Expect::kRaised},
      {"write at the end", Call::kWrite, ENOSPC, Expect::kRaised},
      {"write behind", Call::kWrite, EIO, Expect::kRaised, 2, u"", kManyBlocks},
      {"sync", Call::kSync, EIO, Expect::kRaised},
      {"sync, disk full", Call::kSync, ENOSPC, Expect::kRaised},
      {"keep locked", Call::kDuplicate, EMFILE, Expect::kRaised},
      {"close", Call::kClose, EIO, Expect::kRaised, 1, u".rvsave-"},
      {"rename, no right", Call::kRename, EACCES, Expect::kRefused},
      {"rename, sticky folder", Call::kRename, EPERM, Expect::kRefused},
      {"rename", Call::kRename, EIO, Expect::kRaised},
      {"folder sync", Call::kSyncFolder, EIO, Expect::kSaved},
  };
  for (const FailedStep& step : steps) {
    SCOPED_TRACE(step.name);
    // Each step starts from the old bytes and a freshly loaded state, since the step before it
    // left new content behind.
    rvtest::WriteBytes(File("cat.rvp"), m_old);
    CatalogueFileState state;
    ASSERT_EQ(Load(state), 0);
    const NrvCore::internal::FileVersion before = state.version();
    const Bytes body(step.bodySize, 0x22);

    int32_t result = -1;
    {
      // The fault lasts only for this block, so the follow-up save further down runs without it.
      rvtest::FaultEnv env;
      env.Fail(step.call, step.error, step.nth, step.pathPart);
      try {
        result = Save(state, body);
        // Reached only when Save returned, so a step that should have raised fails here. The catch
        // block holds the opposite check.
        EXPECT_NE(step.expect, Expect::kRaised) << "no exception";
      } catch (const CrvArchiveException& e) {
        EXPECT_EQ(step.expect, Expect::kRaised) << e.what();
        EXPECT_EQ(e.GetKind(), CrvArchiveException::Kind::kWriteFailed);
        // The injected errno has to survive up to the caller, both as a number and as readable
        // text in the message.
        EXPECT_EQ(e.GetSystemError(), step.error);
        const std::string what = e.what();
        EXPECT_NE(what.find("write failed"), std::string::npos) << what;
        EXPECT_NE(what.find(std::strerror(step.error)), std::string::npos) << what;
      }
      // Guards against an empty test: if a save stopped making this call, the fault would never
      // fire. For the write-behind step it demands at least two writes.
      EXPECT_GE(env.Calls(step.call), step.nth) << "the step was never reached";
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
    if (step.expect == Expect::kSaved) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), body);
      EXPECT_EQ(state.status(), Status::kInSync);
      // The rename puts a different file under the same name. The state must take over that file's
      // identity, or the next save would take its own result for a stranger's change.
      EXPECT_EQ(state.version().inode, InodeOf(File("cat.rvp")));
      continue;
    }
    if (step.expect == Expect::kRefused) {
      EXPECT_EQ(result, RES_E_OPEN_FILE);
    }
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_old);
    // The failed save changed nothing, in the state either: the next one
    // goes through without a load.
    EXPECT_EQ(state.status(), Status::kInSync);
    // An unchanged version is what lets the next save recognise the old file as the one that was
    // loaded.
    EXPECT_EQ(state.version(), before);
    EXPECT_EQ(Save(state, m_new), 0);
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_new);
  }
}

TEST_F(CatalogueSaveTest, AFullDiskIsNamedInTheMessage) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  rvtest::FaultEnv env;
  env.Fail(Call::kWrite, ENOSPC);
  // Never loaded, and still the save gets as far as writing.
  CatalogueFileState state;
  try {
    Save(state, m_new);
    FAIL() << "no exception";
  } catch (const CrvArchiveException& e) {
    // Spelled out here, whereas the table above compares with whatever strerror returns.
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
        << e.what();
  }
}

// ---- The temporary file --------------------------------------------------------

TEST_F(CatalogueSaveTest, TheTemporaryFileIsNamedAfterTheTargetAndLockedThroughout) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  CatalogueFileState state;
  // Without this count the loop would also pass if it found no temporary at all. It must come to
  // exactly one.
  int seen = 0;
  ASSERT_EQ(NrvCore::internal::SaveCatalogue(
                m_folder.ProjectPath(), File16("cat.rvp"), state,
                [&](CrvArchive& ar) {
                  ar.WriteInt32(1);
                  // A leading dot, the target's name, hexadecimal digits and ".tmp", as in
                  // ".cat.rvp.rvsave-00000000deadbeef.tmp".
                  const std::regex pattern(R"(\.cat\.rvp\.rvsave-[0-9a-f]+\.tmp)");
                  for (const std::string& name : Listing()) {
                    if (name == "cat.rvp") continue;
                    ++seen;
                    EXPECT_TRUE(std::regex_match(name, pattern)) << name;
                    // The lock marks the temporary as in use. The next test shows that another
                    // save removes matching files that nobody holds.
                    EXPECT_FALSE(ForeignLock(File(name)).Locked()) << name;
                  }
                }),
            0);
  EXPECT_EQ(seen, 1);
}

TEST_F(CatalogueSaveTest, ASaveRemovesTheTemporariesOfInterruptedSavesOnly) {
  // The stale and the live name follow the same pattern. Only the lock held on the live one tells
  // them apart.
  const std::string stale = ".cat.rvp.rvsave-00000000deadbeef.tmp";
  const std::string live = ".cat.rvp.rvsave-0000000012345678.tmp";
  const std::vector<std::string> others = {
      ".other.rvp.rvsave-00000000deadbeef.tmp",  // another target's
      ".cat.rvp.rvsave-notahexname.tmp",         // not of the pattern
      "cat.rvp.rvsave-00ff.tmp",
  };
  // The cleanup may not depend on whether there is already a target to replace.
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "existing target" : "missing target");
    // Empties the folder after the previous round. Listing returns its own vector, so removing
    // files while looping over it is fine.
    for (const std::string& name : Listing()) std::filesystem::remove(File(name));
    if (targetExists) rvtest::WriteBytes(File("cat.rvp"), m_old);
    for (const std::string& name : others) rvtest::WriteBytes(File(name), m_old);
    rvtest::WriteBytes(File(stale), m_old);
    rvtest::WriteBytes(File(live), m_old);
    // Has to stay in scope until the listing is compared, since the save would remove the file
    // once it is free. It ends with the round, before the next one clears the folder.
    ForeignLock running(File(live));
    ASSERT_TRUE(running.Locked());

    CatalogueFileState state;
    ASSERT_EQ(Save(state, m_new), 0);
    std::vector<std::string> expected = others;
    expected.push_back("cat.rvp");
    expected.push_back(live);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
  }
}

// ---- No lost update -------------------------------------------------------------

TEST_F(CatalogueSaveTest, AFileChangedSinceTheLoadIsNotReplaced) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  // A size and fill of its own, 250 bytes of 0x33 against 300 of 0x11 and 200 of 0x22, so the
  // content tells which writer won.
  const Bytes theirs(250, 0x33);
  // Three ways in which the file can stop being the one that was loaded: another file under the
  // same name, the same file with other content, and no file at all. The deletion has to stay
  // last, because the checks after the loop count on cat.rvp being gone.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"replaced by a save",
       [&] {
         // This save is given no CatalogueFileState, so the state under test learns nothing of it,
         // just as with another program's save.
         ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(File16("cat.rvp"), Body(theirs)), 0);
       }},
      {"rewritten in place, longer",
       [&] { rvtest::WriteBytes(File("cat.rvp"), theirs); }},
      {"deleted", [&] { std::filesystem::remove(File("cat.rvp")); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    rvtest::WriteBytes(File("cat.rvp"), m_old);
    CatalogueFileState state;
    ASSERT_EQ(Load(state), 0);
    change();
    // Looked up after the change: a deleted file must not be brought back by the refused save, and
    // a changed one must still be there.
    const bool exists = rvtest::Exists(File("cat.rvp"));
    EXPECT_EQ(Save(state, m_new), RES_E_OPEN_FILE);
    EXPECT_EQ(rvtest::Exists(File("cat.rvp")), exists);
    if (exists) {
      EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), theirs);
    }
    EXPECT_EQ(Listing().size(), exists ? 1u : 0u);
  }
  // After a load the change is applied to what is there.
  CatalogueFileState state;
  // The load fails, but it records that there is no file. That is enough for the next save to
  // create one.
  ASSERT_EQ(Load(state), RES_E_OPEN_FILE);
  EXPECT_TRUE(state.IsMissing());
  EXPECT_EQ(Save(state, m_new), 0);
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_new);
}

TEST_F(CatalogueSaveTest, AFileCreatedAfterALoadFoundNoneIsNotReplaced) {
  const Bytes theirs(250, 0x33);
  for (const bool duringTheSave : {false, true}) {
    SCOPED_TRACE(duringTheSave ? "created just before the rename" : "created before");
    // Does nothing in the first round, when the file does not exist yet.
    std::filesystem::remove(File("cat.rvp"));
    CatalogueFileState state;
    ASSERT_EQ(Load(state), RES_E_OPEN_FILE);
    ASSERT_TRUE(state.IsMissing());
    int32_t result = -1;
    if (duringTheSave) {
      rvtest::FaultEnv env;
      // The file appears at the last moment, after every earlier look at the target has found
      // nothing. Only a rename that refuses to replace an existing file can still save it.
      env.Before(Call::kRename, [&] { rvtest::WriteBytes(File("cat.rvp"), theirs); });
      result = Save(state, m_new);
    } else {
      rvtest::WriteBytes(File("cat.rvp"), theirs);
      result = Save(state, m_new);
    }
    EXPECT_EQ(result, RES_E_OPEN_FILE);
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), theirs);
    EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
  }
}

// An object whose file moves (a dictionary that learnt its language from the
// file) has read nothing at the new place.
TEST_F(CatalogueSaveTest, ASaveToAnotherPathExpectsNoFileThere) {
  // Ten bytes, far fewer than the 100 that Reader(100) asks for, so loading this file raises.
  const Bytes damaged(10, 0x44);
  const Bytes theirs(250, 0x33);
  rvtest::WriteBytes(File("damaged.rvp"), damaged);
  rvtest::WriteBytes(File("taken.rvp"), theirs);
  for (const bool wasDamaged : {false, true}) {
    SCOPED_TRACE(wasDamaged ? "damaged" : "in sync");
    std::filesystem::remove(File("new.rvp"));
    CatalogueFileState state;
    if (wasDamaged) {
      EXPECT_THROW(NrvCore::internal::LoadCatalogue(
                       m_folder.ProjectPath(), File16("damaged.rvp"), state, Reader(100)),
                   CrvArchiveException);
    } else {
      rvtest::WriteBytes(File("cat.rvp"), m_old);
      ASSERT_EQ(Load(state), 0);
    }
    // All three saves share one state. The refused one must not spoil it, and the successful one
    // must tie it to the new path.
    const auto saveTo = [&](const char* name) {
      return NrvCore::internal::SaveCatalogue(m_folder.ProjectPath(), File16(name), state,
                                              Body(m_new));
    };
    EXPECT_EQ(saveTo("taken.rvp"), RES_E_OPEN_FILE);
    EXPECT_EQ(rvtest::ReadBytes(File("taken.rvp")), theirs);
    EXPECT_EQ(saveTo("new.rvp"), 0);
    EXPECT_EQ(rvtest::ReadBytes(File("new.rvp")), m_new);
    EXPECT_EQ(state.status(), Status::kInSync);
    // Now new.rvp exists, yet this save succeeds where the one to taken.rvp was refused, because
    // the state knows the file as its own.
    EXPECT_EQ(saveTo("new.rvp"), 0);
  }
  // Saving elsewhere leaves the damaged file alone. The listing below shows that no kept copy of
  // it was made either.
  EXPECT_EQ(rvtest::ReadBytes(File("damaged.rvp")), damaged);
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"cat.rvp", "damaged.rvp", "new.rvp", "taken.rvp"}));
}

TEST_F(CatalogueSaveTest, ALoadWhileASaveHoldsTheFileRefusesLaterSaves) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  // Two states for the same file: the reader tries to load while the writer's save is still
  // running its body.
  CatalogueFileState reader;
  CatalogueFileState writer;
  ASSERT_EQ(
      NrvCore::internal::SaveCatalogue(m_folder.ProjectPath(), File16("cat.rvp"), writer,
                                       [&](CrvArchive& ar) {
                                         ar.WriteInt32(7);
                                         EXPECT_EQ(Load(reader), RES_E_OPEN_FILE);
                                       }),
      0);
  // Refused is not the same as missing: there was a file, but its content was never seen. A save
  // from this state would discard the writer's 7, so it stays refused even though the lock is gone
  // by now.
  EXPECT_TRUE(reader.IsRefused());
  EXPECT_EQ(Save(reader, m_new), RES_E_OPEN_FILE);
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), rvtest::ArchiveInt32(7));
  // Only a load that succeeds makes the state usable for saving again.
  ASSERT_EQ(Load(reader), 0);
  EXPECT_EQ(Save(reader, m_new), 0);
}

// A save that puts a new file in place between a load's open and its lock
// leaves the load holding a file no path names: it reads the new one.
TEST_F(CatalogueSaveTest, ALoadReadsTheFileThatASaveJustPutInPlace) {
#ifdef _WIN32
  GTEST_SKIP()
      << "Windows refuses to replace a file that a load holds open: there the "
         "save waits out its bounded retry and loses with RES_E_OPEN_FILE instead";
#endif
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  // Bytes are added as they are read, so anything taken from the old file before the switch would
  // stand in front of the new content.
  Bytes read;
  CatalogueFileState state;
  {
    rvtest::FaultEnv env;
    // At this point the load has opened the old file but not yet locked it, so nothing holds up
    // the save that replaces it.
    env.Before(Call::kTryLock, [&] {
      ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(File16("cat.rvp"), Body(m_new)), 0);
    });
    ASSERT_EQ(
        NrvCore::internal::LoadCatalogue(m_folder.ProjectPath(), File16("cat.rvp"), state,
                                         [&](CrvArchive& ar) {
                                           while (ar.GetRemaining() > 0)
                                             read.push_back(ar.ReadByte());
                                         }),
        0);
  }
  EXPECT_EQ(read, m_new);
  // The state must describe the file now at the path, not the one the load opened first.
  EXPECT_EQ(state.version().inode, InodeOf(File("cat.rvp")));
}

// ---- Damaged files --------------------------------------------------------------

TEST_F(CatalogueSaveTest, TheFirstSaveOfADamagedFileKeepsItsBytes) {
  const Bytes first(10, 0x44);
  const Bytes second(20, 0x55);
  const Bytes third(30, 0x66);
  // The damaged content, the name it must be kept under, and whether hard links are made to fail
  // for this round.
  struct Round {
    const Bytes* damaged;
    const char* keptAs;
    bool withoutLinks;
  };
  // The rounds build on each other in one folder. With cat.rvp.damaged taken by the first, the
  // second must move on to cat.rvp.damaged1 and the third to cat.rvp.damaged2.
  for (const Round& round : {Round{&first, "cat.rvp.damaged", false},
                             Round{&second, "cat.rvp.damaged1", false},
                             Round{&third, "cat.rvp.damaged2", true}}) {
    SCOPED_TRACE(round.keptAs);
    rvtest::WriteBytes(File("cat.rvp"), *round.damaged);
    CatalogueFileState state;
    // The three files hold 10, 20 and 30 bytes, so asking for 100 makes each load raise and marks
    // the state as damaged.
    EXPECT_THROW(Load(state, 100), CrvArchiveException);
    ASSERT_TRUE(state.IsDamaged());
    {
      rvtest::FaultEnv env;
      // A file system without hard links: the bytes are copied.
      if (round.withoutLinks) env.Fail(Call::kLink, EPERM, 1, u"", true);
      ASSERT_EQ(Save(state, m_new), 0);
    }
    EXPECT_EQ(rvtest::ReadBytes(File(round.keptAs)), *round.damaged);
    // The tools find the kept copy by its name.
    std::string_view target;
    EXPECT_TRUE(NrvPlatform::IsDamagedCopyName(std::string_view(round.keptAs), &target));
    EXPECT_EQ(target, "cat.rvp");
    EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_new);
    EXPECT_EQ(state.status(), Status::kInSync);
    // Kept once: the next save replaces the file as usual.
    const size_t entries = Listing().size();
    ASSERT_EQ(Save(state, m_old), 0);
    EXPECT_EQ(Listing().size(), entries);
  }
  // Later rounds must not have written over the copies kept earlier.
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp.damaged")), first);
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp.damaged1")), second);
}

TEST_F(CatalogueSaveTest, ADamagedFileThatCannotBeKeptIsNotReplaced) {
  const Bytes damaged(10, 0x44);
  rvtest::WriteBytes(File("cat.rvp"), damaged);
  CatalogueFileState state;
  EXPECT_THROW(Load(state, 100), CrvArchiveException);
  {
    rvtest::FaultEnv env;
    // Both ways of keeping the bytes are blocked: the hard link, and creating the file for a copy.
    // The second fault names ".damaged", so it is aimed at the copy and not at the save's own
    // temporary.
    env.Fail(Call::kLink, EPERM, 1, u"", true);
    env.Fail(Call::kCreate, EACCES, 1, u".damaged", true);
    EXPECT_EQ(Save(state, m_new), RES_E_OPEN_FILE);
  }
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), damaged);
  EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
  // The state stays damaged, so a later save still has to keep the bytes before it may replace the
  // file.
  EXPECT_TRUE(state.IsDamaged());

  // A rename that fails after the bytes were kept takes the kept name back.
  {
    rvtest::FaultEnv env;
    env.Fail(Call::kRename, EACCES);
    EXPECT_EQ(Save(state, m_new), RES_E_OPEN_FILE);
  }
  // Otherwise each failed attempt would leave one more numbered copy of the same damaged file.
  EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
}

// ---- Rights ----------------------------------------------------------------------

#ifdef _WIN32
constexpr const char* kPosixRights =
    "POSIX only: owners, groups, mode bits and sticky folders";

// Lets the tests below compile on Windows too, where each of them reports itself as skipped.
class CatalogueRightsTest : public CatalogueSaveTest {};
#else
// Serves as both the user and the group id of the child.
constexpr uid_t kNobody = 65534;
// This code and the next lie outside the values that SaveAsNobody returns for a finished save, 0
// to 3, and the 101 for an exception.
constexpr int kCannotDropRights = 77;
constexpr int kFolderUnreachable = 78;

// Runs body in a child process as user and group 65534; its exit status,
// kCannotDropRights when the child cannot become that user.
int AsNobody(const std::function<int()>& body) {
  // A process that gives up root in this way cannot get it back, so it happens in a child and the
  // test program keeps its rights.
  const pid_t child = ::fork();
  if (child == 0) {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Clearing the supplementary groups takes away access that root's groups would still
    // grant.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
        ::setuid(kNobody) != 0) {
      ::_exit(kCannotDropRights);
    }
    int result = 100;
    try {
      result = body();
    } catch (...) {
      result = 101;
    }
    ::_exit(result);
  }
  int status = 0;
  // -1 covers a failed fork, a failed wait and a child ended by a signal. No test expects it, so
  // it shows up as a failure.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class CatalogueRightsTest : public CatalogueSaveTest {
 protected:
  // A skip raised in SetUp keeps the test body from running, so the bodies can rely on being root.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
    // Opens the folder to everyone, so that user 65534 may create and rename files in it. A
    // refusal then comes from the rights on the target, not from those on the folder.
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0777), 0);
  }

  // Saves path as user 65534: 0 saved, 1 refused, 2 refused after the body
  // ran, 3 other result; 101 raised.
  int SaveAsNobody(const std::string& path) {
    const std::u16string path16 = NrvCore::Utf8ToUtf16(path);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int result = AsNobody([&] {
      // access checks the real user id, which setuid has changed along with the effective one. The
      // test also fails if a folder further up cannot be passed through, which says nothing about
      // the library and therefore leads to a skip.
      if (::access(folder.c_str(), W_OK | X_OK) != 0) return kFolderUnreachable;
      // Tells an early refusal from a late one: 1 when the body never ran, 2 when it had already
      // written.
      bool ran = false;
      const int32_t rc = NrvCore::CrvCatalogueFile::Save(path16, [&](CrvArchive& ar) {
        ran = true;
        ar.WriteInt32(9);
      });
      if (rc == 0) return 0;
      if (rc == RES_E_OPEN_FILE) return ran ? 2 : 1;
      return 3;
    });
    return result;
  }

  // GTEST_SKIP returns from this helper only, not from the test that called it. Every caller
  // therefore has to check IsSkipped and return by itself.
  void SkipWhenUnavailable(int result) {
    if (result == kCannotDropRights) GTEST_SKIP() << "cannot become user 65534";
    if (result == kFolderUnreachable)
      GTEST_SKIP() << "user 65534 cannot reach the folder";
  }
};
#endif

TEST_F(CatalogueRightsTest, ATargetTheProcessMayNotWriteIsNotReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixRights;
#else
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  // User 65534 can read the file but not write it. The open folder would still allow a rename over
  // it, so the save itself has to check the right to write.
  ASSERT_EQ(::chmod(File("cat.rvp").c_str(), 0644), 0);  // root's
  const int result = SaveAsNobody(File("cat.rvp"));
  SkipWhenUnavailable(result);
  if (IsSkipped()) return;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_old);
  // A replacement made by the child would belong to user 65534.
  EXPECT_EQ(StatOf(File("cat.rvp")).st_uid, 0u);
  EXPECT_EQ(Listing(), std::vector<std::string>{"cat.rvp"});
#endif
}

TEST_F(CatalogueRightsTest, AStickyFolderRefusesBeforeAnythingIsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixRights;
#else
  rvtest::MakeFolder(File("shared"));
  // In a sticky folder only the owner of an entry, the owner of the folder or root may rename over
  // it. User 65534 is none of these.
  ASSERT_EQ(::chmod(File("shared").c_str(), 01777), 0);
  rvtest::WriteBytes(File("shared/cat.rvp"), m_old);
  // Writable for everyone, so a check of the file's own mode finds nothing to object to. The
  // refusal has to come from the folder's rule, and before the body runs.
  ASSERT_EQ(::chmod(File("shared/cat.rvp").c_str(), 0666), 0);  // root's, writable
  const int result = SaveAsNobody(File("shared/cat.rvp"));
  SkipWhenUnavailable(result);
  if (IsSkipped()) return;
  EXPECT_EQ(result, 1) << "2: refused only after writing, 101: raised";
  EXPECT_EQ(rvtest::ReadBytes(File("shared/cat.rvp")), m_old);
  EXPECT_EQ(ListFolder(File("shared")), std::vector<std::string>{"cat.rvp"});
#endif
}

TEST_F(CatalogueRightsTest, TheNewFileKeepsPermissionsAndWhatOwnershipItMay) {
#ifdef _WIN32
  GTEST_SKIP() << kPosixRights;
#else
  // Saved by its owner, who is not in its group: the group cannot be kept.
  rvtest::WriteBytes(File("mine.rvp"), m_old);
  // The owner is 65534 but the group is root's. The child has dropped all of its groups, so it
  // cannot hand group 0 to the new file.
  ASSERT_EQ(::chown(File("mine.rvp").c_str(), kNobody, 0), 0);
  ASSERT_EQ(::chmod(File("mine.rvp").c_str(), 0640), 0);
  const int result = SaveAsNobody(File("mine.rvp"));
  SkipWhenUnavailable(result);
  if (IsSkipped()) return;
  // Losing the group does not fail the save. The owner and the bits are checked below, while the
  // group is left open.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rvtest::ReadBytes(File("mine.rvp")), rvtest::ArchiveInt32(9));
  EXPECT_EQ(StatOf(File("mine.rvp")).st_mode & 07777, 0640u);
  EXPECT_EQ(StatOf(File("mine.rvp")).st_uid, kNobody);

  // Saved by a privileged process: owner, group and bits all stay.
  rvtest::WriteBytes(File("theirs.rvp"), m_old);
  // This save runs in the test process itself, as root. Without being handed over, the new file
  // would belong to root instead of 65534.
  ASSERT_EQ(::chown(File("theirs.rvp").c_str(), kNobody, kNobody), 0);
  // Others may read but the group may not, a combination that a mask of 022 does not produce, so
  // the bits must have been copied from the old file.
  ASSERT_EQ(::chmod(File("theirs.rvp").c_str(), 0604), 0);
  ASSERT_EQ(NrvCore::CrvCatalogueFile::Save(File16("theirs.rvp"), Body(m_new)), 0);
  EXPECT_EQ(StatOf(File("theirs.rvp")).st_uid, kNobody);
  EXPECT_EQ(StatOf(File("theirs.rvp")).st_gid, kNobody);
  EXPECT_EQ(StatOf(File("theirs.rvp")).st_mode & 07777, 0604u);
#endif
}

}  // namespace
