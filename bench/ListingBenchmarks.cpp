// Listing a table by index, GetAt(0) ... GetAt(n-1), in every container with
// n = 10,000 and n = 100,000, against the container's own walk from the first
// entry (GetStrings, GetAll, GetByType, GetLanguages): linear overall when a
// call costs about one step of the walk. The listing must also return what
// the walk returns. Then GetAt at random indices against GetAt(0), and the
// heap per record of the record catalogues and the language list: loaded,
// indexed, and (for the record map itself) through removals and adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "catalogue/RecordCatalogue.h"
#include "images/CrvImageFile.h"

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
  double seconds = 0;
  int32_t calls = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < count; ++i) {
      listed[static_cast<size_t>(i)] = container->GetAt(i);
      calls = i + 1;
      if (i % 256 == 255 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                  .count() > kBudgetSeconds) {
        break;
      }
    }
    seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(listed.data());
  }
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
BENCHMARK(BM_ListStringTable)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
BENCHMARK(BM_ListImageCatalogue)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
BENCHMARK(BM_ListFileCatalogue)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
BENCHMARK(BM_ListLanguages)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace rvbench

// ---- GetAt at any index, and the heap a loaded catalogue takes --------------

namespace rvbench {
namespace {

// An image catalogue of count records, loaded once and kept for every
// benchmark that asks for that size.
class LoadedImages {
 public:
  static LoadedImages& Of(size_t count) {
    static std::map<size_t, std::unique_ptr<LoadedImages>> loaded;
    std::unique_ptr<LoadedImages>& images = loaded[count];
    if (!images) images.reset(new LoadedImages(count));
    return *images;
  }
  ~LoadedImages() { m_app->Release(); }
  LoadedImages(const LoadedImages&) = delete;
  LoadedImages& operator=(const LoadedImages&) = delete;

  NrvResource::IrvImageFileManager* Images() const { return m_images; }

 private:
  explicit LoadedImages(size_t count) {
    std::filesystem::create_directories(m_project.Join("Resources"));
    WriteImageCatalogue(Utf16(m_project.Join("Resources/Images.rvp")), MakeNames(count));
    m_app = m_project.Open();
    m_images = m_app->GetImageFileManager();
  }

