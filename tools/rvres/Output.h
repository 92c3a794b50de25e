// What rvres prints: text conversions, JSON on stdout, plain-text tables.
#ifndef RVRES_OUTPUT_H_
#define RVRES_OUTPUT_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rvres {

// JSON objects keep their keys in the order they were written.
using Json = nlohmann::ordered_json;

// Command-line arguments and output are UTF-8; the library speaks UTF-16.
std::string U8(std::u16string_view text);
std::u16string U16(std::string_view text);

// Prints value as indented JSON and a newline on stdout. Text that is not
// valid UTF-8 (an unpaired surrogate read from a file) shows as U+FFFD.
void PrintJson(const Json& value);

// A text between double quotes, with control characters, quotes and
// backslashes escaped, so that blanks around it stay visible.
std::string Quoted(std::string_view text);

// "1 picture", "2 pictures".
std::string Counted(size_t count, const std::string& singular, const std::string& plural);

// A plain-text table whose columns are as wide as their widest cell.
class Table {
 public:
  explicit Table(std::vector<std::string> header);
  void Add(std::vector<std::string> row);
  bool Empty() const { return m_rows.empty(); }
  // The header and the rows; "(none)" under the header when there are no rows.
  void Print(std::ostream& out) const;

 private:
  std::vector<std::string> m_header;
  std::vector<std::vector<std::string>> m_rows;
};

}  // namespace rvres

#endif  // RVRES_OUTPUT_H_
