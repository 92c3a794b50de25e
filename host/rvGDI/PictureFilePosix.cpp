#include <cstdio>

#include "rvGDI/PictureFile.h"
#include "rvResource/TextConversion.h"

namespace NrvGDI::picture_file {

bool ReadWhole(const std::u16string& path, std::vector<unsigned char>* bytes) {
  bytes->clear();
  std::FILE* file = std::fopen(NrvCore::Utf16ToUtf8(path).c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char chunk[65536];
  size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + count);
  }
  const bool failed = std::ferror(file) != 0;
  // Nothing was written, so closing cannot lose data.
  (void)std::fclose(file);
  if (failed) bytes->clear();
  return !failed;
}

bool WriteNew(const std::u16string& path, const std::vector<unsigned char>& bytes) {
  const std::string target = NrvCore::Utf16ToUtf8(path);
  // "x": the target must be new; an existing file is never replaced.
  std::FILE* file = std::fopen(target.c_str(), "wbx");
  if (file == nullptr) return false;
  bool ok =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    // A partial picture must not stay; if it cannot go, false still says so.
    (void)std::remove(target.c_str());
  }
  return ok;
}

}  // namespace NrvGDI::picture_file