  Project m_project;
  CrvResourceApplication* m_app = nullptr;
  NrvResource::IrvImageFileManager* m_images = nullptr;
};

// GetAt(0) over and over: the cost of a call that needs no search.
void BM_ImageGetAtFirst(benchmark::State& state) {
  NrvResource::IrvImageFileManager* images =
      LoadedImages::Of(static_cast<size_t>(state.range(0))).Images();
  if (images->GetCount() != static_cast<int32_t>(state.range(0))) {
    state.SkipWithError("the catalogue did not load completely");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(images->GetAt(0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageGetAtFirst)->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();

// GetAt at indices in random order, as a host paging through a list with
// jumps asks for them.
void BM_ImageGetAtRandom(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  NrvResource::IrvImageFileManager* images = LoadedImages::Of(count).Images();
  if (images->GetCount() != static_cast<int32_t>(count)) {
    state.SkipWithError("the catalogue did not load completely");
    return;
  }
  std::mt19937_64 random(5);
  std::vector<int32_t> indices(4096);
  for (int32_t& index : indices) index = static_cast<int32_t>(random() % count);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(images->GetAt(indices[next]));
    next = (next + 1) % indices.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ImageGetAtRandom)->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();

// The heap of one container from its load on: the load's peak, what stays
// after it, and the peak and what stays once the first lookup has run (a
// container may build its lookup index then). Per record, beyond the text
// (two bytes a code unit of every name and file name held).
void ReportHeap(benchmark::State& state, double records, double textBytes,
                int64_t loadPeak, int64_t loaded, int64_t peak, int64_t resident) {
  const auto beyondText = [&](int64_t bytes) {
    return (static_cast<double>(bytes) - textBytes) / records;
  };
  state.counters["text_bytes_per_record"] = textBytes / records;
  state.counters["load_peak_beyond_text_per_record"] = beyondText(loadPeak);
  state.counters["loaded_beyond_text_per_record"] = beyondText(loaded);
  state.counters["peak_beyond_text_per_record"] = beyondText(peak);
  state.counters["resident_beyond_text_per_record"] = beyondText(resident);
}

double NameAndFileText(const std::vector<std::u16string>& names, size_t suffixUnits) {
  double units = 0;
  for (const std::u16string& name : names) {
    units += static_cast<double>(2 * name.size() + suffixUnits);
  }
  return 2 * units;
}

// Opens the catalogue of one kind on a project holding count records and
// looks one name up, counting the heap throughout.
template <class Open, class Lookup>
void MeasureCatalogueHeap(benchmark::State& state, Project& project, double records,
                          double textBytes, Open open, Lookup lookup) {
  int64_t loadPeak = 0;
  int64_t loaded = 0;
  int64_t peak = 0;
  int64_t resident = 0;
  for (auto _ : state) {
    CrvResourceApplication* app = project.Open();
    HeapCounter::Start();
    auto* catalogue = open(app);
    loadPeak = HeapCounter::Peak();
    loaded = HeapCounter::Current();
    benchmark::DoNotOptimize(lookup(catalogue));
    HeapCounter::Stop();
    peak = HeapCounter::Peak();
    resident = HeapCounter::Current();
    if (catalogue->GetCount() != static_cast<int32_t>(records)) {
      state.SkipWithError("the catalogue did not load completely");
    }
    app->Release();
  }
  ReportHeap(state, records, textBytes, loadPeak, loaded, peak, resident);
}

void BM_ImageCatalogueHeap(benchmark::State& state) {
  const std::vector<std::u16string> names =
      MakeNames(static_cast<size_t>(state.range(0)));
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  WriteImageCatalogue(Utf16(project.Join("Resources/Images.rvp")), names);
  MeasureCatalogueHeap(
      state, project, static_cast<double>(names.size()), NameAndFileText(names, 4),
      [](CrvResourceApplication* app) { return app->GetImageFileManager(); },
      [&](NrvResource::IrvImageFileManager* images) {
        return images->FindByName(names.back());
      });
}
BENCHMARK(BM_ImageCatalogueHeap)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FileCatalogueHeap(benchmark::State& state) {
  const std::vector<std::u16string> names =
      MakeNames(static_cast<size_t>(state.range(0)));
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  WriteFileCatalogue(Utf16(project.Join("Resources/Files.rvp")), names);
  MeasureCatalogueHeap(
      state, project, static_cast<double>(names.size()), NameAndFileText(names, 4),
      [](CrvResourceApplication* app) { return app->GetResourceFileManager(); },
      [&](NrvResource::IrvResourceFileManager* files) {
        return files->FindByName(names.back());
      });
}
BENCHMARK(BM_FileCatalogueHeap)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LanguageListHeap(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  Project project;
  std::filesystem::create_directories(project.Join("Language"));
  WriteLanguageList(Utf16(project.Join("Language/language.lcg")), count);
  double textBytes = 0;
  for (size_t i = 1; i <= count; ++i) {
    textBytes += 2.0 * static_cast<double>(Utf16("Language " + std::to_string(i)).size());
  }
  MeasureCatalogueHeap(
      state, project, static_cast<double>(count), textBytes,
      [](CrvResourceApplication* app) { return app->GetLanguageManager(); },
      [](NrvResource::IrvLanguageManager* languages) {
        return languages->FindLanguage(1);
      });
}
BENCHMARK(BM_LanguageListHeap)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The record map of a catalogue through edits: filled in name order as a
// load fills it, its index built by a lookup, every second record taken out
// in random order, and each put back in random order. The heap per record
// held at the end of each step, beyond the text of the names and file names;
// and what the record objects alone take of it, so that the rest is the
// map's.
void BM_RecordMapHeapThroughEdits(benchmark::State& state) {
  const std::vector<std::u16string> names =
      MakeNames(static_cast<size_t>(state.range(0)));
  const std::vector<size_t> order = RandomOrder(names.size(), 3);
  const double textPerRecord =
      NameAndFileText(names, 4) / static_cast<double>(names.size());
  double records = 0;
  double filled = 0;
  double indexed = 0;
  double halved = 0;
  double refilled = 0;
  double peak = 0;
  for (auto _ : state) {
    HeapCounter::Start();
    {
      NrvCore::internal::RecordMap<CrvImageFile> map;
      const auto perRecord = [&](double held) {
        return static_cast<double>(HeapCounter::Current()) / held - textPerRecord;
      };
      // The records alone first (the same for every map), then given to it.
      {
        std::vector<std::unique_ptr<CrvImageFile>> made;
        made.reserve(names.size());
        const int64_t vector = HeapCounter::Current();
        for (const std::u16string& name : names) {
          made.push_back(std::make_unique<CrvImageFile>(nullptr, name, name + u".png"));
        }
        records = perRecord(static_cast<double>(names.size())) -
                  static_cast<double>(vector) / static_cast<double>(names.size());
        for (size_t i = 0; i < names.size(); ++i)
          map.Insert(names[i], std::move(made[i]));
      }
      filled = perRecord(static_cast<double>(names.size()));
      benchmark::DoNotOptimize(map.Find(names.front()));
      indexed = perRecord(static_cast<double>(names.size()));
      for (size_t i = 0; i < order.size(); i += 2) map.Take(names[order[i]]).reset();
      const size_t kept = names.size() - (names.size() + 1) / 2;
      halved = perRecord(static_cast<double>(kept));
      for (size_t i = 0; i < order.size(); i += 2) {
        const std::u16string& name = names[order[i]];
        map.Insert(name, std::make_unique<CrvImageFile>(nullptr, name, name + u".png"));
      }
      refilled = perRecord(static_cast<double>(names.size()));
      peak =
          static_cast<double>(HeapCounter::Peak()) / static_cast<double>(names.size()) -
          textPerRecord;
    }
    HeapCounter::Stop();
  }
  state.counters["records_alone_beyond_text_per_record"] = records;
  state.counters["filled_beyond_text_per_record"] = filled;
  state.counters["indexed_beyond_text_per_record"] = indexed;
  state.counters["halved_beyond_text_per_record"] = halved;
  state.counters["refilled_beyond_text_per_record"] = refilled;
  state.counters["peak_beyond_text_per_record"] = peak;
}
BENCHMARK(BM_RecordMapHeapThroughEdits)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace rvbench
