// The image catalogue file: loading and saving a 100,000-record Images.rvp
// against building the same container from names already in memory and
// against the raw write of the same number of bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/ApplicationContext.h"
#include "bench/BenchSupport.h"
#include "bench/RawWrite.h"
#include "catalogue/RecordCatalogue.h"
#include "images/CrvImageFile.h"
#include "images/CrvImageFileManager.h"

namespace rvbench {
namespace {

// Times one on-disk catalogue from several sides. The cases share a single project, built on first
// use, and those that need the library each open their own application on it. Loading is set
// beside its parts, filling the container and decoding bytes held in memory; saving is set beside
// encoding to memory and a raw write as long as the file. The save case rewrites the file that the
// load and parse cases read, so its record count must stay the same from case to case.
constexpr size_t kRecordCount = 100000;

// Built on the first call of Get and kept until the process exits. Each benchmark reaches it
// before its timed loop, so generating the names and writing the file never counts towards a
// figure.
class ImageCatalogueData {
 public:
  static ImageCatalogueData& Get() {
    static ImageCatalogueData data;
    return data;
  }

  const std::vector<std::u16string>& Names() const { return m_names; }
  const std::vector<std::u16string>& FileNames() const { return m_fileNames; }
  Project& GetProject() { return m_project; }
  std::string CataloguePath() const { return m_project.Join("Resources/Images.rvp"); }

 private:
  ImageCatalogueData() : m_names(MakeNames(kRecordCount)) {
    // Entry i belongs to m_names[i]. Joining the strings here keeps that work out of the timed
    // container build.
    for (const std::u16string& name : m_names) m_fileNames.push_back(name + u".png");
    std::filesystem::create_directories(m_project.Join("Resources"));
    WriteImageCatalogue(Utf16(CataloguePath()), m_names);
  }

  std::vector<std::u16string> m_names;
  std::vector<std::u16string> m_fileNames;
  Project m_project;
};

// Holds one application for the length of a benchmark, so early returns after an error still
// release it. The catalogue pointer is obtained from the application and not released here, so it
// must not be used once this object is gone.
struct OpenCatalogue {
  OpenCatalogue() : app(ImageCatalogueData::Get().GetProject().Open()) {
    catalogue = app->GetImageFileManager();
  }
  ~OpenCatalogue() { app->Release(); }
  OpenCatalogue(const OpenCatalogue&) = delete;
  OpenCatalogue& operator=(const OpenCatalogue&) = delete;

