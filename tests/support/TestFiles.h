// Small file helpers for the tests: a temporary folder that removes itself,
// and whole-file reads and writes in bytes.
#ifndef RVRESOURCE_TESTS_SUPPORT_TEST_FILES_H_
#define RVRESOURCE_TESTS_SUPPORT_TEST_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rvtest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under $TMPDIR (or /tmp), removed with its contents when the
// object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, UTF-8, without a trailing separator.
  const std::string& Path() const { return m_path; }
  // The folder, UTF-16, with a trailing separator (a project folder).
  std::u16string ProjectPath() const;
  // The folder joined with a relative name, UTF-8 and UTF-16.
  std::string Join(const std::string& relative) const;
  std::u16string Join16(const std::string& relative) const;

 private:
  std::string m_path;
};

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
void MakeFolder(const std::string& path);

// The bytes of an archive string written in the tagged UTF-16 form.
Bytes ArchiveString(const std::u16string& text);
// The four bytes of an archive int32.
Bytes ArchiveInt32(int32_t value);
// Concatenates byte sequences.
Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_TEST_FILES_H_
