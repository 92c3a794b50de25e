// FindByName of a Genius image dictionary and the application's
// FindGeniusImageFile: the first record of the trimmed name in list order,
// through every change of the list, read from the disk once and never again.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "tests/images/ImagesFixture.h"
#include "tests/support/FaultEnv.h"

namespace {

using NrvResource::IrvImageFile;
using NrvResource::IrvImageFileDictionary;
using NrvResource::IrvLanguage;
using rvtest::ArchiveInt32;
using rvtest::Concat;
using rvtest::ImageRecordBytes;
using rvtest::LanguageBytes;

constexpr int32_t kGerman = 2;

class GeniusLookupTest : public rvtest::ImagesTest {
 protected:
  GeniusLookupTest() {
    m_german = AddLanguage(u"German", kGerman);
    EXPECT_EQ(App().GetLanguageManager()->Save(), 0);
    App().SetCurrentLanguage(m_german);
  }

  IrvImageFileDictionary* Genius(const std::u16string& name) {
    return App().GetGeniusImageDictionary(name, m_german);
  }
  // Writes Genius/<genius>/2/Images.rvp as another program would.
  void WriteGeniusFile(const std::string& genius, const rvtest::Bytes& records,
                       int32_t count) {
    const std::string folder = PathOf("Genius/" + genius + "/2");
    rvtest::MakeFolder(folder + "/Images");
    rvtest::WriteBytes(folder + "/Images.rvp",
                       Concat({ArchiveInt32(1), LanguageBytes(u"German", kGerman),
                               ArchiveInt32(count), records}));
  }

  IrvLanguage* m_german = nullptr;
};

// The rule itself, read off the list.
IrvImageFile* FirstInListOrder(IrvImageFileDictionary* dictionary,
                               const std::u16string& name) {
  for (int32_t i = 0; i < dictionary->GetCount(); ++i) {
    if (dictionary->GetAt(i)->GetName() == name) return dictionary->GetAt(i);
  }
  return nullptr;
}

TEST_F(GeniusLookupTest, FindsTheFirstOfANameInListOrderThroughEveryChange) {
  IrvImageFileDictionary* pump = Genius(u"Pump");
  std::vector<IrvImageFile*> r;  // r[i]: the record imported i-th
  for (const char16_t* name : {u"a", u"b", u"a", u"c", u"b"}) {
    const std::string file = "r" + std::to_string(r.size()) + ".png";
    r.push_back(Import(pump, name, file, NrvCore::Utf8ToUtf16(file)));
  }
  const std::string genius = PathOf("Genius/Pump/2/Images.rvp");
  struct Step {
    const char* what;
    std::function<void()> change;
    // What FindByName("a") must give; the other names follow the rule.
    std::function<IrvImageFile*()> firstA;
  };
  const Step steps[] = {
      {"as imported", [] {}, [&] { return r[0]; }},
      {"the first a removed", [&] { ASSERT_EQ(pump->RemoveByName(u" a"), 0); },
       [&] { return r[2]; }},
      {"a b before the a renamed to a", [&] { ASSERT_EQ(r[1]->SetName(u"a"), 0); },
       [&] { return r[1]; }},
      {"that a renamed to a padded b", [&] { ASSERT_EQ(r[1]->SetName(u"  b "), 0); },
       [&] { return r[2]; }},
      {"a refused name", [&] { ASSERT_EQ(r[2]->SetName(u"a*"), RES_E_RESOURCE_NAME); },
       [&] { return r[2]; }},
      {"c renamed to d", [&] { ASSERT_EQ(r[3]->SetName(u"d"), 0); },
       [&] { return r[2]; }},
      {"renamed to its own name", [&] { ASSERT_EQ(r[2]->SetName(u"a"), 0); },
       [&] { return r[2]; }},
      {"the last a removed by its record", [&] { ASSERT_EQ(pump->RemoveImage(r[2]), 0); },
       [] { return nullptr; }},
      {"an a imported again",
       [&] { r.push_back(Import(pump, u"a", "r5.png", u"r5.png")); },
       [&] { return r[5]; }},
      {"a removal whose commit fails puts the record back",
       [&] {
         rvtest::FaultEnv env;
         env.Fail(rvtest::Call::kWrite, ENOSPC, 1, u"Pump/2", /*every=*/true);
         ASSERT_THROW(pump->RemoveByName(u"b"), NrvCore::CrvArchiveException);
         ASSERT_EQ(pump->GetCount(), 4);
       },
       [&] { return r[5]; }},
      {"saved and loaded",
       [&] {
         ASSERT_EQ(pump->Save(), 0);
         ASSERT_EQ(pump->Load(), 0);
       },
       [&] { return pump->GetAt(3); }},
      {"emptied", [&] { ASSERT_EQ(pump->RemoveAll(), 0); }, [] { return nullptr; }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(pump->FindByName(u"a"), step.firstA());
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) {
      SCOPED_TRACE(NrvCore::Utf16ToUtf8(name));
      IrvImageFile* first = FirstInListOrder(pump, name);
      EXPECT_EQ(pump->FindByName(name), first);
      EXPECT_EQ(App().FindGeniusImageFile(u"Pump", name), first);
    }
  }
}

TEST_F(GeniusLookupTest, TheNameAskedIsTrimmedAndComparedExactly) {
  // As another program may have written them: a name with blanks, an
  // empty one, two that differ in case only, and a repeat.
  WriteGeniusFile(
      "Pump",
      Concat({ImageRecordBytes(u" pad ", u"1.png"), ImageRecordBytes(u"", u"2.png"),
              ImageRecordBytes(u"Motor", u"3.png"), ImageRecordBytes(u"motor", u"4.png"),
              ImageRecordBytes(u"Motor", u"5.png")}),
      5);
  struct Case {
    std::u16string asked;
    const char* file;  // of the record found; null: none
  };
  const Case cases[] = {
      {u"Motor", "3.png"}, {u" \tMotor\u3000", "3.png"},
      {u"motor", "4.png"}, {u"MOTOR", nullptr},
      {u"Moto", nullptr},  {u"pad", nullptr},
      {u" pad ", nullptr}, {u"", nullptr},
      {u"  ", nullptr},
  };
  IrvImageFileDictionary* pump = Genius(u"Pump");
  ASSERT_EQ(pump->GetCount(), 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(NrvCore::Utf16ToUtf8(c.asked));
    for (IrvImageFile* found :
         {pump->FindByName(c.asked), App().FindGeniusImageFile(u" Pump\t", c.asked)}) {
      if (c.file == nullptr) {
        EXPECT_EQ(found, nullptr);
      } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(NrvCore::Utf16ToUtf8(found->GetFileName()), c.file);
      }
    }
  }
}

