#include "tests/support/TestFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "rvResource/TextConversion.h"

namespace rvtest {

TempFolder::TempFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/rvtest-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Read-only files and folders left by a test must not keep the folder.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(m_path, ignored);
}

std::u16string TempFolder::ProjectPath() const {
  return NrvCore::Utf8ToUtf16(m_path + "/");
}

std::string TempFolder::Join(const std::string& relative) const {
  return m_path + "/" + relative;
}

std::u16string TempFolder::Join16(const std::string& relative) const {
  return NrvCore::Utf8ToUtf16(Join(relative));
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

bool IsDirectory(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

Bytes ArchiveString(const std::u16string& text) {
  Bytes out = {0xFF, 0xFE, 0xFF};
  const size_t length = text.size();
  if (length < 0xFF) {
    out.push_back(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    out.push_back(0xFF);
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
  } else {
#if defined(__GNUC__) && !defined(__clang__)
    // g++ 12 at -O3 follows the inlined vector growth into a copy it thinks
    // reads past the three bytes above; the copy is in bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    out.insert(out.end(), {0xFF, 0xFF, 0xFF});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    for (int shift = 0; shift < 32; shift += 8) {
      out.push_back(static_cast<uint8_t>((length >> shift) & 0xFF));
    }
  }
  for (char16_t unit : text) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

Bytes ArchiveInt32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace rvtest
