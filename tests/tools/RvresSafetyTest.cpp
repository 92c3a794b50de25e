// rvres run end to end where data is at risk: a write that fails, names
// that are not UTF-8, two programs writing one project, and what check
// finds of failed saves and of links out of the project.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <utility>

#include "Project.h"
#include "ProjectLayout.h"
#include "tests/support/ChildProcess.h"
#include "tests/tools/RvresRunner.h"

namespace rvtest {
namespace {

using nlohmann::json;

// The catalogue is saved under a size limit it cannot meet. The command has to report the cause as
// a failed write and leave the project byte for byte as it was, with no temporary file beside the
// table.
TEST_F(RvresTest, AFailedWriteExitsThreeWithItsCauseAndKeepsTheCatalogue) {
#ifdef _WIN32
  GTEST_SKIP() << kNoFileSizeLimit;
#else
  MakeProject();
  const auto before = Snapshot(P());
  // The table outgrows the limit, rvres's own messages do not.
  const std::string text(3000, 'x');
  // The text alone takes 3000 bytes against a limit of 2048, so the table cannot fit whatever else
  // it holds.
  const RunResult result = RunWithFileSizeLimit({"text", "add", P(), text}, 2048);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("rvres: text add: the catalogue could not be written: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("write failed"), std::string::npos) << result.err;
  // A failed write must not be reported as a damaged table, which is a different outcome with its
  // own exit status, 4.
  EXPECT_EQ(result.err.find("damaged"), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(P()), before);
#endif
}

// add-dir imports one picture at a time, each saved: the limit stops it in
// the middle, the pictures before stay complete and the failed one leaves
// nothing.
TEST_F(RvresTest, AddDirStopsAtTheFirstFailureKeepingThePicturesDone) {
#ifdef _WIN32
  GTEST_SKIP() << kNoFileSizeLimit;
#else
  MakeProject();
  const std::string folder = m_temp.Join("pictures");
  MakeFolder(folder);
  // Five one-byte pictures, p0 to p4; p2 is then overwritten with 4096 bytes, above the limit of
  // 3000 used below.
  for (int i = 0; i < 5; ++i) WriteText(folder + "/p" + std::to_string(i) + ".png", "p");
  // The third picture is larger than the limit allows.
  WriteText(folder + "/p2.png", std::string(4096, 'x'));
  const RunResult result = RunWithFileSizeLimit({"image", "add-dir", P(), folder}, 3000);
  EXPECT_EQ(result.status, 3) << result.err;
  // p0 and p1 are in, p2 failed, and p3 and p4 come after the stop, which makes 2 imported and 3
  // not.
  EXPECT_NE(result.err.find("stopped at p2.png: 2 of 5 pictures imported, 3 not"),
            std::string::npos)
      << result.err;
  const json listed = Json({"image", "list", P()});
  // Fatal, because the next lines index the first two entries.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["name"], "p0");
  EXPECT_EQ(listed[1]["name"], "p1");
  EXPECT_FALSE(Exists(InP("Resources/Images/p2.png")));
  // Status 0 means check has nothing to report, so the picture that failed left neither a record
  // without a file nor a temporary file.
  EXPECT_EQ(Run({"check", P()}).status, 0);
#endif
}

// Bytes that are not UTF-8 are tried in five places: a text, a language name, a resource name, a
// source path and a translation. Each command must stop with status 2 before it touches the
// project.
TEST_F(RvresTest, ArgumentsThatAreNotUtf8AreRefusedBeforeAnyChange) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: arguments and file names that are bytes, not UTF-16 text";
#else
  MakeProject();
  const std::string logo = Source("logo.png");
  // The file really exists under this name, so the refusal below cannot come from a missing
  // source. E9 opens a three-byte UTF-8 sequence, and the dot after it cannot continue one.
  const std::string latin1 = Source("logo\xE9.png");
  const auto before = Snapshot(P());
  // The language name is split into two literals because a hex escape takes in as many hex digits
  // as follow: written in one piece, the a of "ais" would become part of the escape.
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
    // The text x of the translate command was not added to the project, yet the message must be
    // about the encoding: that check comes first.
    EXPECT_NE(result.err.find("is not valid UTF-8"), std::string::npos) << result.err;
  }
  // The message shows the bad byte as the four characters \xFF and does not echo it raw, so stderr
  // stays readable text.
  EXPECT_NE(Run(commands[0]).err.find("\"Pump \\xFF\""), std::string::npos);
  EXPECT_EQ(Snapshot(P()), before);
#endif
}

TEST_F(RvresTest, AddDirSkipsFilesWhoseNamesAreNotUtf8AndImportsTheRest) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: arguments and file names that are bytes, not UTF-16 text";
#else
  MakeProject();
  const std::string folder = m_temp.Join("pictures");
  MakeFolder(folder);
  WriteText(folder + "/pump.png", "pump");
  // The byte FF occurs nowhere in valid UTF-8, so this name is invalid whatever stands around it.
  WriteText(folder + "/valve\xFF.png", "valve");
  // Run and not Json, because the test needs stderr as well as the parsed stdout.
  const RunResult result = Run({"--json", "image", "add-dir", P(), folder});
  // A skipped file is not a failure: the status stays 0, and the skip is told on stderr and in the
  // summary.
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(
      result.err.find("skipped \"valve\\xFF.png\": the file name is not valid UTF-8"),
      std::string::npos)
      << result.err;
  const json summary = json::parse(result.out);
  // The braces make a JSON array of one string, in which the bad byte is again written as four
  // characters, since JSON text cannot carry it raw.
  EXPECT_EQ(summary["skippedNotUtf8"], json({"valve\\xFF.png"}));
  const json images = Json({"image", "list", P()});
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]["name"], "pump");
#endif
}

