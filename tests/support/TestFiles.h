// Small file helpers for the tests: a temporary folder that removes itself,
// paths joined with the platform's separator, and whole-file reads and
// writes in bytes. Paths are UTF-8 strings on every platform.
#ifndef RVRESOURCE_TESTS_SUPPORT_TEST_FILES_H_
#define RVRESOURCE_TESTS_SUPPORT_TEST_FILES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rvtest {

using Bytes = std::vector<uint8_t>;

// The separator of the platform's paths, "/" or "\\".
extern const std::string kSeparator;
// folder + separator + relative, with every "/" of relative (and of folder)
// turned into the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& relative);
// A relative or absolute path written with "/", in the platform's form.
std::string NativePath(const std::string& path);
std::u16string NativePath16(const std::u16string& path);
// A UTF-8 path as a std::filesystem path, and back.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

// Whether the program runs under Wine, whose file system and code page
// tables differ from Windows' in a few documented places.
bool UnderWine();

// A fresh folder in the system's temporary folder ($TMPDIR or /tmp on POSIX,
// GetTempPathW on Windows), private to its owner, removed with its contents
// when the object goes.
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

// Makes a symbolic link at link to target (as written: relative or
// absolute); false when the system refuses, as Windows does without the
// privilege or developer mode.
bool MakeLink(const std::string& target, const std::string& link);
// Whether this process may make symbolic links that the system then shows
// as links (tried once, in a temporary folder); the tests of links skip with
// kNoLinks when it may not.
bool CanMakeLinks();
extern const char* const kNoLinks;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
void WriteText(const std::string& path, const std::string& text);
// Copies what the folder from holds into the folder to (made when missing),
// subfolders and all. (std::filesystem::copy refuses an existing target
// folder on Windows.)
void CopyTree(const std::string& from, const std::string& to);
// Removes everything in the folder, read-only files too (which Windows
// does not delete), and keeps the folder.
void EmptyFolder(const std::string& path);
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
