// rvres run end to end on catalogue files: dump, check, po and demo, with
// damaged input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "tests/tools/RvresRunner.h"

namespace rvtest {
namespace {

using nlohmann::json;

// Each test gets its own freshly built demo project at P(), since GoogleTest makes a new fixture
// object per test. The tests can therefore damage or overwrite its files freely. They also lean on
// its fixed content: languages 1 to 3, five texts, and a logo, an alarm and a manual with
// translations.
class RvresDemoTest : public RvresTest {
 protected:
  // The assertions are fatal on purpose: when one fails in SetUp, GoogleTest does not run the test
  // body, so a demo that was not built shows up here and not as a string of misleading failures
  // later.
  void SetUp() override {
    const RunResult demo = Run({"demo", P()});
    ASSERT_EQ(demo.status, 0) << demo.err << demo.out;
    ASSERT_NE(demo.out.find("no problems found"), std::string::npos) << demo.out;
  }
};

TEST_F(RvresDemoTest, TheDemoProjectChecksCleanAndFindsItsVariants) {
  const json report = Json({"check", P()});
  EXPECT_EQ(report["ok"], true);
  EXPECT_EQ(report["problems"], json::array());
  EXPECT_EQ(Json({"lang", "list", P()}).size(), 3u);
  // The lookup has to land on the picture in language 3's own folder; a path under Resources would
  // mean the translation was passed over.
  EXPECT_EQ(Json({"find", P(), "logo", "--kind", "image", "--lang", "3"})["path"],
            "Language/3/Images/logo.png");
  EXPECT_EQ(Json({"find", P(), "Alarm", "--kind", "file", "--lang", "3"})["source"],
            "language");
  EXPECT_EQ(Json({"find", P(), "on", "--kind", "genius", "--genius", "Pump", "--lang",
                  "1"})["exists"],
            true);
  // A folder that is not empty is not built over.
  EXPECT_TRUE(FailedWith(Run({"demo", P()}), "File Already Exit", "0x20008108"));
}

TEST_F(RvresDemoTest, DumpTellsEveryKindFromItsNameAndFolder) {
  // Images.rvp stands here under three folders and maps to three kinds, and Files.rvp under two,
  // so the file name alone cannot decide the kind.
  const std::pair<const char*, const char*> files[] = {
      {"Language/language.lcg", "language-list"},
      {"Resources/string.rvp", "string-table"},
      {"Language/2/StringDictionary.rvp", "string-dictionary"},
      {"Resources/Images.rvp", "image-catalogue"},
      {"Language/2/Images.rvp", "image-dictionary"},
      {"Genius/Pump/1/Images.rvp", "genius-dictionary"},
      {"Resources/Files.rvp", "file-catalogue"},
      {"Language/3/Files.rvp", "file-dictionary"},
  };
  for (const auto& [file, kind] : files) {
    const json dumped = Json({"dump", InP(file)});
    EXPECT_EQ(dumped["kind"], kind) << file;
    // Zero trailing bytes shows that the layout chosen for the kind used up the whole file. A
    // wrong but shorter layout could otherwise pass unnoticed.
    EXPECT_EQ(dumped["trailingBytes"], 0) << file;
  }
  const json languages = Json({"dump", InP("Language/language.lcg")});
  EXPECT_EQ(languages["count"], 3);
  // Records count from zero, so index 2 is the third language. The accented name also checks that
  // text comes out of the file and through the JSON intact.
  EXPECT_EQ(languages["records"][2]["name"], "Français");
  const json genius = Json({"dump", InP("Genius/Pump/1/Images.rvp")});
  EXPECT_EQ(genius["language"]["id"], 1);
  EXPECT_FALSE(genius.contains("catalogueMarker"));
  const json files2 = Json({"dump", InP("Language/3/Files.rvp")});
  EXPECT_EQ(files2["records"][0]["category"], "audio");

  // A copy under another name needs its kind given.
  WriteBytes(m_temp.Join("copy.bin"), ReadBytes(InP("Language/2/Images.rvp")));
  // Status 2 means the command could not tell what to read. It differs from status 4 below, where
  // the kind is given but the content does not fit it.
  EXPECT_EQ(Run({"dump", m_temp.Join("copy.bin")}).status, 2);
  EXPECT_EQ(Json({"dump", m_temp.Join("copy.bin"), "--as",
                  "image-dictionary"})["records"][0]["fileName"],
            "logo.png");
  // Read as the wrong layout, the bytes run out.
  EXPECT_EQ(Run({"dump", m_temp.Join("copy.bin"), "--as", "string-table"}).status, 4);
}

TEST_F(RvresDemoTest, DumpShowsWhatItReadBeforeTheDamage) {
  const Bytes whole = ReadBytes(InP("Resources/string.rvp"));
  // The first 60 bytes hold the first record whole and end inside a later one. That gives both a
  // record that must survive and one that is cut short.
  WriteBytes(InP("Resources/string.rvp"), Bytes(whole.begin(), whole.begin() + 60));
  const RunResult text = Run({"dump", InP("Resources/string.rvp")});
  EXPECT_EQ(text.status, 4);
  EXPECT_NE(text.out.find("text \"High level alarm\", count 1, fixed 0"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("damaged at byte 60"), std::string::npos) << text.out;
  const RunResult machine = Run({"--json", "dump", InP("Resources/string.rvp")});
  EXPECT_EQ(machine.status, 4);
  const json dumped = json::parse(machine.out);
  // The offset equals the length of the shortened file: reading stops where the bytes run out, not
  // at the start of the broken record.
  EXPECT_EQ(dumped["damaged"]["offset"], 60);
  EXPECT_EQ(dumped["records"][0]["text"], "High level alarm");
  // The incomplete record is still listed, as the last one and marked, so a reader of the JSON
  // must look at cutOff before using its fields.
  EXPECT_EQ(dumped["records"].back()["cutOff"], true);
  EXPECT_FALSE(dumped.contains("trailingBytes"));

  // The kind is given because none.rvp does not name one; the run then gets as far as opening the
  // file and fails on that.
  EXPECT_TRUE(FailedWith(Run({"dump", InP("Resources/none.rvp"), "--as", "string-table"}),
                         "Can Not Open File", "0x20008106"));
}

TEST_F(RvresDemoTest, CheckReportsEveryPlantedProblem) {
  // Stored file gone, stray file, a translation of an image the catalogue
  // lacks, in a dictionary of another language's id.
  std::remove(InP("Resources/Images/pump.bmp").c_str());
  WriteText(InP("Resources/Files/Audios/stray.wav"), "stray");
  // The 3 after "Deutsch" is the language id, which disagrees with folder 2 and gives the
  // mismatch. The record keeps logo.png as its file, so that picture stays referenced and adds no
  // problem of its own.
  WriteBytes(InP("Language/2/Images.rvp"),
             Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveString(u"Deutsch"),
                     ArchiveInt32(3), ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1),
                     ArchiveString(u"ghost"), ArchiveString(u"logo.png")}));
  // A language folder nobody lists, a translation of a text the table lacks.
  MakeFolder(InP("Language/7"));
  // The id 7 agrees with the folder and the dictionary has no records, so the unlisted folder is
  // the one problem this adds.
  WriteBytes(InP("Language/7/StringDictionary.rvp"),
             Concat({ArchiveInt32(1), ArchiveString(u"x"), ArchiveInt32(7),
                     ArchiveInt32(1), ArchiveInt32(0)}));
  WriteBytes(InP("Language/3/StringDictionary.rvp"),
             Concat({ArchiveInt32(1), ArchiveString(u"Français"), ArchiveInt32(3),
                     ArchiveInt32(1), ArchiveInt32(1), ArchiveInt32(1),
                     ArchiveString(u"Ghost"), ArchiveString(u"Fantôme")}));
  // A name twice and one with blanks around it.
  WriteBytes(InP("Resources/Files.rvp"),
             Concat({ArchiveInt32(1), ArchiveInt32(3), ArchiveInt32(1), Bytes{1},
                     ArchiveString(u"Alarm"), ArchiveString(u"alarm.wav"),
                     ArchiveInt32(1), Bytes{1}, ArchiveString(u"Alarm"),
                     ArchiveString(u"alarm.wav"), ArchiveInt32(1), Bytes{4},
                     ArchiveString(u" Manual "), ArchiveString(u"manual.txt")}));
  // A file that does not load.
  const Bytes genius = ReadBytes(InP("Genius/Pump/1/Images.rvp"));
  // Dropping the last three bytes leaves the final record incomplete, so the dictionary fails to
  // load.
  WriteBytes(InP("Genius/Pump/1/Images.rvp"), Bytes(genius.begin(), genius.end() - 3));

