/*
 * Decodes one resource catalogue file into a DecodedCatalogue and renders the result as JSON or as
 * text. The kind decides the layout: DecodeCatalogue passes ReadBody to the library's loader as a
 * callback, and ReadBody fills the result in place, piece by piece. An archive exception therefore
 * leaves everything read up to that point, with the damage noted beside it. DecodedJson and
 * PrintDecoded look at openResult first, then show the parts that were reached. KindFromPath and
 * KindByName find the kind from a path or a name.
 */
#include "CatalogueDecoder.h"

#include <filesystem>

#include <rvResource/rvResource.h>

#include "Errors.h"
#include "Output.h"
#include "PathText.h"
#include "ProjectLayout.h"
#include "catalogue/RecordLayouts.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

// The name is both what KindName returns and what KindByName matches; the description appears only
// in the heading of the text output.
struct KindEntry {
  CatalogueKind kind;
  const char* name;
  const char* description;
};

// The order here is the order KindNames returns. Every kind needs a row, because Entry answers
// with the first row for one it cannot find, which would label it a language list.
constexpr KindEntry kKinds[] = {
    {CatalogueKind::kLanguageList, "language-list", "language list"},
    {CatalogueKind::kStringTable, "string-table", "string table"},
    {CatalogueKind::kStringDictionary, "string-dictionary",
     "string dictionary of a language"},
    {CatalogueKind::kImageCatalogue, "image-catalogue", "image catalogue"},
    {CatalogueKind::kImageDictionary, "image-dictionary",
     "image dictionary of a language"},
    {CatalogueKind::kGeniusDictionary, "genius-dictionary",
     "Genius image dictionary of a language"},
    {CatalogueKind::kFileCatalogue, "file-catalogue", "resource file catalogue"},
    {CatalogueKind::kFileDictionary, "file-dictionary",
     "resource file dictionary of a language"},
    {CatalogueKind::kCommit, "commit", "intent of an unfinished commit"},
};

// Indexed by list number in DecodedJson and by the position of a count in PrintDecoded, so the
// order has to follow both the CommitList values and the order in which the counts arrive.
constexpr const char* kListNames[] = {"catalogues", "renames", "deletions"};

const KindEntry& Entry(CatalogueKind kind) {
  for (const KindEntry& entry : kKinds) {
    if (entry.kind == kind) return entry;
  }
  return kKinds[0];
}

// Each reader is the library's own reader of its record: the marker first,
// and only a marker other than 0 lets the fields follow.
void ReadLanguage(NrvCore::CrvArchive& archive, CatalogueRecord& record) {
  // Taken before the read, so it points at the start of the record even when the read throws. In
  // that case the assignment to read below never happens, and the record keeps the value it was
  // created with, which must be false for the output to call it cut off.
  record.offset = archive.GetOffset();
  record.read = NrvCore::internal::ReadLanguageRecord(archive, record.name, record.number,
                                                      &record.marker);
}

// The record's generic fields take the entry's text as name and its count as number.
void ReadStringEntry(NrvCore::CrvArchive& archive, CatalogueRecord& record) {
  record.offset = archive.GetOffset();
  record.read = NrvCore::internal::ReadStringEntryRecord(
      archive, record.name, record.number, record.fixed, &record.marker);
}

// The source text goes into name and its translation into value; number stays unused.
void ReadTranslation(NrvCore::CrvArchive& archive, CatalogueRecord& record) {
  record.offset = archive.GetOffset();
  record.read = NrvCore::internal::ReadTranslationRecord(archive, record.name,
                                                         record.value, &record.marker);
}

void ReadImage(NrvCore::CrvArchive& archive, CatalogueRecord& record) {
  record.offset = archive.GetOffset();
  record.read = NrvCore::internal::ReadImageRecord(archive, record.name, record.value,
                                                   &record.marker);
}

void ReadFile(NrvCore::CrvArchive& archive, CatalogueRecord& record) {
  record.offset = archive.GetOffset();
  record.number = RES_FILE_AUDIO;  // what the loader's fresh record holds
  record.read = NrvCore::internal::ReadResourceFileRecord(
      archive, record.number, record.name, record.value, &record.marker);
}

using RecordReader = void (*)(NrvCore::CrvArchive&, CatalogueRecord&);

