// What the benchmarks share: the run's repetitions and sizes, temporary
// project folders, generated texts and names, catalogue files written
// straight in their archive form, ways to run a program or a fresh copy of
// the bench binary, and the allocation counter of the bench binary.
// Single-threaded: benchmarks run one at a time.
#ifndef RVRESOURCE_BENCH_BENCH_SUPPORT_H_
#define RVRESOURCE_BENCH_BENCH_SUPPORT_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "rvResource/rvResource.h"

namespace rvbench {

// ---- The run ------------------------------------------------------------------

// Repetitions of every timed figure: RVBENCH_REPETITIONS, else 7 in quick
// mode (RVBENCH_QUICK=1) and 15 otherwise. Enough that the median of each
// side of a ratio moves by a few per cent between runs.
int Repetitions();
bool QuickMode();

// The sizes a scaling figure runs at: 1k, 10k, 100k and 1M (1M left out in
// quick mode). From gives those of at least from.
std::vector<int64_t> Sizes(int64_t from = 1000);

// Repetitions() of b, interleaved by the runner, wall-clock time, aggregates
// only on the console (the JSON keeps every repetition for the report).
benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b);
// Repeated, for Benchmark::Apply.
void Repeat(benchmark::internal::Benchmark* b);
// Repeated, one iteration a repetition, in milliseconds: for a figure whose
// every run starts from a project made afresh.
void OnePerSample(benchmark::internal::Benchmark* b);
// Repeated, with one argument per size of Sizes(from).
benchmark::internal::Benchmark* Scaled(benchmark::internal::Benchmark* b,
                                       int64_t from = 1000);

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
// The string table (reference count 1, not fixed) and a string dictionary
// of texts, in the order given.
void WriteStringTable(const std::u16string& path, const std::vector<TextPair>& texts);
void WriteStringDictionary(const std::u16string& path, const std::u16string& languageName,
                           int32_t languageId, const std::vector<TextPair>& texts);
// count languages with ids 1..count.
void WriteLanguageList(const std::u16string& path, size_t count);

uint64_t FileSize(const std::string& path);
std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& text);

// Runs a program found on PATH with its arguments and waits for it; returns
// its exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& argv);
// The same with its standard output sent to /dev/null.
int RunProgramQuietly(const std::vector<std::string>& argv);

// Starts this bench binary again (fork and exec of /proc/self/exe) as
// `rvbench --rvbench-child NAME ARGS...`, and returns what the child wrote
// to its standard output; throws std::runtime_error when it does not exit 0.
std::string RunChild(const std::string& name, const std::vector<std::string>& args);

// A child task of RunChild: gets its arguments, writes its answer to
// standard output, returns the exit status. Registered at static
// initialisation (a static ChildTask object in the task's file).
using ChildMain = int (*)(const std::vector<std::string>& args);
struct ChildTask {
  ChildTask(const char* name, ChildMain main);
};
// Runs the child task argv names, when argv[1] is --rvbench-child; returns
// false (and leaves status alone) when this is no child.
bool RunChildTask(int argc, char** argv, int& status);

// Wall-clock nanoseconds of fn().
template <class Fn>
double NanosOf(Fn fn);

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

// The heap a piece of code leaves behind: Start, then Held after each
// state (bytes still allocated since Start, per item).
class HeldMemory {
 public:
  explicit HeldMemory(size_t items) : m_items(static_cast<double>(items)) {
    HeapCounter::Start();
  }
  ~HeldMemory() { HeapCounter::Stop(); }
  HeldMemory(const HeldMemory&) = delete;
  HeldMemory& operator=(const HeldMemory&) = delete;
  double HeldPerItem() const {
    return static_cast<double>(HeapCounter::Current()) / m_items;
  }
  double PeakPerItem() const {
    return static_cast<double>(HeapCounter::Peak()) / m_items;
  }

 private:
  double m_items;
};

template <class Fn>
double NanosOf(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() -
                                                  start)
      .count();
}

}  // namespace rvbench

#endif  // RVRESOURCE_BENCH_BENCH_SUPPORT_H_
