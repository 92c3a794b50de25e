// Texts: loading and saving a 100,000-item
// StringDictionary.rvp against the in-memory build and the raw write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RawWrite.h"
#include "bench/TextProject.h"
#include "strings/CrvStringDictionary.h"
#include "strings/TranslationTable.h"

namespace rvbench {
namespace {

constexpr size_t kTextCount = 100000;
constexpr int32_t kLanguageId = 2;

using Item = NrvResource::CrvStringTranslateItem;

// The project of 100,000 texts in its string table, every one translated in
// the dictionary of language 2, both saved.
class StringData {
 public:
  static StringData& Get() {
    static StringData data;
    return data;
  }

  const std::vector<TextPair>& Texts() const { return m_project.Texts(); }
  Project& GetProject() { return m_project.GetProject(); }
  std::string DictionaryPath() const { return m_project.DictionaryPath(); }

 private:
  StringData() : m_project(TextProject::Get(kTextCount)) {}

  TextProject& m_project;
};

// An application on the data project with German as the current language
// and its dictionary loaded.
struct OpenDictionary {
  OpenDictionary() : app(StringData::Get().GetProject().Open()) {
    language = app->GetLanguageManager()->FindLanguage(kLanguageId);
    app->SetCurrentLanguage(language);
    dictionary = app->GetStringDictionary(language);
  }
  ~OpenDictionary() { app->Release(); }
  OpenDictionary(const OpenDictionary&) = delete;
  OpenDictionary& operator=(const OpenDictionary&) = delete;

  CrvResourceApplication* app;
  NrvResource::IrvLanguage* language;
  NrvResource::IrvStringDictionary* dictionary;
};

// ---- 3: loading StringDictionary.rvp -------------------------------------------

void BM_LoadStringDictionary(benchmark::State& state) {
  OpenDictionary open;
  for (auto _ : state) {
    if (open.dictionary->Load() != 0) {
      state.SkipWithError("Load failed");
      return;
    }
  }
  std::vector<Item*> items;
  open.dictionary->GetItems(items);
  if (items.size() != kTextCount) state.SkipWithError("the dictionary lost items");
}
BENCHMARK(BM_LoadStringDictionary)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// The container the dictionary keeps, filled from pairs already in memory
// in key order the way a load fills it (keep the two in step): room for as
// many code units as the file has bytes, one append per item, the end of
// the load.
void BM_BuildStringDictionaryInMemory(benchmark::State& state) {
  const std::vector<TextPair>& texts = StringData::Get().Texts();
  const uint64_t fileBytes = FileSize(StringData::Get().DictionaryPath());
  NrvResource::internal::TranslationTable table;
  for (auto _ : state) {
    table.Clear();
    table.Reserve(fileBytes / 2, texts.size());
    for (const TextPair& text : texts) table.Append(text.source, text.translation);
    table.FinishLoad();
    benchmark::DoNotOptimize(table);
  }
  if (table.Size() != kTextCount) state.SkipWithError("wrong item count");
}
BENCHMARK(BM_BuildStringDictionaryInMemory)->Unit(benchmark::kMillisecond)->Apply(Repeat);

// The dictionary's own decoding of the file's bytes, already in memory:
// what loading costs without the file.
void BM_ParseStringDictionaryFromMemory(benchmark::State& state) {
  OpenDictionary open;
  std::ifstream in(StringData::Get().DictionaryPath(), std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  auto* dictionary = static_cast<CrvStringDictionary*>(open.dictionary);
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<NrvCore::CrvMemoryDevice>(bytes);
    state.ResumeTiming();
    dictionary->Clear();
    NrvCore::CrvArchive archive(*device, NrvCore::CrvArchive::Mode::kLoad);
    dictionary->Serialize(archive);
  }
}
BENCHMARK(BM_ParseStringDictionaryFromMemory)
    ->Unit(benchmark::kMillisecond)
    ->Apply(Repeat);

// ---- 4: saving StringDictionary.rvp --------------------------------------------

void BM_SaveStringDictionary(benchmark::State& state) {
  OpenDictionary open;
  for (auto _ : state) {
    if (open.dictionary->Save() != 0) {
      state.SkipWithError("Save failed");
      return;
    }
  }
  state.counters["bytes"] =
      static_cast<double>(FileSize(StringData::Get().DictionaryPath()));
}
BENCHMARK(BM_SaveStringDictionary)->Unit(benchmark::kMillisecond)->Apply(Repeat);

void RawSaveOfDictionarySize(benchmark::State& state, bool syncFolder) {
  StringData& data = StringData::Get();
  const std::string folder =
      data.GetProject().Join("Language/" + std::to_string(kLanguageId));
  RawWrite raw(folder, FileSize(data.DictionaryPath()));
  for (auto _ : state) {
    if (!raw.Run(syncFolder)) {
      state.SkipWithError("raw write failed");
      return;
    }
  }
  state.counters["bytes"] = static_cast<double>(raw.Size());
}

void BM_RawSaveStringDictionarySize(benchmark::State& state) {
  RawSaveOfDictionarySize(state, false);
}
BENCHMARK(BM_RawSaveStringDictionarySize)->Unit(benchmark::kMillisecond)->Apply(Repeat);

void BM_RawSaveStringDictionarySizeSyncFolder(benchmark::State& state) {
  RawSaveOfDictionarySize(state, true);
}
BENCHMARK(BM_RawSaveStringDictionarySizeSyncFolder)
    ->Unit(benchmark::kMillisecond)
    ->Apply(Repeat);

}  // namespace
}  // namespace rvbench
