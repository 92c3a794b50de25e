// A commit of several catalogues, a rename and a deletion: all or nothing,
// whether it is killed or fails at any step, and what it refuses.
#include "catalogue/ProjectCommit.h"

#include <errno.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/CatalogueFileState.h"
#include "platform/Env.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/StepRunner.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using NrvCore::CrvArchive;
using NrvCore::internal::CatalogueFileState;
using NrvCore::internal::CompleteUnfinishedCommit;
using NrvCore::internal::LoadCatalogue;
using NrvCore::internal::ProjectCommit;
using NrvCore::internal::SaveCatalogue;

// A string table and two dictionaries of one language.
const char* const kCatalogues[] = {"strings.cat", "Lang5/first.cat", "Lang5/second.cat"};

// Captures text by value, since callers pass temporaries that the serializer may outlive.
NrvCore::CrvCatalogueFile::Serializer Writing(const std::u16string& text) {
  return [text](CrvArchive& archive) { archive.WriteString(text); };
}

// Keeps only the pointer, so the string must live until the load has run.
NrvCore::CrvCatalogueFile::Serializer Reading(std::u16string* text) {
  return [text](CrvArchive& archive) { *text = archive.ReadString(); };
}

// Asks for more than the state's own word: the version it recorded must also match the inode and
// size of the file now at path. The inode tells a replaced file from the old one even when both
// have the same size.
bool IsInSyncWithDisk(const CatalogueFileState& state, const std::string& path) {
  NrvPlatform::FileInfo info;
  return state.status() == CatalogueFileState::Status::kInSync &&
         NrvPlatform::DefaultEnv().PathStatus(NrvCore::Utf8ToUtf16(path), &info) == 0 &&
         state.version().inode == info.inode && state.version().size == info.size;
}

// Walks the subfolders too, as catalogues lie both in the root and in Lang5.
int CountTemporaries(const std::string& root) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(rvtest::FsPath(root))) {
    if (rvtest::IsTemporaryName(rvtest::Utf8Path(entry.path().filename()))) ++count;
  }
  return count;
}

// What an operation does: loads every catalogue of the project in folder,
// then commits new versions of them with the rename and the deletion.
// Returns the commit's result, or 1000 when a state does not follow its file
// once the commit has returned and any unfinished part is completed.
int32_t LoadAndCommit(const std::string& folder) {
  const std::u16string project = NrvCore::Utf8ToUtf16(folder + rvtest::kSeparator);
  const auto file = [&](const char* relative) {
    return rvtest::JoinPath(folder, relative);
  };
  const auto file16 = [&](const char* relative) {
    return NrvCore::Utf8ToUtf16(file(relative));
  };
  CatalogueFileState states[3];
  for (int i = 0; i < 3; ++i) {
    std::u16string text;
    // 1001 keeps a failed load apart from the 1000 of a state that lost its file.
    if (LoadCatalogue(project, file16(kCatalogues[i]), states[i], Reading(&text)) != 0) {
      return 1001;
    }
  }
  // Commit brings the states handed to Save up to date, which the loop at the end relies on, so
  // they are declared before the commit and outlive it.
  ProjectCommit commit(project);
  for (int i = 0; i < 3; ++i) {
    commit.Save(file16(kCatalogues[i]), states[i],
                Writing(u"new " + NrvCore::Utf8ToUtf16(kCatalogues[i])));
  }
  commit.Rename(file16("images/old.png"), file16("images/new.png"));
  commit.Delete(file16("images/gone.png"));
  // Commit does not depend on this call, as other tests commit without it. Here a refusal ends the
  // operation with Check's own code.
  if (const int32_t checked = commit.Check()) return checked;
  const int32_t result = commit.Commit();
  if (result != 0) return result;
  // A result of 0 can still leave steps to the intent, when one failed after the intent was
  // durable. They are carried out first, so that the states are compared with the final files.
  CompleteUnfinishedCommit(project);
  for (int i = 0; i < 3; ++i) {
    if (!IsInSyncWithDisk(states[i], file(kCatalogues[i]))) return 1000;
  }
  return 0;
}

