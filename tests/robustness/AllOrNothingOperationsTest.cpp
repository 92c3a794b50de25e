// Renames and removals of images and resource files on a project with three
// languages: each one changes the catalogue, the dictionaries and the stored
// files together, saved before it returns, or it changes nothing at all, in
// memory or on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "rvResource/TextConversion.h"
#include "rvResource/host/Project.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/FaultEnv.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using NrvResource::IrvImageFileManager;
using NrvResource::IrvLanguage;
using NrvResource::IrvResourceFileManager;

// Records of one container (the catalogue, or a language's dictionary):
// name -> stored file name.
using Records = std::map<std::u16string, std::u16string>;
// Every container of the project by language id, 0 for the catalogue.
using ProjectRecords = std::map<int32_t, Records>;

// Zero selects the catalogue before any language lookup, so no test language may take this id.
constexpr int32_t kCatalogue = 0;
constexpr int32_t kGerman = 2;
constexpr int32_t kFrench = 3;
constexpr int32_t kPolish = 4;
// Held, Build and the records compared all run over this list; a container left out of it would
// escape every before-and-after check except the raw snapshot of the folder.
const int32_t kContainers[] = {kCatalogue, kGerman, kFrench, kPolish};

// The image catalogues and the resource-file catalogues, behind one face.
class Kind {
 public:
  // The fixture keeps its kind in a unique_ptr to this base, so deleting ImageKind or FileKind
  // through it needs a virtual destructor.
  virtual ~Kind() = default;
  virtual const char* Name() const = 0;
  // Where the catalogue file and the stored files of a container lie,
  // relative to the project folder.
  virtual std::string CatalogueFile(int32_t id) const = 0;
  // Used in two ways: joined to the project folder to list or protect the stored files, and passed
  // as it stands as the path the injected fault applies to. It therefore has to stay relative,
  // with forward slashes.
  virtual std::string StoredFolder(int32_t id) const = 0;
  // A stored file name with this kind's extension.
  virtual std::u16string File(const std::u16string& stem) const = 0;

  // Hands back the library's result code and drops the new record object; a test that wants the
  // object asks Find for it.
  virtual int32_t Import(CrvResourceApplication& app, int32_t id,
                         const std::u16string& name, const std::u16string& source,
                         const std::u16string& file) = 0;
  // The result is keyed by name, so the order of records in the container plays no part in
  // comparisons.
  virtual Records RecordsOf(CrvResourceApplication& app, int32_t id) = 0;
  // The record object of name, to see that a failure kept the very object.
  virtual const void* Find(CrvResourceApplication& app, int32_t id,
                           const std::u16string& name) = 0;
  // Build needs this after its imports. The operations under test are run without it, because they
  // have to save their own changes.
  virtual int32_t Save(CrvResourceApplication& app, int32_t id) = 0;

  // The name is passed on untouched, which lets a case hand over padded text such as " a " and
  // check that record a goes.
  virtual int32_t RemoveByName(CrvResourceApplication& app, int32_t id,
                               const std::u16string& name) = 0;
  // RemoveImage or RemoveFile with the record itself.
  virtual int32_t RemoveRecord(CrvResourceApplication& app, int32_t id,
                               const std::u16string& name) = 0;
  // With the catalogue's id the expected effect reaches every dictionary too; with a language's id
  // it stays within that dictionary.
  virtual int32_t RemoveAll(CrvResourceApplication& app, int32_t id) = 0;
  // Takes no container id: a rename starts at the catalogue, and each dictionary that translates
  // the old name is expected to follow.
  virtual int32_t Rename(CrvResourceApplication& app, const std::u16string& oldName,
                         const std::u16string& newName) = 0;
  // Changes the stored file name of one record in one container. The record's name stays, and so
  // do the files of its translations.
  virtual int32_t RenameFile(CrvResourceApplication& app, int32_t id,
                             const std::u16string& name, const std::u16string& file) = 0;

 protected:
  // The id must belong to a language that Build added, since the result goes straight into the
  // dictionary lookup.
  static IrvLanguage* Language(CrvResourceApplication& app, int32_t id) {
    return app.GetLanguageManager()->FindLanguage(id);
  }
};

