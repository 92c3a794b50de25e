// Writes the result-code page of the API reference: every code that
// ResultCodes.h declares (the list CMake generated from it), its value and
// the message text rvf_GetErrorMessage gives for it, so that the page shows
// what the library built from this tree answers.
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "ResultCodeList.h"
#include "rvResource/ErrorMessage.h"
#include "rvResource/TextConversion.h"

namespace {

std::string MessageOf(int32_t code) {
  char16_t buffer[256];
  const int32_t length = rvf_GetErrorMessage(code, buffer, 256);
  if (length < 0) return "(longer than 255 units)";
  return NrvCore::Utf16ToUtf8(std::u16string(buffer, static_cast<size_t>(length)));
}

// A message in quotes inside a code span, so that blanks at its end stay
// visible. No text holds a backquote or a vertical bar.
std::string Quoted(const std::string& text) {
  if (text.empty()) return "*(no text: the empty string)*";
  return "`\"" + text + "\"`";
}

std::string Hex(int32_t code) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0')
       << static_cast<uint32_t>(code);
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: result_code_page OUTPUT.md\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "# Result codes {#result_codes}\n\n"
         "Every result code that `rvResource/ResultCodes.h` declares, in its\n"
         "order, with the text `rvf_GetErrorMessage` copies for it. 0 is success\n"
         "and has no text. This page is generated when the reference is built:\n"
         "the codes are read from the header, the texts asked of the library.\n"
         "A text is shown in quotes exactly as returned, trailing blanks\n"
         "included.\n\n"
         "| code | value | message text |\n"
         "|---|---|---|\n";
  for (const ResultCodeName& entry : kResultCodes) {
    out << "| " << entry.name << " | " << Hex(entry.code) << " | "
        << Quoted(MessageOf(entry.code)) << " |\n";
  }
  out.close();
  if (!out) {
    std::cerr << "result_code_page: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
