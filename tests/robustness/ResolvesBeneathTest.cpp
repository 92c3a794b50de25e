// Whether a path stays inside a root once its links are resolved, answered
// with the kernel's help and a component at a time.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>

#include "platform/Beneath.h"
#include "platform/Platform.h"
#include "rvResource/TextConversion.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::Utf8ToUtf16;

// base/project is the root, base/outside its sibling:
//   project/inside/file          project/linkIn -> inside
//   project/linkOut -> ../outside   project/absOut -> base/outside
//   project/absIn -> base/project/inside
//   project/fileOut -> ../outside/file
//   project/danglingOut -> base/outside/missing   project/loop -> loop
//   project/sibling -> ../project-other   base/projectLink -> project
class LinkLayout : public ::testing::Test {
 protected:
  LinkLayout() {
    rvtest::MakeFolder(Path("project/inside"));
    rvtest::MakeFolder(Path("outside"));
    rvtest::MakeFolder(Path("project-other"));
    rvtest::WriteText(Path("project/inside/file"), "in");
    rvtest::WriteText(Path("outside/file"), "out");
    rvtest::WriteText(Path("project-other/file"), "other");
    Link("inside", "project/linkIn");
    Link("../outside", "project/linkOut");
    Link(Path("outside"), "project/absOut");
    Link(Path("project/inside"), "project/absIn");
    Link("../outside/file", "project/fileOut");
    Link(Path("outside/missing"), "project/danglingOut");
    Link("loop", "project/loop");
    Link("../project-other", "project/sibling");
    Link("project", "projectLink");
  }

  std::string Path(const std::string& relative) const { return m_base.Join(relative); }
  void Link(const std::string& target, const std::string& at) {
    ASSERT_TRUE(rvtest::MakeLink(target, Path(at))) << at;
  }

 private:
  rvtest::TempFolder m_base;
};

class ResolvesBeneathTest : public LinkLayout,
                            public ::testing::WithParamInterface<bool> {
 protected:
  bool Beneath(const std::string& root, const std::string& path, bool followLast) {
    const std::u16string root16 = Utf8ToUtf16(Path(root));
    const std::u16string path16 = Utf8ToUtf16(Path(path));
    return GetParam() ? NrvPlatform::ResolvesBeneath(root16, path16, followLast)
                      : NrvPlatform::internal::ResolvesBeneathByComponents(root16, path16,
                                                                           followLast);
  }
};

TEST_P(ResolvesBeneathTest, ResolvedPathsDecide) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  struct Case {
    const char* root;
    const char* path;
    bool followLast;
    bool inside;
  };
  const Case cases[] = {
      {"project/", "project/", true, true},
      {"project/", "project/inside/file", true, true},
      {"project", "project/inside/file", true, true},
      {"project/", "project/inside/missing", true, true},
      {"project/", "project/inside/missing/deeper", true, true},
      {"project/", "project/linkIn/file", true, true},
      {"project/", "project/absIn/file", true, true},
      {"project/", "project/linkOut/file", true, false},
      {"project/", "project/linkOut/missing", true, false},
      {"project/", "project/linkOut", true, false},
      {"project/", "project/absOut/file", true, false},
      {"project/", "project/sibling/file", true, false},  // a name that begins alike
      {"project/", "project/fileOut", true, false},
      {"project/", "project/danglingOut", true, false},
      {"project/", "project/loop", true, false},
      // The last component taken as it is: a link there can be removed.
      {"project/", "project/linkOut", false, true},
      {"project/", "project/fileOut", false, true},
      {"project/", "project/danglingOut", false, true},
      {"project/", "project/linkOut/file", false, false},
      // Not below the root at all, or stepping back out of it.
      {"project/", "outside/file", true, false},
      {"project", "projectLink/inside/file", true, false},
      {"project/", "project/inside/../../outside/file", true, false},
      {"project/", "project/missing/../../outside/file", true, false},
      // The root itself may be a link.
      {"projectLink/", "projectLink/inside/file", true, true},
      {"projectLink/", "projectLink/linkOut/file", true, false},
      // Below a root that does not exist there is nothing to lead out.
      {"none/", "none/file", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Beneath(c.root, c.path, c.followLast), c.inside)
        << c.root << " " << c.path << (c.followLast ? "" : " (last not followed)");
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ResolvesBeneathTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Kernel" : "Components";
                         });

