/*
 * Looks up a file name's extension in one fixed table, which gives both the Content-Type and the
 * kind of page element. MediaTypeOf and MediaKindOf share the lookup, so the two answers for a
 * name come from the same row. A name without a row gets the download type and the kind "other".
 */
#include "serve/MediaTypes.h"

#include <array>
#include <string_view>

#include "serve/TextIndex.h"

namespace rvres::serve {
namespace {

struct Entry {
  std::string_view extension;
  MediaType media;
  std::string_view kind;
};

// The array size must equal the number of rows. A spare element would have an empty extension,
// match a name without a dot and hand out a null type.
constexpr std::array<Entry, 19> kTable = {{
    {"png", {"image/png", true}, "image"},
    {"jpg", {"image/jpeg", true}, "image"},
    {"jpeg", {"image/jpeg", true}, "image"},
    {"gif", {"image/gif", true}, "image"},
    {"bmp", {"image/bmp", true}, "image"},
    {"webp", {"image/webp", true}, "image"},
    {"ico", {"image/x-icon", true}, "image"},
    // An SVG's scripts do not run: the policy of every response forbids them.
    {"svg", {"image/svg+xml", true}, "image"},
    {"wav", {"audio/wav", true}, "audio"},
    {"mp3", {"audio/mpeg", true}, "audio"},
    {"ogg", {"audio/ogg", true}, "audio"},
    {"mp4", {"video/mp4", true}, "video"},
    {"webm", {"video/webm", true}, "video"},
    {"ogv", {"video/ogg", true}, "video"},
    {"pdf", {"application/pdf", false}, "document"},
    {"txt", {"text/plain; charset=utf-8", false}, "document"},
    {"doc", {"application/msword", false}, "document"},
    {"docx", {"application/octet-stream", false}, "document"},
    {"rtf", {"application/rtf", false}, "document"},
}};

// Only the part after the last dot counts: "a.tar.gz" gives "gz", which has no row. A name without
// a dot, or ending in one, gives an empty string, which matches no row either.
std::string Extension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : FoldCase(fileName.substr(dot + 1));
}

// The result points into the static table, so it stays valid; null means no row.
const Entry* Find(const std::string& fileName) {
  const std::string extension = Extension(fileName);
  for (const Entry& entry : kTable) {
    if (entry.extension == extension) return &entry;
  }
  return nullptr;
}

}  // namespace

MediaType MediaTypeOf(const std::string& fileName) {
  const Entry* entry = Find(fileName);
  return entry != nullptr ? entry->media : MediaType{"application/octet-stream", false};
}

std::string MediaKindOf(const std::string& fileName) {
  const Entry* entry = Find(fileName);
  return entry != nullptr ? std::string(entry->kind) : "other";
}

}  // namespace rvres::serve
