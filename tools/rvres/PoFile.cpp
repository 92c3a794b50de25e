/*
 * Reads and writes PO files through libgettextpo, with owning pointers for its C handles and
 * exceptions for its errors. ReadPoFile and WritePoFile hold an ErrorScope during the library
 * call; OnPoError fills it through g_poErrors, and a list that is not empty is printed and ends in
 * a CommandError. Fatal errors do not come back to the caller, they end the process. Since
 * g_poErrors is one plain global, two reads or writes must not run at once on different threads.
 */
#include "PoFile.h"

#include <gettext-po.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include <rvResource/rvResource.h>

#include "Errors.h"

namespace rvres {
namespace {

// libgettextpo reports through plain function pointers; the messages of the
// running read or write collect here.
std::vector<std::string>* g_poErrors = nullptr;

// Puts the position before the message: "a.po", 12 and "syntax error\n" give "a.po:12: syntax
// error". A line of -1 means that the library knows none, and a null file leaves the position out.
std::string Located(const char* file, size_t line, const char* text) {
  std::string out;
  if (file != nullptr) {
    out += file;
    if (line != static_cast<size_t>(-1)) out += ':' + std::to_string(line);
    out += ": ";
  }
  out += text != nullptr ? text : "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Returning after an ordinary error lets the library go on and report further ones, so the user
// sees them together. Warnings are dropped and do not make a file invalid.
void OnPoError(int severity, po_message_t, const char* file, size_t line, size_t, int,
               const char* text) {
  if (severity == PO_SEVERITY_WARNING) return;
  const std::string message = Located(file, line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    // The library must not get control back after a fatal error. Nothing
    // has been changed yet: reading and writing PO files come before or
    // after every change to the project.
    std::cerr << "rvres: po: " << message << '\n';
    std::exit(kExitFailed);
  }
  if (g_poErrors != nullptr) g_poErrors->push_back(message);
}

// For errors about two places, such as a message defined twice. The second place goes in brackets
// behind the first text, so that OnPoError can treat both as one message.
void OnPoError2(int severity, po_message_t message1, const char* file1, size_t line1,
                size_t column1, int multiline1, const char* text1, po_message_t,
                const char* file2, size_t line2, size_t, int, const char* text2) {
  const std::string second = Located(file2, line2, text2);
  const std::string text =
      std::string(text1 != nullptr ? text1 : "") + " (" + second + ")";
  OnPoError(severity, message1, file1, line1, column1, multiline1, text.c_str());
}

const po_xerror_handler kHandler = {OnPoError, OnPoError2};

struct PoFileDeleter {
  void operator()(po_file_t file) const { po_file_free(file); }
};
using PoFilePtr = std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileDeleter>;

struct IteratorDeleter {
  void operator()(po_message_iterator_t iterator) const {
    po_message_iterator_free(iterator);
  }
};
using IteratorPtr =
    std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, IteratorDeleter>;

// Scopes do not nest: the destructor sets the pointer to null, not back to an outer scope's list.
// Outside a scope OnPoError drops ordinary errors.
class ErrorScope {
 public:
  ErrorScope() { g_poErrors = &m_errors; }
  ~ErrorScope() { g_poErrors = nullptr; }
  const std::vector<std::string>& Errors() const { return m_errors; }

 private:
  std::vector<std::string> m_errors;
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The charset of the header's Content-Type; "" when it names none.
std::string Charset(const std::string& header) {
  // The library allocates the field's value with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> type(
      po_header_field(header.c_str(), "Content-Type"), &std::free);
  if (!type) return {};
  const std::string value = Lower(type.get());
  const size_t at = value.find("charset=");
  if (at == std::string::npos) return {};
  // 8 is the length of "charset=": "text/plain; charset=UTF-8", lowered before, gives "utf-8".
  // Anything from a semicolon or blank on is cut off.
  std::string charset = value.substr(at + 8);
  const size_t end = charset.find_first_of("; \t");
  if (end != std::string::npos) charset.erase(end);
  return charset;
}

}  // namespace

PoContents ReadPoFile(const std::string& path) {
  if (!std::ifstream(path)) throw CommandError(RES_E_OPEN_FILE, path);
  ErrorScope scope;
  PoFilePtr file(po_file_read(path.c_str(), &kHandler));
  if (!file) throw CommandError(RES_E_OPEN_FILE, path);
  // A file handle may come back although errors were reported, so both are tested.
  if (!scope.Errors().empty()) {
    for (const std::string& error : scope.Errors())
      std::cerr << "rvres: po: " << error << '\n';
    throw CommandError(RES_E_SOURCE_FILE_INVALID, path);
  }

  PoContents contents;
  // The header comes back in memory of its own, which is ours to free.
  std::unique_ptr<char, decltype(&std::free)> header(
      const_cast<char*>(po_file_domain_header(file.get(), nullptr)), &std::free);
  if (header) contents.header = header.get();
  const std::string charset = Charset(contents.header);
  // ASCII is a subset of UTF-8, and "charset" is the placeholder CHARSET of an unfilled template,
  // in lower case. A header that names no charset passes too.
  if (!charset.empty() && charset != "utf-8" && charset != "ascii" &&
      charset != "us-ascii" && charset != "charset") {
    throw CommandError(
        RES_E_SOURCE_FILE_INVALID,
        path + " is in " + charset + ", not UTF-8 (msgconv --to-code=UTF-8)");
  }

  IteratorPtr iterator(po_message_iterator(file.get(), nullptr));
  while (po_message_t message = po_next_message(iterator.get())) {
    const char* msgid = po_message_msgid(message);
    // The entry with the empty msgid is the header, which was read above.
    if (po_message_is_obsolete(message) || msgid == nullptr || *msgid == '\0') continue;
    PoEntry entry;
    entry.msgid = msgid;
    const char* msgstr = po_message_msgstr(message);
    entry.msgstr = msgstr != nullptr ? msgstr : "";
    entry.fuzzy = po_message_is_fuzzy(message) != 0;
    entry.plural = po_message_msgid_plural(message) != nullptr;
    entry.hasContext = po_message_msgctxt(message) != nullptr;
    contents.entries.push_back(std::move(entry));
  }
  return contents;
}

// The test open uses append mode, which creates a missing file but leaves the contents of an
// existing one alone until the library writes.
void WritePoFile(const std::string& path, const PoContents& contents) {
  // libgettextpo gives up the process when it cannot create the file; find
  // that out first.
  if (!std::ofstream(path, std::ios::app)) throw CommandError(RES_E_OPEN_FILE, path);
  PoFilePtr file(po_file_create());
  IteratorPtr iterator(po_message_iterator(file.get(), nullptr));
  po_message_t header = po_message_create();
  // The empty msgid is what makes this entry the header.
  po_message_set_msgid(header, "");
  po_message_set_msgstr(header, contents.header.c_str());
  // Inserting hands the message over to the file, which frees it with itself; it must not be freed
  // here as well.
  po_message_insert(iterator.get(), header);
  for (const PoEntry& entry : contents.entries) {
    po_message_t message = po_message_create();
    po_message_set_msgid(message, entry.msgid.c_str());
    po_message_set_msgstr(message, entry.msgstr.c_str());
    if (entry.fuzzy) po_message_set_fuzzy(message, 1);
    if (!entry.comment.empty()) po_message_set_comments(message, entry.comment.c_str());
    po_message_insert(iterator.get(), message);
  }
  // The iterator points into the file's messages, so it has to go before the file does.
  iterator.reset();
  ErrorScope scope;
  po_file_write(file.get(), path.c_str(), &kHandler);
  if (!scope.Errors().empty()) {
    for (const std::string& error : scope.Errors())
      std::cerr << "rvres: po: " << error << '\n';
    throw CommandError(RES_E_OPEN_FILE, path);
  }
}

}  // namespace rvres
