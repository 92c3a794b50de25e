// The library's message table: the texts of the result codes.
//
// The texts are data, kept apart from the lookup of rvf_GetErrorMessage: each
// code with a text names an entry of the table, and two codes may share one.
#ifndef RVRESOURCE_CORE_MESSAGE_TABLE_H_
#define RVRESOURCE_CORE_MESSAGE_TABLE_H_

#include <cstdint>
#include <string_view>

namespace NrvCore {
namespace internal {

struct MessageEntry {
  int32_t id;
  std::u16string_view text;
};

struct CodeToMessage {
  int32_t code;
  int32_t messageId;
};

// The entries, and which code shows which entry.
std::u16string_view MessageTextById(int32_t messageId);
// -1 when the code has no entry.
int32_t MessageIdForCode(int32_t code);

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_MESSAGE_TABLE_H_
