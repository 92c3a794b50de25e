// Imports: one 256 MiB file through ImportFile against cp of the same file
// on the same file system, and 10,000 images imported one after another
// into one catalogue, early imports against late ones.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PictureImports.h"

namespace rvbench {
namespace {

// Times single big copies and a long run of small imports. The two copy cases read the same source
// file, made once on first use, and undo each copy with the clock stopped so that the next
// iteration starts from the same state. The image case starts each iteration from a new project
// and clocks every import itself, keeping the first and last blocks apart to show whether the cost
// grows with the catalogue.
constexpr uint64_t kBigFileSize = uint64_t{256} << 20;

// A project whose temporary folder also holds the big source file, so that
// both copies stay on one file system.
class BigFileData {
 public:
  static BigFileData& Get() {
    static BigFileData data;
    return data;
  }

  Project& GetProject() { return m_project; }
  const std::string& Source() const { return m_source; }

 private:
  // Members are initialised in declaration order, so m_project must stay declared before m_source,
  // whose path lies in the project's folder.
  BigFileData() : m_source(m_project.Join("big-source.bin")) {
    WriteFileOfSize(m_source, kBigFileSize);
  }

  Project m_project;
  std::string m_source;
};

// ---- 5: importing a big file ---------------------------------------------------

void BM_ImportFile256MiB(benchmark::State& state) {
  BigFileData& data = BigFileData::Get();
  CrvResourceApplication* app = data.GetProject().Open();
  NrvResource::IrvResourceFileManager* files = app->GetResourceFileManager();
  const std::u16string source = Utf16(data.Source());
  for (auto _ : state) {
    NrvResource::IrvResourceFile* record = nullptr;
    if (files->ImportFile(u"Big", RES_FILE_OTHER, source, u"big.bin", &record) != 0) {
      state.SkipWithError("ImportFile failed");
      // Leaves the loop instead of returning, so that the application is still released below.
      break;
    }
    // The size check and the removal are untimed. The record is read before RemoveByName takes it
    // out, and the removal lets the next iteration import under the name Big again.
    state.PauseTiming();
    if (FileSize(Utf8(record->GetFilePath())) != kBigFileSize) {
      state.SkipWithError("the copy has the wrong size");
    }
    files->RemoveByName(u"Big");
    state.ResumeTiming();
  }
  app->Release();
  // Two iterations give 2 * 268,435,456 = 536,870,912 bytes, from which the library derives the
  // throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFileSize));
}
// A fixed count replaces the library's own search for one. At 15 repetitions that makes 30
// imports, or 7.5 GiB copied.
BENCHMARK(BM_ImportFile256MiB)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->Apply(Repeat);

// The time includes starting the cp process and waiting for it to end.
void BM_Cp256MiB(benchmark::State& state) {
  BigFileData& data = BigFileData::Get();
  const std::string target = data.GetProject().Join("cp-target.bin");
  for (auto _ : state) {
    if (RunProgram({"cp", data.Source(), target}) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
    // The target is deleted untimed, so each cp creates a new file instead of overwriting the last
    // one.
    state.PauseTiming();
    if (FileSize(target) != kBigFileSize)
      state.SkipWithError("the copy has the wrong size");
    ::unlink(target.c_str());
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFileSize));
}
BENCHMARK(BM_Cp256MiB)->Iterations(2)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// ---- 6: many imports into one catalogue ----------------------------------------

constexpr size_t kImageImports = 10000;
// Early imports are those with index 0 to 999, late ones 9000 to 9999. It must not exceed
// kImageImports, since the subtraction below is unsigned.
constexpr size_t kBlock = 1000;

// Sorts its own copy, so the caller's order is kept. For an even count it takes the upper of the
// two middle values: index 500 of 1,000. The input must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

void BM_ImportImages10000(benchmark::State& state) {
  std::vector<double> early;
  std::vector<double> late;
  for (auto _ : state) {
    state.PauseTiming();
    auto [project, source, app, images] = StartPictureImports();
    const std::vector<std::u16string> names = PictureNames(kImageImports);
    state.ResumeTiming();
    for (size_t i = 0; i < kImageImports; ++i) {
      const auto start = std::chrono::steady_clock::now();
      NrvResource::IrvImageFile* record = nullptr;
      const int32_t result =
          images->ImportImage(names[i], source, names[i] + u".png", &record);
      const double micros = std::chrono::duration<double, std::micro>(
                                std::chrono::steady_clock::now() - start)
                                .count();
      if (result != 0) {
        state.SkipWithError("ImportImage failed");
        // Leaves only the inner loop, so the application and project are still cleaned up below.
        break;
      }
      if (i < kBlock) early.push_back(micros);
      if (i >= kImageImports - kBlock) late.push_back(micros);
    }
    state.PauseTiming();
    if (images->GetCount() != static_cast<int32_t>(kImageImports)) {
      state.SkipWithError("wrong record count");
    }
    app->Release();
    project.reset();
    state.ResumeTiming();
  }
  // A failure at import 5,000, for instance, leaves late empty, and neither Median nor Mean has a
  // usable result for no values.
  if (early.empty() || late.empty()) return;
  // A few slow imports raise the mean but hardly the median, so a rise from early to late in both
  // points to a general slowdown.
  state.counters["early_us_per_import"] = Mean(early);
  state.counters["late_us_per_import"] = Mean(late);
  state.counters["early_median_us"] = Median(early);
  state.counters["late_median_us"] = Median(late);
}
BENCHMARK(BM_ImportImages10000)->Apply(OnePerSample);

}  // namespace
}  // namespace rvbench
