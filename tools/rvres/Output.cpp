/*
 * Converts text between the library's UTF-16 and UTF-8, escapes it, prints JSON and lays out
 * tables. A Table only stores rows until Print, which measures the columns over header and rows
 * first and then writes the lines. Widths are code points rather than bytes, so accented text
 * lines up.
 */
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include <rvResource/TextConversion.h>

namespace rvres {
namespace {

// Display width in code points: every UTF-8 byte except continuation bytes.
size_t Width(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // The top two bits of a continuation byte are 10: "é" is C3 A9, of which only C3 counts, so
    // its width is 1.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::string U8(std::u16string_view text) { return NrvCore::Utf16ToUtf8(text); }

std::u16string U16(std::string_view text) { return NrvCore::Utf8ToUtf16(text); }

void PrintJson(const Json& value) {
  std::cout << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // As a signed char a byte such as 0xC3 would be negative, pass the test for < 0x20 and be
    // escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      // Four characters and the terminator always fit.
      (void)std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string Counted(size_t count, const std::string& singular,
                    const std::string& plural) {
  return std::to_string(count) + ' ' + (count == 1 ? singular : plural);
}

Table::Table(std::vector<std::string> header) : m_header(std::move(header)) {}

void Table::Add(std::vector<std::string> row) {
  // A short row gains empty cells and a long one loses its surplus, so Print can index widths by
  // any row's columns.
  row.resize(m_header.size());
  m_rows.push_back(std::move(row));
}

void Table::Print(std::ostream& out) const {
  std::vector<size_t> widths;
  for (const std::string& cell : m_header) widths.push_back(Width(cell));
  for (const auto& row : m_rows) {
    for (size_t i = 0; i < row.size(); ++i)
      widths[i] = std::max(widths[i], Width(row[i]));
  }
  auto printRow = [&](const std::vector<std::string>& row) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      // Two blanks part the columns: under a widest cell of 5, a cell of 3 gets 5 - 3 + 2 = 4.
      if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  };
  printRow(m_header);
  if (m_rows.empty()) out << "(none)\n";
  for (const auto& row : m_rows) printRow(row);
}

}  // namespace rvres