// Catalogue and dictionaries are both reached as an IrvImageFileManager, so each method is written
// once and Container decides which of them it works on.
class ImageKind : public Kind {
 public:
  const char* Name() const override { return "images"; }
  std::string CatalogueFile(int32_t id) const override {
    return id == kCatalogue ? "Resources/Images.rvp"
                            : "Language/" + std::to_string(id) + "/Images.rvp";
  }
  std::string StoredFolder(int32_t id) const override {
    return id == kCatalogue ? "Resources/Images"
                            : "Language/" + std::to_string(id) + "/Images";
  }
  std::u16string File(const std::u16string& stem) const override {
    return stem + u".png";
  }

  int32_t Import(CrvResourceApplication& app, int32_t id, const std::u16string& name,
                 const std::u16string& source, const std::u16string& file) override {
    NrvResource::IrvImageFile* record = nullptr;
    return Container(app, id)->ImportImage(name, source, file, &record);
  }
  Records RecordsOf(CrvResourceApplication& app, int32_t id) override {
    Records records;
    IrvImageFileManager* container = Container(app, id);
    for (int32_t i = 0; i < container->GetCount(); ++i) {
      // Name and file name are copied into the map as strings, so the result stays usable for
      // comparison after the application is released.
      records[container->GetAt(i)->GetName()] = container->GetAt(i)->GetFileName();
    }
    return records;
  }
  const void* Find(CrvResourceApplication& app, int32_t id,
                   const std::u16string& name) override {
    return Container(app, id)->FindByName(name);
  }
  int32_t Save(CrvResourceApplication& app, int32_t id) override {
    return Container(app, id)->Save();
  }
  int32_t RemoveByName(CrvResourceApplication& app, int32_t id,
                       const std::u16string& name) override {
    return Container(app, id)->RemoveByName(name);
  }
  int32_t RemoveRecord(CrvResourceApplication& app, int32_t id,
                       const std::u16string& name) override {
    // The record is looked up and removed in the same container; the name has to exist there, as
    // the lookup result is not checked.
    return Container(app, id)->RemoveImage(Container(app, id)->FindByName(name));
  }
  int32_t RemoveAll(CrvResourceApplication& app, int32_t id) override {
    return Container(app, id)->RemoveAll();
  }
  int32_t Rename(CrvResourceApplication& app, const std::u16string& oldName,
                 const std::u16string& newName) override {
    return app.GetImageFileManager()->Rename(oldName, newName);
  }
  int32_t RenameFile(CrvResourceApplication& app, int32_t id, const std::u16string& name,
                     const std::u16string& file) override {
    // The lookup result is used at once, so the name must be present in container id. For example,
    // kFrench with b works, while kGerman with b has no record to rename.
    return Container(app, id)->FindByName(name)->RenameFile(file);
  }

 private:
  static IrvImageFileManager* Container(CrvResourceApplication& app, int32_t id) {
    // The catalogue is answered first because id 0 has no language object to look up.
    if (id == kCatalogue) return app.GetImageFileManager();
    return app.GetImageFileDictionary(Language(app, id));
  }
};

// The same scheme for resource files, with one extra tie: Import stores everything as
// RES_FILE_AUDIO, so StoredFolder has to name the Audios subfolder. Changing the type in one place
// means changing the folder in the other, or StoredFiles would look in the wrong place.
class FileKind : public Kind {
 public:
  const char* Name() const override { return "resource files"; }
  std::string CatalogueFile(int32_t id) const override {
    return id == kCatalogue ? "Resources/Files.rvp"
                            : "Language/" + std::to_string(id) + "/Files.rvp";
  }
  std::string StoredFolder(int32_t id) const override {
    return id == kCatalogue ? "Resources/Files/Audios"
                            : "Language/" + std::to_string(id) + "/Files/Audios";
  }
  std::u16string File(const std::u16string& stem) const override {
    return stem + u".wav";
  }

