// The Genius group name rule that the application and rvres share.
#include <gtest/gtest.h>

#include <string>

#include "fileops/NameRules.h"
#include "rvResource/TextConversion.h"

namespace {

using NrvCore::internal::GeniusFolderName;

// An empty result means refusal, so the rows expecting u"" cover blank names, path characters and
// U+0000. Trimming comes before the dot rule, which is why " .. " is refused; "..." and ".hidden"
// pass, and 127 units are the most a name may have.
TEST(GeniusFolderNameTest, TrimsValidNamesAndRefusesTheRest) {
  const struct {
    std::u16string given;
    std::u16string folder;  // empty: refused
  } cases[] = {
      {u"Pump", u"Pump"},
      {u"  Pump 2\t", u"Pump 2"},
      {u"...", u"..."},
      {u".hidden", u".hidden"},
      {u"", u""},
      {u"   ", u""},
      {u".", u""},
      {u" .. ", u""},
      {u"a/b", u""},
      {u"a\\b", u""},
      {u"a:b", u""},
      {std::u16string(u"a\0b", 3), u""},
      {std::u16string(127, u'g'), std::u16string(127, u'g')},
      {std::u16string(128, u'g'), u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeniusFolderName(c.given), c.folder) << NrvCore::Utf16ToUtf8(c.given);
  }
}

}  // namespace
