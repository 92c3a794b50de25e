// The permission bits an imported picture gets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"

namespace {

using NrvResource::IrvImageFile;

class ImportModeTest : public rvtest::ImagesTest {};

[[maybe_unused]] mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The copy keeps rwx for owner, group and others, and none of set-user-id,
// set-group-id and sticky: a host running as root must not turn an imported
// file into a privileged program.
TEST_F(ImportModeTest, CopyKeepsThePermissionBitsButNoPrivilegeBits) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: set-user-id, set-group-id and sticky bits";
#else
  ASSERT_NE(Catalogue(), nullptr);
  struct Case {
    const char* file;
    mode_t source;
    mode_t copy;
  };
  const Case cases[] = {
      {"setuid.png", 04755, 0755}, {"setgid.png", 02755, 0755},
      {"sticky.png", 01755, 0755}, {"all.png", 07640, 0640},
      {"plain.png", 0604, 0604},   {"shared.png", 0666, 0666},
  };
  // The process's mask takes nothing from the copy's bits.
  const mode_t previousMask = umask(027);
  for (const Case& c : cases) {
    const std::u16string source = Source(c.file);
    const std::string nativeSource = NrvCore::Utf16ToUtf8(source);
    ASSERT_EQ(chmod(nativeSource.c_str(), c.source), 0) << c.file;
    ASSERT_EQ(ModeOf(nativeSource), c.source) << c.file;
    IrvImageFile* record = nullptr;
    const std::u16string fileName = NrvCore::Utf8ToUtf16(c.file);
    ASSERT_EQ(Catalogue()->ImportImage(fileName, source, fileName, &record), 0) << c.file;
    EXPECT_EQ(ModeOf(PathOf("Resources/Images/" + std::string(c.file))), c.copy)
        << c.file;
  }
  umask(previousMask);
#endif
}

}  // namespace