  int32_t Import(CrvResourceApplication& app, int32_t id, const std::u16string& name,
                 const std::u16string& source, const std::u16string& file) override {
    NrvResource::IrvResourceFile* record = nullptr;
    // The fixed type decides the subfolder the file is stored in, which StoredFolder repeats.
    return Container(app, id)->ImportFile(name, RES_FILE_AUDIO, source, file, &record);
  }
  Records RecordsOf(CrvResourceApplication& app, int32_t id) override {
    Records records;
    IrvResourceFileManager* container = Container(app, id);
    for (int32_t i = 0; i < container->GetCount(); ++i) {
      records[container->GetAt(i)->GetName()] = container->GetAt(i)->GetFileName();
    }
    return records;
  }
  const void* Find(CrvResourceApplication& app, int32_t id,
                   const std::u16string& name) override {
    return Container(app, id)->FindByName(name);
  }
  int32_t Save(CrvResourceApplication& app, int32_t id) override {
    return Container(app, id)->Save();
  }
  int32_t RemoveByName(CrvResourceApplication& app, int32_t id,
                       const std::u16string& name) override {
    return Container(app, id)->RemoveByName(name);
  }
  int32_t RemoveRecord(CrvResourceApplication& app, int32_t id,
                       const std::u16string& name) override {
    // As with images, the record has to come from the container it is removed from, and the name
    // must exist there.
    return Container(app, id)->RemoveFile(Container(app, id)->FindByName(name));
  }
  int32_t RemoveAll(CrvResourceApplication& app, int32_t id) override {
    return Container(app, id)->RemoveAll();
  }
  int32_t Rename(CrvResourceApplication& app, const std::u16string& oldName,
                 const std::u16string& newName) override {
    return app.GetResourceFileManager()->Rename(oldName, newName);
  }
  int32_t RenameFile(CrvResourceApplication& app, int32_t id, const std::u16string& name,
                     const std::u16string& file) override {
    return Container(app, id)->FindByName(name)->RenameFile(file);
  }

 private:
  static IrvResourceFileManager* Container(CrvResourceApplication& app, int32_t id) {
    // Keeps id 0 away from the language lookup, as in ImageKind.
    if (id == kCatalogue) return app.GetResourceFileManager();
    return app.GetResourceFileDictionary(Language(app, id));
  }
};

