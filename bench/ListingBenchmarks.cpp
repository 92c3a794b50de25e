// Listing a table by index, GetAt(0) ... GetAt(n-1), in every container with
// n = 10,000 and n = 100,000, against the container's own walk from the first
// entry (GetStrings, GetAll, GetByType, GetLanguages). Linear overall when a
// call costs the same at both sizes. The listing must also return what the
// walk returns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"

namespace rvbench {
namespace {

// A listing that is not linear would take minutes at n = 100,000; it stops
// after this long, and its cost per call so far is a lower bound.
constexpr double kBudgetSeconds = 10;

// Times GetAt over the whole container once (or until the budget is spent),
// and the container's own walk from the first entry (walk appends every
// entry in order), and compares the two. Counters: the cost per call of
// each, how many GetAt calls were made and whether the listing completed.
template <class Entry, class Container, class Walk>
void ListByIndex(benchmark::State& state, Container* container, Walk walk) {
  const int32_t count = container->GetCount();
  if (count != static_cast<int32_t>(state.range(0))) {
    state.SkipWithError("the container did not fill completely");
    return;
  }
  std::vector<Entry*> expected;
  walk(expected);  // once untimed, so that both timings find the same caches
  expected.clear();
  expected.reserve(static_cast<size_t>(count));
  const auto walkStart = std::chrono::steady_clock::now();
  walk(expected);
  const double walkSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - walkStart).count();
  if (expected.size() != static_cast<size_t>(count)) {
    state.SkipWithError("the walk does not see every entry");
    return;
  }
  std::vector<Entry*> listed(static_cast<size_t>(count));
  // One listing, or as much of it as the budget allows: calls made, seconds.
  const auto list = [&] {
    const auto start = std::chrono::steady_clock::now();
    int32_t made = 0;
    for (int32_t i = 0; i < count; ++i) {
      listed[static_cast<size_t>(i)] = container->GetAt(i);
      made = i + 1;
      if (i % 256 == 255 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                  .count() > kBudgetSeconds) {
        break;
      }
    }
    benchmark::DoNotOptimize(listed.data());
    return std::make_pair(
        made,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  };
  list();  // once untimed too, as the walk
  double seconds = 0;
  int32_t calls = 0;
  for (auto _ : state) std::tie(calls, seconds) = list();
  if (!std::equal(listed.begin(), listed.begin() + calls, expected.begin())) {
    state.SkipWithError("GetAt differs from the walk in order");
  }
  state.counters["per_call_ns"] = seconds * 1e9 / static_cast<double>(calls);
  state.counters["walk_per_call_ns"] = walkSeconds * 1e9 / static_cast<double>(count);
  state.counters["calls"] = calls;
  state.counters["complete"] = calls == count ? 1 : 0;
}

void BM_ListStringTable(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  Project project;
  CrvResourceApplication* app = project.Open();
  NrvResource::IrvStringManager* table = app->GetStringManager();
  for (const TextPair& text : MakeTexts(count)) {
    CrvStringItem* item = nullptr;
    table->AddString(text.source, 0, &item);
  }
  ListByIndex<CrvStringItem>(state, table, [table](std::vector<CrvStringItem*>& out) {
    table->GetStrings(out);
  });
  app->Release();
}
BENCHMARK(BM_ListStringTable)->Arg(10000)->Arg(100000)->Apply(OnePerSample);

void BM_ListImageCatalogue(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  WriteImageCatalogue(Utf16(project.Join("Resources/Images.rvp")), MakeNames(count));
  CrvResourceApplication* app = project.Open();
  NrvResource::IrvImageFileManager* images = app->GetImageFileManager();
  ListByIndex<NrvResource::IrvImageFile>(
      state, images,
      [images](std::vector<NrvResource::IrvImageFile*>& out) { images->GetAll(out); });
  app->Release();
}
BENCHMARK(BM_ListImageCatalogue)->Arg(10000)->Arg(100000)->Apply(OnePerSample);

void BM_ListFileCatalogue(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  WriteFileCatalogue(Utf16(project.Join("Resources/Files.rvp")), MakeNames(count));
  CrvResourceApplication* app = project.Open();
  NrvResource::IrvResourceFileManager* files = app->GetResourceFileManager();
  ListByIndex<NrvResource::IrvResourceFile>(
      state, files, [files](std::vector<NrvResource::IrvResourceFile*>& out) {
        files->GetByType(RES_FILE_ALL, out);
      });
  app->Release();
}
BENCHMARK(BM_ListFileCatalogue)->Arg(10000)->Arg(100000)->Apply(OnePerSample);

void BM_ListLanguages(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  Project project;
  std::filesystem::create_directories(project.Join("Language"));
  WriteLanguageList(Utf16(project.Join("Language/language.lcg")), count);
  CrvResourceApplication* app = project.Open();
  NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
  ListByIndex<NrvResource::IrvLanguage>(
      state, languages, [languages](std::vector<NrvResource::IrvLanguage*>& out) {
        languages->GetLanguages(out);
      });
  app->Release();
}
BENCHMARK(BM_ListLanguages)->Arg(10000)->Arg(100000)->Apply(OnePerSample);

}  // namespace
}  // namespace rvbench