// ForEachStep finds the operation by this name, given there as a string, so both must change
// together. The one argument is the project folder.
RVTEST_STEP_OPERATION(ProjectLoadAndCommit) { return LoadAndCommit(args.at(0)); }

// A commit killed just after its intent was durable: at the first new name.
RVTEST_CHILD_STEP(ProjectCommitEndedAtFirstLink) {
  // Nothing is handed env: it takes effect by existing, so it must be made before the operation
  // starts.
  rvtest::FaultEnv env;
  env.ExitAt(rvtest::Call::kLink, 0);
  LoadAndCommit(args.at(0));
  // Reached only if no link call ended the process. The parent expects 0, so this makes its test
  // fail.
  return 1;
}

// Holds a project in a temporary folder together with the two snapshots that every stopped or
// failed commit is measured against. The constructor writes no catalogue: a test calls Build, or
// TakeBeforeAndAfter, which calls it, before anything else.
class ProjectCommitTest : public ::testing::Test {
 protected:
  ProjectCommitTest() : m_project(m_folder.ProjectPath()) {}

  std::string File(const std::string& relative) const { return m_folder.Join(relative); }
  std::u16string File16(const std::string& relative) const {
    return m_folder.Join16(relative);
  }

  // The project before the commit: each catalogue holds "old <name>", and
  // two stored images, the one to delete read-only.
  void Build() {
    // Build runs again in a folder where a commit has already run or been stopped, so its files,
    // and an intent it may have left, must go first.
    rvtest::EmptyFolder(m_folder.Path());
    rvtest::MakeFolder(File("Lang5"));
    rvtest::MakeFolder(File("images"));
    for (const char* name : kCatalogues) {
      CatalogueFileState state;
      ASSERT_EQ(SaveCatalogue(m_project, File16(name), state,
                              Writing(u"old " + NrvCore::Utf8ToUtf16(name))),
                0);
    }
    rvtest::WriteText(File("images/old.png"), "moved image");
    rvtest::WriteText(File("images/gone.png"), "deleted image");
    // On Windows the read-only attribute itself blocks a deletion, while on POSIX the folder's
    // mode decides. The commit has to remove the file on both.
    fs::permissions(rvtest::FsPath(File("images/gone.png")), fs::perms(0444));
  }

  // The :: reaches the free function, which this member hides.
  int32_t LoadAndCommit() { return ::LoadAndCommit(m_folder.Path()); }

  // The project as the next application sees it: after its first load.
  rvtest::ProjectSnapshot Reopened() {
    // Loading one catalogue is enough, since a load first completes what a stopped commit left for
    // the whole project. The load's result is not looked at: callers judge the snapshot.
    CatalogueFileState state;
    std::u16string text;
    LoadCatalogue(m_project, File16("strings.cat"), state, Reading(&text));
    return rvtest::ProjectSnapshot(m_folder.Path());
  }

  // Whatever a stopped commit left, the next commit of the same catalogues
  // removes.
  void ExpectTheNextCommitLeavesNoTemporary() {
    // Has to run after the caller took its snapshot, because it rewrites all three catalogues.
    // Each gets back the text just read from it, so the contents stay and only the clean-up is
    // tested.
    CatalogueFileState states[3];
    ProjectCommit commit(m_project);
    for (int i = 0; i < 3; ++i) {
      std::u16string text;
      ASSERT_EQ(
          LoadCatalogue(m_project, File16(kCatalogues[i]), states[i], Reading(&text)), 0);
      commit.Save(File16(kCatalogues[i]), states[i], Writing(text));
    }
    ASSERT_EQ(commit.Commit(), 0);
    EXPECT_EQ(CountTemporaries(m_folder.Path()), 0);
  }