  const RunResult result = Run({"--json", "check", P()});
  EXPECT_EQ(result.status, 1);
  const json report = json::parse(result.out);
  EXPECT_EQ(report["ok"], false);
  // A set makes the comparison independent of the order of the report and folds repeated reports
  // of one kind for one path. The path is that of the file at fault: the deleted pump.bmp counts
  // against Resources/Images.rvp, which names it.
  std::set<std::pair<std::string, std::string>> found;
  for (const json& problem : report["problems"]) {
    found.insert(
        {problem["kind"].get<std::string>(), problem["path"].get<std::string>()});
  }
  // Each planted problem, and the one that follows from the blanks around
  // " Manual ": the German manual then translates no file of the catalogue.
  const std::set<std::pair<std::string, std::string>> planted = {
      {"missing-file", "Resources/Images.rvp"},
      {"unreferenced-file", "Resources/Files/Audios/stray.wav"},
      {"translation-without-base", "Language/2/Images.rvp"},
      {"language-mismatch", "Language/2/Images.rvp"},
      {"unknown-language-folder", "Language/7"},
      {"translation-without-text", "Language/3/StringDictionary.rvp"},
      {"duplicate-name", "Resources/Files.rvp"},
      {"untrimmed-name", "Resources/Files.rvp"},
      {"translation-without-base", "Language/2/Files.rvp"},
      {"damaged-file", "Genius/Pump/1/Images.rvp"},
  };
  // Equality works both ways: a planted problem that is missed fails the test, and so does an
  // extra one that merely follows from another.
  EXPECT_EQ(found, planted) << result.out;
  const RunResult text = Run({"check", P()});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("Language/7: no language 7 in Language/language.lcg (holds "
                          "StringDictionary.rvp) [unknown-language-folder]"),
            std::string::npos)
      << text.out;
}

