// rvres run end to end where data is at risk: a write that fails, names
// that are not UTF-8.
#include <gtest/gtest.h>

#include "tests/tools/RvresRunner.h"

namespace rvtest {
namespace {

using nlohmann::json;

TEST_F(RvresTest, AFailedWriteExitsThreeWithItsCauseAndKeepsTheCatalogue) {
  MakeProject();
  const auto before = Snapshot(P());
  // The table outgrows the limit, rvres's own messages do not.
  const std::string text(3000, 'x');
  const RunResult result = RunWithFileSizeLimit({"text", "add", P(), text}, 2048);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("rvres: text add: the catalogue could not be written: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("write failed"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("damaged"), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(P()), before);
}

TEST_F(RvresTest, ArgumentsThatAreNotUtf8AreRefusedBeforeAnyChange) {
  MakeProject();
  const std::string logo = Source("logo.png");
  const std::string latin1 = Source("logo\xE9.png");
  const auto before = Snapshot(P());
  const std::vector<std::vector<std::string>> commands = {
      {"text", "add", P(), "Pump \xFF"},
      {"lang", "add", P(), "4",
       "Fran\xE7"
       "ais"},
      {"image", "import", P(), "lo\xC0\xAFgo", logo},  // an overlong '/'
      {"image", "import", P(), "logo", latin1},
      {"translate", "set", P(), "2", "x", "\xED\xA0\x80"},  // a surrogate
  };
  for (const auto& command : commands) {
    const RunResult result = Run(command);
    EXPECT_EQ(result.status, 2) << command.back();
    EXPECT_NE(result.err.find("is not valid UTF-8"), std::string::npos) << result.err;
  }
  EXPECT_NE(Run(commands[0]).err.find("\"Pump \\xFF\""), std::string::npos);
  EXPECT_EQ(Snapshot(P()), before);
}

TEST_F(RvresTest, AddDirSkipsFilesWhoseNamesAreNotUtf8AndImportsTheRest) {
  MakeProject();
  const std::string folder = m_temp.Join("pictures");
  MakeFolder(folder);
  WriteText(folder + "/pump.png", "pump");
  WriteText(folder + "/valve\xFF.png", "valve");
  const RunResult result = Run({"--json", "image", "add-dir", P(), folder});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(
      result.err.find("skipped \"valve\\xFF.png\": the file name is not valid UTF-8"),
      std::string::npos)
      << result.err;
  const json summary = json::parse(result.out);
  EXPECT_EQ(summary["skippedNotUtf8"], json({"valve\\xFF.png"}));
  const json images = Json({"image", "list", P()});
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]["name"], "pump");
}

}  // namespace
}  // namespace rvtest
