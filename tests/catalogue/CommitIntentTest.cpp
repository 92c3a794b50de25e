// The intent file a stopped commit leaves: the next load carries out a whole
// one and passes over anything else, whatever it names.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/ProjectCommit.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::internal::CompleteUnfinishedCommit;
using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;

class CommitIntentTest : public ::testing::Test {
 protected:
  CommitIntentTest() { rvtest::MakeFolder(m_folder.Join("project")); }

  // Leaves bytes as the intent, beside a file inside the project and one
  // outside it, and lets the next load complete it.
  void Complete(const Bytes& bytes) {
    rvtest::WriteText(m_folder.Join("project/victim.txt"), "in");
    rvtest::WriteText(m_folder.Join("outside.txt"), "out");
    rvtest::WriteBytes(m_folder.Join("project/rvResource.commit"), bytes);
    CompleteUnfinishedCommit(m_folder.Join16("project/"));
  }

  // An intent that deletes path and nothing else.
  static Bytes Deleting(const std::u16string& path) {
    return Concat({ArchiveInt32(1), ArchiveInt32(0), ArchiveInt32(0), ArchiveInt32(1),
                   ArchiveString(path)});
  }

  rvtest::TempFolder m_folder;
};

TEST_F(CommitIntentTest, AWholeIntentIsCarriedOut) {
  Complete(Deleting(u"victim.txt"));
  EXPECT_FALSE(rvtest::Exists(m_folder.Join("project/victim.txt")));
}

TEST_F(CommitIntentTest, AnythingButAWholeIntentInsideTheProjectIsPassedOver) {
  const Bytes whole = Deleting(u"victim.txt");
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"another marker",
       Concat({ArchiveInt32(2), Bytes(whole.begin() + 4, whole.end())})},
      {"a negative count", Concat({ArchiveInt32(1), ArchiveInt32(-1), ArchiveInt32(0),
                                   ArchiveInt32(1), ArchiveString(u"victim.txt")})},
      {"a count beyond the data",
       Concat({ArchiveInt32(1), ArchiveInt32(0), ArchiveInt32(0), ArchiveInt32(99),
               ArchiveString(u"victim.txt")})},
      {"a byte after the end", Concat({whole, {0}})},
      {"cut off", Bytes(whole.begin(), whole.end() - 1)},
      {"a path that climbs out", Concat({Deleting(u"../outside.txt")})},
      {"a path from the root", Concat({Deleting(u"/victim.txt")})},
      {"an empty path", Concat({Deleting(u"")})},
      {"a climbing install",
       Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveString(u"victim.txt"),
               ArchiveString(u"../outside.txt"), ArchiveInt32(0), ArchiveInt32(1),
               ArchiveString(u"victim.txt")})},
  };
  for (const auto& c : cases) {
    Complete(c.bytes);
    EXPECT_TRUE(rvtest::Exists(m_folder.Join("project/victim.txt"))) << c.what;
    EXPECT_TRUE(rvtest::Exists(m_folder.Join("outside.txt"))) << c.what;
  }
}

}  // namespace