// The project every test starts from, saved and opened again:
//   catalogue  a, b
//   German     a
//   French     a, b
//   Polish     (nothing)
// Each record's stored file is named after its language and name.
class AllOrNothingTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The parameter is a C string, so it is turned into a std::string to compare text rather than
  // pointers. Anything other than "images" selects the resource files.
  void SetUp() override {
    if (std::string(GetParam()) == "images") {
      m_kind = std::make_unique<ImageKind>();
    } else {
      m_kind = std::make_unique<FileKind>();
    }
    Build();
  }
  // The application is held by a raw pointer and works on m_project, so it has to be released
  // before the members are destroyed.
  void TearDown() override { Close(); }

  // Makes SetUp's project in a new folder.
  void Build() {
    // Teardown runs from user to used: the application first, then the project it was given, then
    // the folder, which is replaced two lines below. This order lets a test call Build repeatedly,
    // as the loops over cases do.
    Close();
    m_project.reset();
    m_folder = std::make_unique<rvtest::TempFolder>();
    m_project = std::make_unique<NrvCore::CrvFolderProject>(m_folder->ProjectPath());
    Open();
    for (const auto& [name, id] : {std::pair{u"de", kGerman}, std::pair{u"fr", kFrench},
                                   std::pair{u"pl", kPolish}}) {
      IrvLanguage* language = nullptr;
      ASSERT_EQ(App().GetLanguageManager()->AddLanguage(name, id, &language), 0);
    }
    // The languages have to be on disk before the application is closed below, or the reopened one
    // would not find the ids that Container looks up.
    ASSERT_EQ(App().GetLanguageManager()->Save(), 0);
    // The catalogue records come first, so each translation added after them already has its
    // counterpart, the rule ExpectAgree checks.
    Add(kCatalogue, u"a");
    Add(kCatalogue, u"b");
    Add(kGerman, u"a");
    Add(kFrench, u"a");
    Add(kFrench, u"b");
    // Saves all four containers, the empty Polish one included, so that the reopened application
    // starts from files and not from what the imports left in memory.
    for (int32_t id : kContainers) ASSERT_EQ(K().Save(App(), id), 0);
    // Reopening gives each test records that were read from disk, with no unsaved change pending
    // that an operation's own save could carry along.
    Close();
    Open();
  }
  // Overwrites m_app without releasing it, so Close has to come first when an application is open.
  void Open() { m_app = new CrvResourceApplication(m_project.get(), nullptr); }
  // Clearing the pointer makes a second call do nothing; TearDown relies on this when a test has
  // already closed the application.
  void Close() {
    if (m_app != nullptr) m_app->Release();
    m_app = nullptr;
  }
  CrvResourceApplication& App() { return *m_app; }
  const rvtest::TempFolder& Folder() const { return *m_folder; }
  std::string PathOf(const std::string& relative) const {
    return m_folder->Join(relative);
  }

  Kind& K() { return *m_kind; }

  // The stored file name of name in container id, as SetUp gives it.
  std::u16string FileOf(int32_t id, const std::u16string& name) {
    // For French b this gives c3_b.png with images and c3_b.wav with resource files. The id in the
    // name keeps the files of a and its translations apart, so a mix-up between containers shows
    // in the records.
    return K().File(u"c" + NrvCore::Utf8ToUtf16(std::to_string(id)) + u"_" + name);
  }
  void Add(int32_t id, const std::u16string& name) {
    const std::u16string file = FileOf(id, name);
    // Sources live in their own folder outside the project, so they do not appear in the project's
    // snapshot and survive the folder changes made by Build.
    const std::string source = m_sources.Join(NrvCore::Utf16ToUtf8(file));
    // The content repeats the file name, so no two stored files have the same bytes and a swapped
    // file would show in a snapshot.
    rvtest::WriteText(source, "content of " + NrvCore::Utf16ToUtf8(file));
    ASSERT_EQ(K().Import(App(), id, name, NrvCore::Utf8ToUtf16(source), file), 0);
  }

  // Every container's records, as the application in hand holds them.
  ProjectRecords Held(CrvResourceApplication& app) {
    ProjectRecords records;
    // An empty container still gets its entry, so Polish appears as an empty map. Expected records
    // must keep that entry as well, or the comparison fails.
    for (int32_t id : kContainers) records[id] = K().RecordsOf(app, id);
    return records;
  }
  // Every container's records as a new application reads them.
  ProjectRecords OnDisk() {
    // A separate project object over the same folder shares no memory with App(), so changes that
    // were made but not saved stay invisible here.
    auto project = std::make_unique<NrvCore::CrvFolderProject>(Folder().ProjectPath());
    CrvResourceApplication* app = new CrvResourceApplication(project.get(), nullptr);
    const ProjectRecords records = Held(*app);
    // The records are already copied out, and the project is still alive at this point, as the
    // application needs.
    app->Release();
    return records;
  }
  std::vector<std::string> StoredFiles(int32_t id) const {
    std::vector<std::string> files;
    const std::string folder = PathOf(m_kind->StoredFolder(id));
    // A container without stored files may have no folder at all, and iterating over a missing one
    // would throw; it counts as empty instead.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      files.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(files.begin(), files.end());
    return files;
  }
  // Records and files agree: each container's folder holds exactly the files
  // its records name, and every translation has its image or file in the
  // catalogue.
  void ExpectAgree(const ProjectRecords& records) {
    for (const auto& [id, container] : records) {
      SCOPED_TRACE(id);
      std::vector<std::string> named;
      for (const auto& [name, file] : container) {
        named.push_back(NrvCore::Utf16ToUtf8(file));
        if (id != kCatalogue) {
          // The catalogue's records are looked up for each translated name; a translation left
          // behind by a removal in the catalogue gives 0 here.
          EXPECT_EQ(records.at(kCatalogue).count(name), 1u) << NrvCore::Utf16ToUtf8(name);
        }
      }
      // The map is ordered by record name, not by file name. After a's image moves to moved.png,
      // the list reads moved.png, c0_b.png and has to be sorted to match StoredFiles.
      std::sort(named.begin(), named.end());
      // Whole lists are compared, so a leftover file fails the check just as a missing one does.
      EXPECT_EQ(StoredFiles(id), named);
    }
  }

  // Checks that a failed operation left everything as it was: the records
  // held (the very objects), every file of the project, and what a new
  // application reads.
  struct Unchanged {
    // The two pointers serve for identity only. They belong to the application that was open when
    // Before ran and must not be followed afterwards.
    ProjectRecords held;
    std::map<std::string, std::string> disk;
    const void* catalogueA;
    const void* frenchA;
  };
  Unchanged Before() {
    // Braced initialisers are evaluated left to right, so Held has visited every container before
    // the snapshot is taken and the two records are looked up.
    return {Held(App()), rvtest::Snapshot(Folder().Path()),
            K().Find(App(), kCatalogue, u"a"), K().Find(App(), kFrench, u"a")};
  }
  // sameObjects: the application in hand is the one Before looked at.
  void ExpectUnchanged(const Unchanged& before, bool sameObjects = true) {
    EXPECT_EQ(Held(App()), before.held);
    if (sameObjects) {
      // Equal contents are not enough: a record that was removed and then created again would pass
      // the check on Held but have another address.
      EXPECT_EQ(K().Find(App(), kCatalogue, u"a"), before.catalogueA);
      EXPECT_EQ(K().Find(App(), kFrench, u"a"), before.frenchA);
    }
    // Compares the whole project folder, so a temporary or moved file left behind by the undone
    // operation fails here even though no record names it.
    EXPECT_EQ(rvtest::Snapshot(Folder().Path()), before.disk);
    EXPECT_EQ(OnDisk(), before.held);
  }

  // Runs the cases of LockedCases that do, or do not, save more than one
  // catalogue file, each with that file held by another program.
  void ExpectRefusedSavesChangeNothing(bool cascades);

  // Lives as long as the fixture and is not replaced by Build, which simply writes the same source
  // files again.
  rvtest::TempFolder m_sources;
  std::unique_ptr<Kind> m_kind;
  // Declared before the project so that it is destroyed after it, the same order Build keeps.
  std::unique_ptr<rvtest::TempFolder> m_folder;
  std::unique_ptr<NrvCore::CrvFolderProject> m_project;
  // An owned reference, given back through Release in Close and null while no application is open.
  CrvResourceApplication* m_app = nullptr;
};

