#include "serve/Upload.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace rvres::serve {

Upload::Upload(const std::string& bytes) {
  std::error_code error;
  std::string pattern =
      (std::filesystem::temp_directory_path(error) / "rvres-upload-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error("no temporary folder for the upload");
  }
  m_folder = buffer.data();
  m_path = m_folder + "/upload";
  std::ofstream out(m_path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::filesystem::remove_all(m_folder, error);
    throw std::runtime_error("the upload could not be written to a temporary file");
  }
}

Upload::~Upload() {
  std::error_code error;
  std::filesystem::remove_all(m_folder, error);
}

}  // namespace rvres::serve
