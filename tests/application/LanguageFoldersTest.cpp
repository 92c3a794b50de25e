// A language whose folder another program deleted: each dictionary getter
// makes it again, so that the dictionary can still be saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "rvResource/rvResource.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvLanguage;

struct DictionaryCase {
  const char* file;  // under Language/7
  // Gets the dictionary and saves it; returns what Save returned.
  std::function<int32_t(CrvResourceApplication&, IrvLanguage*)> getAndSave;
};

class LanguageFoldersTest : public rvtest::ProjectTest {
 protected:
  LanguageFoldersTest() {
    IrvLanguage* german = nullptr;
    App().GetLanguageManager()->AddLanguage(u"de", 7, &german);
    App().GetLanguageManager()->Save();
  }
  IrvLanguage* German() { return App().GetLanguageManager()->FindLanguage(7); }
};

TEST_F(LanguageFoldersTest, DictionaryGettersMakeADeletedLanguageFolderAgain) {
  const DictionaryCase cases[] = {
      {"StringDictionary.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         return app.GetStringDictionary(language)->Save();
       }},
      {"Images.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         return app.GetImageFileDictionary(language)->Save();
       }},
      {"Files.rvp",
       [](CrvResourceApplication& app, IrvLanguage* language) {
         return app.GetResourceFileDictionary(language)->Save();
       }},
  };
  for (const DictionaryCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(PathOf("Language/7"));
    Reopen();
    EXPECT_EQ(c.getAndSave(App(), German()), 0);
    EXPECT_TRUE(rvtest::Exists(PathOf(std::string("Language/7/") + c.file)));
  }
}

}  // namespace