// Two threads each start 20 runs of text add on the same table, one after the other within a
// thread, so saves of the two can overlap. What counts is that a text reported as added is there
// at the end.
TEST_F(RvresTest, TwoWritersOfOneTableLoseNoTextTheyReportedAdded) {
  MakeProject();
  constexpr int kTexts = 20;
  // One vector for each thread: a thread appends only to its own, so no lock is needed, and the
  // main thread reads them after the joins.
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
      // Only a status of 0 is a promise. A refused text is not looked up, so the test does not
      // depend on how often the two writers collide.
      if (statuses[writer][i] == 0) {
        // In a set the count is 0 or 1, so this asks whether the text is present, not whether the
        // table holds it twice.
        EXPECT_EQ(stored.count(text), 1u) << text;
      }
    }
  }
  // The table must also be sound afterwards, with no temporary file of either writer left in the
  // project.
  const auto checked = Run({"check", P()});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

// An intent file: one catalogue to put in place, one stored file renamed,
// two deleted.
Bytes CommitIntent() {
  // The layout is a marker, then three lists that each begin with their count: pairs of temporary
  // file and catalogue, pairs of old and new name, and single paths to delete. The marker and the
  // first count take 4 bytes each, which is why the dump test expects the first catalogue at
  // offset 8.
  return Concat({ArchiveInt32(1), ArchiveInt32(1),
                 ArchiveString(u"Resources/.Images.rvp.rvcommit-77.tmp"),
                 ArchiveString(u"Resources/Images.rvp"), ArchiveInt32(1),
                 ArchiveString(u"Resources/Images/a.png"),
                 ArchiveString(u"Resources/Images/b.png"), ArchiveInt32(2),
                 ArchiveString(u"Language/2/Images/a.png"),
                 ArchiveString(u"Language/3/Images/a.png")});
}

// One crafted project for each finding of check about what saves leave and
// where links lead.
struct Planted {
  // Also the name of the project folder made for the case; the name "links" is compared below to
  // leave that case out.
  const char* name;
  // Gets the path of a fresh project and that of a file beside it, and adds the leftovers or links
  // to the project.
  std::function<void(const std::string& project, const std::string& outside)> plant;
  // The exact set expected: a finding too many fails the case just as a missing one does.
  std::set<std::pair<std::string, std::string>> found;  // kind, path
};

