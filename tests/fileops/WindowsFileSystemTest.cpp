// What the library does with the file system of Windows: share modes as the
// locks of loads and saves, a bounded retry when another program holds a
// file for a moment, copies that keep the write time, the read-only
// attribute, junctions as links, the library's own wildcard rule with the
// case of names ignored, and reserved device names. Skipped elsewhere.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/CatalogueFileState.h"
#include "platform/Beneath.h"
#include "platform/Platform.h"
#include "rvResource/Archive.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"
#include "rvResource/rvResource.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/HeldFile.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/StepRunner.h"
#include "tests/support/TestFiles.h"

namespace {

[[maybe_unused]] constexpr const char* kWindowsOnly =
    "Windows only: share modes, file attributes, junctions and device names";

#ifdef _WIN32

namespace fs = std::filesystem;
using NrvCore::CrvArchive;
using NrvCore::CrvCatalogueFile;
using rvtest::Bytes;

std::wstring Wide(const std::string& utf8) { return rvtest::FsPath(utf8).wstring(); }

// Whether another program could open the file with this access and sharing.
bool CanOpen(const std::string& path, DWORD access, DWORD share) {
  const HANDLE file = CreateFileW(Wide(path).c_str(), access, share, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return m_folder.Join(name); }
  std::u16string File16(const std::string& name) const { return m_folder.Join16(name); }

  rvtest::TempFolder m_folder;
  const Bytes m_old = rvtest::ArchiveInt32(1);
};

// ---- Loads and saves ---------------------------------------------------------

TEST_F(WindowsFileSystemTest, ALoadSharesReadingOnly) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  NrvPlatform::LockedReadFile::Failure failure{};
  const auto load = NrvPlatform::LockedReadFile::Open(File16("cat.rvp"), &failure);
  ASSERT_NE(load, nullptr);
  // Other readers go on; a writer, or a program that would delete or rename
  // the file under the load, is refused.
  EXPECT_TRUE(CanOpen(File("cat.rvp"), GENERIC_READ, kShareAll));
  EXPECT_FALSE(CanOpen(File("cat.rvp"), GENERIC_WRITE, kShareAll));
  EXPECT_FALSE(CanOpen(File("cat.rvp"), DELETE, kShareAll));
}

TEST_F(WindowsFileSystemTest, ASaveHoldsItsTargetWithoutSharingWhileItWrites) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  NrvCore::internal::CatalogueFileState state;
  bool probed = false;
  bool readable = true;
  ASSERT_EQ(NrvCore::internal::SaveCatalogue(
                m_folder.ProjectPath(), File16("cat.rvp"), state,
                [&](CrvArchive& ar) {
                  probed = true;
                  readable = CanOpen(File("cat.rvp"), GENERIC_READ, kShareAll);
                  ar.WriteInt32(2);
                }),
            0);
  EXPECT_TRUE(probed);
  EXPECT_FALSE(readable) << "the target was open to others during the save";
  // And let go once the save is done.
  EXPECT_TRUE(CanOpen(File("cat.rvp"), GENERIC_READ | GENERIC_WRITE, 0));
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), rvtest::ArchiveInt32(2));
}

// Another program (an indexer, a virus scanner) opens the save's target
// just before it is replaced: for its attributes only, which no share mode
// of the save refuses, but without sharing its deletion, which the rename
// needs. It lets go after a while, or when told.
class ScannerAtTheRename {
 public:
  ScannerAtTheRename(rvtest::FaultEnv& env, const std::string& target,
                     std::chrono::milliseconds hold)
      : m_target(target), m_hold(hold) {
    env.Before(rvtest::Call::kRename, [this] { Start(); });
  }
  ~ScannerAtTheRename() { Release(); }
  ScannerAtTheRename(const ScannerAtTheRename&) = delete;
  ScannerAtTheRename& operator=(const ScannerAtTheRename&) = delete;

  bool Held() const { return m_held; }
  void Release() {
    if (m_thread.joinable()) m_thread.join();
    Close();
  }

