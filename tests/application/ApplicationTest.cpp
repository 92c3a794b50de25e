/*
 * Runs a CrvResourceApplication against real temporary folders and compares what it returns with
 * what appears on disk and how often it asks its project object for a path. The fixture wires
 * folder, project and application together; tests then move the project or delete folders under
 * the living application to see that it notices. The table kFolders puts three folder getters
 * through the same steps. The last two tests build their own application, since they also check
 * what Release returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvResourceApplication;

// A project object whose folder the test can move, counting the requests.
class MovableProject final : public NrvCore::IrvProject {
 public:
  explicit MovableProject(std::u16string path) : m_path(std::move(path)) {}
  std::u16string GetProjectPath() override {
    ++m_calls;
    return m_path;
  }
  void MoveTo(std::u16string path) { m_path = std::move(path); }
  int Calls() const { return m_calls; }

 private:
  std::u16string m_path;
  int m_calls = 0;
};

// Runs the test inside a fresh working folder, so that anything made from a
// relative or empty path lands where the test can see it.
class WorkingFolder {
 public:
  WorkingFolder() : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(m_folder.Path());
  }
  // Leaves the folder in the destructor body, before the member m_folder is destroyed, so the
  // process no longer stands in it by then.
  ~WorkingFolder() { std::filesystem::current_path(m_previous); }
  bool IsEmpty() const { return std::filesystem::is_empty(m_folder.Path()); }

 private:
  rvtest::TempFolder m_folder;
  std::filesystem::path m_previous;
};

// Throws when the path does not exist, so a folder that vanished fails the test instead of passing
// as empty.
bool IsEmptyFolder(const std::string& path) { return std::filesystem::is_empty(path); }

class ApplicationTest : public ::testing::Test {
 protected:
  // Members are built in order of declaration: m_folder must exist before its path goes to
  // m_project, and m_project before m_app gets its address. Release in the destructor body runs
  // while both are still alive.
  ApplicationTest()
      : m_project(m_folder.ProjectPath()),
        m_app(new CrvResourceApplication(&m_project, nullptr)) {}
  ~ApplicationTest() override { m_app->Release(); }

  rvtest::TempFolder m_folder;
  MovableProject m_project;
  CrvResourceApplication* m_app;
};

struct QueryCase {
  const char* label;
  NrvCore::RvGuid iid;
  int32_t expected;
};

TEST_F(ApplicationTest, QueryInterfaceAnswersToUnknownAndApplicationOnly) {
  NrvCore::RvGuid almostApplication = NrvResource::IID_IrvResourceApplication;
  // Flips the top bit of Data1 and leaves the rest equal, so a comparison that skips that part of
  // the id would be caught.
  almostApplication.Data1 ^= 0x80000000u;
  const QueryCase cases[] = {
      {"IrvUnknown", NrvCore::IID_IrvUnknown, 0},
      {"IrvResourceApplication", NrvResource::IID_IrvResourceApplication, 0},
      {"IrvResourceService", NrvResource::IID_IrvResourceService, RES_E_NO_INTERFACE},
      {"one bit off", almostApplication, RES_E_NO_INTERFACE},
  };
  // The out pointer is a void*, so it must hold the address of the interface part; converting
  // m_app first gives that address even where it differs from the object's own.
  IrvResourceApplication* primary = m_app;
  int sentinel = 0;
  for (const QueryCase& c : cases) {
    // Set anew in each round: a refused query must leave it pointing at sentinel, neither cleared
    // nor replaced.
    void* object = &sentinel;
    EXPECT_EQ(m_app->QueryInterface(c.iid, &object), c.expected) << c.label;
    void* expected =
        c.expected == 0 ? static_cast<void*>(primary) : static_cast<void*>(&sentinel);
    EXPECT_EQ(object, expected) << c.label;
  }
  EXPECT_EQ(m_app->QueryInterface(NrvCore::IID_IrvUnknown, nullptr), RES_E_INVALID_ARG);
}

struct FolderCase {
  const char* word;
  std::u16string (CrvResourceApplication::*getter)();
};

const FolderCase kFolders[] = {
    {"Resources", &CrvResourceApplication::GetResourcesFolder},
    {"Language", &CrvResourceApplication::GetLanguageFolder},
    {"Genius", &CrvResourceApplication::GetGeniusFolder},
};

// Called through a plain reference: g++ 12 with -fsanitize=undefined
// misreports a member-pointer call on a fixture member.
std::u16string FolderOf(CrvResourceApplication& app, const FolderCase& c) {
  return (app.*c.getter)();
}

TEST_F(ApplicationTest, FolderGettersMakeAMissingFolderAtEveryCall) {
  for (const FolderCase& c : kFolders) {
    SCOPED_TRACE(c.word);
    const std::string folder = m_folder.Join(c.word);
    const std::u16string expected = m_folder.Join16(std::string(c.word) + "/");
    EXPECT_EQ(FolderOf(*m_app, c), expected);
    ASSERT_TRUE(rvtest::IsDirectory(folder));

    // Deletes a directory that is empty and throws on a filled one, so this also shows that the
    // getter put nothing inside.
    std::filesystem::remove(folder);
    ASSERT_FALSE(rvtest::Exists(folder));
    EXPECT_EQ(FolderOf(*m_app, c), expected);
    EXPECT_TRUE(rvtest::IsDirectory(folder));

    // An existing folder is taken as it is.
    rvtest::WriteText(folder + "/keep.txt", "kept");
    EXPECT_EQ(FolderOf(*m_app, c), expected);
    EXPECT_TRUE(rvtest::Exists(folder + "/keep.txt"));
  }
}

TEST_F(ApplicationTest, FolderGettersAskForTheProjectPathAtEveryCall) {
  rvtest::TempFolder moved;
  // The count must rise by exactly one per getter call: three table rows with two calls each make
  // six in all.
  int calls = m_project.Calls();
  for (const FolderCase& c : kFolders) {
    SCOPED_TRACE(c.word);
    m_project.MoveTo(m_folder.ProjectPath());
    EXPECT_EQ(FolderOf(*m_app, c), m_folder.Join16(std::string(c.word) + "/"));
    EXPECT_EQ(m_project.Calls(), ++calls);

    m_project.MoveTo(moved.ProjectPath());
    EXPECT_EQ(FolderOf(*m_app, c), moved.Join16(std::string(c.word) + "/"));
    EXPECT_EQ(m_project.Calls(), ++calls);
    EXPECT_TRUE(rvtest::IsDirectory(moved.Join(c.word)));
  }
}

TEST_F(ApplicationTest, FolderUnderAMissingProjectFolderIsNamedButNotMade) {
  // Nothing creates the folder gone. The getter must still answer with the full name, yet not
  // build the absent parent to make Resources.
  m_project.MoveTo(m_folder.Join16("gone/"));
  EXPECT_EQ(m_app->GetResourcesFolder(), m_folder.Join16("gone/Resources/"));
  EXPECT_FALSE(rvtest::Exists(m_folder.Join("gone")));
}

TEST_F(ApplicationTest, EmptyProjectPathNamesNoFolder) {
  WorkingFolder working;
  // Joined to an empty path, a name such as Resources/ would be relative and land in the working
  // folder, hence the check of working at the end.
  m_project.MoveTo(u"");
  for (const FolderCase& c : kFolders) {
    EXPECT_EQ(FolderOf(*m_app, c), u"") << c.word;
  }
  EXPECT_TRUE(working.IsEmpty());
}

TEST_F(ApplicationTest, RemoveGeniusRefusesABlankName) {
  // Blank means more than ASCII spaces: the third name mixes a tab, the ideographic space U+3000
  // and a plain space.
  for (const std::u16string name : {u"", u"   ", u"\t\u3000 "}) {
    EXPECT_EQ(m_app->RemoveGenius(name), RES_E_INVALID_ARG);
  }
  EXPECT_TRUE(IsEmptyFolder(m_folder.Path()));
}

TEST_F(ApplicationTest, CurrentLanguageIsStoredUnchanged) {
  EXPECT_EQ(m_app->GetCurrentLanguage(), nullptr);
  CrvLanguage german(u"Deutsch", 2);
  CrvLanguage sameId(u"German", 2);
  m_app->SetCurrentLanguage(&german);
  EXPECT_EQ(m_app->GetCurrentLanguage(), &german);
  // Records are not matched by id here: the pointer given is the one kept.
  m_app->SetCurrentLanguage(&sameId);
  EXPECT_EQ(m_app->GetCurrentLanguage(), &sameId);
  // The fixture releases m_app after these two locals are gone, so clearing the pointer also keeps
  // the application from holding a dead record then.
  m_app->SetCurrentLanguage(nullptr);
  EXPECT_EQ(m_app->GetCurrentLanguage(), nullptr);
  // Neither the records, the project object nor the disk were touched.
  EXPECT_EQ(german.GetName(), u"Deutsch");
  EXPECT_EQ(german.GetId(), 2);
  EXPECT_EQ(m_project.Calls(), 0);
  EXPECT_TRUE(IsEmptyFolder(m_folder.Path()));
}

TEST(Application, ConstructionAndReleaseTouchNoHostObjectAndNoFile) {
  rvtest::TempFolder folder;
  MovableProject project(folder.ProjectPath());
  auto* app = new CrvResourceApplication(&project, nullptr);
  EXPECT_EQ(app->GetProject(), &project);
  EXPECT_EQ(app->GetOwner(), nullptr);
  EXPECT_EQ(app->Release(), 0);
  // Read after Release, so the count covers construction, both getters and teardown.
  EXPECT_EQ(project.Calls(), 0);
  EXPECT_TRUE(IsEmptyFolder(folder.Path()));
}

TEST(OwnerApplication, HasNoProjectFolderAndMakesNothing) {
  WorkingFolder working;
  int owner = 7;
  CrvResourceApplication* app = new CrvResourceApplication(nullptr, &owner);
  CrvLanguage german(u"Deutsch", 2);
  // With a language chosen, the unchanged text from TranslateString below cannot be put down to a
  // missing current language.
  app->SetCurrentLanguage(&german);

  EXPECT_EQ(app->GetOwner(), &owner);
  EXPECT_EQ(app->GetProject(), nullptr);
  for (const FolderCase& c : kFolders) {
    EXPECT_EQ(FolderOf(*app, c), u"") << c.word;
  }
  EXPECT_EQ(app->GetLanguageManager(), nullptr);
  EXPECT_EQ(app->GetStringManager(), nullptr);
  EXPECT_EQ(app->GetImageFileManager(), nullptr);
  EXPECT_EQ(app->GetResourceFileManager(), nullptr);
  // The casts give both entries one type, which the braced list needs for deduction. A real
  // language and null must get the same answers.
  for (NrvResource::IrvLanguage* language :
       {static_cast<NrvResource::IrvLanguage*>(&german),
        static_cast<NrvResource::IrvLanguage*>(nullptr)}) {
    EXPECT_EQ(app->GetStringDictionary(language), nullptr);
    EXPECT_EQ(app->GetImageFileDictionary(language), nullptr);
    EXPECT_EQ(app->GetResourceFileDictionary(language), nullptr);
    EXPECT_EQ(app->GetGeniusImageDictionary(u"Pumps", language), nullptr);
  }
  EXPECT_EQ(app->GetGeniusManager(u"Pumps"), nullptr);
  EXPECT_EQ(app->FindImageFile(u"logo"), nullptr);
  EXPECT_EQ(app->FindResourceFile(u"manual"), nullptr);
  EXPECT_EQ(app->FindGeniusImageFile(u"Pumps", u"logo"), nullptr);
  // Blanks included: the text comes back as given.
  EXPECT_EQ(app->TranslateString(u"  Pump on "), u"  Pump on ");
  EXPECT_EQ(app->RemoveGenius(u"Pumps"), RES_E_INVALID_ARG);
  app->ForgetDictionaries(&german);

  EXPECT_EQ(app->Release(), 0);
  EXPECT_EQ(owner, 7);
  EXPECT_TRUE(working.IsEmpty());
}

}  // namespace
