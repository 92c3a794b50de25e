// rvres run end to end where data is at risk: a write that fails, names
// that are not UTF-8, two programs writing one project.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <thread>

#include "Project.h"
#include "ProjectLayout.h"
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

TEST_F(RvresTest, AFailedSaveAfterImportsLeavesNoCopyBehind) {
  MakeProject();
  // Small pictures whose records outgrow the limit together.
  const std::string folder = m_temp.Join("pictures");
  MakeFolder(folder);
  for (int i = 0; i < 80; ++i) WriteText(folder + "/p" + std::to_string(i) + ".png", "p");
  const auto before = Snapshot(P());
  const RunResult result = RunWithFileSizeLimit({"image", "add-dir", P(), folder}, 2048);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("could not be written"), std::string::npos) << result.err;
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

// Whether the library refuses to save over a file that changed since it was
// read; without that, two writers lose each other's work whatever rvres does.
bool LibraryRefusesLostUpdates(const std::string& folder) {
  MakeFolder(folder);
  auto project = rvres::Project::OpenFolder(folder);
  NrvResource::IrvStringManager& strings = project->Strings();
  CrvStringItem* item = nullptr;
  strings.AddString(u"mine", 0, &item);
  WriteBytes(folder + "/" + rvres::layout::StringTable(),
             Concat({ArchiveInt32(1), ArchiveInt32(0)}));
  return strings.Save() == RES_E_OPEN_FILE;
}

TEST_F(RvresTest, TwoWritersOfOneTableLoseNoTextTheyReportedAdded) {
  if (!LibraryRefusesLostUpdates(m_temp.Join("probe"))) {
    GTEST_SKIP() << "this library saves over files changed since they were read";
  }
  MakeProject();
  constexpr int kTexts = 20;
  std::vector<int> statuses[2];
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 2; ++writer) {
    writers.emplace_back([this, writer, &statuses] {
      for (int i = 0; i < kTexts; ++i) {
        const std::string text = "w" + std::to_string(writer) + "-" + std::to_string(i);
        statuses[writer].push_back(Run({"text", "add", P(), text}).status);
      }
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::set<std::string> stored;
  for (const json& entry : Json({"text", "list", P()})) stored.insert(entry["text"]);
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < kTexts; ++i) {
      const std::string text = "w" + std::to_string(writer) + "-" + std::to_string(i);
      // A refusal (3) is allowed, a damaged read (4) never.
      EXPECT_TRUE(statuses[writer][i] == 0 || statuses[writer][i] == 3) << text;
      if (statuses[writer][i] == 0) {
        EXPECT_EQ(stored.count(text), 1u) << text;
      }
    }
  }
  EXPECT_EQ(Run({"check", P()}).status, 0);
}

}  // namespace
}  // namespace rvtest
