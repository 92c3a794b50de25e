// rvres --codepage: the ANSI code page of 8-bit catalogue texts, for any
// command and anywhere on the line.
#include <gtest/gtest.h>

#include "tests/tools/RvresRunner.h"

namespace rvtest {
namespace {

class RvresCodePageTest : public RvresTest {
 protected:
  // A project whose string table holds "Пуск" as Windows-1251 bytes.
  void MakeCyrillicProject() {
    Ok({"init", P()});
    WriteBytes(InP("Resources/string.rvp"), Concat({ArchiveInt32(1),
                                                    ArchiveInt32(1),
                                                    ArchiveInt32(1),
                                                    {4, 0xCF, 0xF3, 0xF1, 0xEA},
                                                    ArchiveInt32(1),
                                                    {0}}));
  }
};

TEST_F(RvresCodePageTest, TheCodePageDecodesTheTextsWhereverItStands) {
  MakeCyrillicProject();
  EXPECT_EQ(Json({"text", "list", P(), "--codepage", "1251"})[0]["text"], "Пуск");
  EXPECT_EQ(Json({"--codepage", "1251", "text", "list", P()})[0]["text"], "Пуск");
  // Without the option the same bytes are Windows-1252 text.
  EXPECT_EQ(Json({"text", "list", P()})[0]["text"], "Ïóñê");
}

TEST_F(RvresCodePageTest, ACodePageThatCannotBeDecodedIsAWrongCommandLine) {
  MakeCyrillicProject();
  const auto before = Snapshot(P());
  for (const char* codePage : {"65001", "0", "-1", "cp1251"}) {
    const RunResult result = Run({"text", "add", P(), "Stop", "--codepage", codePage});
    EXPECT_EQ(result.status, 2) << codePage;
    EXPECT_NE(result.err.find("--codepage"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
  // The command never ran.
  EXPECT_EQ(Snapshot(P()), before);
}

}  // namespace
}  // namespace rvtest
