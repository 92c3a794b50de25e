// GetAt(random i) against GetAt(0) at 100k and 1M entries (1M left out in
// quick mode), in
// the string table and the image catalogue: an index that reaches any entry
// in a few steps answers both alike. A fixed count of calls each, with a
// time budget: a GetAt that walks from the first entry would take hours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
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

// The project of one kind and size, written once for all repetitions.
template <class Write>
Project& ProjectOf(std::map<size_t, std::unique_ptr<Project>>& made, size_t count,
                   Write write) {
  std::unique_ptr<Project>& project = made[count];
  if (project == nullptr) {
    project = std::make_unique<Project>();
    std::filesystem::create_directories(project->Join("Resources"));
    write(*project, count);
  }
  return *project;
}

void BM_GetAtRandomStringTable(benchmark::State& state) {
  static std::map<size_t, std::unique_ptr<Project>> made;
  Project& project =
      ProjectOf(made, static_cast<size_t>(state.range(0)), [](Project& p, size_t count) {
        WriteStringTable(Utf16(p.Join("Resources/string.rvp")), MakeTexts(count));
      });
  CrvResourceApplication* app = project.Open();
  RandomGetAt(state, app->GetStringManager());
  app->Release();
}

void BM_GetAtRandomImageCatalogue(benchmark::State& state) {
  static std::map<size_t, std::unique_ptr<Project>> made;
  Project& project =
      ProjectOf(made, static_cast<size_t>(state.range(0)), [](Project& p, size_t count) {
        WriteImageCatalogue(Utf16(p.Join("Resources/Images.rvp")), MakeNames(count));
      });
  CrvResourceApplication* app = project.Open();
  RandomGetAt(state, app->GetImageFileManager());
  app->Release();
}

void LargeSizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : Sizes(100000)) b->Arg(size);
  OnePerSample(b);
}

BENCHMARK(BM_GetAtRandomStringTable)->Apply(LargeSizes);
BENCHMARK(BM_GetAtRandomImageCatalogue)->Apply(LargeSizes);

}  // namespace
}  // namespace rvbench
