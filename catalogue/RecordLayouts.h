// The record layouts of the catalogue files, each with its one writer and
// its one reader: the catalogue classes, rvres dump and the fuzzers all go
// through these, so that a layout is spelled out in a single place.
//
// Every record opens with an int32 marker. A writer always writes 1; a
// reader takes any value other than 0 as "the fields follow", and a marker
// of 0 as an empty record with nothing after it. Readers hand the marker out
// through the optional marker argument (anything an int32_t can be assigned
// to, such as std::optional<int32_t>) as soon as it is read, and
// fill each field as it is read: after a throw (a damaged file) the fields
// before the failing one hold what the file had, the failing one holds
// anything, and the rest are untouched. Header-only on the exported
// CrvArchive, so that a tool linking only the shared library reads exactly
// as the library does. No state; an archive is used by one thread at a time.
//
//   language record      marker, string name, int32 id
//   string table entry   marker, string text, int32 reference count,
//                        byte fixed (the low 8 bits of the flag)
//   translation          marker, string source, string translation
//   image                marker, string name, string file name
//   resource file        marker, byte type, string name, string file name
//   record list          marker, int32 count, then count records
//   commit intent        marker, then three lists, each an int32 count and
//                        its entries: the catalogues installed (string
//                        temporary file, string catalogue), the stored files
//                        renamed (string old, string new), the files deleted
//                        (string path); paths relative to the project folder
//
// A catalogue file is a record list. A language's image and file
// dictionaries are a marker, their language record, then a record list; a
// Genius dictionary is a marker, its language record, then a count and the
// records, with no list marker; a string dictionary is its language record,
// then a record list.
//
// Example (an image record, written and read back):
//
//   WriteImageRecord(out, u"logo", u"logo.png");
//   std::u16string name, fileName;
//   if (ReadImageRecord(in, name, fileName)) { ... }
#ifndef RVRESOURCE_CATALOGUE_RECORD_LAYOUTS_H_
#define RVRESOURCE_CATALOGUE_RECORD_LAYOUTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rvResource/Archive.h"