  // Runs one undisturbed commit to learn what the project looks like before and after it. The
  // checks that follow make sure that the second snapshot shows the whole change: intent gone,
  // image moved, image deleted.
  void TakeBeforeAndAfter() {
    Build();
    m_before = rvtest::ProjectSnapshot(m_folder.Path());
    ASSERT_EQ(LoadAndCommit(), 0);
    m_after = rvtest::ProjectSnapshot(m_folder.Path());
    // If the two were equal, the tests could not tell an undone commit from a finished one.
    ASSERT_NE(m_before, m_after);
    ASSERT_EQ(m_after.Entries().count("rvResource.commit"), 0u);
    ASSERT_EQ(m_after.Entries().count("images/old.png"), 0u);
    ASSERT_EQ(m_after.Entries().count("images/gone.png"), 0u);
    ASSERT_EQ(m_after.Entries().at("images/new.png"), "w:moved image");
    ASSERT_EQ(CountTemporaries(m_folder.Path()), 0);
  }

  // Declared before m_project, which the constructor fills from it.
  rvtest::TempFolder m_folder;
  std::u16string m_project;
  rvtest::ProjectSnapshot m_before;
  rvtest::ProjectSnapshot m_after;
};

// Ends the operation at one step after another, each time from a fresh project. The outcomes must
// form a row such as before, before, after, after: they switch once, when the intent has become
// durable and the next load can finish the rest. A return to before, or a mixture of both, fails.
TEST_F(ProjectCommitTest, KilledAtAnyStepTheNextApplicationSeesBeforeOrAfter) {
  TakeBeforeAndAfter();
  bool sawAfter = false;
  int runs = 0;
  rvtest::ForEachStep(
      rvtest::StepMode::kExit, [&] { Build(); }, "ProjectLoadAndCommit",
      {m_folder.Path()},
      [&](const rvtest::StepOutcome& outcome) {
        // The runs are counted because a loop that ended early would otherwise pass unnoticed.
        ++runs;
        // Taken before the next check, whose own commit changes the files.
        const rvtest::ProjectSnapshot now = Reopened();
        ExpectTheNextCommitLeavesNoTemporary();
        // The operation finished before it came to the chosen step, so this run was undisturbed
        // and must show the full result.
        if (!outcome.reached) {
          EXPECT_EQ(outcome.result, 0);
          EXPECT_EQ(now, m_after) << now.Difference(m_after);
          return;
        }
        // Once a kill leaves the commit done, every later one does too.
        if (sawAfter) {
          EXPECT_EQ(now, m_after)
              << "step " << outcome.step << ": " << now.Difference(m_after);
        } else if (now == m_after) {
          sawAfter = true;
        } else {
          EXPECT_EQ(now, m_before)
              << "step " << outcome.step << ": " << now.Difference(m_before);
        }
      });
  EXPECT_TRUE(sawAfter);
  EXPECT_GT(runs, 10);
}

// Lets one step after another fail with EIO and allows two outcomes. Either the operation throws
// and everything is already undone, or it returns 0 and the next load finds or finishes the new
// project.
TEST_F(ProjectCommitTest, FailedAtAnyStepItRaisesAndChangesNothingOrCompletes) {
  TakeBeforeAndAfter();
  int raised = 0;
  int completed = 0;
  rvtest::ForEachStep(
      rvtest::StepMode::kFail, [&] { Build(); }, "ProjectLoadAndCommit",
      {m_folder.Path()},
      [&](const rvtest::StepOutcome& outcome) {
        SCOPED_TRACE("step " + std::to_string(outcome.step));
        // Asked of runs that threw as well: a failure must come back to the runner and not end the
        // process.
        ASSERT_TRUE(outcome.returned);
        if (outcome.raised) {
          ++raised;
          // The system's text for EIO in the message shows that the failure set here was reported,
          // not some other one.
          EXPECT_NE(outcome.exception.find(std::strerror(EIO)), std::string::npos)
              << outcome.exception;
          // Nothing is left to complete: the project is as it was at once.
          const rvtest::ProjectSnapshot now(m_folder.Path());
          EXPECT_EQ(now, m_before) << now.Difference(m_before);
          EXPECT_EQ(CountTemporaries(m_folder.Path()), 0);
          return;
        }
        ++completed;
        EXPECT_EQ(outcome.result, 0);
        // Reopened rather than a bare snapshot, because a step that failed after the intent was
        // durable may be left for the next load.
        const rvtest::ProjectSnapshot now = Reopened();
        EXPECT_EQ(now, m_after) << now.Difference(m_after);
      },
      EIO);
  EXPECT_GT(raised, 0);
  // The undisturbed last run already counts as 1, so at least one run must have met a failure and
  // still completed.
  EXPECT_GT(completed, 1);
}