// SetUp compares against these texts, so they have to agree with it. Every TEST_P below runs once
// for each.
INSTANTIATE_TEST_SUITE_P(Kinds, AllOrNothingTest,
                         ::testing::Values("images", "resource files"));

// An operation and the records it leaves, starting from SetUp's project.
struct Done {
  // run performs the operation and returns its code, while change applies the same effect to plain
  // maps. The expected result is thus worked out without the library.
  const char* what;
  std::function<int32_t(Kind&, CrvResourceApplication&)> run;
  std::function<void(Kind&, ProjectRecords&)> change;
};

TEST_P(AllOrNothingTest, EachOperationIsSavedWithItsCascade) {
  // Leaves b in the catalogue and in French, and nothing in German. Erasing a missing key does
  // nothing, so Polish needs no special case.
  const auto dropA = [](Kind&, ProjectRecords& r) {
    for (auto& [id, container] : r) container.erase(u"a");
  };
  const std::vector<Done> cases = {
      {"RemoveByName in the catalogue",
       [](Kind& k, CrvResourceApplication& app) {
         // The padded name must find record a, so this case also covers trimming.
         return k.RemoveByName(app, kCatalogue, u" a ");
       },
       dropA},
      {"removal of the record in the catalogue",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveRecord(app, kCatalogue, u"a");
       },
       dropA},
      {"RemoveAll in the catalogue",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kCatalogue); },
       [](Kind&, ProjectRecords& r) {
         // Empties the containers but keeps their ids in the outer map, because Held lists all
         // four even when they hold nothing.
         for (auto& [id, container] : r) container.clear();
       }},
      {"Rename in the catalogue",
       [](Kind& k, CrvResourceApplication& app) { return k.Rename(app, u"a", u" c "); },
       [](Kind&, ProjectRecords& r) {
         for (auto& [id, container] : r) {
           // Without this check, reading container[u"a"] would insert an empty record, and Polish
           // would be expected to hold c.
           if (container.count(u"a") == 0) continue;
           // Only the record's name changes: the catalogue's c still refers to the file c0_a, and
           // French's c to c3_a.
           container[u"c"] = container[u"a"];
           container.erase(u"a");
         }
       }},
      {"RenameFile of a catalogue record",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RenameFile(app, kCatalogue, u"a", k.File(u"moved"));
       },
       [](Kind& k, ProjectRecords& r) { r[kCatalogue][u"a"] = k.File(u"moved"); }},
      {"RenameFile of a translation",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RenameFile(app, kFrench, u"b", k.File(u"moved"));
       },
       [](Kind& k, ProjectRecords& r) { r[kFrench][u"b"] = k.File(u"moved"); }},
      {"RemoveByName in a dictionary",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveByName(app, kFrench, u"b");
       },
       [](Kind&, ProjectRecords& r) { r[kFrench].erase(u"b"); }},
      {"RemoveAll in a dictionary",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kFrench); },
       [](Kind&, ProjectRecords& r) { r[kFrench].clear(); }},
  };
  // Taken once for all cases: names and stored file names do not depend on the temporary folder,
  // so each Build yields the same records.
  const ProjectRecords start = OnDisk();
  ExpectAgree(start);
  for (const Done& c : cases) {
    SCOPED_TRACE(c.what);
    Build();  // a fresh project for each case
    ProjectRecords expected = start;
    c.change(K(), expected);
    ASSERT_EQ(c.run(K(), App()), 0);
    // Memory is checked first, then disk, so a failure tells whether the operation itself or its
    // save went wrong.
    EXPECT_EQ(Held(App()), expected);
    // No host Save: a new application reads the same, and the files agree.
    const ProjectRecords read = OnDisk();
    EXPECT_EQ(read, expected);
    ExpectAgree(read);
  }
}

