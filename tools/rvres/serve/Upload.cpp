/*
 * Writes the bytes to a freshly made folder under the system's temporary directory and removes
 * that folder in the destructor, so Path is good only while the object lives.
 */
#include "serve/Upload.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace rvres::serve {
namespace {

// ".png" for "logo.png"; empty for an extension of other characters.
std::string SafeExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  // At most 16 characters may follow the last dot: "logo.png" gives ".png", "archive.tar.gz" gives
  // ".gz", and "name." gives nothing.
  if (dot == std::string::npos || dot + 1 == fileName.size() ||
      fileName.size() - dot > 17) {
    return {};
  }
  for (size_t i = dot + 1; i < fileName.size(); ++i) {
    const char c = fileName[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return {};
    }
  }
  return fileName.substr(dot);
}

}  // namespace

Upload::Upload(const std::string& bytes, const std::string& fileName) {
  std::error_code error;
  std::string pattern =
      (std::filesystem::temp_directory_path(error) / "rvres-upload-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("no temporary folder for the upload");
  }
  m_folder = buffer.data();
  m_path = m_folder + "/upload" + SafeExtension(fileName);
  std::ofstream out(m_path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, which flushes, so a late write failure shows here too. A constructor that
  // throws gets no destructor call, so the folder is removed by hand.
  if (!out) {
    std::filesystem::remove_all(m_folder, error);
    throw std::runtime_error("the upload could not be written to a temporary file");
  }
}

Upload::~Upload() {
  std::error_code error;
  // The error code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_folder, error);
}

}  // namespace rvres::serve
