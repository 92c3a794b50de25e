// The names of the files that saves and commits leave beside a catalogue, as
// the tools recognise them: a kept damaged catalogue's here.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/TemporaryNames.h"

namespace {

using NrvPlatform::IsDamagedCopyName;

TEST(TemporaryNamesTest, ADamagedCopyNamesTheCatalogueItWas) {
  struct Case {
    std::string_view name;
    bool damaged;
    std::string_view target;
  };
  for (const Case& c :
       {Case{"string.rvp.damaged", true, "string.rvp"},
        Case{"Images.rvp.damaged12", true, "Images.rvp"},
        // Only the last ".damaged" ends the target.
        Case{"a.damaged.damaged3", true, "a.damaged"},
        Case{"a.damaged7.damaged", true, "a.damaged7"},
        Case{"string.rvp.damaged-1", false, ""}, Case{"string.rvp.damagedx", false, ""},
        Case{"string.rvp.damaged1.tmp", false, ""}, Case{"string.rvp", false, ""},
        Case{".damaged", false, ""}, Case{".damaged2", false, ""}, Case{"", false, ""}}) {
    SCOPED_TRACE(c.name);
    std::string_view target = "unchanged";
    EXPECT_EQ(IsDamagedCopyName(c.name, &target), c.damaged);
    EXPECT_EQ(target, c.damaged ? c.target : "unchanged");
  }
  // File names as the library keeps them on Windows, too.
  std::u16string_view wide;
  EXPECT_TRUE(IsDamagedCopyName(std::u16string_view(u"Files.rvp.damaged1"), &wide));
  EXPECT_EQ(wide, u"Files.rvp");
}

}  // namespace