  CrvResourceApplication* app;
  NrvResource::IrvImageFileManager* catalogue;
};

// ---- 3: loading Images.rvp -----------------------------------------------------

void BM_LoadImageCatalogue(benchmark::State& state) {
  OpenCatalogue open;
  for (auto _ : state) {
    if (open.catalogue->Load() != 0) {
      state.SkipWithError("Load failed");
      return;
    }
  }
  // Every iteration loads into the same catalogue object, so this also catches a load that adds to
  // the old records instead of replacing them: two such loads would give 200,000.
  if (open.catalogue->GetCount() != static_cast<int32_t>(kRecordCount)) {
    state.SkipWithError("the catalogue lost records");
  }
}
BENCHMARK(BM_LoadImageCatalogue)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// The container the catalogue keeps, built from names in memory in key order.
void BM_BuildImageCatalogueInMemory(benchmark::State& state) {
  OpenCatalogue open;
  ImageCatalogueData& data = ImageCatalogueData::Get();
  NrvCore::internal::RecordMap<CrvImageFile> records;
  for (auto _ : state) {
    // Runs inside the timing, so from the second iteration on, a round also pays for destroying
    // the previous 100,000 records. Without it the names would already be present.
    records.Clear();
    for (size_t i = 0; i < kRecordCount; ++i) {
      records.Insert(data.Names()[i],
                     std::make_unique<CrvImageFile>(open.catalogue, data.Names()[i],
                                                    data.FileNames()[i]));
    }
    benchmark::DoNotOptimize(records);
  }
  if (records.Count() != static_cast<int32_t>(kRecordCount)) {
    state.SkipWithError("wrong record count");
  }
}
BENCHMARK(BM_BuildImageCatalogueInMemory)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// The catalogue's own decoding of the file's bytes, already in memory.
void BM_ParseImageCatalogueFromMemory(benchmark::State& state) {
  OpenCatalogue open;
  std::ifstream in(ImageCatalogueData::Get().CataloguePath(), std::ios::binary);
  // The extra parentheses round the first argument make this a variable; without them it would be
  // parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  for (auto _ : state) {
    // Creating the device and the empty manager is left out of the timing; constructing the
    // archive and Serialize are what is measured.
    state.PauseTiming();
    auto device = std::make_unique<NrvCore::CrvMemoryDevice>(bytes);
    auto* fresh = new CrvImageFileManager(NrvResource::internal::ApplicationContext::Of(
        *static_cast<CrvResourceApplication*>(open.app)));
    state.ResumeTiming();
    NrvCore::CrvArchive archive(*device, NrvCore::CrvArchive::Mode::kLoad);
    fresh->Serialize(archive);
    state.PauseTiming();
    if (fresh->GetCount() != static_cast<int32_t>(kRecordCount)) {
      state.SkipWithError("wrong record count");
    }
    // Gives back the manager made with new in this iteration, with the clock stopped so that
    // freeing its records does not count as parsing.
    fresh->Release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ParseImageCatalogueFromMemory)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// ---- 4: saving Images.rvp ------------------------------------------------------

void BM_SaveImageCatalogue(benchmark::State& state) {
  OpenCatalogue open;
  for (auto _ : state) {
    if (open.catalogue->Save() != 0) {
      state.SkipWithError("Save failed");
      return;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(FileSize(ImageCatalogueData::Get().CataloguePath()));
}
BENCHMARK(BM_SaveImageCatalogue)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// The catalogue's own encoding into memory: what saving costs without the
// file.
void BM_EncodeImageCatalogueToMemory(benchmark::State& state) {
  OpenCatalogue open;
  // An unchecked downcast to reach Serialize: it relies on the application's image manager being a
  // CrvImageFileManager.
  auto* catalogue = static_cast<CrvImageFileManager*>(open.catalogue);
  for (auto _ : state) {
    NrvCore::CrvMemoryDevice device;
    NrvCore::CrvArchive archive(device, NrvCore::CrvArchive::Mode::kStore);
    catalogue->Serialize(archive);
    // Closed within the timed body, so the cost of finishing the archive is part of the figure.
    archive.Close();
    benchmark::DoNotOptimize(device);
  }
}
BENCHMARK(BM_EncodeImageCatalogueToMemory)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// The length is read from the catalogue file once, before the loop, so every write has the size
// the file had when the case started. The two cases below differ only in syncFolder and have
// separate names in the results.
void RawSaveOfCatalogueSize(benchmark::State& state, bool syncFolder) {
  ImageCatalogueData& data = ImageCatalogueData::Get();
  RawWrite raw(data.GetProject().Join("Resources"), FileSize(data.CataloguePath()));
  for (auto _ : state) {
    if (!raw.Run(syncFolder)) {
      state.SkipWithError("raw write failed");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(raw.Size());
}

void BM_RawSaveImageCatalogueSize(benchmark::State& state) {
  RawSaveOfCatalogueSize(state, false);
}
BENCHMARK(BM_RawSaveImageCatalogueSize)->Unit(benchmark::kMillisecond)->Apply(Repeat);

void BM_RawSaveImageCatalogueSizeSyncFolder(benchmark::State& state) {
  RawSaveOfCatalogueSize(state, true);
}
BENCHMARK(BM_RawSaveImageCatalogueSizeSyncFolder)
    ->Unit(benchmark::kMillisecond)
    ->Apply(Repeat);

}  // namespace
}  // namespace rvbench