// A folder is opened only where it resolves inside the root, absolute links
// that land inside included (the kernel refuses those, the walk by
// components then judges).
using ConfinedFolderTest = LinkLayout;

TEST_F(ConfinedFolderTest, AFolderOpensOnlyWhereItResolvesInside) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  struct Case {
    const char* root;
    const char* folder;
    int error;
  };
  const Case cases[] = {
      {"project/", "project/", 0},
      {"project/", "project/inside", 0},
      {"project/", "project/linkIn", 0},
      {"project/", "project/absIn", 0},
      {"projectLink/", "projectLink/inside", 0},
      {"project/", "project/linkOut", EXDEV},
      {"project/", "project/absOut", EXDEV},
      {"project/", "project/sibling", EXDEV},
      {"project/", "project/danglingOut", EXDEV},
      {"project/", "project/loop", EXDEV},
      {"project/", "outside", EXDEV},
      {"project/", "project/inside/missing", ENOENT},
      {"project/", "project/inside/file", ENOTDIR},
  };
  for (const Case& c : cases) {
    std::unique_ptr<NrvPlatform::ConfinedFolder> folder;
    const int error = NrvPlatform::ConfinedFolder::Open(
        Utf8ToUtf16(Path(c.root)), Utf8ToUtf16(Path(c.folder)), &folder);
    EXPECT_EQ(error, c.error) << c.folder;
    EXPECT_EQ(folder != nullptr, c.error == 0) << c.folder;
  }
}

// An entry that is a link is looked at and removed itself: what it leads to
// keeps its bytes and its mode.
TEST_F(ConfinedFolderTest, ALinkEntryIsNeverFollowed) {
  if (!rvtest::CanMakeLinks()) GTEST_SKIP() << rvtest::kNoLinks;
  std::unique_ptr<NrvPlatform::ConfinedFolder> folder;
  ASSERT_EQ(NrvPlatform::ConfinedFolder::Open(Utf8ToUtf16(Path("project/")),
                                              Utf8ToUtf16(Path("project/")), &folder),
            0);
  NrvPlatform::FileInfo info;
  ASSERT_EQ(folder->EntryStatus(u"fileOut", &info), 0);
  EXPECT_TRUE(info.isLink);
  EXPECT_FALSE(info.isRegularFile);
  EXPECT_EQ(folder->MakeEntryWritable(u"fileOut"), ELOOP);
  EXPECT_EQ(folder->RemoveEntry(u"fileOut"), 0);
  EXPECT_FALSE(rvtest::Exists(Path("project/fileOut")));
  EXPECT_EQ(rvtest::ReadBytes(Path("outside/file")), rvtest::Bytes({'o', 'u', 't'}));
  // A name that is no single entry of the folder is refused.
  EXPECT_NE(folder->EntryStatus(u"linkOut/file", &info), 0);
  EXPECT_NE(folder->RemoveEntry(u"../outside/file"), 0);
  EXPECT_EQ(rvtest::ReadBytes(Path("outside/file")), rvtest::Bytes({'o', 'u', 't'}));
}

#ifndef _WIN32
// An open folder is where it was noted until it, or a folder above it, is
// moved; in a child made by fork, the folders are those of the child's own
// open files, whether opened there or before.
TEST_F(ConfinedFolderTest, AFolderTellsWhetherItMovedInAForkedChildToo) {
  const std::u16string root = Utf8ToUtf16(Path("project/"));
  std::unique_ptr<NrvPlatform::ConfinedFolder> inside;
  ASSERT_EQ(NrvPlatform::ConfinedFolder::Open(root, Utf8ToUtf16(Path("project/inside")),
                                              &inside),
            0);
  inside->NoteLocation();
  ASSERT_EQ(inside->CheckNotMoved(), 0);
  const pid_t child = fork();
  if (child == 0) {
    std::unique_ptr<NrvPlatform::ConfinedFolder> project;
    if (NrvPlatform::ConfinedFolder::Open(root, root, &project) != 0) _exit(2);
    project->NoteLocation();
    _exit(project->CheckNotMoved() == 0 && inside->CheckNotMoved() == 0 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(std::rename(Path("project/inside").c_str(), Path("project/moved").c_str()),
            0);
  EXPECT_EQ(inside->CheckNotMoved(), ENOENT);
}
#endif

}  // namespace
