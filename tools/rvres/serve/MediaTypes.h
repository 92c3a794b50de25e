// The Content-Type of a stored file, from a fixed table of extensions, and
// whether a browser shows it in the page (pictures, sound, video) or gets
// it only as a download. A file of any other extension is served as
// application/octet-stream, as an attachment: nothing the server sends can
// be taken for a page of its own.
#ifndef RVRES_SERVE_MEDIA_TYPES_H_
#define RVRES_SERVE_MEDIA_TYPES_H_

#include <string>

namespace rvres::serve {

struct MediaType {
  const char* type;
  bool viewable;  // shown in the page; false: download only
};

// By the file name's extension, in any case.
MediaType MediaTypeOf(const std::string& fileName);

// The kind the page chooses its element by: "image", "audio", "video",
// "document" or "other".
std::string MediaKindOf(const std::string& fileName);

}  // namespace rvres::serve

#endif  // RVRES_SERVE_MEDIA_TYPES_H_