// An operation that must fail, the stored folder whose write access the
// fault takes away, and the code it must report.
struct Refused {
  const char* what;
  std::function<int32_t(Kind&, CrvResourceApplication&)> run;
  int32_t folderOf;  // the container whose stored folder is not writable
  int32_t expected;
};

// The French folder is the one blocked in the cascades because German also translates a: its file
// may already be gone or set aside when French refuses, and has to come back. The same blockage
// yields RES_E_DELETE_TRANSLATION when one record is removed and RES_E_DELETE_FILE for RemoveAll.
std::vector<Refused> RefusedDeletions() {
  return {
      {"RemoveByName with a French translation that stays",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveByName(app, kCatalogue, u"a");
       },
       kFrench, RES_E_DELETE_TRANSLATION},
      {"removal of the record with a French translation that stays",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveRecord(app, kCatalogue, u"a");
       },
       kFrench, RES_E_DELETE_TRANSLATION},
      {"RemoveAll with a French translation that stays",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kCatalogue); },
       kFrench, RES_E_DELETE_FILE},
      {"RemoveByName with the catalogue's own file staying",
       [](Kind& k, CrvResourceApplication& app) {
         // Record b has a French translation but no German one. Here the translation's file can go
         // and the catalogue's own cannot, so French b must return as well.
         return k.RemoveByName(app, kCatalogue, u"b");
       },
       kCatalogue, RES_E_DELETE_FILE},
      {"RemoveAll with the catalogue's own files staying",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kCatalogue); },
       kCatalogue, RES_E_DELETE_FILE},
      {"RenameFile of a file that cannot move",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RenameFile(app, kCatalogue, u"a", k.File(u"moved"));
       },
       kCatalogue, RES_E_FILE_RENAME},
      {"RemoveByName in a dictionary",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveByName(app, kFrench, u"b");
       },
       kFrench, RES_E_DELETE_FILE},
      {"RemoveAll in a dictionary",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kFrench); },
       kFrench, RES_E_DELETE_FILE},
  };
}

