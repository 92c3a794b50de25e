#include "rvResource/ErrorMessage.h"

#include <algorithm>
#include <string_view>

#include "core/MessageTable.h"

int32_t rvf_GetErrorMessage(int32_t code, char16_t* buffer, int32_t capacity) {
  std::u16string_view text;
  const int32_t messageId = NrvCore::internal::MessageIdForCode(code);
  if (messageId >= 0) text = NrvCore::internal::MessageTextById(messageId);

  const auto length = static_cast<int32_t>(text.size());
  // Signed comparison: a capacity of 0 or less never fits, not even "".
  // Widened so that the smallest capacity cannot overflow.
  if (static_cast<int64_t>(length) > static_cast<int64_t>(capacity) - 1) {
    return -1;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[length] = u'\0';
  return length;
}