// The three image kinds share one record format, and so do the two file kinds. A commit has no
// reader here, since ReadBody sends it through CommitRecords; the final return only gives that
// path a value.
RecordReader ReaderOf(CatalogueKind kind) {
  switch (kind) {
    case CatalogueKind::kLanguageList:
      return ReadLanguage;
    case CatalogueKind::kStringTable:
      return ReadStringEntry;
    case CatalogueKind::kStringDictionary:
      return ReadTranslation;
    case CatalogueKind::kImageCatalogue:
    case CatalogueKind::kImageDictionary:
    case CatalogueKind::kGeniusDictionary:
      return ReadImage;
    case CatalogueKind::kFileCatalogue:
    case CatalogueKind::kFileDictionary:
      return ReadFile;
    case CatalogueKind::kCommit:
      break;
  }
  return ReadImage;
}

// CommitRecords stores the library's list value in record.number, while the output switches on the
// kCommit constants. If the two numberings ever drift apart, the build stops here instead of
// entries appearing under the wrong list.
static_assert(
    static_cast<int32_t>(NrvCore::internal::CommitList::kInstalls) == kCommitWrites &&
    static_cast<int32_t>(NrvCore::internal::CommitList::kRenames) == kCommitRenames &&
    static_cast<int32_t>(NrvCore::internal::CommitList::kDeletions) == kCommitDeletions);

// Keeps everything of an intent as it is read, whatever it holds.
class CommitRecords {
 public:
  // Holds references only, so the archive and the result must outlive this object. The archive is
  // asked for offsets and never read from here.
  CommitRecords(const NrvCore::CrvArchive& archive, DecodedCatalogue& out)
      : m_archive(archive), m_out(out) {}

  // Like Count and End, this returns true for whatever it is given, so no value is turned down
  // here.
  bool Marker(int32_t marker) {
    m_out.marker = marker;
    return true;
  }
  // The list argument is dropped: the position in listCounts stands for the list, which holds only
  // while counts arrive in list order.
  bool Count(NrvCore::internal::CommitList, int32_t count) {
    m_out.listCounts.push_back(count);
    return true;
  }
  // Adds the record before its strings are read, so an entry broken off halfway still shows its
  // offset. The returned pointers lead into the last element of a vector; they must be filled
  // before the next Begin, whose emplace_back may move the elements.
  std::pair<std::u16string*, std::u16string*> Begin(NrvCore::internal::CommitList list) {
    CatalogueRecord& record = m_out.records.emplace_back();
    record.offset = m_archive.GetOffset();
    record.number = static_cast<int32_t>(list);
    return {&record.name, &record.value};
  }
  bool End(NrvCore::internal::CommitList) {
    // Reached only after both Begin and the strings of the entry, so a record without this mark is
    // one that was cut off.
    m_out.records.back().read = true;
    return true;
  }

 private:
  const NrvCore::CrvArchive& m_archive;
  DecodedCatalogue& m_out;
};

// The records of a body, out.count of them.
void ReadRecords(NrvCore::CrvArchive& archive, DecodedCatalogue& out) {
  const RecordReader read = ReaderOf(out.kind);
  // The count must be set before this call. Zero or a negative number reads nothing, and a record
  // with marker 0 does not end the loop.
  for (int32_t i = 0; i < *out.count; ++i) {
    // Appended before it is read, so the broken record is kept too. With a count of 5 and damage
    // inside the third record, records holds 3 entries while count still says 5.
    out.records.emplace_back();
    read(archive, out.records.back());
  }
}

// A record list: its marker into marker, then the count and the records.
void ReadList(NrvCore::CrvArchive& archive, DecodedCatalogue& out,
              std::optional<int32_t>& marker) {
  // Kept local until the header has been accepted, so out.count stays empty when there is no list
  // and the output then leaves the count out.
  int32_t count = 0;
  if (!NrvCore::internal::ReadListHeader(archive, count, &marker)) return;
  out.count = count;
  ReadRecords(archive, out);
}

// The marker that opens an image or file dictionary and a Genius dictionary,
// then the dictionary's language record; false for a marker of 0.
bool ReadDictionaryOpening(NrvCore::CrvArchive& archive, DecodedCatalogue& out) {
  if (!NrvCore::internal::ReadMarker(archive, &out.marker)) return false;
  // The optional is filled before the read starts, so a language record that breaks off is still
  // reported with its offset.
  ReadLanguage(archive, out.language.emplace());
  return true;
}

