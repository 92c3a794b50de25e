// rvres run end to end: init, lang, text, translate, image, file and find on
// temporary project folders.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/HeldFile.h"
#include "tests/tools/RvresRunner.h"

namespace rvtest {
namespace {

using nlohmann::json;

TEST_F(RvresTest, InitMakesEveryCatalogueOnceAndRefusesAMissingParent) {
  // The list is compared as a whole, so a file that is missing, extra or reported in another order
  // fails the test. The folders are not part of the list and are looked up one by one below.
  const json made = Json({"init", P()});
  EXPECT_EQ(made["created"], json({"Language/language.lcg", "Resources/Files.rvp",
                                   "Resources/Images.rvp", "Resources/string.rvp"}));
  for (const char* folder : {"Resources/Images", "Resources/Files/Audios",
                             "Resources/Files/Other", "Genius"}) {
    EXPECT_TRUE(IsDirectory(InP(folder))) << folder;
  }
  // A second init on a complete project writes nothing.
  const auto before = Snapshot(P());
  EXPECT_EQ(Json({"init", P()})["created"], json::array());
  EXPECT_EQ(Snapshot(P()), before);

  // Two levels would have to be made here. The refusal must leave the upper one unmade as well,
  // which the last check looks at.
  const RunResult nested = Run({"init", m_temp.Join("missing/p")});
  EXPECT_TRUE(FailedWith(nested, "Create Directory Error", "0x2000810B"));
  EXPECT_FALSE(Exists(m_temp.Join("missing")));
}

TEST_F(RvresTest, CommandsOnAFolderThatIsNoProjectChangeNothing) {
  // The folder exists but no init has run in it, so the refusals are about the missing project
  // files and not about a missing folder. The empty snapshot at the end shows that not even a
  // listing left a file behind.
  MakeFolder(P());
  const std::string picture = Source("logo.png");
  const std::vector<std::vector<std::string>> commands = {
      {"lang", "add", P(), "2", "Deutsch"},
      {"lang", "list", P()},
      {"text", "add", P(), "Pump on"},
      {"translate", "list", P(), "2"},
      {"image", "import", P(), "logo", picture},
      {"file", "list", P()},
      {"find", P(), "logo", "--kind", "image"},
      {"check", P()},
      {"po", "export", P(), "2", m_temp.Join("x.po")},
  };
  for (const auto& command : commands) {
    if (command[0] == "po" && !RVRES_WITH_PO) continue;  // not in this build
    EXPECT_TRUE(FailedWith(Run(command), "File Not Exist", "0x20008111")) << command[0];
  }
  EXPECT_TRUE(Snapshot(P()).empty());
  EXPECT_FALSE(Exists(m_temp.Join("x.po")));
}

TEST_F(RvresTest, LanguagesAreAddedRenamedAndRemovedWithTheirFiles) {
  MakeProject();
  EXPECT_EQ(Json({"lang", "list", P()}),
            json::parse(R"([{"id":2,"name":"Deutsch"},{"id":3,"name":"Francais"}])"));
  // Adding a language writes its three dictionaries.
  for (const char* file : {"StringDictionary.rvp", "Images.rvp", "Files.rvp"}) {
    EXPECT_TRUE(Exists(InP(std::string("Language/2/") + file))) << file;
  }
  // The id decides: 2 is taken, so a different name does not help.
  EXPECT_TRUE(FailedWith(Run({"lang", "add", P(), "2", "Again"}), "Language Repeat",
                         "0x20008101"));

  Ok({"lang", "rename", P(), "3", "Français"});
  EXPECT_EQ(Json({"lang", "list", P()})[1]["name"], "Français");
  EXPECT_TRUE(FailedWith(Run({"lang", "rename", P(), "3", ""}), "Invalid Arguments",
                         "0x20008002"));

  // A translated image and a translated text of language 2 go with it.
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  Ok({"image", "import", P(), "logo", Source("logo-de.png"), "--lang", "2"});
  Ok({"text", "add", P(), "Pump on"});
  Ok({"translate", "set", P(), "2", "Pump on", "Pumpe an"});

  // Each of the next three calls breaks one rule: the language to remove may not be the current
  // one, it must exist, and the language given as current must exist too, even when the one to
  // remove does. One snapshot covers all three refusals.
  const auto before = Snapshot(P());
  EXPECT_TRUE(FailedWith(Run({"lang", "remove", P(), "2", "--current", "2"}),
                         "Invalid Arguments", "0x20008002"));
  EXPECT_TRUE(
      FailedWith(Run({"lang", "remove", P(), "9"}), "Language Not Exist", "0x2000810C"));
  EXPECT_TRUE(FailedWith(Run({"lang", "remove", P(), "3", "--current", "9"}),
                         "Language Not Exist", "0x2000810C"));
  EXPECT_EQ(Snapshot(P()), before);

  // The same removal goes through once another language is current. It takes the whole folder of
  // language 2, while the catalogue's own image stays, and check must still accept the project.
  EXPECT_EQ(Json({"lang", "remove", P(), "2", "--current", "3"})["removed"]["name"],
            "Deutsch");
  EXPECT_EQ(Json({"lang", "list", P()}).size(), 1u);
  EXPECT_FALSE(Exists(InP("Language/2")));
  EXPECT_TRUE(Exists(InP("Resources/Images/logo.png")));
  const RunResult check = Run({"check", P()});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(RvresTest, TextsAreCountedRemovedAndSweptWithTheirTranslations) {
  MakeProject();
  // The second text comes back without its outer spaces. The third repeats the first, so nothing
  // is added and the count of that text goes from 1 to 2.
  const json added = Json({"text", "add", P(), "Pump on", "  Pump off ", "Pump on"});
  EXPECT_EQ(added[1]["text"], "Pump off");
  EXPECT_EQ(added[2]["added"], false);
  EXPECT_EQ(added[2]["count"], 2);
  Ok({"text", "add", P(), "Tank level", "--fixed"});
  Ok({"translate", "set", P(), "2", "Pump off", "Pumpe aus"});
  Ok({"translate", "set", P(), "3", "Pump off", "Pompe arrêtée"});
  Ok({"translate", "set", P(), "2", "Tank level", "Füllstand"});

  // A refused text anywhere on the line changes nothing.
  const auto before = Snapshot(P());
  // The valid text stands before the refused one in both calls, so a command that applied its
  // arguments one at a time would leave a change for the snapshot to show.
  EXPECT_TRUE(FailedWith(Run({"text", "add", P(), "Valve", " \t"}), "Invalid Arguments",
                         "0x20008002"));
  EXPECT_TRUE(FailedWith(Run({"text", "remove", P(), "Pump off", "Nope"}),
                         "Resource Not Exist", "0x20008103"));
  EXPECT_EQ(Snapshot(P()), before);

  // The translations of the text go in both languages: language 3 had only this one and ends up
  // empty, language 2 keeps the one of "Tank level".
  EXPECT_EQ(Json({"text", "remove", P(), "Pump off"})["removed"], json({"Pump off"}));
  EXPECT_EQ(Json({"translate", "list", P(), "3"}), json::array());
  EXPECT_EQ(Json({"translate", "list", P(), "2"}).size(), 1u);

  // Only the fixed text and the one counted again stay; so do their
  // translations, and only theirs.
  Ok({"text", "add", P(), "Valve open"});
  Ok({"translate", "set", P(), "2", "Valve open", "Ventil offen"});
  const json swept = Json({"text", "sweep", P(), "Pump on"});
  EXPECT_EQ(swept["kept"], json({"Pump on", "Tank level"}));
  EXPECT_EQ(swept["removed"], json({"Valve open"}));
  EXPECT_EQ(swept["translationsRemoved"], 1);
  // "Pump on" was counted twice before the sweep; the sweep named it once, so its count is now 1.
  // "Tank level" was not named and stays because it is fixed.
  EXPECT_EQ(Json({"text", "list", P()}),
            json::parse(R"([{"text":"Pump on","count":1,"fixed":0},
                            {"text":"Tank level","count":1,"fixed":1}])"));
  EXPECT_EQ(Run({"check", P()}).status, 0);

  // A sweep from a file takes the translations of what it drops with it.
  Ok({"translate", "set", P(), "3", "Pump on", "Pompe en marche"});
  // The empty line at the end must not be taken for a text. "Pump on" is not in the file, so this
  // time it goes, together with its one translation in language 3.
  WriteText(m_temp.Join("in-use.txt"), "Tank level\n\n");
  const json fromFile = Json({"text", "sweep", P(), "--from", m_temp.Join("in-use.txt")});
  EXPECT_EQ(fromFile["removed"], json({"Pump on"}));
  EXPECT_EQ(fromFile["translationsRemoved"], 1);
  EXPECT_EQ(Json({"translate", "list", P(), "3"}), json::array());
  EXPECT_EQ(Run({"check", P()}).status, 0);
}

TEST_F(RvresTest, TranslateGetShowsWhatTheHostShows) {
  MakeProject();
  Ok({"text", "add", P(), "Pump on", "Pump off"});
  // The space at the end has to survive, since a translation is stored as given, unlike the texts
  // that text add trims.
  Ok({"translate", "set", P(), "2", "Pump on", "Pumpe an "});
  EXPECT_EQ(Run({"translate", "get", P(), "2", "Pump on"}).out, "Pumpe an \n");
  // A text without a translation is answered with the text itself; the translated flag tells this
  // from a translation that happens to read the same.
  EXPECT_EQ(Json({"translate", "get", P(), "2", "Pump off"}),
            json::parse(R"({"language":2,"text":"Pump off","translation":"Pump off",
                            "translated":false})"));
  EXPECT_EQ(Json({"translate", "list", P(), "2", "--missing"}), json({"Pump off"}));
  EXPECT_TRUE(FailedWith(Run({"translate", "set", P(), "2", "Unknown", "x"}),
                         "Resource Not Exist", "0x20008103"));
  // The project has the languages 2 and 3, so 4 is refused for the language although the text is
  // known.
  EXPECT_TRUE(FailedWith(Run({"translate", "get", P(), "4", "Pump on"}),
                         "Language Not Exist", "0x2000810C"));
}

TEST_F(RvresTest, ImageImportsNumberNamesAndRefusalsChangeNothing) {
  MakeProject();
  const std::string logo = Source("logo.png");
  const json first = Json({"image", "import", P(), "logo", logo});
  EXPECT_EQ(first["path"], "Resources/Images/logo.png");
  // A taken name is not refused in the catalogue: the import gets the next free number, in the
  // resource name and in the file name alike, and the first image stays.
  const json second = Json({"image", "import", P(), "logo", logo});
  EXPECT_EQ(second["name"], "logo1");
  EXPECT_EQ(second["fileName"], "logo1.png");
  EXPECT_EQ(ReadBytes(InP("Resources/Images/logo1.png")), ReadBytes(logo));

  const auto before = Snapshot(P());
  // One command line that must be refused, with the message and the code that FailedWith looks
  // for.
  struct Refusal {
    std::vector<std::string> args;
    const char* message;
    const char* code;
  };
  // The rows isolate the rules an import keeps: no colon in a name, a source that exists, a file
  // name with the source's extension (a .png cannot become pump.bmp), a translation only for a
  // name the catalogue has ("pump" is not in it), a known language, and a genius name without a
  // slash. A rename may not take the name of another image, and a removal needs an existing one.
  const Refusal refusals[] = {
      {{"image", "import", P(), "lo:go", logo}, "Resource Name Error", "0x2000810E"},
      {{"image", "import", P(), "pump", m_temp.Join("src/missing.png")},
       "Source File Invalid",
       "0x2000810D"},
      {{"image", "import", P(), "pump", logo, "--file-name", "pump.bmp"},
       "File Name Invalid",
       "0x2000810F"},
      {{"image", "import", P(), "pump", logo, "--lang", "2"},
       "Resource Not Exist",
       "0x20008103"},
      {{"image", "import", P(), "logo", logo, "--lang", "7"},
       "Language Not Exist",
       "0x2000810C"},
      {{"image", "import", P(), "on", m_temp.Join("src/missing.png"), "--genius", "Pump",
        "--lang", "2"},
       "Source File Invalid",
       "0x2000810D"},
      {{"image", "import", P(), "on", logo, "--genius", "a/b", "--lang", "2"},
       "Invalid Arguments",
       "0x20008002"},
      {{"image", "rename", P(), "logo", "logo1"}, "Resource Name Repeat", "0x20008104"},
      {{"image", "remove", P(), "nope"}, "Resource Not Exist", "0x20008103"},
  };
  // Index 3 is the resource name in each row, so a new row needs at least four arguments or the
  // failure message reads past the end.
  for (const Refusal& refusal : refusals) {
    EXPECT_TRUE(FailedWith(Run(refusal.args), refusal.message, refusal.code))
        << refusal.args[3];
  }
  // A genius image needs a language. Leaving it out is a wrong command line, which gives status 2
  // without a library code.
  EXPECT_EQ(Run({"image", "import", P(), "on", logo, "--genius", "Pump"}).status, 2);
  EXPECT_EQ(Snapshot(P()), before);
}

TEST_F(RvresTest, ImageRenamesAndRemovalsReachEveryLanguage) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  // The source is called logo-de.png; the option stores it under the same file name as the
  // catalogue's image, in the folder of language 2.
  Ok({"image", "import", P(), "logo", Source("logo-de.png"), "--lang", "2", "--file-name",
      "logo.png"});
  Ok({"image", "rename", P(), "logo", "brand"});
  // The dictionary file itself is dumped, which shows that the new name was saved for the language
  // and not just for the catalogue.
  const json dictionary = Json({"dump", InP("Language/2/Images.rvp")});
  EXPECT_EQ(dictionary["records"][0]["name"], "brand");
  EXPECT_EQ(Json({"image", "list", P()})[0]["name"], "brand");

  // Without a second name only the file is renamed, and the resource keeps the name "brand". The
  // extension has to stay: brand.png is taken, brand.gif is refused.
  const json renamed =
      Json({"image", "rename", P(), "brand", "--file-name", "brand.png"});
  EXPECT_EQ(renamed["previousFileName"], "logo.png");
  EXPECT_TRUE(Exists(InP("Resources/Images/brand.png")));
  EXPECT_TRUE(
      FailedWith(Run({"image", "rename", P(), "brand", "--file-name", "brand.gif"}),
                 "File Name Invalid", "0x2000810F"));
  // A new resource name and a new file name cannot be given in one rename; the command line counts
  // as wrong.
  EXPECT_EQ(Run({"image", "rename", P(), "brand", "x", "--file-name", "x.png"}).status,
            2);

  Ok({"image", "remove", P(), "brand"});
  EXPECT_FALSE(Exists(InP("Resources/Images/brand.png")));
  EXPECT_FALSE(Exists(InP("Language/2/Images/logo.png")));
  EXPECT_EQ(Json({"image", "list", P(), "--lang", "2"}), json::array());
  EXPECT_EQ(Run({"check", P()}).status, 0);
}

// A rename in the catalogue writes what the library's rename writes: a
// language dictionary that holds both names is not written again.
TEST_F(RvresTest, ARenameLeavesADictionaryThatHoldsBothNamesAlone) {
  namespace fs = std::filesystem;
  for (const StoredKind& kind : StoredKinds()) {
    SCOPED_TRACE(kind.command);
    MakeGermanSiren(kind);
    // A second name of the German dictionary's file tells whether it was
    // replaced.
    const std::string before = m_temp.Join("german-before");
    // A save that puts a new file in the place of the old one would leave this link on the old
    // file, and equivalent would turn false. Comparing bytes would miss a rewrite with equal
    // content.
    fs::create_hard_link(InP(kind.dictionary), before);

    Ok({kind.command, "rename", P(), "Alarm", "Siren"});
    EXPECT_TRUE(fs::equivalent(InP(kind.dictionary), before));
    std::vector<std::string> names;
    for (const auto& row : Json({kind.command, "list", P()}))
      names.push_back(row["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"Bell", "Siren"}));
    // Each kind starts from a new project. The link has to go as well, because create_hard_link
    // throws when its name is taken.
    fs::remove_all(P());
    fs::remove(before);
  }
}

TEST_F(RvresTest, GeniusImagesAreKeptPerLanguage) {
  MakeProject();
  // Listing a group that has no images in a language makes nothing.
  EXPECT_TRUE(FailedWith(Run({"image", "list", P(), "--genius", "Pump", "--lang", "2"}),
                         "Not Found", "0x20008114"));
  EXPECT_FALSE(Exists(InP("Genius/Pump")));

  const std::string on = Source("on.png");
  EXPECT_EQ(
      Json({"image", "import", P(), "on", on, "--genius", "Pump", "--lang", "2"})["path"],
      "Genius/Pump/2/Images/on.png");
  // Unlike a catalogue import, which numbers a taken name, a second genius import of the same file
  // is refused.
  EXPECT_TRUE(FailedWith(
      Run({"image", "import", P(), "on", on, "--genius", "Pump", "--lang", "2"}),
      "File Already Exit", "0x20008108"));
  EXPECT_EQ(Json({"image", "list", P(), "--genius", "Pump", "--lang", "2"}).size(), 1u);
  EXPECT_EQ(Json({"find", P(), "on", "--kind", "genius", "--genius", "Pump", "--lang",
                  "2"})["path"],
            "Genius/Pump/2/Images/on.png");
  // No fallback to another language, and no current language finds nothing.
  EXPECT_TRUE(FailedWith(
      Run({"find", P(), "on", "--kind", "genius", "--genius", "Pump", "--lang", "3"}),
      "Not Found", "0x20008114"));
  EXPECT_FALSE(Exists(InP("Genius/Pump/3")));
  EXPECT_TRUE(FailedWith(Run({"find", P(), "on", "--kind", "genius", "--genius", "Pump"}),
                         "Not Found", "0x20008114"));

  // Removing a language also reaches into the genius groups and takes their folder for that
  // language.
  Ok({"lang", "remove", P(), "2"});
  EXPECT_FALSE(Exists(InP("Genius/Pump/2")));
  EXPECT_EQ(Run({"check", P()}).status, 0);
}

TEST_F(RvresTest, AddDirImportsRenamesAndRefusesWithASummary) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  const std::string folder = m_temp.Join("pictures");
  MakeFolder(folder);
  WriteText(folder + "/logo.png", "a second logo");
  WriteText(folder + "/pump.bmp", "pump");
  WriteText(folder + "/valve.GIF", "valve");
  // Sorted last: the pictures before it stay imported.
  WriteText(folder + "/zz:name.png", "bad");
  WriteText(folder + "/notes.txt", "no picture");

  // Run is given --json itself because both the status and the output matter: a refused picture
  // must still leave a complete summary on standard output.
  const RunResult result = Run({"--json", "image", "add-dir", P(), folder});
  EXPECT_EQ(result.status, 3);
  // The four pictures are logo, pump, valve and zz:name; notes.txt is not one and is listed as
  // skipped. The three imported ones and the logo from before make the four images of the list
  // further down.
  EXPECT_NE(result.err.find("stopped at zz:name.png: 3 of 4 pictures imported, 1 not"),
            std::string::npos)
      << result.err;
  const json summary = json::parse(result.out);
  // A picture that had to take another name is listed under renamed instead of imported, so the
  // three successes split into two and one.
  ASSERT_EQ(summary["imported"].size(), 2u);
  EXPECT_EQ(summary["imported"][0]["name"], "pump");
  EXPECT_EQ(summary["imported"][1]["fileName"], "valve.GIF");
  ASSERT_EQ(summary["renamed"].size(), 1u);
  EXPECT_EQ(summary["renamed"][0]["name"], "logo1");
  EXPECT_EQ(summary["renamed"][0]["requestedName"], "logo");
  ASSERT_EQ(summary["refused"].size(), 1u);
  EXPECT_EQ(summary["refused"][0]["code"], "0x2000810E");
  EXPECT_NE(
      summary["refused"][0]["message"].get<std::string>().find("Resource Name Error"),
      std::string::npos);
  EXPECT_EQ(summary["skipped"], json({"notes.txt"}));
  // What was imported is saved.
  EXPECT_EQ(Json({"image", "list", P()}).size(), 4u);

  // A language's pictures translate the catalogue's images of their names.
  const std::string german = m_temp.Join("german");
  MakeFolder(german);
  WriteText(german + "/logo.png", "Logo");
  WriteText(german + "/other.png", "other");
  // The catalogue has a "logo" but no "other", so the second picture is refused with status 3
  // while the first one stays saved as a translation.
  const RunResult translated = Run({"image", "add-dir", P(), german, "--lang", "2"});
  EXPECT_EQ(translated.status, 3);
  EXPECT_NE(
      translated.out.find("other.png: image \"other\": Resource Not Exist (0x20008103)"),
      std::string::npos)
      << translated.out;
  EXPECT_EQ(Json({"image", "list", P(), "--lang", "2"})[0]["path"],
            "Language/2/Images/logo.png");
}

TEST_F(RvresTest, FilesAreKeptByCategoryAndRenamedInEveryLanguage) {
  MakeProject();
  // Without --type the category follows from the extension, and each category has its folder: .wav
  // goes to Audios, .txt to Documents. The type "all" stores directly under Resources/Files.
  EXPECT_EQ(Json({"file", "import", P(), "Alarm", Source("bell.wav")})["type"], "audio");
  EXPECT_EQ(Json({"file", "import", P(), "Manual", Source("manual.txt")})["path"],
            "Resources/Files/Documents/manual.txt");
  EXPECT_EQ(
      Json({"file", "import", P(), "Data", Source("data.bin"), "--type", "all"})["path"],
      "Resources/Files/data.bin");
  Ok({"file", "import", P(), "Alarm", Source("glocke.wav"), "--lang", "2", "--file-name",
      "bell.wav"});

  // The refusals differ in their reason: a .wav does not fit the type video, "Clip" has no
  // catalogue entry to translate, a rename may not change .wav into .mp3, and "film" is no known
  // type, which already fails as a command line with status 2.
  const auto before = Snapshot(P());
  EXPECT_TRUE(FailedWith(
      Run({"file", "import", P(), "Clip", Source("clip.wav"), "--type", "video"}),
      "File Name Invalid", "0x2000810F"));
  EXPECT_TRUE(
      FailedWith(Run({"file", "import", P(), "Clip", Source("clip.avi"), "--lang", "2"}),
                 "Resource Not Exist", "0x20008103"));
  EXPECT_TRUE(FailedWith(Run({"file", "rename", P(), "Alarm", "--file-name", "bell.mp3"}),
                         "File Name Invalid", "0x2000810F"));
  EXPECT_EQ(
      Run({"file", "import", P(), "Clip", Source("clip.avi"), "--type", "film"}).status,
      2);
  EXPECT_EQ(Snapshot(P()), before);

  // The translation in language 2 is not counted: the list holds the catalogue's entries, of which
  // "Alarm" is the one audio file.
  EXPECT_EQ(Json({"file", "list", P(), "--type", "audio"}).size(), 1u);
  // The library renames the translation in memory; rvres saves it.
  Ok({"file", "rename", P(), "Alarm", "Siren"});
  EXPECT_EQ(Json({"dump", InP("Language/2/Files.rvp")})["records"][0]["name"], "Siren");
  EXPECT_EQ(Json({"find", P(), "Siren", "--kind", "file", "--lang", "2"})["path"],
            "Language/2/Files/Audios/bell.wav");
  Ok({"file", "remove", P(), "Siren"});
  EXPECT_FALSE(Exists(InP("Language/2/Files/Audios/bell.wav")));
  EXPECT_EQ(Json({"file", "list", P()}).size(), 2u);
  EXPECT_EQ(Run({"check", P()}).status, 0);
}

TEST_F(RvresTest, FindTellsTheLanguageFromTheFallback) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  Ok({"image", "import", P(), "logo", Source("logo-de.png"), "--lang", "2"});
  Ok({"file", "import", P(), "Alarm", Source("bell.wav")});
  Ok({"text", "add", P(), "Pump on"});
  Ok({"translate", "set", P(), "2", "Pump on", "Pumpe an"});

  // The arguments that follow "find" and the project, and the answer they must get. source tells
  // where the answer came from: the language, the catalogue, or the text itself.
  struct Case {
    std::vector<std::string> args;
    const char* source;
    const char* shown;  // path or translation
  };
  // "logo" has a translation in language 2 but not in 3, so the same lookup gives the language's
  // file once and the catalogue's file once. "Alarm" was never translated and falls back even in
  // language 2. A text falls back to itself, with the source "text".
  const Case cases[] = {
      {{"logo", "--kind", "image", "--lang", "2"},
       "language",
       "Language/2/Images/logo-de.png"},
      {{"logo", "--kind", "image", "--lang", "3"},
       "catalogue",
       "Resources/Images/logo.png"},
      {{"logo", "--kind", "image"}, "catalogue", "Resources/Images/logo.png"},
      {{"Alarm", "--kind", "file", "--lang", "2"},
       "catalogue",
       "Resources/Files/Audios/bell.wav"},
      {{"Pump on", "--kind", "text", "--lang", "2"}, "language", "Pumpe an"},
      {{"Pump on", "--kind", "text", "--lang", "3"}, "text", "Pump on"},
  };
  for (const Case& lookup : cases) {
    std::vector<std::string> args = {"find", P()};
    args.insert(args.end(), lookup.args.begin(), lookup.args.end());
    const json found = Json(args);
    EXPECT_EQ(found["source"], lookup.source)
        << lookup.args[0] << ' ' << lookup.args.size();
    // Images and files answer with a path, texts with a translation, so the key that is present
    // decides which one is compared.
    EXPECT_EQ(found.contains("path") ? found["path"] : found["translation"],
              lookup.shown);
  }
  EXPECT_EQ(
      Run({"find", P(), "logo", "--kind", "image", "--lang", "2"}).out,
      "image \"logo\" in language 2: Language/2/Images/logo-de.png (from language 2)\n");
  // A name that is nowhere is a failed lookup with a library code, whereas an unknown kind is a
  // wrong command line with status 2.
  EXPECT_TRUE(FailedWith(Run({"find", P(), "pump", "--kind", "image", "--lang", "2"}),
                         "Not Found", "0x20008114"));
  EXPECT_EQ(Run({"find", P(), "logo", "--kind", "sound"}).status, 2);
}

// Holds a file, as another program using it does.
class HeldLock {
 public:
  // If the file could not be held, the refusals expected later would fail for a reason hard to
  // see. EXPECT is used because GoogleTest's ASSERT macros cannot stand in a constructor.
  explicit HeldLock(const std::string& path) : m_held(path) {
    EXPECT_TRUE(m_held.Held());
  }