TEST_F(RvresDemoTest, PoExportPassesMsgfmtAndImportReportsWhatItSkipped) {
  if (!RVRES_WITH_PO) {
    // The command says so, and changes nothing.
    const auto before = Snapshot(P());
    // The refusal must come before any output is made, hence the checks on both the project and
    // the target file.
    const RunResult result = Run({"po", "export", P(), "3", m_temp.Join("fr.po")});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find("not in this build"), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(P()), before);
    EXPECT_FALSE(Exists(m_temp.Join("fr.po")));
    GTEST_SKIP() << "po is not in this build (no libgettextpo for Windows)";
  }
  const std::string exported = m_temp.Join("fr.po");
  const json written = Json({"po", "export", P(), "3", exported});
  EXPECT_EQ(written["texts"], 5);
  // Four of five, because "Valve open" has no French translation. It is still exported, with an
  // empty msgstr, as checked below.
  EXPECT_EQ(written["translated"], 4);
  const std::string po = [&] {
    const Bytes bytes = ReadBytes(exported);
    return std::string(bytes.begin(), bytes.end());
  }();
  EXPECT_NE(po.find("msgid \"Valve open\"\nmsgstr \"\""), std::string::npos) << po;
  EXPECT_NE(po.find("msgid \"Pump off\"\nmsgstr \"Pompe arrêtée\""), std::string::npos)
      << po;

  // A translation that ends a line goes out fuzzy, so msgfmt still passes.
  Ok({"translate", "set", P(), "3", "Pump on", "Pompe\n"});
  // msgfmt --check rejects an entry when only one of msgid and msgstr ends in a newline, but it
  // passes over fuzzy entries. "Pump on" against "Pompe\n" is such a pair.
  const std::string fuzzy = m_temp.Join("fuzzy.po");
  EXPECT_EQ(Json({"po", "export", P(), "3", fuzzy})["fuzzy"], 1);
  // Skipping this late keeps the checks above in force on machines without msgfmt; only the
  // validation by the outside tool is left out.
  if (std::string(RVRES_MSGFMT).empty()) GTEST_SKIP() << "msgfmt is not installed";
  for (const std::string& file : {exported, fuzzy}) {
    const std::string command =
        std::string(RVRES_MSGFMT) + " --check -o /dev/null '" + file + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << file;
  }
}

