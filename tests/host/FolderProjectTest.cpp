#include <gtest/gtest.h>

#include <string>

#include "rvResource/host/Project.h"

namespace {

struct SeparatorCase {
  std::u16string folder;
  std::u16string expected;
};

TEST(FolderProject, EndsThePathWithOneSeparator) {
#ifdef _WIN32
  // Windows joins with a backslash; a path given with slashes is the same
  // path there, and is kept in the library's form.
  const SeparatorCase cases[] = {
      {u"C:\\hmi\\plant1", u"C:\\hmi\\plant1\\"},
      {u"C:\\hmi\\plant1\\", u"C:\\hmi\\plant1\\"},
      {u"C:/hmi/plant1/", u"C:\\hmi\\plant1\\"},
      {u"C:/hmi/plant1", u"C:\\hmi\\plant1\\"},
      {u"relative", u"relative\\"},
      {u"\\", u"\\"},
      {u"", u""},
  };
#else
  const SeparatorCase cases[] = {
      {u"/srv/hmi/plant1", u"/srv/hmi/plant1/"},
      {u"/srv/hmi/plant1/", u"/srv/hmi/plant1/"},
      {u"relative", u"relative/"},
      {u"/", u"/"},
      // A trailing backslash is a name character here, not a separator.
      {u"/srv/a\\", u"/srv/a\\/"},
      {u"", u""},
  };
#endif
  for (const SeparatorCase& c : cases) {
    NrvCore::CrvFolderProject project(c.folder);
    NrvCore::IrvProject& asHost = project;
    EXPECT_EQ(asHost.GetProjectPath(), c.expected);
    EXPECT_EQ(asHost.GetProjectPath(), c.expected) << "second call";
  }
}

}  // namespace