// Once a genius has been asked for in a language, its lookups only read
// memory: they find, miss, and miss a genius without a folder without one
// call of the file system, so that no call can fail them either.
TEST_F(GeniusLookupTest, LookupsAfterTheFirstMakeNoFileSystemCall) {
  IrvImageFile* motor = Import(Genius(u"Pump"), u"motor", "m.png", u"m.png");
  const auto lookUp = [&] {
    EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), motor);
    EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"valve"), nullptr);
    EXPECT_EQ(App().FindGeniusImageFile(u"Valve", u"motor"), nullptr);
  };
  lookUp();

  rvtest::FaultEnv env;
  for (int call = 0; call <= static_cast<int>(rvtest::kLastCall); ++call) {
    env.Fail(static_cast<rvtest::Call>(call), EIO, 1, u"", /*every=*/true);
  }
  lookUp();
  for (int call = 0; call <= static_cast<int>(rvtest::kLastCall); ++call) {
    EXPECT_EQ(env.Calls(static_cast<rvtest::Call>(call)), 0)
        << rvtest::CallName(static_cast<rvtest::Call>(call));
  }
}

// Lookups that go from one genius to another and back find each one's own
// images; a genius removed right after its lookup is found no more, nor is
// its image, while the others still are.
TEST_F(GeniusLookupTest, LookupsMovingBetweenGeniusesFindEachOnesOwnImages) {
  IrvImageFile* pumpMotor = Import(Genius(u"Pump"), u"motor", "m.png", u"m.png");
  IrvImageFile* valveMotor = Import(Genius(u"Valve"), u"motor", "m.png", u"v.png");
  ASSERT_NE(pumpMotor, valveMotor);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(App().FindGeniusImageFile(u"Valv", u"motor"), nullptr);
    EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), pumpMotor);
    EXPECT_EQ(App().FindGeniusImageFile(u" Valve", u"motor"), valveMotor);
  }
  ASSERT_EQ(App().RemoveGenius(u"Valve"), 0);
  EXPECT_EQ(App().FindGeniusImageFile(u"Valve", u"motor"), nullptr);
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), pumpMotor);
  ASSERT_EQ(App().RemoveGenius(u"Valve"), 0);
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), pumpMotor);
}

// What the lookups read of a genius is read at its first lookup in a
// language, as every catalogue a lookup opens is read once: a folder that
// another program adds or removes later is not seen by the lookups of this
// application. The host's getter reads the dictionary again when its file
// was missing, and a new application reads what is there.
TEST_F(GeniusLookupTest, AFolderAddedOrRemovedLaterIsNotSeenByTheLookups) {
  const auto seat = [&] { return App().FindGeniusImageFile(u"Valve", u"seat"); };
  EXPECT_EQ(seat(), nullptr);
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Valve")));
  WriteGeniusFile("Valve", ImageRecordBytes(u"seat", u"seat.png"), 1);
  EXPECT_EQ(seat(), nullptr);
  ASSERT_EQ(Genius(u"Valve")->GetCount(), 1);
  EXPECT_EQ(seat(), Genius(u"Valve")->GetAt(0));

  IrvImageFile* motor = Import(Genius(u"Pump"), u"motor", "m.png", u"m.png");
  ASSERT_EQ(Genius(u"Pump")->Save(), 0);
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), motor);
  std::filesystem::remove_all(PathOf("Genius/Pump"));
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), motor);
  EXPECT_FALSE(rvtest::Exists(PathOf("Genius/Pump")));

  // What this application removes, its lookups no longer find.
  ASSERT_EQ(App().RemoveGenius(u"Valve"), 0);
  EXPECT_EQ(seat(), nullptr);

  Reopen();
  m_german = App().GetLanguageManager()->FindLanguage(kGerman);
  App().SetCurrentLanguage(m_german);
  WriteGeniusFile("Valve", ImageRecordBytes(u"seat", u"seat.png"), 1);
  ASSERT_NE(seat(), nullptr);
  EXPECT_EQ(seat()->GetFileName(), u"seat.png");
  EXPECT_EQ(App().FindGeniusImageFile(u"Pump", u"motor"), nullptr);
}

}  // namespace
