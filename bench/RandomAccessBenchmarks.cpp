// GetAt(random i) against GetAt(0) at 100k and 1M entries (1M left out in
// quick mode), in
// the string table and the image catalogue: an index that reaches any entry
// in a few steps answers both alike. A fixed count of calls each, with a
// time budget: a GetAt that walks from the first entry would take hours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace rvbench {
namespace {

constexpr size_t kCalls = 20000;
constexpr double kBudgetSeconds = 10;

// Counters: ns per GetAt(random i), per GetAt(0), calls made, complete.
template <class Container>
void RandomGetAt(benchmark::State& state, Container* container) {
  const int32_t count = container->GetCount();
  if (count != static_cast<int32_t>(state.range(0))) {
    state.SkipWithError("the container did not fill completely");
    return;
  }
  std::vector<int32_t> indexes;
  for (size_t i : RandomOrder(static_cast<size_t>(count), 5)) {
    indexes.push_back(static_cast<int32_t>(i));
    if (indexes.size() == kCalls) break;
  }
  double randomNs = 0;
  double firstNs = 0;
  size_t calls = 0;
  for (auto _ : state) {
    firstNs = NanosOf([&] {
                for (size_t i = 0; i < kCalls; ++i)
                  benchmark::DoNotOptimize(container->GetAt(0));
              }) /
              kCalls;
    const auto start = std::chrono::steady_clock::now();
    calls = 0;
    for (int32_t index : indexes) {
      benchmark::DoNotOptimize(container->GetAt(index));
      ++calls;
      if (calls % 64 == 0 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                  .count() > kBudgetSeconds) {
        break;
      }
    }
    randomNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
            .count() /
        static_cast<double>(calls);
  }
  state.counters["random_ns"] = randomNs;
  state.counters["first_ns"] = firstNs;
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["complete"] = calls == indexes.size() ? 1 : 0;
}

void BM_GetAtRandomStringTable(benchmark::State& state) {
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  WriteStringTable(Utf16(project.Join("Resources/string.rvp")),
                   MakeTexts(static_cast<size_t>(state.range(0))));
  CrvResourceApplication* app = project.Open();
  RandomGetAt(state, app->GetStringManager());
  app->Release();
}

void BM_GetAtRandomImageCatalogue(benchmark::State& state) {
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  WriteImageCatalogue(Utf16(project.Join("Resources/Images.rvp")),
                      MakeNames(static_cast<size_t>(state.range(0))));
  CrvResourceApplication* app = project.Open();
  RandomGetAt(state, app->GetImageFileManager());
  app->Release();
}

void LargeSizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : Sizes(100000)) b->Arg(size);
  b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_GetAtRandomStringTable)->Apply(LargeSizes);
BENCHMARK(BM_GetAtRandomImageCatalogue)->Apply(LargeSizes);

}  // namespace
}  // namespace rvbench
