// Batches: removing every image of a catalogue translated in 10 languages
// (RemoveAll, one RemoveByName after another, and the same inside one batch),
// 1,000 imports each followed by Save, and 100 RemoveString of a table of
// 10,000 texts translated in 10 languages, alone and inside one batch. Each
// run starts from a project made afresh, outside the timing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PictureImports.h"
#include "rvResource/Batch.h"

namespace rvbench {
namespace {

constexpr size_t kLanguages = 10;

// One run a sample, the project made afresh for each, three samples: the
// figures outside the report (the report's own take OnePerSample).
void ThreeSamples(benchmark::internal::Benchmark* b) {
  b->Iterations(1)
      ->Repetitions(3)
      ->DisplayAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// A project of count images, each with its picture, translated in each of
// kLanguages languages with a picture of its own.
std::unique_ptr<Project> MakeTranslatedImages(const std::vector<std::u16string>& names) {
  auto project = std::make_unique<Project>();
  std::filesystem::create_directories(project->Join("Resources/Images"));
  std::filesystem::create_directories(project->Join("Language"));
  WriteLanguageList(Utf16(project->Join("Language/language.lcg")), kLanguages);
  WriteImageCatalogue(Utf16(project->Join("Resources/Images.rvp")), names);
  for (const std::u16string& name : names) {
    WriteFileOfSize(project->Join("Resources/Images/" + Utf8(name) + ".png"), 64);
  }
  for (size_t id = 1; id <= kLanguages; ++id) {
    const std::string folder = "Language/" + std::to_string(id) + "/";
    std::filesystem::create_directories(project->Join(folder + "Images"));
    WriteImageDictionary(Utf16(project->Join(folder + "Images.rvp")),
                         u"Language " + Utf16(std::to_string(id)),
                         static_cast<int32_t>(id), names, 1);
    for (const std::u16string& name : names) {
      WriteFileOfSize(project->Join(folder + "Images/" + Utf8(name) + ".png"), 64);
    }
  }
  return project;
}

enum class Removal { kRemoveAll, kOneByOne, kOneByOneInABatch };

// Removes every image of the catalogue, and so every translation, the way
// the argument says; the time per image is the counter.
void RemoveEveryImage(benchmark::State& state, Removal removal) {
  const auto count = static_cast<size_t>(state.range(0));
  const std::vector<std::u16string> names = MakeNames(count);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Project> project = MakeTranslatedImages(names);
    CrvResourceApplication* app = project->Open();
    NrvResource::IrvImageFileManager* images = app->GetImageFileManager();
    // Every dictionary open, as a host that has shown them would have them.
    NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
    for (int32_t i = 0; i < languages->GetCount(); ++i) {
      app->GetImageFileDictionary(languages->GetAt(i));
    }
    state.ResumeTiming();
    int32_t result = 0;
    if (removal == Removal::kRemoveAll) {
      result = images->RemoveAll();
    } else {
      std::unique_ptr<CrvResourceBatch> batch;
      if (removal == Removal::kOneByOneInABatch) {
        batch = std::make_unique<CrvResourceBatch>(app);
      }
      for (const std::u16string& name : names) {
        result = images->RemoveByName(name);
        if (result != 0) break;
      }
      if (batch != nullptr && result == 0) result = batch->Commit();
    }
    state.PauseTiming();
    if (result != 0 || images->GetCount() != 0) state.SkipWithError("removal failed");
    app->Release();
    project.reset();
    state.ResumeTiming();
  }
  state.counters["per_image"] = benchmark::Counter(
      static_cast<double>(count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RemoveAllImages10Languages(benchmark::State& state) {
  RemoveEveryImage(state, Removal::kRemoveAll);
}
BENCHMARK(BM_RemoveAllImages10Languages)->Arg(100)->Arg(1000)->Apply(ThreeSamples);

void BM_RemoveByNameEachImage10Languages(benchmark::State& state) {
  RemoveEveryImage(state, Removal::kOneByOne);
}
BENCHMARK(BM_RemoveByNameEachImage10Languages)->Arg(100)->Apply(ThreeSamples);

void BM_RemoveByNameEachImageInABatch10Languages(benchmark::State& state) {
  RemoveEveryImage(state, Removal::kOneByOneInABatch);
}
BENCHMARK(BM_RemoveByNameEachImageInABatch10Languages)
    ->Arg(100)
    ->Arg(1000)
    ->Apply(ThreeSamples);

constexpr size_t kImports = 1000;

// kImports pictures imported into the catalogue, each followed by Save as a
// host that keeps the catalogue true to the disk does; inside a batch when
// asked, which then saves once.
void ImportAndSave(benchmark::State& state, bool inABatch) {
  const std::vector<std::u16string> names = PictureNames(kImports);
  for (auto _ : state) {
    state.PauseTiming();
    auto [project, source, app, images] = StartPictureImports();
    state.ResumeTiming();
    std::unique_ptr<CrvResourceBatch> batch;
    if (inABatch) batch = std::make_unique<CrvResourceBatch>(app);
    int32_t result = 0;
    for (const std::u16string& name : names) {
      NrvResource::IrvImageFile* record = nullptr;
      result = images->ImportImage(name, source, name + u".png", &record);
      if (result == 0) result = images->Save();
      if (result != 0) break;
    }
    if (batch != nullptr && result == 0) result = batch->Commit();
    state.PauseTiming();
    if (result != 0 || images->GetCount() != static_cast<int32_t>(kImports)) {
      state.SkipWithError("import failed");
    }
    app->Release();
    project.reset();
    state.ResumeTiming();
  }
  state.counters["per_import"] = benchmark::Counter(
      static_cast<double>(kImports),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Import1000EachSaved(benchmark::State& state) { ImportAndSave(state, false); }
BENCHMARK(BM_Import1000EachSaved)->Apply(ThreeSamples);

// A figure of the suite: repeated and interleaved like its reference.
void BM_Import1000InABatch(benchmark::State& state) { ImportAndSave(state, true); }
BENCHMARK(BM_Import1000InABatch)->Apply(OnePerSample);

constexpr size_t kTexts = 10000;
constexpr size_t kTextRemovals = 100;

// A project of kTexts texts, each translated in kLanguages languages.
std::unique_ptr<Project> MakeTranslatedTexts(const std::vector<TextPair>& texts) {
  auto project = std::make_unique<Project>();
  CrvResourceApplication* app = project->Open();
  NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
  for (size_t id = 1; id <= kLanguages; ++id) {
    NrvResource::IrvLanguage* language = nullptr;
    languages->AddLanguage(u"Language " + Utf16(std::to_string(id)),
                           static_cast<int32_t>(id), &language);
  }
  bool saved = languages->Save() == 0;
  NrvResource::IrvStringManager* strings = app->GetStringManager();
  for (const TextPair& text : texts) {
    CrvStringItem* item = nullptr;
    strings->AddString(text.source, 0, &item);
  }
  saved = saved && strings->Save() == 0;
  for (int32_t i = 0; i < languages->GetCount(); ++i) {
    NrvResource::IrvStringDictionary* dictionary =
        app->GetStringDictionary(languages->GetAt(i));
    for (const TextPair& text : texts) {
      NrvResource::CrvStringTranslateItem* item = nullptr;
      dictionary->SetTranslation(text.source, text.translation, &item);
    }
    saved = saved && dictionary->Save() == 0;
  }
  const int32_t count = languages->GetCount();
  app->Release();
  if (!saved)
    throw std::runtime_error("cannot save the texts of " + std::to_string(count));
  return project;
}

// Removes kTextRemovals texts, spread over the table, one RemoveString after
// another; inside one batch when asked.
void RemoveTexts(benchmark::State& state, bool inABatch) {
  const std::vector<TextPair> texts = MakeTexts(kTexts);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Project> project = MakeTranslatedTexts(texts);
    CrvResourceApplication* app = project->Open();
    NrvResource::IrvStringManager* strings = app->GetStringManager();
    NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
    for (int32_t i = 0; i < languages->GetCount(); ++i) {
      app->GetStringDictionary(languages->GetAt(i));
    }
    state.ResumeTiming();
    std::unique_ptr<CrvResourceBatch> batch;
    if (inABatch) batch = std::make_unique<CrvResourceBatch>(app);
    int32_t result = 0;
    for (size_t i = 0; i < kTextRemovals && result == 0; ++i) {
      result = strings->RemoveString(texts[i * (kTexts / kTextRemovals)].source);
    }
    if (batch != nullptr && result == 0) result = batch->Commit();
    state.PauseTiming();
    if (result != 0 ||
        strings->GetCount() != static_cast<int32_t>(kTexts - kTextRemovals)) {
      state.SkipWithError("RemoveString failed");
    }
    app->Release();
    project.reset();
    state.ResumeTiming();
  }
  state.counters["per_text"] = benchmark::Counter(
      static_cast<double>(kTextRemovals),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RemoveString100Of10000In10Languages(benchmark::State& state) {
  RemoveTexts(state, false);
}
BENCHMARK(BM_RemoveString100Of10000In10Languages)->Apply(ThreeSamples);

void BM_RemoveString100Of10000In10LanguagesInABatch(benchmark::State& state) {
  RemoveTexts(state, true);
}
BENCHMARK(BM_RemoveString100Of10000In10LanguagesInABatch)->Apply(ThreeSamples);

}  // namespace
}  // namespace rvbench