TEST_P(AllOrNothingTest, AFileThatCannotBeDeletedOrMovedChangesNothing) {
  for (const Refused& c : RefusedDeletions()) {
    SCOPED_TRACE(c.what);
    Build();
    const Unchanged before = Before();  // every dictionary open
    {
      // The fault lasts for this block only, so ExpectUnchanged reads the folder and opens its new
      // application under normal conditions.
      rvtest::FaultEnv env;
      // The folder limits the fault to one container: Resources/Images is no part of
      // Language/3/Images, so the other containers' files stay deletable.
      env.Fail(rvtest::Call::kCheckWriteAccess, EACCES, 1,
               NrvCore::Utf8ToUtf16(K().StoredFolder(c.folderOf)), /*every=*/true);
      EXPECT_EQ(c.run(K(), App()), c.expected);
    }
    ExpectUnchanged(before);
  }
}

TEST_P(AllOrNothingTest, ATranslationInAFolderTheUserCannotWriteStaysWithEverything) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: folder rights that bind every user but root";
#else
  const Unchanged before = Before();
  // The application is closed before the rights change, because the operation runs in another one
  // opened as the unprivileged user.
  Close();
  // Everything writable by everybody but the French stored folder.
  fs::permissions(Folder().Path(), fs::perms::all);
  for (const auto& entry : fs::recursive_directory_iterator(Folder().Path())) {
    fs::permissions(entry.path(), fs::perms::all);
  }
  // Has to follow the loop, which would otherwise grant write access again. 0555 leaves reading
  // and searching, but on POSIX removing or renaming an entry needs write permission on its
  // folder.
  fs::permissions(PathOf(K().StoredFolder(kFrench)), fs::perms(0555));
  // The lambda reduces the outcome to 0 or 1, which leaves -1 free to say that the user could not
  // be taken on.
  const int status = rvtest::AsUnprivilegedUser([this] {
    Open();
    const int32_t result = K().RemoveByName(App(), kCatalogue, u"a");
    Close();
    return result == RES_E_DELETE_TRANSLATION ? 0 : 1;
  });
  // Restored before the skip below can leave the test, so that the temporary folder can be cleaned
  // up on each path.
  fs::permissions(PathOf(K().StoredFolder(kFrench)), fs::perms::all);
  if (status == -1) GTEST_SKIP() << "user 65534 cannot be taken on";
  EXPECT_EQ(status, 0);
  Open();
  // The application was reopened, so its records have new addresses and only contents can be
  // compared.
  ExpectUnchanged(before, /*sameObjects=*/false);
#endif
}

// True when a commit that is refused one catalogue writes none of the
// others; the cascades below keep the disk whole only then.
bool CommitsAreAllOrNothing() {
  rvtest::TempFolder folder;
  NrvCore::internal::CatalogueFileState first;
  NrvCore::internal::CatalogueFileState second;
  const auto write = [](int32_t value) {
    // The value is captured by copy because the returned function runs later, after the call to
    // write has ended.
    return [value](NrvCore::CrvArchive& archive) { archive.WriteInt32(value); };
  };
  {
    NrvCore::internal::ProjectCommit commit(folder.ProjectPath());
    commit.Save(folder.Join16("first.rvp"), first, write(1));
    commit.Save(folder.Join16("second.rvp"), second, write(1));
    if (commit.Commit() != 0) return false;
  }
  // Read while nothing is held; these bytes contain the value 1 and serve as the reference for the
  // refused commit.
  const rvtest::Bytes before = rvtest::ReadBytes(folder.Join("first.rvp"));
  // Holding the second file rather than the first matters: a commit that writes in order would
  // have replaced the first one before it meets the refusal.
  rvtest::HeldFile holder(folder.Join("second.rvp"));
  NrvCore::internal::ProjectCommit commit(folder.ProjectPath());
  commit.Save(folder.Join16("first.rvp"), first, write(2));
  commit.Save(folder.Join16("second.rvp"), second, write(2));
  const int32_t result = commit.Commit();
  holder.Release();
  return result != 0 && rvtest::ReadBytes(folder.Join("first.rvp")) == before;
}

// An exclusive lock, as another program's save holds it, on a catalogue
// file of the project, for the life of the object.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& path) : m_file(path) {
    // A lock that was not obtained is reported here; otherwise the operation would simply succeed
    // and the failure would look like one of the code under test.
    EXPECT_TRUE(m_file.Held());
  }

 private:
  rvtest::HeldFile m_file;
};

