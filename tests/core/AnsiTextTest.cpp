// 8-bit text decoded with the process's ANSI code page, as Windows decodes it,
// whatever the locale.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "rvResource/CodePage.h"
#include "rvResource/ResultCodes.h"
#include "tests/support/AnsiTextGuards.h"
#include "tests/support/TestFiles.h"

namespace {

using rvtest::ScopedCodePage;
using rvtest::ScopedLocale;

std::u16string Decode(const std::vector<unsigned char>& bytes) {
  return NrvPlatform::DecodeAnsiText(bytes.data(), bytes.size());
}

struct DecodeCase {
  int32_t codePage;
  std::vector<unsigned char> bytes;
  std::u16string text;
};

// A few bytes of each code page: letters, bytes the code page leaves
// unassigned (the control character of the same value) and, in the
// multi-byte ones, invalid and cut sequences (one U+FFFD per byte given up;
// the next byte starts afresh).
const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> cases = {
      {1252,
       {'A', 0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xE9, 0xFF},
       u"A\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00E9\u00FF"},
      {874, {0x80, 0xA1, 0xDB, 0xFC, 0xFF}, u"\u20AC\u0E01\u00DB\u00FC\u00FF"},
      {1250, {0x81, 0x8A, 0xB9, 0xEA}, u"\u0081\u0160\u0105\u0119"},
      {1251, {0x98, 0xC0, 0xFF, 0xA8}, u"\u0098\u0410\u044F\u0401"},
      {1253, {0xAA, 0xD2, 0xC1, 0xFF}, u"\u00AA\u00D2\u0391\u00FF"},
      {1254, {0xD0, 0xFD, 0x9E}, u"\u011E\u0131\u009E"},
      {1255, {0xE0, 0xCA, 0xFF}, u"\u05D0\u00CA\u00FF"},
      {1256, {0x81, 0xC7, 0xFF}, u"\u067E\u0627\u06D2"},
      {1257, {0xA1, 0xA5, 0xE0}, u"\u00A1\u00A5\u0105"},
      {1258, {0xCC, 0xD2, 0xF5, 0x8A}, u"\u0300\u0309\u01A1\u008A"},
      // Hiragana a, half-width katakana a, and the single bytes Windows
      // decodes outside any pair.
      {932,
       {0x82, 0xA0, 0xB1, 0x80, 0xA0, 0xFD, 0xFF},
       u"\u3042\uFF71\u0080\uF8F0\uF8F1\uF8F3"},
      // A lead byte before a byte that no pair ends with, an unassigned pair
      // whose second byte is ASCII, and a lead byte cut by the end.
      {932,
       {0x81, ' ', 0x85, 0x40, 0x81, 0x7F, 0x82},
       u"\uFFFD \uFFFD@\uFFFD\u007F\uFFFD"},
      {936, {0xD6, 0xD0, 0x80, 'x'}, u"\u4E2D\u20ACx"},
      {936, {0xFF, 0x81, '0', 0xD6}, u"\uFFFD\uFFFD0\uFFFD"},
      {949, {0xC7, 0xD1, 0x81, 0x41}, u"\uD55C\uAC02"},
      {949, {0x80, 0xC7, ' ', 0xC7}, u"\uFFFD\uFFFD \uFFFD"},
      {950, {0xA4, 0xA4, 0x80}, u"\u4E2D\u0080"},
      {950, {0xA4, ' ', 0xFF, 0xA4}, u"\uFFFD \uFFFD\uFFFD"},
  };
  return cases;
}

TEST(AnsiTextTest, EachCodePageDecodesAsWindowsUnderEveryLocale) {
  // Wine's tables of the Japanese and Korean code pages differ from Windows'
  // in a few bytes (U+F8F0.. for 932, 0x80 for 949): the platform layer
  // decodes through them there.
  const bool wine = rvtest::UnderWine();
  bool leftOut = false;
  for (const char* name : rvtest::kHostLocales) {
    ScopedLocale locale(name);
    if (!locale.Active()) GTEST_SKIP() << "no " << name << " locale";
    for (const DecodeCase& c : DecodeCases()) {
      if (wine && (c.codePage == 932 || c.codePage == 949)) {
        leftOut = true;
        continue;
      }
      SCOPED_TRACE(testing::Message() << name << ", code page " << c.codePage);
      ScopedCodePage codePage(c.codePage);
      EXPECT_EQ(Decode(c.bytes), c.text);
    }
  }
  if (leftOut) GTEST_SKIP() << "Wine decodes 932 and 949 unlike Windows; the others ran";
}

TEST(AnsiTextTest, Windows1252IsTheDefault) {
  EXPECT_EQ(NrvPlatform::GetAnsiCodePage(), 1252);
  EXPECT_EQ(Decode({'a', 0x80, 0x81, 0xC0}), u"a\u20AC\u0081\u00C0");
}

TEST(AnsiTextTest, OnlyTheWindowsAnsiCodePagesAreTaken) {
  for (int32_t codePage = 1250; codePage <= 1258; ++codePage) {
    ScopedCodePage taken(codePage);  // expects 0
  }
  for (int32_t codePage : {874, 932, 936, 949, 950}) {
    ScopedCodePage taken(codePage);
  }

  ScopedCodePage cyrillic(1251);
  // 0 and 1 to 3 stand for the system's code pages on Windows; 437 and 850
  // are OEM code pages, 1200 and 1201 UTF-16, 65001 UTF-8, 1361 Johab.
  for (int32_t codePage : {0, 1, 2, 3, -1, 437, 850, 1200, 1201, 1249, 1259, 1361, 20127,
                           28591, 65001, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(rvf_SetAnsiCodePage(codePage), RES_E_INVALID_ARG) << codePage;
  }
  // A refusal leaves the code page in force.
  EXPECT_EQ(NrvPlatform::GetAnsiCodePage(), 1251);
  EXPECT_EQ(Decode({0xC0}), u"\u0410");
}

}  // namespace