void ReadBody(NrvCore::CrvArchive& archive, DecodedCatalogue& out) {
  // Measured before the first read, so it covers the whole body handed to this callback.
  out.size = archive.GetRemaining();
  switch (out.kind) {
    case CatalogueKind::kLanguageList:
    case CatalogueKind::kStringTable:
    case CatalogueKind::kImageCatalogue:
    case CatalogueKind::kFileCatalogue:
      ReadList(archive, out, out.marker);
      break;
    case CatalogueKind::kStringDictionary:
      // The language record comes first, without a marker of its own before it.
      ReadLanguage(archive, out.language.emplace());
      // This kind has no opening marker, so out.marker stays empty and the list's marker goes to
      // catalogueMarker, as in the other dictionaries.
      ReadList(archive, out, out.catalogueMarker);
      break;
    case CatalogueKind::kImageDictionary:
    case CatalogueKind::kFileDictionary:
      if (ReadDictionaryOpening(archive, out))
        ReadList(archive, out, out.catalogueMarker);
      break;
    case CatalogueKind::kGeniusDictionary:
      // No list marker between the language record and the count.
      if (ReadDictionaryOpening(archive, out)) {
        // Stored before the records are read, so it survives damage in any of them.
        out.count = archive.ReadInt32();
        ReadRecords(archive, out);
      }
      break;
    case CatalogueKind::kCommit: {
      CommitRecords records(archive, out);
      NrvCore::internal::ReadCommitIntent(archive, records);
      break;
    }
  }
  // Reached only when nothing threw, so a damaged file has no value here. A 20-byte body of which
  // 12 bytes were consumed gives 8; after a marker of 0, the unread rest counts as well.
  out.trailingBytes = archive.GetRemaining();
}

Json CommitRecordJson(const CatalogueRecord& record) {
  Json out = {{"offset", record.offset}};
  // Strings of a broken entry may be incomplete, so only its offset is given.
  if (!record.read) {
    out["cutOff"] = true;
    return out;
  }
  // Writes and renames use both strings; a deletion takes the default branch and uses name alone.
  switch (record.number) {
    case kCommitWrites:
      out["temporary"] = U8(record.name);
      out["catalogue"] = U8(record.value);
      break;
    case kCommitRenames:
      out["from"] = U8(record.name);
      out["to"] = U8(record.value);
      break;
    default:
      out["file"] = U8(record.name);
      break;
  }
  return out;
}

std::string CommitRecordText(const CatalogueRecord& record) {
  switch (record.number) {
    case kCommitWrites:
      return "write " + Quoted(U8(record.name)) + " becomes " + Quoted(U8(record.value));
    case kCommitRenames:
      return "rename " + Quoted(U8(record.name)) + " to " + Quoted(U8(record.value));
    default:
      return "delete " + Quoted(U8(record.name));
  }
}

// A record that was not read has one of two causes: a marker of 0, after which no fields exist, or
// damage. Only the second gets cutOff; both return before any field is written.
Json RecordJson(CatalogueKind kind, const CatalogueRecord& record) {
  if (kind == CatalogueKind::kCommit) return CommitRecordJson(record);
  Json out = {{"offset", record.offset}, {"marker", record.marker}};
  if (!record.read && record.marker != 0) out["cutOff"] = true;
  if (!record.read) return out;
  switch (kind) {
    case CatalogueKind::kLanguageList:
      out["name"] = U8(record.name);
      out["id"] = record.number;
      break;
    case CatalogueKind::kStringTable:
      out["text"] = U8(record.name);
      out["count"] = record.number;
      out["fixed"] = record.fixed;
      break;
    case CatalogueKind::kStringDictionary:
      out["source"] = U8(record.name);
      out["translation"] = U8(record.value);
      break;
    case CatalogueKind::kImageCatalogue:
    case CatalogueKind::kImageDictionary:
    case CatalogueKind::kGeniusDictionary:
      out["name"] = U8(record.name);
      out["fileName"] = U8(record.value);
      break;
    case CatalogueKind::kFileCatalogue:
    case CatalogueKind::kFileDictionary:
      out["type"] = record.number;
      out["category"] = layout::CategoryName(record.number);
      out["name"] = U8(record.name);
      out["fileName"] = U8(record.value);
      break;
    case CatalogueKind::kCommit:
      break;
  }
  return out;
}