TEST_F(RvresDemoTest, PoImportSetsKnownTextsAndReportsTheRest) {
  if (!RVRES_WITH_PO)
    GTEST_SKIP() << "po is not in this build (no libgettextpo for Windows)";
  const std::string file = m_temp.Join("de.po");
  // One entry for each outcome of an import: a changed text, one equal to the stored translation,
  // a fuzzy one, an empty one, and one the project does not have. The header declares UTF-8, which
  // the umlaut needs.
  WriteText(file,
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            "msgid \"Pump on\"\nmsgstr \"Pumpe läuft\"\n\n"
            "msgid \"Pump off\"\nmsgstr \"Pumpe aus\"\n\n"
            "#, fuzzy\nmsgid \"Tank level\"\nmsgstr \"Tankinhalt\"\n\n"
            "msgid \"Valve open\"\nmsgstr \"\"\n\n"
            "msgid \"Conveyor stopped\"\nmsgstr \"Band steht\"\n");
  const json imported = Json({"po", "import", P(), "2", file});
  EXPECT_EQ(imported["set"], json({"Pump on"}));
  EXPECT_EQ(imported["unchanged"], 1);
  EXPECT_EQ(imported["unknown"], json({"Conveyor stopped"}));
  EXPECT_EQ(imported["skippedFuzzy"], json({"Tank level"}));
  EXPECT_EQ(imported["skippedEmpty"], json({"Valve open"}));
  EXPECT_EQ(Run({"translate", "get", P(), "2", "Pump on"}).out, "Pumpe läuft\n");
  // The fuzzy "Tankinhalt" was reported but not stored, so the earlier translation is still there.
  EXPECT_EQ(Run({"translate", "get", P(), "2", "Tank level"}).out, "Füllstand\n");
  // Still five texts: the unknown "Conveyor stopped" was not added to the string table.
  EXPECT_EQ(Json({"text", "list", P()}).size(), 5u);

  // A file libgettextpo cannot parse, or that is missing, changes nothing.
  const auto before = Snapshot(P());
  WriteText(file, "msgid \"Pump on\"\nmsgstr \"x\"\ngarbage\n");
  const RunResult broken = Run({"po", "import", P(), "2", file});
  EXPECT_TRUE(FailedWith(broken, "Source File Invalid", "0x2000810D"));
  // The garbage stands on the third line, and the message has to point there.
  EXPECT_NE(broken.err.find("de.po:3"), std::string::npos) << broken.err;
  EXPECT_TRUE(FailedWith(Run({"po", "import", P(), "2", m_temp.Join("none.po")}),
                         "Can Not Open File", "0x20008106"));
  WriteText(file,
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n");
  EXPECT_TRUE(FailedWith(Run({"po", "import", P(), "2", file}), "Source File Invalid",
                         "0x2000810D"));
  // This file is valid and its text differs from the stored "Pumpe läuft", so the refusal can only
  // come from language 9, and a stray write would show in the snapshot.
  WriteText(file, "msgid \"Pump on\"\nmsgstr \"Pumpe an\"\n");
  EXPECT_TRUE(FailedWith(Run({"po", "import", P(), "9", file}), "Language Not Exist",
                         "0x2000810C"));
  // One snapshot, taken after the successful import, covers all the failed imports above.
  EXPECT_EQ(Snapshot(P()), before);
}

TEST_F(RvresDemoTest, PoRoundTripCarriesTranslationsIntoAnotherLanguage) {
  if (!RVRES_WITH_PO)
    GTEST_SKIP() << "po is not in this build (no libgettextpo for Windows)";
  const std::string file = m_temp.Join("de.po");
  Ok({"po", "export", P(), "2", file});
  // Language 4 starts without translations, so all five German texts count as set and none as
  // unchanged. The file was exported for language 2, and import takes it for another one.
  Ok({"lang", "add", P(), "4", "Deutsch (Schweiz)"});
  const json imported = Json({"po", "import", P(), "4", file});
  EXPECT_EQ(imported["set"].size(), 5u);
  EXPECT_EQ(Json({"translate", "list", P(), "4"}), Json({"translate", "list", P(), "2"}));
}

}  // namespace
}  // namespace rvtest
