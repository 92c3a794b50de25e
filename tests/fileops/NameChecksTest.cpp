/*
 * Feeds tables of UTF-16 names to the static checks of Helper and compares the int32_t answer, 1
 * for accepted and 0 for refused. Resource names are held to one set of forbidden characters,
 * while file names are split at the last "." into a base and an extension with different rules.
 * The picture and icon checks share the file name rules but have an extension test of their own.
 * Trimming and the two functions of NrvCore::internal are tested apart, since the checks take a
 * name as it stands. Show puts the failing name into the message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fileops/NameRules.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"

namespace {

using Helper = CrvFileOperHelper;

// Literals with an embedded U+0000 need their length spelled out.
template <size_t N>
std::u16string WithNul(const char16_t (&text)[N]) {
  // N counts the closing U+0000 of the literal, so N - 1 drops that one and keeps the embedded
  // ones: u"a\0b" has N = 4 and gives three units. A string built from the pointer alone would end
  // at the first U+0000 and hold just "a".
  return std::u16string(text, N - 1);
}

// Writes U+0000 as a visible \0, so that a name with an embedded or trailing one can be told from
// the name without it. Units are converted singly, so the two halves of a surrogate pair are not
// joined.
std::string Show(const std::u16string& text) {
  std::string shown;
  for (const char16_t c : text) {
    if (c == u'\0') {
      shown += "\\0";
    } else {
      shown += NrvCore::Utf16ToUtf8(std::u16string(1, c));
    }
  }
  return "\"" + shown + "\"";
}

// A name of exactly length units that ends with extension.
std::u16string NameOfLength(size_t length, const std::u16string& extension) {
  // length must be at least extension.size(), since the unsigned difference would otherwise wrap
  // to a huge count. For 127 and ".wav" the result is 123 times 'n' and the four units of the
  // extension.
  return std::u16string(length - extension.size(), u'n') + extension;
}

TEST(ResNameTest, AcceptsAnyTextWithoutForbiddenCharacters) {
  const struct {
    std::u16string name;
    int32_t expected;
  } cases[] = {
      {u"", 0},
      {u"a", 1},
      {u" padded name. with dots ", 1},  // the checks never trim
      {u".", 1},
      {u"Grüße 画像", 1},
      {u"a|b", 0},
      {WithNul(u"a\0b"), 0},
      {WithNul(u"\0"), 0},
      {std::u16string(127, u'x'), 1},
      {std::u16string(128, u'x'), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::IsResNameValid(c.name), c.expected) << Show(c.name);
  }
  // The character sits in the middle of an otherwise accepted name, so a refusal can come from it
  // alone. "|" belongs to this list but not to the one for file names, where a|b.txt is accepted.
  for (const char16_t forbidden : std::u16string(u"\\/:*?\"><|")) {
    const std::u16string name = std::u16string(u"ab") + forbidden + u"c";
    EXPECT_EQ(Helper::IsResNameValid(name), 0) << Show(name);
  }
}

// The text searched for includes the dot: ".w" is a piece of ".wav" and passes, ".av" is not and
// fails. RES_FILE_OTHER and RES_FILE_ALL accept ".any" but still need a dot, so x is refused. The
// types 3, 0 and -1 refuse even x.wav.
TEST(FileNameTest, ExtensionFitsTheCategory) {
  const struct {
    int32_t type;
    std::u16string name;
    int32_t expected;
  } cases[] = {
      {RES_FILE_AUDIO, u"Song.WAV", 1},
      {RES_FILE_AUDIO, u"song.mp3", 0},
      // The extension is looked for inside the list, so leading parts pass.
      {RES_FILE_AUDIO, u"a.w", 1},
      {RES_FILE_AUDIO, u"a.wa", 1},
      // A name ending in "." is refused: Windows would strip the dot.
      {RES_FILE_AUDIO, u"a.", 0},
      {RES_FILE_AUDIO, u"a.av", 0},
      {RES_FILE_AUDIO, u"a", 0},
      {RES_FILE_AUDIO, u".wav", 0},
      {RES_FILE_AUDIO, u"a.mp3.wav", 1},  // only the last "." counts
      {RES_FILE_AUDIO, u"a.wav.mp3", 0},
      {RES_FILE_VIDEO, u"clip.AVI", 1},
      {RES_FILE_VIDEO, u"clip.wav", 0},
      {RES_FILE_DOCUMENT, u"report.docx", 1},
      {RES_FILE_DOCUMENT, u"table.CSV", 1},
      {RES_FILE_DOCUMENT, u"sheet.xlsx", 1},
      {RES_FILE_DOCUMENT, u"a.pdf", 0},
      {RES_FILE_DOCUMENT, u"a.doc;*", 1},  // a piece of the list text
      {RES_FILE_DOCUMENT, u"a.", 0},
      {RES_FILE_OTHER, u"x.any", 1},
      {RES_FILE_OTHER, u"x", 0},
      {RES_FILE_ALL, u"x.any", 1},
      {RES_FILE_ALL, u"x", 0},
      {RES_FILE_ALL, u".x", 0},
      {3, u"x.wav", 0},
      {0, u"x.wav", 0},
      {-1, u"x.wav", 0},
      // ASCII letters only are lowered: U+0130 would lower to 'i' elsewhere.
      {RES_FILE_VIDEO, u"clip.AV\u0130", 0},
      {RES_FILE_AUDIO, u"", 0},
  };
  // The type goes into the message because names such as "a." appear under more than one type.
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::IsFileNameValid(c.type, c.name), c.expected)
        << "type " << c.type << " " << Show(c.name);
  }
}

TEST(FileNameTest, ForbiddenCharactersCountInTheBaseOnly) {
  // Separators are missing here because they are refused in the extension too, and "|" because it
  // is accepted in the base.
  for (const char16_t forbidden : std::u16string(u":*?\"><")) {
    const std::u16string inBase = std::u16string(u"a") + forbidden + u"b.wav";
    const std::u16string inExtension = std::u16string(u"ab.x") + forbidden;
    EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_AUDIO, inBase), 0) << Show(inBase);
    EXPECT_EQ(Helper::IsImageFileNameValid(std::u16string(u"a") + forbidden + u"b.png"),
              0);
    EXPECT_EQ(Helper::IsIconFileNameValid(std::u16string(u"a") + forbidden + u"b.ico"),
              0);
    EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, inExtension), 1)
        << Show(inExtension);
  }
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, u"a|b.txt"), 1);
  // The same "*" passes after the last "." and fails before it: a.b*c has the base "a", a*b.c has
  // the base "a*b".
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, u"a.b*c"), 1);
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, u"a*b.c"), 0);
}

// No file name may lead out of its folder, wherever the character sits.
TEST(FileNameTest, NamesThatLeaveTheirFolderAreRefusedByEveryCheck) {
  // The character stands in the base, in the extension or at the very end, because a check of the
  // base alone would miss a.b/c and a.png/. The .ico entries are what tests the icon check, which
  // refuses a/b.png for its extension alone.
  const std::vector<std::u16string> escaping = {
      u"a/b.png",
      u"a\\b.png",
      u"a.b/c",
      u"a.b\\c",
      u"a.png/",
      u"../a.png",
      u"..",
      u"/a.ico",
      u"a.ico\\",
      WithNul(u"a\0.png"),
      WithNul(u"a.p\0ng"),
      WithNul(u"a.ico\0"),
  };
  for (const auto& name : escaping) {
    EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, name), 0) << Show(name);
    EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_ALL, name), 0) << Show(name);
    EXPECT_EQ(Helper::IsImageFileNameValid(name), 0) << Show(name);
    EXPECT_EQ(Helper::IsIconFileNameValid(name), 0) << Show(name);
  }
  // ".." would pass the audio test on its own: "." is a leading part of ".wav".
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_AUDIO, u".."), 0);
  // Only the whole name ".." is a way up.
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, u"...b"), 1);
  // Two dots in a row do not refuse a name: the base here is "a." and the extension ".b".
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, u"a..b"), 1);
}

// Names that Windows keeps for devices or changes on the way to the disk, so
// that a project made on one platform holds only files the other can hold.
TEST(FileNameTest, NamesOnlyOnePlatformCanHoldAreRefusedByEveryCheck) {
  // The device name is looked for before the first ".", ignoring case and spaces at its end:
  // aux.tar.ico and "nul .ico" are refused, x.con.ico is not. com1 and LPT9 are refused, while
  // com0, com10 and plain lpt pass, as do longer words such as null and connect. A "." or space at
  // the very end of the whole name is refused, but the space inside "a .ico" is not.
  const struct {
    std::u16string name;
    int32_t expected;
  } cases[] = {
      {u"nul.ico", 0},     {u"NUL.ico", 0},  {u"Con.ico", 0},   {u"prn.ico", 0},
      {u"aux.tar.ico", 0}, {u"com1.ico", 0}, {u"LPT9.ico", 0},  {u"nul .ico", 0},
      {u"a.ico.", 0},      {u"a.ico ", 0},   {u"com0.ico", 1},  {u"com10.ico", 1},
      {u"lpt.ico", 1},     {u"null.ico", 1}, {u"a nul.ico", 1}, {u"connect.ico", 1},
      {u"x.con.ico", 1},   {u"a .ico", 1},   {u"con_x.ico", 1},
  };
  // An icon name is a name of every category, so each case speaks for all.
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_OTHER, c.name), c.expected)
        << Show(c.name);
    EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_ALL, c.name), c.expected) << Show(c.name);
    EXPECT_EQ(Helper::IsImageFileNameValid(c.name), c.expected) << Show(c.name);
    EXPECT_EQ(Helper::IsIconFileNameValid(c.name), c.expected) << Show(c.name);
  }
}

TEST(FileNameTest, LengthLimitIs127UnitsForEveryCheck) {
  // The extension counts towards the limit: 123 units of base and four of extension pass, one more
  // fails.
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_AUDIO, NameOfLength(127, u".wav")), 1);
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_AUDIO, NameOfLength(128, u".wav")), 0);
  EXPECT_EQ(Helper::IsFileNameValid(RES_FILE_ALL, NameOfLength(128, u".x")), 0);
  EXPECT_EQ(Helper::IsImageFileNameValid(NameOfLength(127, u".png")), 1);
  EXPECT_EQ(Helper::IsImageFileNameValid(NameOfLength(128, u".png")), 0);
  EXPECT_EQ(Helper::IsIconFileNameValid(NameOfLength(127, u".ico")), 1);
  EXPECT_EQ(Helper::IsIconFileNameValid(NameOfLength(128, u".ico")), 0);
  // Units, not characters: each of these takes two.
  const std::u16string wide = u"\U0001F600\U0001F600";
  // 123 + 2 * 2 = 127 units pass and 124 + 2 * 2 = 128 fail. Counted in characters these are 125
  // and 126, so a limit of 127 characters would wrongly accept both.
  EXPECT_EQ(Helper::IsResNameValid(std::u16string(123, u'x') + wide), 1);
  EXPECT_EQ(Helper::IsResNameValid(std::u16string(124, u'x') + wide), 0);
}

// The extension is again searched for inside a list: ".jp" and ".j" are pieces of ".jpg" and pass,
// while ".jpeg" is no piece of it and fails.
TEST(ImageFileNameTest, ExtensionIsAPictureType) {
  const struct {
    std::u16string name;
    int32_t expected;
  } cases[] = {
      {u"logo.PNG", 1}, {u"logo.jpg", 1},  {u"logo.gif", 1}, {u"logo.bmp", 1},
      {u"logo.ico", 1}, {u"logo.jpeg", 0}, {u"logo.tif", 0}, {u"logo.jp", 1},
      {u"a.j", 1},      {u"a.jpg;*", 1},   {u"logo", 0},     {u".png", 0},
      {u"a|b.png", 1},  {u"a.png.txt", 0}, {u"", 0},         {u"logo.G\u0130F", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::IsImageFileNameValid(c.name), c.expected) << Show(c.name);
  }
}

// This rule is a prefix test, not a search in a list, so it errs the other way: ".icon" passes
// because it begins with ".ico", and the shorter ".ic" fails.
TEST(IconFileNameTest, ExtensionBeginsWithIco) {
  const struct {
    std::u16string name;
    int32_t expected;
  } cases[] = {
      {u"a.ico", 1}, {u"a.icon", 1}, {u"a.ICO", 1},      {u"a.ic", 0},
      {u"a.", 0},    {u"a.xico", 0}, {u"ico", 0},        {u".ico", 0},
      {u"a.png", 0}, {u"", 0},       {u"a.\u0130CO", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::IsIconFileNameValid(c.name), c.expected) << Show(c.name);
  }
}

// Case counts here, unlike in the checks above. "a." and "b." match because both have a dot with
// nothing after it, but two names without a dot give 0, even when both are empty.
TEST(SameFileTypeTest, ComparesExtensionsExactly) {
  const struct {
    std::u16string first;
    std::u16string second;
    int32_t expected;
  } cases[] = {
      {u"a.png", u"b.png", 1}, {u"a.PNG", u"b.png", 0}, {u"a.tar.gz", u"b.gz", 1},
      {u"a.png", u"b.jpg", 0}, {u"a.", u"b.", 1},       {u"a", u"b", 0},
      {u"a", u"b.png", 0},     {u"a.png", u"b", 0},     {u"", u"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Helper::IsSameFileType(c.first, c.second), c.expected)
        << Show(c.first) << " " << Show(c.second);
  }
}

TEST(TrimTest, RemovesWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {u"  name \t", u"name"},
      {u"   ", u""},
      {u"", u""},
      {u"a", u"a"},
      {u" a \t b ", u"a \t b"},
      {u"\r\n\v\fx\u3000\u00A0\u2028\u0085", u"x"},
      {u"\u200Bx\uFEFF", u"\u200Bx\uFEFF"},  // zero-width, not white space
  };
  for (const auto& c : cases) {
    // Trim changes its argument in place, so it works on a copy and the message can still show the
    // text as given.
    std::u16string text = c.text;
    Helper::Trim(text);
    EXPECT_EQ(text, c.expected) << Show(c.text);
  }
}

// The set is fixed and independent of the locale: exactly these units.
TEST(TrimTest, WhiteSpaceIsExactlyTheFixedSet) {
  std::u16string set = u"\t\n\v\f\r \u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
  // Adds the run U+2000 to U+200A, which makes 25 units in all; U+200B, the zero-width space,
  // stays outside.
  for (char16_t c = 0x2000; c <= 0x200A; ++c) set += c;
  // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0 and
  // the loop would not end.
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    const auto c = static_cast<char16_t>(unit);
    const bool expected = set.find(c) != std::u16string::npos;
    std::u16string text = std::u16string(1, c) + u"x" + std::u16string(1, c);
    Helper::Trim(text);
    // ASSERT ends the test at the first wrong unit, where EXPECT could report thousands of them.
    ASSERT_EQ(text == u"x", expected) << "U+" << std::hex << unit;
    // Trim and IsWhiteSpace must agree on the set, or a name could count as trimmed in one place
    // and not in the other.
    ASSERT_EQ(NrvCore::internal::IsWhiteSpace(c), expected) << "U+" << std::hex << unit;
  }
}

TEST(NameRulesTest, NamesEntryInFolder) {
  EXPECT_TRUE(NrvCore::internal::NamesEntryInFolder(u"a.png"));
  EXPECT_TRUE(NrvCore::internal::NamesEntryInFolder(u"..."));
  // The elements are spelled as std::u16string so that the list has one element type, and WithNul
  // can supply a name ending in U+0000.
  for (const std::u16string& name :
       {std::u16string(), std::u16string(u"."), std::u16string(u".."),
        std::u16string(u"a/b"), std::u16string(u"a\\b"), WithNul(u"a\0")}) {
    EXPECT_FALSE(NrvCore::internal::NamesEntryInFolder(name)) << Show(name);
  }
}

}  // namespace
