// A catalogue file holding 8-bit texts, read through the application: the
// texts depend on the ANSI code page alone, never on the locale, and the next
// save keeps them whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "tests/support/AnsiTextGuards.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;
using rvtest::ScopedCodePage;
using rvtest::ScopedLocale;

// string.rvp: a marker, the record count, then per record a marker, the
// text, its reference count and its fixed flag.
Bytes StringTable(const std::vector<Bytes>& texts) {
  Bytes bytes =
      Concat({ArchiveInt32(1), ArchiveInt32(static_cast<int32_t>(texts.size()))});
  for (const Bytes& text : texts) {
    const Bytes record = Concat({ArchiveInt32(1), text, ArchiveInt32(1), {0}});
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::vector<std::u16string> Texts(CrvResourceApplication& app) {
  std::vector<std::u16string> texts;
  NrvResource::IrvStringManager* strings = app.GetStringManager();
  for (int32_t i = 0; i < strings->GetCount(); ++i)
    texts.push_back(strings->GetAt(i)->GetText());
  return texts;
}

class AnsiCatalogueTest : public rvtest::ProjectTest {};

TEST_F(AnsiCatalogueTest, EightBitTextsReadTheSameUnderEveryLocaleAndSurviveASave) {
  struct Case {
    int32_t codePage;
    std::vector<Bytes> stored;  // 8-bit archive strings
    std::vector<std::u16string> texts;
  };
  const Case cases[] = {
      // "Grüße", and a byte 1252 leaves unassigned.
      {1252,
       {{5, 'G', 'r', 0xFC, 0xDF, 'e'}, {3, 'a', 0x81, 'b'}},
       {u"Gr\u00FC\u00DFe", u"a\u0081b"}},
      // "Пуск" ("start").
      {1251, {{4, 0xCF, 0xF3, 0xF1, 0xEA}}, {u"\u041F\u0443\u0441\u043A"}},
      // "運転" ("run"), then a lead byte cut by the end of the text.
      {932, {{5, 0x89, 0x5E, 0x93, 0x5D, 0x82}}, {u"\u904B\u8EE2\uFFFD"}},
  };
  rvtest::MakeFolder(PathOf("Resources"));
  const std::string path = PathOf("Resources/string.rvp");
  for (const Case& c : cases) {
    for (const char* name : rvtest::kHostLocales) {
      SCOPED_TRACE(testing::Message() << name << ", code page " << c.codePage);
      ScopedLocale locale(name);
      if (!locale.Active()) GTEST_SKIP() << "no " << name << " locale";
      rvtest::WriteBytes(path, StringTable(c.stored));
      {
        ScopedCodePage codePage(c.codePage);
        Reopen();
        EXPECT_EQ(Texts(App()), c.texts);
        ASSERT_EQ(App().GetStringManager()->Save(), 0);
      }
      // Saved as UTF-16: another code page reads the same texts.
      std::vector<Bytes> saved;
      for (const std::u16string& text : c.texts) saved.push_back(ArchiveString(text));
      EXPECT_EQ(rvtest::ReadBytes(path), StringTable(saved));
      ScopedCodePage other(936);
      Reopen();
      EXPECT_EQ(Texts(App()), c.texts);
    }
  }
}

}  // namespace