std::string StringDictionaryOf(int32_t id) {
  // The id written here is the language the dictionary claims for itself. Put into the folder of
  // another language, as with 3 in Language/2 below, it makes the mismatch that check reports.
  const Bytes bytes = Concat({ArchiveInt32(1), ArchiveString(u"Other"), ArchiveInt32(id),
                              ArchiveInt32(1), ArchiveInt32(0)});
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(RvresTest, CheckReportsWhatSavesLeftAndLinksOutOfTheProject) {
  namespace fs = std::filesystem;
  // Several cases plant a decoy next to the real leftovers, such as notes.damaged or
  // .rvsave-notes.tmp. It resembles them in name but is missing from the expected set, so a looser
  // name match in check would fail here.
  const std::vector<Planted> cases = {
      {"damaged",
       [](const std::string& p, const std::string&) {
         WriteText(p + "/Resources/string.rvp.damaged", "old");
         WriteText(p + "/Language/2/Images.rvp.damaged1", "old");
         WriteText(p + "/Resources/notes.damaged", "not a copy");
       },
       {{"damaged-copy", "Resources/string.rvp.damaged"},
        {"damaged-copy", "Language/2/Images.rvp.damaged1"}}},
      {"temporary",
       [](const std::string& p, const std::string&) {
         WriteText(p + "/Resources/.string.rvp.rvsave-1a2b.tmp", "half");
         WriteText(p + "/Language/2/.rvsave-123-4567.tmp", "half");
         WriteText(p + "/Resources/.rvsave-notes.tmp", "not a save");
       },
       {{"temporary-file", "Resources/.string.rvp.rvsave-1a2b.tmp"},
        {"temporary-file", "Language/2/.rvsave-123-4567.tmp"}}},
      {"commit",
       [](const std::string& p, const std::string&) {
         // The intent names the temporary file planted on the next line, so the project looks like
         // one whose commit stopped before the new catalogue was put in place.
         WriteBytes(p + "/rvResource.commit", CommitIntent());
         WriteText(p + "/Resources/.Images.rvp.rvcommit-77.tmp", "new");
         WriteText(p + "/Language/2/.Files.rvp.rvcommit-c1.tmp", "new");
         WriteText(p + "/Resources/.notes.rvcommit-1.tmp", "not a commit");
       },
       {{"unfinished-commit", "rvResource.commit"},
        {"temporary-file", "Resources/.Images.rvp.rvcommit-77.tmp"},
        {"temporary-file", "Language/2/.Files.rvp.rvcommit-c1.tmp"}}},
      {"mismatch",
       [](const std::string& p, const std::string&) {
         // The folder says language 2 and the dictionary says 3. The genius dictionary below does
         // the same with 5 in a folder named 2.
         WriteText(p + "/Language/2/StringDictionary.rvp", StringDictionaryOf(3));
         MakeFolder(p + "/Genius/Pump/2");
         const Bytes genius =
             Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveString(u"Other"),
                     ArchiveInt32(5), ArchiveInt32(0)});
         WriteBytes(p + "/Genius/Pump/2/Images.rvp", genius);
       },
       {{"language-mismatch", "Language/2/StringDictionary.rvp"},
        {"language-mismatch", "Genius/Pump/2/Images.rvp"}}},
      {"links",
       [](const std::string& p, const std::string& outside) {
         EXPECT_TRUE(MakeLink(outside, JoinPath(p, "outside")));
         // A relative link is resolved from the folder that holds it: three steps up from
         // Language/2 lead past the project folder. The target does not exist, and the link must
         // be reported all the same.
         EXPECT_TRUE(MakeLink("../../../gone", JoinPath(p, "Language/2/gone")));
         // Points to a folder of the same project, so it must not be reported.
         EXPECT_TRUE(MakeLink("Resources", JoinPath(p, "inside")));
       },
       {{"link-outside", "outside"}, {"link-outside", "Language/2/gone"}}},
  };
  const std::string outside = Source("outside.png");
  // Without links, the link case and the linked project folder are left out.
  const bool links = CanMakeLinks();
  for (const Planted& planted : cases) {
    if (!links && std::string(planted.name) == "links") continue;
    const std::string project = m_temp.Join(planted.name);
    MakeProjectAt(project);
    planted.plant(project, outside);
    // The project folder itself may be a link.
    const std::string alias = project + "-alias";
    std::vector<std::string> folders = {project};
    if (links) {
      EXPECT_TRUE(MakeLink(project, alias));
      folders.push_back(alias);
    }
    // Through the link the report must be the same, with paths relative to the project; a check
    // that took the linked folder for the outside would give other findings.
    for (const std::string& folder : folders) {
      const RunResult result = Run({"--json", "check", folder});
      // Status 1 means that check ran and found problems.
      EXPECT_EQ(result.status, 1) << planted.name;
      const json report = json::parse(result.out);
      std::set<std::pair<std::string, std::string>> found;
      for (const json& problem : report["problems"]) {
        found.insert(
            {problem["kind"].get<std::string>(), problem["path"].get<std::string>()});
      }
      EXPECT_EQ(found, planted.found) << planted.name << ' ' << result.out;
    }
  }
  EXPECT_NE(Run({"check", m_temp.Join("mismatch")})
                .out.find("Language/2/StringDictionary.rvp: holds language 3 in the "
                          "folder of language 2, which takes it over when it is loaded "
                          "[language-mismatch]"),
            std::string::npos);
  // Comes last because it ends the test: the cases without links have run by then, and the result
  // shows as skipped instead of passed.
  if (!links) GTEST_SKIP() << kNoLinks << "; the other cases ran";
}

}  // namespace
TEST_F(RvresTest, DumpDecodesTheIntentOfAnUnfinishedCommit) {
  // Dump takes the kind from this file name; the renamed copy further down needs --as to say it.
  const std::string intent = m_temp.Join("rvResource.commit");
  WriteBytes(intent, CommitIntent());
  const json decoded = Json({"--json", "dump", intent});
  EXPECT_EQ(decoded["kind"], "commit");
  EXPECT_EQ(decoded["marker"], 1);
  EXPECT_EQ(decoded["catalogues"], json::parse(R"([{"offset": 8, "temporary":
                "Resources/.Images.rvp.rvcommit-77.tmp", "catalogue":
                "Resources/Images.rvp"}])"));
  ASSERT_EQ(decoded["renames"].size(), 1u);
  EXPECT_EQ(decoded["renames"][0]["from"], "Resources/Images/a.png");
  EXPECT_EQ(decoded["renames"][0]["to"], "Resources/Images/b.png");
  ASSERT_EQ(decoded["deletions"].size(), 2u);
  EXPECT_EQ(decoded["deletions"][1]["file"], "Language/3/Images/a.png");
  EXPECT_EQ(decoded["trailingBytes"], 0);

  // Under another name with --as; cut short in the deletions, it is damaged.
  Bytes cut = CommitIntent();
  // Ten bytes fewer end the data inside the last path, which is 23 characters long, so the count
  // of deletions and the first one stay whole.
  cut.resize(cut.size() - 10);
  const std::string other = m_temp.Join("intent.bin");
  WriteBytes(other, cut);
  const RunResult result = Run({"--json", "dump", other, "--as", "commit"});
  // Damage gives status 4, yet stdout still holds JSON with what could be read. Json would fail on
  // that status, so the output is parsed here.
  EXPECT_EQ(result.status, 4) << result.err;
  const json damaged = json::parse(result.out);
  EXPECT_EQ(damaged["deletionsCount"], 2);
  ASSERT_EQ(damaged["deletions"].size(), 2u);
  // The entry that was cut is still listed and marked, so the list agrees with the count of 2 read
  // from the file.
  EXPECT_EQ(damaged["deletions"][1]["cutOff"], true);
  EXPECT_TRUE(damaged.contains("damaged"));
}

