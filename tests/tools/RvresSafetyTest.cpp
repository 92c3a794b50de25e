// rvres run end to end where data is at risk: a write that fails.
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

}  // namespace
}  // namespace rvtest
