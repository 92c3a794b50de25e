// Saves whose writer thread cannot be started: they write on the caller's
// thread, and still every byte in order.
#include <atomic>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "core/BlockWriter.h"
#include "rvResource/Archive.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::CrvArchive;
using NrvCore::CrvArchiveException;
using NrvCore::CrvCatalogueFile;
using rvtest::Bytes;

std::atomic<int> s_refusedStarts{0};

std::thread RefuseToStart(std::function<void()>) {
  s_refusedStarts.fetch_add(1);
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                          "thread limit");
}

class NoWriterThread : public ::testing::Test {
 protected:
  NoWriterThread() {
    s_refusedStarts = 0;
    NrvCore::internal::SetWriterThreadStartForTesting(&RefuseToStart);
  }
  ~NoWriterThread() override {
    NrvCore::internal::SetWriterThreadStartForTesting(nullptr);
  }

  // Several 1 MiB blocks and a part of one.
  static constexpr int32_t kCount = (3 << 20) / 4 + 1001;
  static void Body(CrvArchive& ar) {
    for (int32_t i = 0; i < kCount; ++i) ar.WriteInt32(i);
  }

  rvtest::TempFolder m_folder;
};

TEST_F(NoWriterThread, TheSaveWritesEveryBlockInPlace) {
  ASSERT_EQ(CrvCatalogueFile::Save(m_folder.Join16("big.rvp"), &Body), 0);
  // Asked once; the later blocks do not ask again.
  EXPECT_EQ(s_refusedStarts.load(), 1);

  const Bytes bytes = rvtest::ReadBytes(m_folder.Join("big.rvp"));
  ASSERT_EQ(bytes.size(), size_t{4} * kCount);
  int32_t wrong = -1;
  for (int32_t i = 0; i < kCount && wrong < 0; ++i) {
    if (Bytes(bytes.begin() + 4 * i, bytes.begin() + 4 * i + 4) !=
        rvtest::ArchiveInt32(i))
      wrong = i;
  }
  EXPECT_EQ(wrong, -1) << "first wrong value";
}

TEST_F(NoWriterThread, AFailedWriteInPlaceNamesItsBlockAndKeepsTheOldFile) {
  const Bytes old = rvtest::ArchiveInt32(7);
  rvtest::WriteBytes(m_folder.Join("big.rvp"), old);
  {
    // The second block's write fails, as one past a full disk does.
    rvtest::FaultEnv env;
    env.Fail(rvtest::Call::kWrite, EFBIG, 2, u"", /*every=*/true);
    try {
      CrvCatalogueFile::Save(m_folder.Join16("big.rvp"), &Body);
      ADD_FAILURE() << "no failure";
    } catch (const CrvArchiveException& e) {
      EXPECT_EQ(e.GetKind(), CrvArchiveException::Kind::kWriteFailed);
      EXPECT_EQ(e.GetOffset(), 1u << 20);
    }
  }
  EXPECT_EQ(s_refusedStarts.load(), 1);
  EXPECT_EQ(rvtest::ReadBytes(m_folder.Join("big.rvp")), old);
}

}  // namespace
