/*
 * Calls rvf_GetErrorMessage with a buffer filled with a marker character and checks the returned
 * length, the text, its terminator and what was left alone. One table pairs codes with their exact
 * text at ample capacity, and the other varies the capacity around the point where the text just
 * fits. A code without a text counts as success with an empty string, while -1 means that the
 * buffer was too small.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rvResource/ErrorMessage.h"
#include "rvResource/ResultCodes.h"

namespace {

struct MessageCase {
  int32_t code;
  std::u16string text;
};

// Every code of the result table, and values around and outside it.
const MessageCase kMessages[] = {
    {RES_E_NULL_POINTER, u""},
    {RES_E_INVALID_ARG, u"Invalid Arguments"},
    {RES_E_NO_INTERFACE, u""},
    {RES_E_OUT_OF_MEMORY, u"Allocate Memory Fail"},
    {RES_E_LANGUAGE_REPEAT, u"Language Repeat"},
    {RES_E_RESOURCE_NOT_EXIST, u"Resource Not Exist"},
    {RES_E_RESOURCE_NAME_REPEAT, u"Resource Name Repeat"},
    {RES_E_OPEN_FILE, u"Can Not Open File"},
    {RES_E_FILE_NAME_REPEAT, u"File Name Repeat"},
    {RES_E_FILE_ALREADY_EXISTS, u"File Already Exit "},
    {RES_E_FILE_COPY, u"File Copy Error"},
    {RES_E_DELETE_FILE, u"Delete File Error"},
    {RES_E_CREATE_DIRECTORY, u"Create Directory Error "},
    {RES_E_LANGUAGE_NOT_EXIST, u"Language Not Exist"},
    {RES_E_SOURCE_FILE_INVALID, u"Source File Invalid"},
    {RES_E_RESOURCE_NAME, u"Resource Name Error"},
    {RES_E_FILE_NAME_INVALID, u"File Name Invalid"},
    {RES_E_FILE_RENAME, u"File Rename Error"},
    {RES_E_FILE_NOT_EXIST, u"File Not Exist"},
    {RES_E_SOURCE_FILE_INVALID_2, u"Source File Invalid"},
    {RES_E_DELETE_TRANSLATION, u"Delete Translate Resource Error"},
    {RES_E_NOT_FOUND, u"Not Found"},
    {RES_E_INVALID_IMAGE, u"Invalid Image Object"},
    {RES_E_IMAGE_SAVE, u"Image Save Failed"},
    {RES_E_FILE_TYPE_CHANGED, u"File Type Changed"},
    {0, u""},
    {0x20008000, u""},
    {0x20008102, u""},
    {0x20008105, u""},
    {0x20008118, u""},
    {0x20008002 | 0x10000, u""},
    {-1, u""},
    {INT32_MIN, u""},
    {INT32_MAX, u""},
};

// Occurs in none of the expected texts, so a place that still holds it was not written.
constexpr char16_t kUntouched = u'#';
// The longest text has 31 units, so its null and the marker checked behind it stay well inside the
// buffer.
constexpr int kBufferSize = 64;

TEST(ErrorMessage, EveryCodeGivesItsExactText) {
  for (const MessageCase& c : kMessages) {
    std::u16string buffer(kBufferSize, kUntouched);
    const int32_t length = rvf_GetErrorMessage(c.code, buffer.data(), kBufferSize);
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code);
    // The length leaves out the null: "Can Not Open File" gives 17. An unknown code gives 0, not a
    // negative value.
    ASSERT_EQ(length, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(buffer.substr(0, c.text.size()), c.text);
    EXPECT_EQ(buffer[c.text.size()], u'\0');
    // Nothing written past the terminator.
    EXPECT_EQ(buffer[c.text.size() + 1], kUntouched);
  }
}

// The capacity counts 16-bit units including the null, and expected is the text length or -1.
struct CapacityCase {
  int32_t code;
  int32_t capacity;
  int32_t expected;
};

// A text fits when the capacity is at least its length plus one. "Create Directory Error " has 23
// units with its blank, so 24 succeeds and 23 fails.
TEST(ErrorMessage, NeverTruncatesAndNeverWritesWhenTheTextDoesNotFit) {
  const CapacityCase cases[] = {
      {RES_E_OPEN_FILE, 18, 17},  // exactly the text and its null
      {RES_E_OPEN_FILE, 17, -1},  // one short: no truncation
      {RES_E_OPEN_FILE, 1, -1},
      {RES_E_OPEN_FILE, 0, -1},
      {RES_E_CREATE_DIRECTORY, 24, 23},  // the trailing blank counts
      {RES_E_CREATE_DIRECTORY, 23, -1},
      {RES_E_NULL_POINTER, 1, 0},  // empty text needs the null only
      {RES_E_NULL_POINTER, 0, -1},
      {RES_E_NULL_POINTER, -1, -1},
      {RES_E_NULL_POINTER, INT32_MIN, -1},  // no overflow in capacity - 1
      {0x20008102, 1, 0},
      {RES_E_INVALID_ARG, INT32_MIN, -1},
  };
  for (const CapacityCase& c : cases) {
    // Keeps its full size whatever capacity is passed, so a write beyond the stated capacity lands
    // in the buffer and shows up as a lost marker.
    std::u16string buffer(kBufferSize, kUntouched);
    SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code << std::dec
                                    << " capacity " << c.capacity);
    EXPECT_EQ(rvf_GetErrorMessage(c.code, buffer.data(), c.capacity), c.expected);
    if (c.expected < 0) {
      // On failure not even a null is written, so a caller must look at the result before reading
      // the buffer.
      EXPECT_EQ(buffer, std::u16string(kBufferSize, kUntouched));
    } else {
      // With capacity 18 the null is at index 17 and the marker at index 18 must remain.
      EXPECT_EQ(buffer[c.expected], u'\0');
      EXPECT_EQ(buffer[c.expected + 1], kUntouched);
    }
  }
}

}  // namespace
