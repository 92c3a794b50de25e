// The checks of an import, shared by the catalogues and rvres: which check
// refuses first, and what a passed import hands on.
#include "catalogue/ImportChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvResource/ResultCodes.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvCore::internal::CheckedImport;
using NrvCore::internal::CheckImport;
using NrvCore::internal::ImportNameStep;
using NrvCore::internal::SourceLook;

class ImportChecksTest : public ::testing::Test {
 protected:
  ImportChecksTest() { rvtest::WriteText(m_folder.Join("logo.png"), "png"); }

  std::u16string Source() const { return m_folder.Join16("logo.png"); }
  std::u16string Missing() const { return m_folder.Join16("gone.png"); }

  // Accepts what ends in ".png" and records what it was asked.
  bool IsPng(const std::u16string& file) {
    asked.push_back(file);
    return file.size() > 4 && file.compare(file.size() - 4, 4, u".png") == 0;
  }
  std::function<bool(const std::u16string&)> PngRule() {
    return [this](const std::u16string& file) { return IsPng(file); };
  }

  rvtest::TempFolder m_folder;
  std::vector<std::u16string> asked;
};

TEST_F(ImportChecksTest, TheFirstFailedCheckInTheFixedOrderRefuses) {
  const auto refuseName = [](std::u16string&) { return RES_E_RESOURCE_NAME_REPEAT; };
  const struct {
    const char* what;
    std::u16string name;
    bool sourceThere;
    std::u16string fileName;
    ImportNameStep settle;
    int32_t expected;
  } cases[] = {
      {"bad name before all", u"a|b", false, u"x.bmp", refuseName, RES_E_RESOURCE_NAME},
      {"blank name", u"  ", true, u"logo.png", nullptr, RES_E_RESOURCE_NAME},
      {"name step before the source", u"logo", false, u"x.bmp", refuseName,
       RES_E_RESOURCE_NAME_REPEAT},
      {"source before the file name", u"logo", false, u"x.bmp", nullptr,
       RES_E_SOURCE_FILE_INVALID},
      {"file name refused by the rule", u"logo", true, u"logo.bmp", nullptr,
       RES_E_FILE_NAME_INVALID},
      {"other extension than the source", u"logo", true, u"logo.PNG", nullptr,
       RES_E_FILE_NAME_INVALID},
      {"all pass", u"logo", true, u"copy.png", nullptr, 0},
  };
  // A source left to the copy is still looked for when a later check fails,
  // so the code is the same.
  for (const SourceLook look : {SourceLook::kNow, SourceLook::kByTheCopy}) {
    for (const auto& c : cases) {
      CheckedImport checked{u"kept", u"kept", u"kept"};
      const int32_t result = CheckImport(c.name, c.sourceThere ? Source() : Missing(),
                                         c.fileName, PngRule(), c.settle, &checked, look);
      EXPECT_EQ(result, c.expected) << c.what;
      if (result != 0) {
        EXPECT_EQ(checked.name, u"kept") << c.what;
      }
    }
  }
}

// Left to the copy, a plain source is not looked for when every other check
// passes, and the caller is told; a pattern is looked for at once, as no
// copy's open can find what it matches.
TEST_F(ImportChecksTest, ASourceLeftToTheCopyIsLookedForOnlyAsAPattern) {
  const struct {
    const char* what;
    std::u16string source;
    SourceLook look;
    int32_t expected;
    bool found;
  } cases[] = {
      {"plain, missing", Missing(), SourceLook::kByTheCopy, 0, false},
      {"plain, there", Source(), SourceLook::kByTheCopy, 0, false},
      {"pattern matching nothing", m_folder.Join16("g*.png"), SourceLook::kByTheCopy,
       RES_E_SOURCE_FILE_INVALID, false},
      {"pattern matching", m_folder.Join16("lo?o.png"), SourceLook::kByTheCopy, 0, true},
      {"looked for now", Source(), SourceLook::kNow, 0, true},
  };
  for (const auto& c : cases) {
    CheckedImport checked;
    EXPECT_EQ(
        CheckImport(u"logo", c.source, u"copy.png", PngRule(), nullptr, &checked, c.look),
        c.expected)
        << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(checked.sourceFound, c.found) << c.what;
    }
  }
}

TEST_F(ImportChecksTest, HandsOnTrimmedArgumentsAndTheSettledName) {
  std::u16string seen;
  const ImportNameStep numberIt = [&seen](std::u16string& name) {
    seen = name;
    name += u"1";
    return 0;
  };
  CheckedImport checked;
  ASSERT_EQ(CheckImport(u"\t logo ", u" " + Source() + u"  ", u"  copy.png ", PngRule(),
                        numberIt, &checked),
            0);
  EXPECT_EQ(seen, u"logo");
  EXPECT_EQ(checked.name, u"logo1");
  EXPECT_EQ(checked.source, Source());
  EXPECT_EQ(checked.fileName, u"copy.png");
  EXPECT_EQ(asked, std::vector<std::u16string>{u"copy.png"});
}

}  // namespace