// An operation whose commit is refused at the catalogue file of a
// container.
struct Locked {
  const char* what;
  std::function<int32_t(Kind&, CrvResourceApplication&)> run;
  // Container whose catalogue file is held, which is not always the container the operation is
  // called on: removing a from the catalogue is refused at the French dictionary.
  int32_t locked;
  bool cascades;  // more than one catalogue file in the commit
};

// The cascades use a, which the catalogue, German and French all hold, so three catalogue files
// belong to one commit. The pair of Rename cases refuses it once at a dictionary and once at the
// catalogue.
std::vector<Locked> LockedCases() {
  return {
      {"RemoveByName in a dictionary",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveByName(app, kFrench, u"b");
       },
       kFrench, false},
      {"RemoveAll in a dictionary",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kFrench); },
       kFrench, false},
      {"RenameFile of a catalogue record",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RenameFile(app, kCatalogue, u"a", k.File(u"moved"));
       },
       kCatalogue, false},
      {"RenameFile of a translation",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RenameFile(app, kFrench, u"a", k.File(u"moved"));
       },
       kFrench, false},
      {"RemoveByName whose French dictionary is held",
       [](Kind& k, CrvResourceApplication& app) {
         return k.RemoveByName(app, kCatalogue, u"a");
       },
       kFrench, true},
      {"RemoveAll whose French dictionary is held",
       [](Kind& k, CrvResourceApplication& app) { return k.RemoveAll(app, kCatalogue); },
       kFrench, true},
      {"Rename whose French dictionary is held",
       [](Kind& k, CrvResourceApplication& app) { return k.Rename(app, u"a", u"c"); },
       kFrench, true},
      {"Rename whose catalogue is held",
       [](Kind& k, CrvResourceApplication& app) { return k.Rename(app, u"a", u"c"); },
       kCatalogue, true},
  };
}

void AllOrNothingTest::ExpectRefusedSavesChangeNothing(bool cascades) {
  for (const Locked& c : LockedCases()) {
    // The two tests below call this with false and true, so together they cover each case once,
    // and only the cascades depend on the probe of the commit.
    if (c.cascades != cascades) continue;
    SCOPED_TRACE(c.what);
    Build();
    const Unchanged before = Before();
    {
      // Taken after Before and dropped before ExpectUnchanged, because both read the very file
      // that is held.
      ForeignLock lock(PathOf(K().CatalogueFile(c.locked)));
      // The code is the same whether the refused file is the catalogue or a dictionary, unlike the
      // codes for stored files that cannot be deleted.
      EXPECT_EQ(c.run(K(), App()), RES_E_OPEN_FILE);
    }
    ExpectUnchanged(before);
  }
}

TEST_P(AllOrNothingTest, ARefusedSaveOfTheOneCatalogueChangesNothing) {
  ExpectRefusedSavesChangeNothing(/*cascades=*/false);
}

TEST_P(AllOrNothingTest, ARefusedSaveInACascadeChangesNothing) {
  // The probe runs first because a commit that writes some files before it is refused would fail
  // these cases for a reason that lies outside the cascades.
  if (!CommitsAreAllOrNothing()) {
    GTEST_SKIP() << "a refused commit of this build still writes other catalogues";
  }
  ExpectRefusedSavesChangeNothing(/*cascades=*/true);
}

TEST_P(AllOrNothingTest, AFailedWriteRaisesAndChangesNothing) {
  // German's dictionary is the first file the removal writes.
  const Unchanged before = Before();
  {
    rvtest::FaultEnv env;
    // Record a has a German translation, so the removal has to rewrite a file under Language/2/.
    // Running out of space there hits a write already under way, not the opening of a file.
    env.Fail(rvtest::Call::kWrite, ENOSPC, 1,
             NrvCore::Utf8ToUtf16("Language/" + std::to_string(kGerman) + "/"),
             /*every=*/true);
    // A failed write surfaces as an exception and not as a result code, so callers have two ways
    // of failure to handle; the state must be restored in both.
    EXPECT_THROW(K().RemoveByName(App(), kCatalogue, u"a"), NrvCore::CrvArchiveException);
  }
  ExpectUnchanged(before);
}

}  // namespace
