// rvres on a project under a folder path longer than the 260 characters that
// Windows takes without the "\\?\" prefix: every walk (init's list of what it
// made, the undo's listing, check, the removal of a language's folder, the
// pictures folder of add-dir) sees what it sees under a short path. Runs on every
// platform; only Windows has the limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/tools/RvresRunner.h"

namespace rvtest {
namespace {

using nlohmann::json;

// path in the form that this test's own file calls need when it is long: on
// Windows the prefix before the absolute path (the temporary folder's paths
// are absolute, with Windows' separators).
std::string Reachable(const std::string& path) {
#ifdef _WIN32
  return "\\\\?\\" + path;
#else
  return path;
#endif
}

class RvresLongPathTest : public RvresTest {
 protected:
  // What rvres tells of the same steps on a project at folder: the files
  // init made, the problems check finds after a language folder nobody lists
  // and a save's leftover temporary were planted, and whether removing a
  // language took its folder.
  struct Seen {
    json created;
    json added;
    json problems;
    bool removedFolderGone = false;
  };

  Seen Steps(const std::string& folder) {
    Seen seen;
    seen.created = Json({"init", folder})["created"];
    Ok({"lang", "add", folder, "2", "Deutsch"});
    Ok({"lang", "add", folder, "3", "Francais"});
    Ok({"lang", "remove", folder, "3"});
    const std::string pictures = folder + "-pictures";
    MakeFolder(Reachable(pictures));
    WriteText(Reachable(JoinPath(pictures, "pump.png")), "pump");
    WriteText(Reachable(JoinPath(pictures, "valve.bmp")), "valve");
    WriteText(Reachable(JoinPath(pictures, "notes.txt")), "no picture");
    seen.added = Json({"image", "add-dir", folder, pictures});
    // The sources' paths differ by the folder; each names its own picture.
    for (json& imported : seen.added["imported"]) {
      const std::string source = imported["source"];
      const std::string fileName = imported["fileName"];
      EXPECT_EQ(source.rfind(fileName), source.size() - fileName.size()) << source;
      imported.erase("source");
    }
    seen.removedFolderGone = !Exists(Reachable(JoinPath(folder, "Language/3")));
    MakeFolder(Reachable(JoinPath(folder, "Language/9")));
    WriteText(Reachable(JoinPath(folder, "Resources/.string.rvp.rvsave-1a.tmp")), "left");
    const RunResult check = Run({"--json", "check", folder});
    EXPECT_EQ(check.status, 1) << check.err << check.out;
    seen.problems = json::parse(check.out)["problems"];
    return seen;
  }
};

TEST_F(RvresLongPathTest, AProjectPastTheClassicPathLimitIsWalkedAsAShortOne) {
  const std::string deep = m_temp.Join(
      std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(60, 'c'));
  const std::string project = JoinPath(deep, "p");
  ASSERT_GT(project.size(), 260u);
  MakeFolder(Reachable(deep));

  const Seen shortOne = Steps(P());
  ASSERT_EQ(shortOne.problems.size(), 2u) << shortOne.problems;
  ASSERT_EQ(shortOne.added["imported"].size(), 2u) << shortOne.added;
  ASSERT_TRUE(shortOne.removedFolderGone);

  const Seen deepOne = Steps(project);
  EXPECT_EQ(deepOne.created, shortOne.created);
  EXPECT_EQ(deepOne.added, shortOne.added);
  EXPECT_EQ(deepOne.problems, shortOne.problems);
  EXPECT_TRUE(deepOne.removedFolderGone);

  // The temporary folder's own removal does not reach that deep on Windows.
  std::error_code ignored;
  std::filesystem::remove_all(FsPath(Reachable(m_temp.Join(std::string(100, 'a')))),
                              ignored);
}

}  // namespace
}  // namespace rvtest
