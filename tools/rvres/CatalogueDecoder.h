// Reads any catalogue file of a project with the library's own archive
// reader (the catalogue load procedure and CrvArchive), field by field as the
// library's loaders read it, and keeps everything it read, also when the
// file turns out to be damaged. dump prints the result; check inspects it.
#ifndef RVRES_CATALOGUE_DECODER_H_
#define RVRES_CATALOGUE_DECODER_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Output.h"

namespace rvres {

enum class CatalogueKind {
  kLanguageList,      // Language/language.lcg
  kStringTable,       // Resources/string.rvp
  kStringDictionary,  // Language/<id>/StringDictionary.rvp
  kImageCatalogue,    // Resources/Images.rvp
  kImageDictionary,   // Language/<id>/Images.rvp
  kGeniusDictionary,  // Genius/<name>/<id>/Images.rvp
  kFileCatalogue,     // Resources/Files.rvp
  kFileDictionary,    // Language/<id>/Files.rvp
  kCommit,            // rvResource.commit, the intent of an unfinished commit
};

// "image-dictionary" and so on: the names of --as.
std::string KindName(CatalogueKind kind);
std::optional<CatalogueKind> KindByName(const std::string& name);
std::vector<std::string> KindNames();
// The kind a file's name and folders tell.
std::optional<CatalogueKind> KindFromPath(const std::string& path);

// One record of a catalogue. What its fields hold depends on the kind:
//   language:     name = display name, number = id
//   string entry: name = text, number = reference count, fixed
//   translation:  name = source text, value = translation
//   image:        name = resource name, value = file name
//   file:         name = resource name, value = file name, number = type
//   commit entry: number = its list (kCommitWrites: name = temporary file,
//                 value = the catalogue it becomes; kCommitRenames: name =
//                 stored file, value = its new name; kCommitDeletions: name
//                 = file to delete); it has no marker (0)
// A record whose marker is 0 reads nothing more; read is true once every
// field was read.
constexpr int32_t kCommitWrites = 0;
constexpr int32_t kCommitRenames = 1;
constexpr int32_t kCommitDeletions = 2;

struct CatalogueRecord {
  uint64_t offset = 0;
  int32_t marker = 0;
  bool read = false;
  std::u16string name;
  std::u16string value;
  int32_t number = 0;
  int32_t fixed = 0;
};

struct DecodedCatalogue {
  CatalogueKind kind = CatalogueKind::kLanguageList;
  std::string path;
  uint64_t size = 0;
  // Not 0 when the file could not be opened (missing, locked, no file).
  int32_t openResult = 0;
  std::optional<int32_t> marker;            // the catalogue's or dictionary's first int32
  std::optional<CatalogueRecord> language;  // a dictionary's own language record
  std::optional<int32_t> catalogueMarker;   // the marker of a dictionary's body
  std::optional<int32_t> count;
  // A commit's three counts, of the lists read so far.
  std::vector<int32_t> listCounts;
  std::vector<CatalogueRecord> records;
  // Set once the whole body was read: bytes after it, which no loader reads.
  std::optional<uint64_t> trailingBytes;
  // Set when the archive failed: where, and the library's description.
  std::optional<uint64_t> damageOffset;
  std::string damage;

  bool Readable() const { return openResult == 0 && !damageOffset; }
};

DecodedCatalogue DecodeCatalogue(const std::string& path, CatalogueKind kind);

Json DecodedJson(const DecodedCatalogue& decoded);
void PrintDecoded(const DecodedCatalogue& decoded, std::ostream& out);

}  // namespace rvres

#endif  // RVRES_CATALOGUE_DECODER_H_
