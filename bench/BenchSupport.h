// What the benchmarks share: temporary project folders, generated texts and
// names, catalogue files written straight in their archive form, a way to
// run a program, and the allocation counter of the bench binary.
#ifndef RVRESOURCE_BENCH_BENCH_SUPPORT_H_
#define RVRESOURCE_BENCH_BENCH_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"

namespace rvbench {

// A fresh folder under the system's temporary folder ($TMPDIR honoured),
// removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  std::string Join(const std::string& relative) const { return m_path + "/" + relative; }

 private:
  std::string m_path;
};

// A project folder with its host object; Open makes a new application on it
// (the caller releases it).
class Project {
 public:
  Project();
  CrvResourceApplication* Open();
  const TempDir& Dir() const { return m_dir; }
  std::string Join(const std::string& relative) const { return m_dir.Join(relative); }

 private:
  TempDir m_dir;
  NrvCore::CrvFolderProject m_host;
};

// A text of the string table with its translation, in both encodings.
struct TextPair {
  std::u16string source;
  std::u16string translation;
  std::string sourceUtf8;
  std::string translationUtf8;
};

// count distinct HMI-like texts ("Pump 3 pressure high 04217") with German
// translations, from a fixed seed; sorted by source in UTF-16 code units.
std::vector<TextPair> MakeTexts(size_t count);

// count distinct resource names ("ValveOpen_04217"), sorted in UTF-16 code
// units.
std::vector<std::u16string> MakeNames(size_t count);

// A permutation of 0..count-1 from a fixed seed.
std::vector<size_t> RandomOrder(size_t count, uint64_t seed);

// Catalogue files written in their archive form (through the library's own
// archive and save procedure). Record i has names[i] and names[i] + suffix as
// its file name. Each throws std::runtime_error when the save fails.
void WriteImageCatalogue(const std::u16string& path,
                         const std::vector<std::u16string>& names, size_t step = 1);
void WriteImageDictionary(const std::u16string& path, const std::u16string& languageName,
                          int32_t languageId, const std::vector<std::u16string>& names,
                          size_t step);
void WriteFileCatalogue(const std::u16string& path,
                        const std::vector<std::u16string>& names, size_t step = 1);
void WriteFileDictionary(const std::u16string& path, const std::u16string& languageName,
                         int32_t languageId, const std::vector<std::u16string>& names,
                         size_t step);
// count languages with ids 1..count.
void WriteLanguageList(const std::u16string& path, size_t count);

uint64_t FileSize(const std::string& path);
std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& text);

// Runs a program found on PATH with its arguments and waits for it; returns
// its exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& argv);

// Writes size bytes to a new file at path (a fixed pseudo-random pattern).
void WriteFileOfSize(const std::string& path, uint64_t size);

// The allocation counter of the bench binary (its operator new). Only
// counts while enabled; bytes are the heap's real footprint of each block
// (usable size plus the chunk header).
struct HeapCounter {
  static void Start();  // resets current and peak to 0 and enables counting
  static void Stop();
  static int64_t Current();
  static int64_t Peak();
};

}  // namespace rvbench

#endif  // RVRESOURCE_BENCH_BENCH_SUPPORT_H_