 private:
  // Lives as long as the HeldLock, that is, to the end of the block that declares it.
  HeldFile m_held;
};

TEST_F(RvresTest, ALockedCatalogueStopsTheCommandBeforeAnyChange) {
  MakeProject();
  Ok({"text", "add", P(), "Pump on"});
  const auto before = Snapshot(P());
  {
    // Each block holds one file, so every refusal can be traced to that file alone. Keep the
    // blocks apart when adding a case.
    HeldLock lock(InP("Resources/string.rvp"));
    EXPECT_TRUE(FailedWith(Run({"text", "add", P(), "Pump off"}), "Can Not Open File",
                           "0x20008106"));
    // A listing would come up empty and say nothing; it fails instead.
    EXPECT_TRUE(
        FailedWith(Run({"text", "list", P()}), "Can Not Open File", "0x20008106"));
  }
  {
    HeldLock lock(InP("Language/language.lcg"));
    EXPECT_TRUE(FailedWith(Run({"lang", "add", P(), "4", "Italiano"}),
                           "Can Not Open File", "0x20008106"));
  }
  {
    // Removing a text opens every language's dictionary first.
    HeldLock lock(InP("Language/3/StringDictionary.rvp"));
    EXPECT_TRUE(FailedWith(Run({"text", "remove", P(), "Pump on"}), "Can Not Open File",
                           "0x20008106"));
  }
  // Compared after the last block has ended, so no hold stands in the way of reading the files.
  EXPECT_EQ(Snapshot(P()), before);
}

TEST_F(RvresTest, ATruncatedCatalogueIsReportedWithItsOffset) {
  MakeProject();
  Ok({"image", "import", P(), "logo", Source("logo.png")});
  const Bytes whole = ReadBytes(InP("Resources/Images.rvp"));
  // The file now ends after 12 bytes, and 12 is therefore the offset that the message has to name.
  // The snapshot is taken after the cut: the failed import must leave the damaged file as it is,
  // not replace it with a fresh catalogue.
  WriteBytes(InP("Resources/Images.rvp"), Bytes(whole.begin(), whole.begin() + 12));
  const auto before = Snapshot(P());

  const RunResult result = Run({"image", "import", P(), "pump", Source("pump.png")});
  // Damage has a status of its own, apart from the 2 of a wrong command line and the 3 of a
  // command that failed.
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("damaged catalogue"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("at byte offset 12"), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(P()), before);
}

}  // namespace
}  // namespace rvtest

namespace rvtest {
namespace {

TEST_F(RvresTest, OutputThatCannotBeWrittenFailsTheCommand) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: /dev/full, a device that refuses every write";
#else
  MakeProject();
  // The shell opens /dev/full as standard output, where writes fail for lack of space. Output may
  // sit in a buffer until the end, so a program that ignored a failing flush would still report
  // success.
  const std::string command = std::string("'") + RVRES_PATH + "' lang list '" + P() +
                              "' > /dev/full 2> /dev/null";
  const int status = std::system(command.c_str());
  // system returns a wait status, not the exit code. WEXITSTATUS means something only after a
  // normal exit, so the test stops here otherwise.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
#endif
}

}  // namespace
}  // namespace rvtest
