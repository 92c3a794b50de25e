// Texts: loading and saving a 100,000-item
// StringDictionary.rvp against the in-memory build and the raw write, and the
// memory a loaded dictionary holds per item.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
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

// ---- 7: memory of a loaded dictionary ------------------------------------------

// The heap a dictionary takes: its load, and its load followed by the first
// translation (a container may build a lookup index only when first asked).
// The result counts the peak of the second, since a dictionary is loaded to
// be used.
void BM_StringDictionaryMemory(benchmark::State& state) {
  StringData& data = StringData::Get();
  double textBytes = 0;
  for (const TextPair& text : data.Texts()) {
    textBytes += 2.0 * static_cast<double>(text.source.size() + text.translation.size());
  }
  int64_t loadPeak = 0;
  int64_t peak = 0;
  int64_t resident = 0;
  int64_t arena = 0;
  for (auto _ : state) {
    CrvResourceApplication* app = data.GetProject().Open();
    NrvResource::IrvLanguage* language =
        app->GetLanguageManager()->FindLanguage(kLanguageId);
    app->SetCurrentLanguage(language);
    malloc_trim(0);
    const struct mallinfo2 before = mallinfo2();
    HeapCounter::Start();
    NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(language);
    loadPeak = HeapCounter::Peak();
    std::u16string shown = app->TranslateString(data.Texts()[0].source);
    HeapCounter::Stop();
    const struct mallinfo2 after = mallinfo2();
    benchmark::DoNotOptimize(dictionary);
    benchmark::DoNotOptimize(shown);
    peak = HeapCounter::Peak();
    resident = HeapCounter::Current();
    arena = static_cast<int64_t>(after.uordblks + after.hblkhd) -
            static_cast<int64_t>(before.uordblks + before.hblkhd);
    app->Release();
  }
  const double items = static_cast<double>(kTextCount);
  state.counters["text_bytes_per_item"] = textBytes / items;
  state.counters["load_peak_bytes_per_item"] = static_cast<double>(loadPeak) / items;
  state.counters["peak_bytes_per_item"] = static_cast<double>(peak) / items;
  state.counters["resident_bytes_per_item"] = static_cast<double>(resident) / items;
  state.counters["mallinfo_bytes_per_item"] = static_cast<double>(arena) / items;
  state.counters["load_peak_beyond_text_per_item"] =
      (static_cast<double>(loadPeak) - textBytes) / items;
  state.counters["peak_beyond_text_per_item"] =
      (static_cast<double>(peak) - textBytes) / items;
}
BENCHMARK(BM_StringDictionaryMemory)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace rvbench

namespace rvbench {
namespace {

// ---- 7: memory of the dictionary and the string table, state by state --------

// The heap held beyond the texts themselves (two bytes per code unit of
// every text), per item, in each state a host brings a catalogue to: just
// loaded and asked once, every item listed, every translation set anew.
// What the host keeps of its own (the listing's vector) is reserved before
// counting starts.
void BM_StringDictionaryMemoryStates(benchmark::State& state) {
  StringData& data = StringData::Get();
  double textBytes = 0;
  for (const TextPair& text : data.Texts()) {
    textBytes += 2.0 * static_cast<double>(text.source.size() + text.translation.size());
  }
  // The new translations are one unit longer, so that none fits in place.
  std::vector<std::u16string> changed;
  changed.reserve(kTextCount);
  for (const TextPair& text : data.Texts()) changed.push_back(text.translation + u"!");
  double changedBytes = textBytes + 2.0 * static_cast<double>(kTextCount);
  int64_t loaded = 0;
  int64_t listed = 0;
  int64_t translated = 0;
  for (auto _ : state) {
    CrvResourceApplication* app = data.GetProject().Open();
    NrvResource::IrvLanguage* language =
        app->GetLanguageManager()->FindLanguage(kLanguageId);
    app->SetCurrentLanguage(language);
    // The string table is the table's own figure, not the dictionary's.
    app->GetStringManager();
    std::vector<Item*> items;
    items.reserve(kTextCount);
    malloc_trim(0);
    HeapCounter::Start();
    NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(language);
    std::u16string shown = app->TranslateString(data.Texts()[0].source);
    loaded = HeapCounter::Current() - static_cast<int64_t>(2 * shown.capacity() + 2);
    dictionary->GetItems(items);
    listed = HeapCounter::Current() - static_cast<int64_t>(2 * shown.capacity() + 2);
    for (size_t i = 0; i < kTextCount; ++i) {
      Item* item = nullptr;
      if (dictionary->SetTranslation(data.Texts()[i].source, changed[i], &item) != 0) {
        state.SkipWithError("SetTranslation failed");
        break;
      }
    }
    translated = HeapCounter::Current() - static_cast<int64_t>(2 * shown.capacity() + 2);
    HeapCounter::Stop();
    benchmark::DoNotOptimize(shown);
    if (items.size() != kTextCount) state.SkipWithError("GetItems lost items");
    app->Release();
  }
  const double count = static_cast<double>(kTextCount);
  state.counters["text_bytes_per_item"] = textBytes / count;
  state.counters["loaded_beyond_text_per_item"] =
      (static_cast<double>(loaded) - textBytes) / count;
  state.counters["listed_beyond_text_per_item"] =
      (static_cast<double>(listed) - textBytes) / count;
  state.counters["translated_beyond_text_per_item"] =
      (static_cast<double>(translated) - changedBytes) / count;
}
BENCHMARK(BM_StringDictionaryMemoryStates)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The string table likewise: loaded, every entry listed (GetStrings), and
// every text added once more (counting a use of each).
void BM_StringTableMemoryStates(benchmark::State& state) {
  StringData& data = StringData::Get();
  double textBytes = 0;
  for (const TextPair& text : data.Texts()) {
    textBytes += 2.0 * static_cast<double>(text.source.size());
  }
  int64_t loaded = 0;
  int64_t listed = 0;
  int64_t counted = 0;
  for (auto _ : state) {
    CrvResourceApplication* app = data.GetProject().Open();
    std::vector<CrvStringItem*> entries;
    entries.reserve(kTextCount);
    malloc_trim(0);
    HeapCounter::Start();
    NrvResource::IrvStringManager* table = app->GetStringManager();
    CrvStringItem* first = table->FindString(data.Texts()[0].source);
    loaded = HeapCounter::Current();
    table->GetStrings(entries);
    listed = HeapCounter::Current();
    for (const TextPair& text : data.Texts()) {
      CrvStringItem* entry = nullptr;
      table->AddString(text.source, 0, &entry);
    }
    counted = HeapCounter::Current();
    HeapCounter::Stop();
    if (first == nullptr || entries.size() != kTextCount)
      state.SkipWithError("the table lost entries");
    app->Release();
  }
  const double count = static_cast<double>(kTextCount);
  state.counters["text_bytes_per_item"] = textBytes / count;
  state.counters["loaded_beyond_text_per_item"] =
      (static_cast<double>(loaded) - textBytes) / count;
  state.counters["listed_beyond_text_per_item"] =
      (static_cast<double>(listed) - textBytes) / count;
  state.counters["counted_beyond_text_per_item"] =
      (static_cast<double>(counted) - textBytes) / count;
}
BENCHMARK(BM_StringTableMemoryStates)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace rvbench
