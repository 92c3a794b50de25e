/// \file
/// The picture class of the graphics library (module rvGDI).
///
/// This substitute needs no image codec: it reads the picture file's bytes
/// when it is made and writes exactly those bytes out again.
///
/// Example:
///
/// \code
/// NrvGDI::Style::CrvImage image(u"/tmp/logo.png", 0);
/// if (image.SaveAs(u"/tmp/copy.png") == 0) { /* not written */ }
/// \endcode
#ifndef RVRESOURCE_HOST_IMAGE_H_
#define RVRESOURCE_HOST_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Export.h"

namespace NrvGDI {
namespace Style {

/// A picture read from a file. The resource library makes one per image record
/// (IrvImageFile::GetImage) and takes one from the host in AddImage; the
/// picture is the caller's in AddImage and the record's otherwise.
class RVGDI_EXPORT CrvImage {
 public:
  /// Reads the picture at path; a path that cannot be read gives an image that
  /// cannot be saved. flags is reserved and passed as 0.
  CrvImage(const char16_t* path, int32_t flags);
  /// Destroys the picture; touches no file.
  virtual ~CrvImage();
  CrvImage(const CrvImage&) = delete;
  CrvImage& operator=(const CrvImage&) = delete;

  /// Writes the picture to a new file at path. Returns non-zero on success,
  /// 0 when the picture could not be read or the target cannot be written
  /// (an existing target is never replaced; a partial one is removed).
  virtual int32_t SaveAs(const char16_t* path);

  /// True when the picture file could be read at construction.
  bool IsLoaded() const { return m_loaded; }
  /// The path the image was made from.
  const std::u16string& GetPath() const { return m_path; }

 private:
  std::u16string m_path;
  std::vector<unsigned char> m_bytes;
  bool m_loaded = false;
};

}  // namespace Style
}  // namespace NrvGDI

#endif  // RVRESOURCE_HOST_IMAGE_H_