namespace NrvCore {
namespace internal {

// ---- The marker that opens every record, list and dictionary.

inline void WriteMarker(CrvArchive& archive) { archive.WriteInt32(1); }

// Reads a marker; true when it is not 0, i.e. when fields follow.
template <class Marker = int32_t>
bool ReadMarker(CrvArchive& archive, Marker* marker = nullptr) {
  const int32_t read = archive.ReadInt32();
  if (marker != nullptr) *marker = read;
  return read != 0;
}

// ---- Language record: marker, name, id.

inline void WriteLanguageRecord(CrvArchive& archive, std::u16string_view name,
                                int32_t id) {
  WriteMarker(archive);
  archive.WriteString(name);
  archive.WriteInt32(id);
}

// True when the fields were read; false, having read only the marker, for
// an empty record.
template <class Marker = int32_t>
bool ReadLanguageRecord(CrvArchive& archive, std::u16string& name, int32_t& id,
                        Marker* marker = nullptr) {
  if (!ReadMarker(archive, marker)) return false;
  archive.ReadString(name);
  id = archive.ReadInt32();
  return true;
}

// ---- String table entry: marker, text, reference count, fixed.

inline void WriteStringEntryRecord(CrvArchive& archive, std::u16string_view text,
                                   int32_t referenceCount, int32_t fixed) {
  WriteMarker(archive);
  archive.WriteString(text);
  archive.WriteInt32(referenceCount);
  // One byte in the file: the low 8 bits of the flag.
  archive.WriteByte(static_cast<uint8_t>(fixed & 0xFF));
}

template <class Marker = int32_t>
bool ReadStringEntryRecord(CrvArchive& archive, std::u16string& text,
                           int32_t& referenceCount, int32_t& fixed,
                           Marker* marker = nullptr) {
  if (!ReadMarker(archive, marker)) return false;
  archive.ReadString(text);
  referenceCount = archive.ReadInt32();
  fixed = archive.ReadByte();
  return true;
}

// ---- Translation: marker, source, translation.

inline void WriteTranslationRecord(CrvArchive& archive, std::u16string_view source,
                                   std::u16string_view translation) {
  WriteMarker(archive);
  archive.WriteString(source);
  archive.WriteString(translation);
}

template <class Marker = int32_t>
bool ReadTranslationRecord(CrvArchive& archive, std::u16string& source,
                           std::u16string& translation, Marker* marker = nullptr) {
  if (!ReadMarker(archive, marker)) return false;
  archive.ReadString(source);
  archive.ReadString(translation);
  return true;
}

// ---- Image: marker, name, file name.

inline void WriteImageRecord(CrvArchive& archive, std::u16string_view name,
                             std::u16string_view fileName) {
  WriteMarker(archive);
  archive.WriteString(name);
  archive.WriteString(fileName);
}

template <class Marker = int32_t>
bool ReadImageRecord(CrvArchive& archive, std::u16string& name, std::u16string& fileName,
                     Marker* marker = nullptr) {
  if (!ReadMarker(archive, marker)) return false;
  archive.ReadString(name);
  archive.ReadString(fileName);
  return true;
}

// ---- Resource file: marker, type, name, file name.

inline void WriteResourceFileRecord(CrvArchive& archive, int32_t type,
                                    std::u16string_view name,
                                    std::u16string_view fileName) {
  WriteMarker(archive);
  // One byte in the file: the low 8 bits of the type.
  archive.WriteByte(static_cast<uint8_t>(type & 0xFF));
  archive.WriteString(name);
  archive.WriteString(fileName);
}

template <class Marker = int32_t>
bool ReadResourceFileRecord(CrvArchive& archive, int32_t& type, std::u16string& name,
                            std::u16string& fileName, Marker* marker = nullptr) {
  if (!ReadMarker(archive, marker)) return false;
  type = archive.ReadByte();
  archive.ReadString(name);
  archive.ReadString(fileName);
  return true;
}

// ---- Record list: marker, count; the records follow.

inline void WriteListHeader(CrvArchive& archive, int32_t count) {
  WriteMarker(archive);
  archive.WriteInt32(count);
}

// True when a count follows the marker and was read; false, having read only
// the marker, for an empty list. The count is as stored: it may be negative
// or exceed what the file holds.
template <class Marker = int32_t>
bool ReadListHeader(CrvArchive& archive, int32_t& count, Marker* marker = nullptr) {
  if (!ReadMarker(archive, marker)) return false;
  count = archive.ReadInt32();
  return true;
}

// ---- Commit intent: marker, installs, renames, deletions.

// The lists of an intent, in their order in the file.
enum class CommitList : int32_t { kInstalls = 0, kRenames = 1, kDeletions = 2 };
inline constexpr CommitList kCommitLists[] = {CommitList::kInstalls, CommitList::kRenames,
                                              CommitList::kDeletions};

// True for the lists whose entries are two paths.
constexpr bool HoldsPairs(CommitList list) { return list != CommitList::kDeletions; }

using CommitPairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Writes an intent of full paths, each stored without its first skip code
// units (the project folder). REQUIRES: every path is longer than skip.
inline void WriteCommitIntent(CrvArchive& archive, const CommitPairs& installs,
                              const CommitPairs& renames,
                              const std::vector<std::u16string>& deletions, size_t skip) {
  WriteMarker(archive);
  for (const CommitPairs* pairs : {&installs, &renames}) {
    archive.WriteInt32(static_cast<int32_t>(pairs->size()));
    for (const auto& [first, second] : *pairs) {
      archive.WriteString(std::u16string_view(first).substr(skip));
      archive.WriteString(std::u16string_view(second).substr(skip));
    }
  }
  archive.WriteInt32(static_cast<int32_t>(deletions.size()));
  for (const std::u16string& path : deletions) {
    archive.WriteString(std::u16string_view(path).substr(skip));
  }
}

// Reads an intent from its marker on, handing each value to visitor as it is
// read; any of its calls stops the reading by returning false, and so makes
// the result false:
//   bool Marker(int32_t marker);
//   bool Count(CommitList list, int32_t count);
//   std::pair<std::u16string*, std::u16string*> Begin(CommitList list);
//       where the entry's paths go (the second is not read for a deletion)
//   bool End(CommitList list);  // once the entry's paths are in
// A count is as stored: one below 0 reads no entries. The bytes after the
// deletions are not looked at.
template <class Visitor>
bool ReadCommitIntent(CrvArchive& archive, Visitor& visitor) {
  if (!visitor.Marker(archive.ReadInt32())) return false;
  for (const CommitList list : kCommitLists) {
    const int32_t count = archive.ReadInt32();
    if (!visitor.Count(list, count)) return false;
    for (int32_t i = 0; i < count; ++i) {
      const std::pair<std::u16string*, std::u16string*> paths = visitor.Begin(list);
      archive.ReadString(*paths.first);
      if (HoldsPairs(list)) archive.ReadString(*paths.second);
      if (!visitor.End(list)) return false;
    }
  }
  return true;
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_RECORD_LAYOUTS_H_