// Each command fails at its last step, the save of the catalogue it writes
// last, made read-only; what it did before that is undone.
TEST_F(RvresTest, ACommandFailingAtItsLastSaveLeavesTheProjectAsItWas) {
  struct Case {
    // The arguments without the project folder, which is put in after the first two words when the
    // command is run.
    std::vector<std::string> command;
    std::string readOnly;  // the catalogue saved last
  };
  const std::string logo = m_temp.Join("logo.png");
  const std::string doc = m_temp.Join("manual.pdf");
  const std::string po = m_temp.Join("fr.po");
  // Only paths are needed here; the three source files are written after the table.
  const std::vector<Case> cases = {
      {{"lang", "add", "4", "Italiano"}, "Language/language.lcg"},
      {{"lang", "remove", "3"}, "Language/language.lcg"},
      {{"lang", "rename", "3", "Italiano"}, "Language/language.lcg"},
      {{"text", "add", "Valve"}, "Resources/string.rvp"},
      {{"text", "remove", "Pump"}, "Resources/string.rvp"},
      {{"text", "sweep", "Tank"}, "Language/3/StringDictionary.rvp"},
      {{"translate", "set", "2", "Tank", "Behaelter"}, "Language/2/StringDictionary.rvp"},
      {{"po", "import", "3", po}, "Language/3/StringDictionary.rvp"},
      {{"image", "import", "valve", logo, "--file-name", "valve.png"},
       "Resources/Images.rvp"},
      {{"image", "rename", "logo", "--file-name", "brand.png"}, "Resources/Images.rvp"},
      {{"image", "rename", "logo", "brand"}, "Resources/Images.rvp"},
      {{"image", "remove", "logo"}, "Resources/Images.rvp"},
      {{"file", "import", "guide", doc, "--file-name", "guide.pdf"},
       "Resources/Files.rvp"},
      {{"file", "rename", "manual", "--file-name", "book.pdf"}, "Resources/Files.rvp"},
      {{"file", "rename", "manual", "handbook"}, "Resources/Files.rvp"},
      {{"file", "remove", "manual"}, "Resources/Files.rvp"},
  };
  WriteText(logo, "logo");
  WriteText(doc, "doc");
  WriteText(po, "msgid \"Tank\"\nmsgstr \"Cuve\"\n");
  for (const Case& one : cases) {
    const std::string label = one.command[0] + " " + one.command[1];
    // Each case starts from a new project, so one command cannot affect the next.
    std::filesystem::remove_all(P());
    MakeProject();
    Ok({"image", "import", P(), "logo", logo});
    // The image in German, the file in French and the translations below give commands that reach
    // into the languages something there to change and then to undo.
    Ok({"image", "import", P(), "logo", logo, "--lang", "2"});
    Ok({"file", "import", P(), "manual", doc});
    Ok({"file", "import", P(), "manual", doc, "--lang", "3"});
    Ok({"text", "add", P(), "Pump", "Tank"});
    Ok({"translate", "set", P(), "2", "Pump", "Pumpe"});
    Ok({"translate", "set", P(), "3", "Pump", "Pompe"});
    // Made read-only only after the setup, which has to write these same files, and before the
    // snapshot.
    std::filesystem::permissions(InP(one.readOnly), std::filesystem::perms::owner_read);
    const auto before = Snapshot(P());
    // Builds for example lang, add, the project folder, 4, Italiano.
    std::vector<std::string> args = {one.command[0], one.command[1], P()};
    args.insert(args.end(), one.command.begin() + 2, one.command.end());
    const RunResult result = Run(args);
    EXPECT_NE(result.status, 0) << label;
    EXPECT_EQ(Snapshot(P()), before) << label << ": " << result.err;
    // Write access is given back because some platforms, Windows among them, do not delete a
    // read-only file, and the next round removes the folder.
    std::filesystem::permissions(InP(one.readOnly), std::filesystem::perms::owner_all);
  }
}