 private:
  void Start() {
    m_file = CreateFileW(Wide(m_target).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    m_held = m_file != INVALID_HANDLE_VALUE;
    if (m_held && m_hold.count() > 0) {
      m_thread = std::thread([this] {
        std::this_thread::sleep_for(m_hold);
        Close();
      });
    }
  }
  void Close() {
    const HANDLE file = m_file.exchange(INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }

  std::string m_target;
  std::chrono::milliseconds m_hold;
  std::atomic<HANDLE> m_file{INVALID_HANDLE_VALUE};
  bool m_held = false;
  std::thread m_thread;
};

TEST_F(WindowsFileSystemTest, ASaveWaitsForAFileHeldForAMoment) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  {
    rvtest::FaultEnv env;
    ScannerAtTheRename scanner(env, File("cat.rvp"), std::chrono::milliseconds(30));
    EXPECT_EQ(CrvCatalogueFile::Save(File16("cat.rvp"),
                                     [](CrvArchive& ar) { ar.WriteInt32(2); }),
              0);
    EXPECT_TRUE(scanner.Held()) << "the scanner could not open the target";
  }
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), rvtest::ArchiveInt32(2));
}

TEST_F(WindowsFileSystemTest, AFileHeldLongerThanTheRetryIsRefusedAndKept) {
  rvtest::WriteBytes(File("cat.rvp"), m_old);
  {
    rvtest::FaultEnv env;
    ScannerAtTheRename scanner(env, File("cat.rvp"), std::chrono::milliseconds(0));
    EXPECT_EQ(CrvCatalogueFile::Save(File16("cat.rvp"),
                                     [](CrvArchive& ar) { ar.WriteInt32(2); }),
              RES_E_OPEN_FILE);
    EXPECT_TRUE(scanner.Held()) << "the scanner could not open the target";
    scanner.Release();
  }
  EXPECT_EQ(rvtest::ReadBytes(File("cat.rvp")), m_old);
  // What the refused save left goes with the next one.
  ASSERT_EQ(
      CrvCatalogueFile::Save(File16("cat.rvp"), [](CrvArchive& ar) { ar.WriteInt32(3); }),
      0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(rvtest::FsPath(m_folder.Path()))) {
    names.push_back(rvtest::Utf8Path(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"cat.rvp"});
}

// ---- Copies, the read-only attribute and junctions -------------------------------

TEST_F(WindowsFileSystemTest, ACopyKeepsTheWriteTimeAndNeverReplaces) {
  rvtest::WriteText(File("source.png"), "picture");
  const auto when =
      fs::last_write_time(rvtest::FsPath(File("source.png"))) - std::chrono::hours(50);
  fs::last_write_time(rvtest::FsPath(File("source.png")), when);
  EXPECT_EQ(CrvFileOperHelper::FileCopy(File16("source.png"), File16("copy.png")), 1);
  EXPECT_EQ(fs::last_write_time(rvtest::FsPath(File("copy.png"))), when);
  EXPECT_EQ(CrvFileOperHelper::FileCompare(File16("source.png"), File16("copy.png")), 1);

  rvtest::WriteText(File("taken.png"), "taken");
  EXPECT_EQ(CrvFileOperHelper::FileCopy(File16("source.png"), File16("taken.png")), 0);
  const Bytes taken = rvtest::ReadBytes(File("taken.png"));
  EXPECT_EQ(std::string(taken.begin(), taken.end()), "taken");
}

TEST_F(WindowsFileSystemTest, ReadOnlyIsTheReadOnlyAttribute) {
  rvtest::WriteText(File("locked.png"), "x");
  const std::wstring path = Wide(File("locked.png"));
  ASSERT_NE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  EXPECT_TRUE(NrvPlatform::IsReadOnly(File16("locked.png")));
  EXPECT_TRUE(NrvPlatform::MakeWritable(File16("locked.png")));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_FALSE(NrvPlatform::IsReadOnly(File16("locked.png")));

  // A hidden or archived file is not read-only for that.
  ASSERT_NE(
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
      0);
  EXPECT_FALSE(NrvPlatform::IsReadOnly(File16("locked.png")));
}

// The reparse data of a mount point (a junction), which no SDK header of
// user mode declares.
struct MountPointData {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
  wchar_t paths[1024];
};

// Makes link a junction to the folder target (absolute); false when the
// system refuses or shows no reparse point afterwards.
bool MakeJunction(const std::string& target, const std::string& link) {
  const std::wstring linkPath = Wide(link);
  if (!CreateDirectoryW(linkPath.c_str(), nullptr)) return false;
  const HANDLE folder =
      CreateFileW(linkPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + Wide(target);
  const std::wstring print = Wide(target);
  MountPointData data{};
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  data.substituteOffset = 0;
  data.substituteLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  data.printOffset = static_cast<WORD>(data.substituteLength + sizeof(wchar_t));
  data.printLength = static_cast<WORD>(print.size() * sizeof(wchar_t));
  std::memcpy(data.paths, substitute.c_str(), data.substituteLength);
  std::memcpy(reinterpret_cast<char*>(data.paths) + data.printOffset, print.c_str(),
              data.printLength);
  data.dataLength = static_cast<WORD>(4 * sizeof(WORD) + data.printOffset +
                                      data.printLength + sizeof(wchar_t));
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data,
                                    static_cast<DWORD>(8 + data.dataLength), nullptr, 0,
                                    &returned, nullptr);
  CloseHandle(folder);
  const DWORD attributes = GetFileAttributesW(linkPath.c_str());
  return made && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

TEST_F(WindowsFileSystemTest, AJunctionOutOfTheProjectIsALink) {
  rvtest::TempFolder outside;
  rvtest::WriteText(outside.Join("file.png"), "outside");
  rvtest::MakeFolder(File("project"));
  if (!MakeJunction(outside.Path(), File("project/out"))) {
    GTEST_SKIP()
        << "no junctions here (Wine 8 makes none that it shows as reparse points)";
  }
  const std::u16string root = File16("project/");
  EXPECT_FALSE(NrvPlatform::ResolvesBeneath(root, File16("project/out/file.png"), true));
  EXPECT_FALSE(NrvPlatform::ResolvesBeneath(root, File16("project/out"), true));
  // The junction itself, not followed, is in the project and may go.
  EXPECT_TRUE(NrvPlatform::ResolvesBeneath(root, File16("project/out"), false));
  EXPECT_EQ(CrvFileOperHelper::FileRemove(File16("project/out/file.png")), 0);
  EXPECT_TRUE(rvtest::Exists(outside.Join("file.png")));
}

// ---- Wildcards ----------------------------------------------------------------------

TEST_F(WindowsFileSystemTest, WildcardsFollowTheLibrarysRuleAndIgnoreCase) {
  rvtest::MakeFolder(File("pics"));
  rvtest::WriteText(File("pics/logo.html"), "x");
  rvtest::WriteText(File("pics/Pump.PNG"), "x");
  const struct {
    const char* pattern;
    int32_t expected;
  } cases[] = {
      {"pics/*.htm", 0},  // the DOS rules would find logo.html
      {"pics/*.html", 1},   {"pics/logo.htm?", 1}, {"pics/LOGO.*", 1},
      {"pics/pump.png", 1}, {"pics/p*.png", 1},    {"pics/*.pn", 0},
      {"pics/????.png", 1}, {"pics/???.png", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CrvFileOperHelper::FileDirCheck(File16(c.pattern)), c.expected)
        << c.pattern;
  }
}

// ---- Reserved names -----------------------------------------------------------------

class WindowsDeviceNameTest : public rvtest::ProjectTest {};

TEST_F(WindowsDeviceNameTest, AnImportAsNulIsRefusedAndNeverReachesTheDevice) {
  rvtest::WriteText(Folder().Join("source.png"), "picture");
  NrvResource::IrvImageFile* record = nullptr;
  for (const char16_t* name : {u"nul.png", u"NUL.png", u"com1.png", u"con"}) {
    SCOPED_TRACE(NrvCore::Utf16ToUtf8(name));
    // Asked first: a copy to the device may never return.
    ASSERT_EQ(CrvFileOperHelper::IsImageFileNameValid(name), 0)
        << "taken as a file name: an import would reach the device";
    const int32_t result = App().GetImageFileManager()->ImportImage(
        u"logo", Folder().Join16("source.png"), name, &record);
    EXPECT_NE(result, 0) << "the picture went to a device";
    EXPECT_EQ(App().GetImageFileManager()->FindByName(u"logo"), nullptr);
  }
  // Nothing but what a project always holds was made.
  if (rvtest::IsDirectory(PathOf("Resources/Images"))) {
    EXPECT_TRUE(fs::is_empty(rvtest::FsPath(PathOf("Resources/Images"))));
  }
}

#else

TEST(WindowsFileSystemTest, OnlyOnWindows) { GTEST_SKIP() << kWindowsOnly; }

#endif

}  // namespace
