// Whether a path stays inside a root once its links are resolved, answered
// with the kernel's help and a component at a time.
#include <gtest/gtest.h>

#include <string>

#include "platform/Beneath.h"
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
class ResolvesBeneathTest : public ::testing::TestWithParam<bool> {
 protected:
  ResolvesBeneathTest() {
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
  bool Beneath(const std::string& root, const std::string& path, bool followLast) {
    const std::u16string root16 = Utf8ToUtf16(Path(root));
    const std::u16string path16 = Utf8ToUtf16(Path(path));
    return GetParam() ? NrvPlatform::ResolvesBeneath(root16, path16, followLast)
                      : NrvPlatform::internal::ResolvesBeneathByComponents(root16, path16,
                                                                           followLast);
  }

 private:
  rvtest::TempFolder m_base;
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

}  // namespace