// init that cannot write its empty catalogues leaves no folder it made, and a
// folder it was to complete as it was.
TEST_F(RvresTest, InitThatCannotWriteLeavesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << kNoFileSizeLimit;
#else
  // No catalogue fits into 1 byte. The limit holds for the captured stdout and stderr too, so only
  // the status is checked and not the message.
  const RunResult fresh = RunWithFileSizeLimit({"init", P()}, 1);
  EXPECT_EQ(fresh.status, 3) << fresh.err;
  EXPECT_FALSE(Exists(P()));

  // A project that lacks its image catalogue and the folder of it.
  MakeProjectAt(P());
  std::filesystem::remove_all(InP("Resources/Images"));
  std::filesystem::remove(InP("Resources/Images.rvp"));
  const auto before = Snapshot(P());
  // init may create the missing image folder before the write fails; it has to remove that again
  // without touching what was there before.
  const RunResult partial = RunWithFileSizeLimit({"init", P()}, 1);
  EXPECT_EQ(partial.status, 3) << partial.err;
  EXPECT_EQ(Snapshot(P()), before);
#endif
}

// The same with a file-size limit that the language list outgrows: lang add
// has already made the language's folder and its dictionaries by then.
TEST_F(RvresTest, LangAddThatCannotWriteTheListLeavesNoFolderBehind) {
#ifdef _WIN32
  GTEST_SKIP() << kNoFileSizeLimit;
#else
  MakeProject();
  const auto before = Snapshot(P());
  // The list at its present size is the limit, so one more language is enough to exceed it.
  const uint64_t size = std::filesystem::file_size(InP("Language/language.lcg"));
  const RunResult result =
      RunWithFileSizeLimit({"lang", "add", P(), "4", "Italiano"}, size);
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_NE(result.err.find("could not be written"), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(P()), before);
  EXPECT_FALSE(Exists(InP("Language/4")));
#endif
}

}  // namespace rvtest
