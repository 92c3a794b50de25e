/*
 * Steps through bytes one character at a time, with one strict test of the next character behind
 * both the yes-or-no check and the escaped form. The argument check uses the first to decide and
 * the second to show the offending argument in a readable message.
 */
#include "Utf8.h"

#include <cstdint>
#include <cstdio>

#include "Errors.h"
#include "Output.h"

namespace rvres {
namespace {

// The length of the UTF-8 character at the start of text, 0 when it is none.
size_t CharacterLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  // Reads the first byte unchecked, so text must not be empty; both callers make sure of that.
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80;  // the bounds of the second byte
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    // A continuation byte in the lead position, C0 and C1, which could only begin overlong forms,
    // and F5 upwards.
    return 0;
  }
  // The size is tested first, so a character cut off at the end is refused without reading past
  // it. E0 80 80 fails as 80 is below A0.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = CharacterLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string EscapedBytes(std::string_view text) {
  std::string out;
  size_t run = 0;  // the start of the UTF-8 run not shown yet
  const auto flush = [&](size_t end) {
    const std::string quoted = Quoted(text.substr(run, end - run));
    // Leaves out the quotes at both ends; an empty run gives just the two quotes and adds nothing.
    out.append(quoted, 1, quoted.size() - 2);
  };
  for (size_t i = 0; i < text.size();) {
    const size_t length = CharacterLength(text.substr(i));
    if (length != 0) {
      i += length;
      continue;
    }
    flush(i);
    char escape[8];
    (void)std::snprintf(escape, sizeof escape, "\\x%02X",
                        static_cast<unsigned>(static_cast<uint8_t>(text[i])));
    out += escape;
    // Only one byte is escaped before the scan resumes: 41 FF 42 becomes A\xFFB.
    run = ++i;
  }
  flush(text.size());
  return out;
}

std::string QuotedBytes(std::string_view text) { return '"' + EscapedBytes(text) + '"'; }

void RequireUtf8Arguments(int argc, char** argv) {
  // Starts at 1, so the program's own path is not checked.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (!IsUtf8(argument)) {
      throw UsageError("the argument " + QuotedBytes(argument) +
                       " is not valid UTF-8; names, texts and file names must be");
    }
  }
}

}  // namespace rvres
