// The substitute picture class: it keeps the picture file's bytes as they
// are and writes them out again, so it needs no image codec.
#include "rvResource/host/Image.h"

#include <cstdio>
#include <string>

#include "rvResource/TextConversion.h"

namespace NrvGDI {
namespace Style {
namespace {

std::string NativePath(const char16_t* path) { return NrvCore::Utf16ToUtf8(path); }

// Reads the whole file; false when it cannot be opened or a read fails (a
// folder opens but cannot be read).
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char chunk[65536];
  size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  const bool failed = std::ferror(file) != 0;
  // Nothing was written, so closing cannot lose data.
  (void)std::fclose(file);
  if (failed) bytes.clear();
  return !failed;
}

}  // namespace

CrvImage::CrvImage(const char16_t* path, int32_t /*flags*/) {
  if (path == nullptr) return;
  m_path = path;
  m_loaded = ReadWholeFile(NativePath(path), m_bytes);
}

CrvImage::~CrvImage() = default;

int32_t CrvImage::SaveAs(const char16_t* path) {
  if (!m_loaded || path == nullptr) return 0;
  const std::string target = NativePath(path);
  // "x": the target must be new; an existing file is never replaced.
  std::FILE* file = std::fopen(target.c_str(), "wbx");
  if (file == nullptr) return 0;
  bool ok = m_bytes.empty() ||
            std::fwrite(m_bytes.data(), 1, m_bytes.size(), file) == m_bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    // A partial picture must not stay; if it cannot go, 0 still says so.
    (void)std::remove(target.c_str());
    return 0;
  }
  return 1;
}

}  // namespace Style
}  // namespace NrvGDI