std::string RecordText(CatalogueKind kind, const CatalogueRecord& record) {
  if (kind == CatalogueKind::kCommit && record.read) return CommitRecordText(record);
  // Commit entries are left out of this test because they carry no marker of their own; an unread
  // one can only have been cut off.
  if (!record.read && record.marker == 0 && kind != CatalogueKind::kCommit) {
    return "marker 0, nothing more";
  }
  if (!record.read) return "cut off by the damage";
  switch (kind) {
    case CatalogueKind::kLanguageList:
      return "id " + std::to_string(record.number) + ", name " + Quoted(U8(record.name));
    case CatalogueKind::kStringTable:
      return "text " + Quoted(U8(record.name)) + ", count " +
             std::to_string(record.number) + ", fixed " + std::to_string(record.fixed);
    case CatalogueKind::kStringDictionary:
      return "text " + Quoted(U8(record.name)) + ", translation " +
             Quoted(U8(record.value));
    case CatalogueKind::kImageCatalogue:
    case CatalogueKind::kImageDictionary:
    case CatalogueKind::kGeniusDictionary:
      return "name " + Quoted(U8(record.name)) + ", file " + Quoted(U8(record.value));
    case CatalogueKind::kFileCatalogue:
    case CatalogueKind::kFileDictionary:
      return "name " + Quoted(U8(record.name)) + ", " +
             layout::CategoryName(record.number) + ", file " + Quoted(U8(record.value));
    // Not reached: a commit entry has already returned above, whether it was read or not.
    case CatalogueKind::kCommit:
      break;
  }
  return {};
}

}  // namespace

std::string KindName(CatalogueKind kind) { return Entry(kind).name; }

// The match is exact, including case, and any other name gives nullopt.
std::optional<CatalogueKind> KindByName(const std::string& name) {
  for (const KindEntry& entry : kKinds) {
    if (name == entry.name) return entry.kind;
  }
  return std::nullopt;
}

std::vector<std::string> KindNames() {
  std::vector<std::string> names;
  for (const KindEntry& entry : kKinds) names.push_back(entry.name);
  return names;
}

std::optional<CatalogueKind> KindFromPath(const std::string& path) {
  // Made absolute so that a bare file name still gets its folders: "Images.rvp" given while
  // working in /p/Resources has the parent "Resources". Dots are folded in the text alone, without
  // following links.
  const fs::path full = fs::absolute(PathFromUtf8(path)).lexically_normal();
  const std::string file = Utf8FromPath(full.filename());
  const std::string parent = Utf8FromPath(full.parent_path().filename());
  const std::string grandparent =
      Utf8FromPath(full.parent_path().parent_path().filename());
  const std::string greatGrandparent =
      Utf8FromPath(full.parent_path().parent_path().parent_path().filename());
  if (file == "language.lcg") return CatalogueKind::kLanguageList;
  if (file == "rvResource.commit") return CatalogueKind::kCommit;
  if (file == "string.rvp") return CatalogueKind::kStringTable;
  if (file == "StringDictionary.rvp") return CatalogueKind::kStringDictionary;
  // The same file name serves several kinds, so the folders decide. Language/A/Images.rvp has
  // "Language" as grandparent, and Genius/A/B/Images.rvp has "Genius" one level higher. The
  // Resources test comes first and wins over the others; with no match the result is nullopt.
  if (file == "Images.rvp") {
    if (parent == "Resources") return CatalogueKind::kImageCatalogue;
    if (grandparent == "Language") return CatalogueKind::kImageDictionary;
    if (greatGrandparent == "Genius") return CatalogueKind::kGeniusDictionary;
  }
  if (file == "Files.rvp") {
    if (parent == "Resources") return CatalogueKind::kFileCatalogue;
    if (grandparent == "Language") return CatalogueKind::kFileDictionary;
  }
  return std::nullopt;
}

// Only archive exceptions are turned into damage; others pass to the caller. openResult is not
// assigned when one is thrown, so it must start as 0 for the output functions to show the partial
// contents.
DecodedCatalogue DecodeCatalogue(const std::string& path, CatalogueKind kind) {
  DecodedCatalogue out;
  out.kind = kind;
  out.path = path;
  try {
    out.openResult = NrvCore::CrvCatalogueFile::Load(
        U16(path), [&out](NrvCore::CrvArchive& archive) { ReadBody(archive, out); });
  } catch (const NrvCore::CrvArchiveException& error) {
    out.damageOffset = error.GetOffset();
    out.damage = error.what();
  }
  return out;
}