// Starts the second commit from inside the first, through a hook that runs just before the first
// one's link call. What the hook sees is kept in variables and compared once the first commit is
// done.
TEST_F(ProjectCommitTest, ASecondCommitWhileOneIsUnderWayIsRefused) {
  Build();
  CatalogueFileState first;
  CatalogueFileState second;
  std::u16string text;
  ASSERT_EQ(LoadCatalogue(m_project, File16("Lang5/first.cat"), first, Reading(&text)),
            0);
  ASSERT_EQ(LoadCatalogue(m_project, File16("Lang5/second.cat"), second, Reading(&text)),
            0);
  const NrvCore::internal::FileVersion secondBefore = second.version();

  const rvtest::Bytes firstBytes = rvtest::ReadBytes(File("Lang5/first.cat"));
  const rvtest::Bytes secondBytes = rvtest::ReadBytes(File("Lang5/second.cat"));
  // No expected value is -1, so the test also fails if the hook never runs.
  int32_t refused = -1;
  rvtest::Bytes duringFirst;
  [[maybe_unused]] bool firstReadable = true;
  rvtest::Bytes duringSecond;
  int temporaries = -1;
  {
    // The inner block ends env, and with it the hook, before the loads that check the result.
    rvtest::FaultEnv env;
    // The first commit's intent is durable once it makes its new names.
    env.Before(rvtest::Call::kLink, [&] {
      // The live commit's own temporaries are in both counts and cancel out: 2 before and 2 after
      // give 0, while one file left by the refused commit gives -1.
      temporaries = CountTemporaries(m_folder.Path());
      ProjectCommit other(m_project);
      // A catalogue the live commit does not touch, so the refusal comes from the commit under way
      // and not from a shared file.
      other.Save(File16("Lang5/second.cat"), second, Writing(u"other"));
      refused = other.Commit();
#ifdef _WIN32
      // The live commit holds its catalogue without sharing: no one reads it.
      firstReadable = std::ifstream(rvtest::FsPath(File("Lang5/first.cat"))).is_open();
#else
      // Read as plain bytes, since a load could act on the intent that lies there now.
      duringFirst = rvtest::ReadBytes(File("Lang5/first.cat"));
#endif
      duringSecond = rvtest::ReadBytes(File("Lang5/second.cat"));
      temporaries -= CountTemporaries(m_folder.Path());
    });
    ProjectCommit commit(m_project);
    commit.Save(File16("Lang5/first.cat"), first, Writing(u"first"));
    commit.Rename(File16("images/old.png"), File16("images/new.png"));
    EXPECT_EQ(commit.Commit(), 0);
    // One link in all: the rename made its new name, and the refused commit made none.
    EXPECT_EQ(env.Calls(rvtest::Call::kLink), 1);
  }
  EXPECT_EQ(refused, RES_E_OPEN_FILE);
  // The refused commit neither completed the live one nor left a file.
  EXPECT_EQ(temporaries, 0);
  EXPECT_EQ(duringSecond, secondBytes);
#ifdef _WIN32
  EXPECT_FALSE(firstReadable);
#else
  EXPECT_EQ(duringFirst, firstBytes);
#endif
  EXPECT_EQ(second.version(), secondBefore);
  EXPECT_EQ(LoadCatalogue(m_project, File16("Lang5/first.cat"), first, Reading(&text)),
            0);
  EXPECT_EQ(text, u"first");
  EXPECT_TRUE(rvtest::Exists(File("images/new.png")));
  EXPECT_FALSE(rvtest::Exists(File("rvResource.commit")));
}

