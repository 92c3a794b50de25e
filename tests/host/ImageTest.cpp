/*
 * Saves pictures through CrvImage and compares the files byte for byte. The constructor reads the
 * source at once, IsLoaded tells whether that worked, and SaveAs writes the held bytes to a new
 * file, returning 0 on failure. Failed saves are checked on disk as well, since the return value
 * alone would not show a target that was damaged or left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "rvResource/TextConversion.h"
#include "rvResource/host/Image.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvGDI::Style::CrvImage;
using rvtest::Bytes;

// More than one read chunk, with every byte value.
Bytes PictureBytes() {
  // 7 is odd, so i * 7 runs through all 256 values in each block of 256 bytes, and i / 256 shifts
  // the next block by one: byte 0 is 0 and byte 256 is 1. Neighbouring blocks that are swapped or
  // repeated therefore show up in the comparison.
  Bytes bytes(70000);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
  }
  return bytes;
}

class ImageTest : public ::testing::Test {
 protected:
  std::u16string Path16(const std::string& name) const { return m_folder.Join16(name); }
  std::string Path(const std::string& name) const { return m_folder.Join(name); }

  // gtest builds a new fixture object for each test, so file names such as logo.png can be reused
  // between tests.
  rvtest::TempFolder m_folder;
};

TEST_F(ImageTest, SaveAsWritesExactlyTheBytesRead) {
  const Bytes bytes = PictureBytes();
  rvtest::WriteBytes(Path("logo.png"), bytes);

  CrvImage image(Path16("logo.png").c_str(), 0);
  EXPECT_TRUE(image.IsLoaded());
  EXPECT_EQ(image.GetPath(), Path16("logo.png"));
  EXPECT_NE(image.SaveAs(Path16("copy.png").c_str()), 0);
  EXPECT_EQ(rvtest::ReadBytes(Path("copy.png")), bytes);

  // The bytes were taken at construction: later changes of the source do
  // not reach a copy.
  rvtest::WriteBytes(Path("logo.png"), Bytes{1, 2, 3});
  EXPECT_NE(image.SaveAs(Path16("second.png").c_str()), 0);
  EXPECT_EQ(rvtest::ReadBytes(Path("second.png")), bytes);
}

TEST_F(ImageTest, ReadsAndWritesNonAsciiPathsAndEmptyFiles) {
  rvtest::WriteBytes(Path("Grüße.bmp"), Bytes{});
  const std::u16string source = NrvCore::Utf8ToUtf16(Path("Grüße.bmp"));
  CrvImage image(source.c_str(), 0);
  // An empty file counts as loaded, so the state cannot be judged by the number of bytes held.
  ASSERT_TRUE(image.IsLoaded());
  const std::u16string target = NrvCore::Utf8ToUtf16(Path("Kopie-ä.bmp"));
  EXPECT_NE(image.SaveAs(target.c_str()), 0);
  // Existence comes first, because an empty target has no bytes to prove that it was written.
  ASSERT_TRUE(rvtest::Exists(Path("Kopie-ä.bmp")));
  EXPECT_TRUE(rvtest::ReadBytes(Path("Kopie-ä.bmp")).empty());
}

TEST_F(ImageTest, NeverReplacesAnExistingTarget) {
  rvtest::WriteBytes(Path("logo.png"), PictureBytes());
  const Bytes existing = {9, 8, 7};
  rvtest::WriteBytes(Path("taken.png"), existing);

  CrvImage image(Path16("logo.png").c_str(), 0);
  EXPECT_EQ(image.SaveAs(Path16("taken.png").c_str()), 0);
  EXPECT_EQ(rvtest::ReadBytes(Path("taken.png")), existing);
  // Not even over its own source.
  EXPECT_EQ(image.SaveAs(Path16("logo.png").c_str()), 0);
  EXPECT_EQ(rvtest::ReadBytes(Path("logo.png")), PictureBytes());
}

TEST_F(ImageTest, FailsWithoutATargetItCanCreate) {
  // The source is readable, so the failures below come from the target alone.
  rvtest::WriteBytes(Path("logo.png"), PictureBytes());
  CrvImage image(Path16("logo.png").c_str(), 0);
  EXPECT_EQ(image.SaveAs(nullptr), 0);
  EXPECT_EQ(image.SaveAs(u""), 0);
  EXPECT_EQ(image.SaveAs(Path16("missing/copy.png").c_str()), 0);
  EXPECT_FALSE(rvtest::Exists(Path("missing")));
  // A folder is in the way.
  rvtest::MakeFolder(Path("folder.png"));
  EXPECT_EQ(image.SaveAs(Path16("folder.png").c_str()), 0);
  EXPECT_TRUE(rvtest::IsDirectory(Path("folder.png")));
}

TEST_F(ImageTest, UnreadableSourceGivesAnImageThatCannotBeSaved) {
  rvtest::MakeFolder(Path("folder.png"));
  const std::u16string missing = Path16("missing.png");
  const std::u16string folder = Path16("folder.png");
  // missing and folder are named variables because the array keeps bare pointers; c_str() of a
  // temporary would dangle before the loop runs.
  const char16_t* sources[] = {missing.c_str(), folder.c_str(), u"", nullptr};
  int index = 0;
  for (const char16_t* source : sources) {
    // Each source gets its own target: a file left by one pass would make the next SaveAs return 0
    // merely because the target exists.
    const std::string target = "copy" + std::to_string(index++) + ".png";
    CrvImage image(source, 0);
    EXPECT_FALSE(image.IsLoaded()) << target;
    EXPECT_EQ(image.SaveAs(Path16(target).c_str()), 0) << target;
    EXPECT_FALSE(rvtest::Exists(Path(target))) << target;
  }
}

}  // namespace
