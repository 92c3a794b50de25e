// GNU gettext PO files, read and written with libgettextpo.
#ifndef RVRES_PO_FILE_H_
#define RVRES_PO_FILE_H_

#include <string>
#include <vector>

namespace rvres {

struct PoEntry {
  std::string msgid;
  std::string msgstr;
  bool fuzzy = false;
  bool plural = false;      // has msgid_plural
  bool hasContext = false;  // has msgctxt
  std::string comment;      // translator comment, written only
};

struct PoContents {
  std::string header;            // the msgstr of the header entry
  std::vector<PoEntry> entries;  // without the header and obsolete entries
};

// Reads path. Throws CommandError: RES_E_OPEN_FILE when it cannot be read,
// RES_E_SOURCE_FILE_INVALID when libgettextpo reports errors (printed on
// stderr) or the file is not in UTF-8.
PoContents ReadPoFile(const std::string& path);

// Writes the header entry and the entries to path (replacing a file there).
// Throws CommandError(RES_E_OPEN_FILE) when path cannot be written.
void WritePoFile(const std::string& path, const PoContents& contents);

}  // namespace rvres

#endif  // RVRES_PO_FILE_H_