// Only the third state is out of date, yet the other two catalogues, the rename and the deletion
// must be held back with it.
TEST_F(ProjectCommitTest, ALostUpdateOnOneCatalogueRefusesTheWholeCommit) {
  Build();
  CatalogueFileState states[3];
  std::u16string text;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(LoadCatalogue(m_project, File16(kCatalogues[i]), states[i], Reading(&text)),
              0);
  }
  // Someone else saves the second dictionary meanwhile.
  CatalogueFileState theirs;
  // Loaded from the same version as states[2]. The save that follows makes states[2] stale and
  // leaves states[0] and states[1] current.
  ASSERT_EQ(LoadCatalogue(m_project, File16("Lang5/second.cat"), theirs, Reading(&text)),
            0);
  ASSERT_EQ(
      SaveCatalogue(m_project, File16("Lang5/second.cat"), theirs, Writing(u"theirs")),
      0);
  // Taken after the other save, whose text has to survive the refusal.
  const rvtest::ProjectSnapshot before(m_folder.Path());

  ProjectCommit commit(m_project);
  for (int i = 0; i < 3; ++i) {
    commit.Save(File16(kCatalogues[i]), states[i], Writing(u"mine"));
  }
  commit.Rename(File16("images/old.png"), File16("images/new.png"));
  commit.Delete(File16("images/gone.png"));
  EXPECT_EQ(commit.Commit(), RES_E_OPEN_FILE);
  const rvtest::ProjectSnapshot after(m_folder.Path());
  EXPECT_EQ(after, before) << after.Difference(before);
  EXPECT_EQ(CountTemporaries(m_folder.Path()), 0);
  // This state was current and took part in the refused commit. It must still describe the file on
  // disk, not a version that was never put in place.
  EXPECT_TRUE(IsInSyncWithDisk(states[0], File(kCatalogues[0])));
}

TEST_F(ProjectCommitTest, ARecordLeftByAStoppedCommitIsCompletedByTheNextLoad) {
  Build();
  // The 0 comes from the exit at the link call, as the child's own return value is 1.
  ASSERT_EQ(rvtest::RunChildStep("ProjectCommitEndedAtFirstLink", {m_folder.Path()}), 0);
  ASSERT_TRUE(rvtest::Exists(File("rvResource.commit")));
  // The old name is still there, so the child stopped in the middle of its work.
  ASSERT_TRUE(rvtest::Exists(File("images/old.png")));

  CatalogueFileState state;
  std::u16string text;
  // The load of one dictionary completes the whole commit, with the image changes, and already
  // returns the new text.
  EXPECT_EQ(LoadCatalogue(m_project, File16("Lang5/second.cat"), state, Reading(&text)),
            0);
  EXPECT_EQ(text, u"new Lang5/second.cat");
  EXPECT_FALSE(rvtest::Exists(File("rvResource.commit")));
  EXPECT_FALSE(rvtest::Exists(File("images/old.png")));
  EXPECT_FALSE(rvtest::Exists(File("images/gone.png")));
  EXPECT_EQ(CountTemporaries(m_folder.Path()), 0);
}

// One row of the table below. The function passed to add turns a name inside the project into a
// full path, because the rows' lambdas capture nothing and cannot reach the fixture. An expected 0
// means that Check has no objection.
struct Refusal {
  const char* name;
  std::function<void(ProjectCommit&, const std::function<std::u16string(const char*)>&)>
      add;
  int32_t expected;
};

