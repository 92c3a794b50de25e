// Telling UTF-8 from other bytes. Names reach the library as UTF-16, so a
// name that is not UTF-8 would be stored as another name; rvres refuses it.
#ifndef RVRES_UTF8_H_
#define RVRES_UTF8_H_

#include <string>
#include <string_view>

namespace rvres {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);
// text as Quoted() shows it between its quotes, each byte that is not part
// of a UTF-8 character as \xHH; QuotedBytes adds the quotes.
std::string EscapedBytes(std::string_view text);
std::string QuotedBytes(std::string_view text);
// Throws UsageError for the first argument that is not UTF-8.
void RequireUtf8Arguments(int argc, char** argv);

}  // namespace rvres

#endif  // RVRES_UTF8_H_
