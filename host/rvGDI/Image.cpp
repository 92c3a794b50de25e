// The substitute picture class: it keeps the picture file's bytes as they
// are and writes them out again, so it needs no image codec.
#include "rvResource/host/Image.h"

#include <string>
#include <vector>

#include "rvGDI/PictureFile.h"

namespace NrvGDI {
namespace Style {

CrvImage::CrvImage(const char16_t* path, int32_t /*flags*/) {
  if (path == nullptr) return;
  m_path = path;
  m_loaded = picture_file::ReadWhole(m_path, &m_bytes);
}

CrvImage::~CrvImage() = default;

int32_t CrvImage::SaveAs(const char16_t* path) {
  if (!m_loaded || path == nullptr) return 0;
  return picture_file::WriteNew(path, m_bytes) ? 1 : 0;
}

}  // namespace Style
}  // namespace NrvGDI