TEST_F(ProjectCommitTest, CheckRefusesWhatCannotBeDoneAndChangesNothing) {
  Build();
  rvtest::TempFolder outside;
  rvtest::WriteText(outside.Join("x.png"), "outside");
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  // Paths under out look as if they lay in the project but lead to the other folder, so judging
  // them by their text would not be enough.
  ASSERT_TRUE(rvtest::MakeLink(outside.Path(), File("out")));
  rvtest::WriteText(File("images/new.png"), "taken");
  // A missing file stops a rename but not a deletion, whose aim is already met.
  const Refusal refusals[] = {
      {"new name taken",
       [](ProjectCommit& c, const auto& f) {
         c.Rename(f("images/old.png"), f("images/new.png"));
       },
       RES_E_FILE_RENAME},
      {"old name missing",
       [](ProjectCommit& c, const auto& f) {
         c.Rename(f("images/no.png"), f("images/n2.png"));
       },
       RES_E_FILE_RENAME},
      {"into a link out of the project",
       [](ProjectCommit& c, const auto& f) {
         c.Rename(f("images/old.png"), f("out/y.png"));
       },
       RES_E_FILE_RENAME},
      {"deletion through a link out of the project",
       [](ProjectCommit& c, const auto& f) { c.Delete(f("out/x.png")); },
       RES_E_DELETE_FILE},
      {"deletion of a missing file",
       [](ProjectCommit& c, const auto& f) { c.Delete(f("images/none.png")); }, 0},
      {"deletion of a read-only file",
       [](ProjectCommit& c, const auto& f) { c.Delete(f("images/gone.png")); }, 0},
  };
  const rvtest::ProjectSnapshot before(m_folder.Path());
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // A new commit for each row, so that no refusal carries over to the next.
    ProjectCommit commit(m_project);
    refusal.add(commit, [&](const char* name) { return File16(name); });
    EXPECT_EQ(commit.Check(), refusal.expected);
  }
  EXPECT_EQ(rvtest::ProjectSnapshot(m_folder.Path()), before);
}

// Another user, in a child that drops root's rights: a folder it may not
// write, and a read-only file it does not own in a folder it may write.
TEST_F(ProjectCommitTest, CheckRefusesWhatAnotherUserMayNotChange) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: owners and mode bits";
#else
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  constexpr uid_t kNobody = 65534;
  Build();
  // Others may enter the project but not write in it. Without the right to enter, every case would
  // fail on the path alone.
  ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
  rvtest::MakeFolder(File("open"));
  // Without a sticky bit, a folder open to all lets any user remove or rename its entries, whoever
  // owns them.
  ASSERT_EQ(::chmod(File("open").c_str(), 0777), 0);
  rvtest::WriteText(File("open/locked.png"), "root's, read-only");
  // By the folder's mode alone another user could unlink this file. Check must refuse it all the
  // same, while it accepts the writable free.png beside it.
  ASSERT_EQ(::chmod(File("open/locked.png").c_str(), 0444), 0);
  rvtest::WriteText(File("open/free.png"), "root's, writable");

  struct Case {
    std::function<void(ProjectCommit&)> add;
    int32_t expected;
  };
  const std::vector<Case> cases = {
      {[&](ProjectCommit& c) { c.Delete(File16("images/old.png")); }, RES_E_DELETE_FILE},
      {[&](ProjectCommit& c) {
         c.Rename(File16("images/old.png"), File16("images/n.png"));
       },
       RES_E_FILE_RENAME},
      {[&](ProjectCommit& c) {
         // The file may leave open but may not enter images: a move needs write access to both
         // folders.
         c.Rename(File16("open/free.png"), File16("images/n.png"));
       },
       RES_E_FILE_RENAME},
      {[&](ProjectCommit& c) { c.Delete(File16("open/locked.png")); }, RES_E_DELETE_FILE},
      {[&](ProjectCommit& c) { c.Delete(File16("open/free.png")); }, 0},
      {[&](ProjectCommit& c) { c.Rename(File16("open/free.png"), File16("open/n.png")); },
       0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    // A process that gave up root cannot take it back, so each case has a child of its own.
    const pid_t child = ::fork();
    if (child == 0) {
      // The group goes first, since without root's user id the process could no longer change it.
      // All three ids are set, so none is left to return to.
      if (::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0) {
        ::_exit(2);
      }
      // The child leaves through _exit, which runs no destructors, so the temporary folder stays
      // for the parent and the cases still to come.
      ProjectCommit commit(m_project);
      cases[i].add(commit);
      ::_exit(commit.Check() == cases[i].expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child's status is 0 for the expected code, 1 for another one and 2 when it could not
    // change its ids, which says nothing about Check.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become another user";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
#endif
}

}  // namespace