Json DecodedJson(const DecodedCatalogue& decoded) {
  Json out = {{"file", decoded.path}, {"kind", KindName(decoded.kind)}};
  // Nothing else is written for a file that did not open, not even its size.
  if (decoded.openResult != 0) {
    out["error"] = {{"code", HexCode(decoded.openResult)},
                    {"message", MessageText(decoded.openResult)}};
    return out;
  }
  out["size"] = decoded.size;
  if (decoded.marker) out["marker"] = *decoded.marker;
  // Formatted as a language list record whatever the file's kind, because the fields are those
  // ReadLanguage filled.
  if (decoded.language)
    out["language"] = RecordJson(CatalogueKind::kLanguageList, *decoded.language);
  if (decoded.catalogueMarker) out["catalogueMarker"] = *decoded.catalogueMarker;
  if (decoded.count) out["count"] = *decoded.count;
  if (decoded.kind == CatalogueKind::kCommit) {
    // The entries lie in one vector in reading order, so each pass picks out those of one list.
    // All three arrays are written, even when empty.
    for (size_t list = 0; list < 3; ++list) {
      Json entries = Json::array();
      for (const CatalogueRecord& record : decoded.records) {
        if (record.number == static_cast<int32_t>(list))
          entries.push_back(RecordJson(decoded.kind, record));
      }
      out[kListNames[list]] = entries;
      // A count that was never reached is left out. With counts 2 and 1, the result has
      // cataloguesCount and renamesCount but no deletionsCount, though deletions is still there as
      // an empty array.
      if (list < decoded.listCounts.size())
        out[std::string(kListNames[list]) + "Count"] = decoded.listCounts[list];
    }
  } else {
    Json records = Json::array();
    for (const CatalogueRecord& record : decoded.records) {
      records.push_back(RecordJson(decoded.kind, record));
    }
    out["records"] = records;
  }
  if (decoded.trailingBytes) out["trailingBytes"] = *decoded.trailingBytes;
  if (decoded.damageOffset) {
    out["damaged"] = {{"offset", *decoded.damageOffset}, {"message", decoded.damage}};
  }
  return out;
}

void PrintDecoded(const DecodedCatalogue& decoded, std::ostream& out) {
  out << decoded.path << ": " << Entry(decoded.kind).description << " ("
      << KindName(decoded.kind) << ")";
  if (decoded.openResult != 0) {
    out << "\n  " << DescribeFailure(decoded.openResult, "cannot open") << '\n';
    return;
  }
  out << ", " << decoded.size << " bytes\n";
  if (decoded.marker) out << "  marker " << *decoded.marker << '\n';
  if (decoded.language) {
    out << "  language @" << decoded.language->offset << ": "
        << RecordText(CatalogueKind::kLanguageList, *decoded.language) << '\n';
  }
  if (decoded.catalogueMarker)
    out << "  catalogue marker " << *decoded.catalogueMarker << '\n';
  if (decoded.count) {
    out << "  " << *decoded.count << (*decoded.count == 1 ? " record\n" : " records\n");
  }
  // Empty for every kind but a commit. kListNames has three names, so listCounts may hold no more
  // than three.
  for (size_t list = 0; list < decoded.listCounts.size(); ++list) {
    out << "  " << kListNames[list] << ": " << decoded.listCounts[list] << '\n';
  }
  // Commit entries are not grouped here as they are in the JSON; the verb at the start of each
  // tells its list.
  for (const CatalogueRecord& record : decoded.records) {
    out << "  @" << record.offset << ": " << RecordText(decoded.kind, record) << '\n';
  }
  // Zero is passed over in the text, while the JSON writes it.
  if (decoded.trailingBytes && *decoded.trailingBytes > 0) {
    out << "  " << *decoded.trailingBytes
        << " bytes after the end, which no loader reads\n";
  }
  // Comes last, so it follows the record it cut off.
  if (decoded.damageOffset) {
    out << "  damaged at byte " << *decoded.damageOffset << ": " << decoded.damage
        << '\n';
  }
}

}  // namespace rvres
