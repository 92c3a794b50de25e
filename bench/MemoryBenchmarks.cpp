// Memory held per item beyond the text, in three states, for the string
// dictionary and the string table of a 100k-text project (and 1M outside
// quick mode): loaded and asked once; then every item listed (GetItems,
// GetAt); then every translation set anew (SetTranslation for each text, a
// new translation of the same length). The string table has no translations
// of its own: its third state is the table with its dictionary after the
// same SetTranslation calls, counted together against the text of both.
// Bytes are the heap's real footprint (HeapCounter) still held after each
// state.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TextProject.h"

namespace rvbench {
namespace {

// The translation of text with its first letter changed: a new value of the
// same size.
std::u16string Retranslated(const std::u16string& translation) {
  std::u16string changed = translation;
  changed[0] = changed[0] == u'X' ? u'Y' : u'X';
  return changed;
}

void BM_DictionaryMemory(benchmark::State& state) {
  TextProject& texts = TextProject::Get(static_cast<size_t>(state.range(0)));
  const double items = static_cast<double>(texts.Count());
  const double text = texts.PairBytes() / items;
  double loaded = 0;
  double listed = 0;
  double translated = 0;
  double peak = 0;
  for (auto _ : state) {
    CrvResourceApplication* app = texts.GetProject().Open();
    NrvResource::IrvLanguage* language =
        app->GetLanguageManager()->FindLanguage(TextProject::kLanguageId);
    app->SetCurrentLanguage(language);
    NrvResource::IrvStringManager* table = app->GetStringManager();  // not counted
    benchmark::DoNotOptimize(table);
    malloc_trim(0);
    {
      HeldMemory held(texts.Count());
      NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(language);
      std::u16string shown = app->TranslateString(texts.Texts()[0].source);
      benchmark::DoNotOptimize(shown);
      shown.clear();
      shown.shrink_to_fit();
      loaded = held.HeldPerItem();
      std::vector<NrvResource::CrvStringTranslateItem*> all;
      dictionary->GetItems(all);
      std::vector<NrvResource::CrvStringTranslateItem*>().swap(all);
      listed = held.HeldPerItem();
      for (const TextPair& pair : texts.Texts()) {
        NrvResource::CrvStringTranslateItem* item = nullptr;
        dictionary->SetTranslation(pair.source, Retranslated(pair.translation), &item);
      }
      translated = held.HeldPerItem();
      peak = held.PeakPerItem();
    }
    app->Release();
  }
  state.counters["text_per_item"] = text;
  state.counters["loaded_beyond_text"] = loaded - text;
  state.counters["listed_beyond_text"] = listed - text;
  state.counters["translated_beyond_text"] = translated - text;
  state.counters["peak_beyond_text"] = peak - text;
}

void BM_StringTableMemory(benchmark::State& state) {
  TextProject& texts = TextProject::Get(static_cast<size_t>(state.range(0)));
  const double items = static_cast<double>(texts.Count());
  const double text = texts.SourceBytes() / items;
  const double bothText = (texts.SourceBytes() + texts.PairBytes()) / items;
  double loaded = 0;
  double listed = 0;
  double translated = 0;
  double peak = 0;
  for (auto _ : state) {
    CrvResourceApplication* app = texts.GetProject().Open();
    NrvResource::IrvLanguage* language =
        app->GetLanguageManager()->FindLanguage(TextProject::kLanguageId);
    app->SetCurrentLanguage(language);
    malloc_trim(0);
    {
      HeldMemory held(texts.Count());
      NrvResource::IrvStringManager* table = app->GetStringManager();
      benchmark::DoNotOptimize(table->FindString(texts.Texts()[0].source));
      loaded = held.HeldPerItem();
      const int32_t count = table->GetCount();
      for (int32_t i = 0; i < count; ++i) benchmark::DoNotOptimize(table->GetAt(i));
      listed = held.HeldPerItem();
      NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(language);
      for (const TextPair& pair : texts.Texts()) {
        NrvResource::CrvStringTranslateItem* item = nullptr;
        dictionary->SetTranslation(pair.source, Retranslated(pair.translation), &item);
      }
      translated = held.HeldPerItem();
      peak = held.PeakPerItem();
    }
    app->Release();
  }
  state.counters["text_per_item"] = text;
  state.counters["loaded_beyond_text"] = loaded - text;
  state.counters["listed_beyond_text"] = listed - text;
  state.counters["translated_beyond_text"] = translated - bothText;
  state.counters["peak_beyond_text"] = peak - bothText;
}

void Memory(benchmark::internal::Benchmark* b) {
  for (int64_t size : Sizes(100000)) b->Arg(size);
  b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DictionaryMemory)->Apply(Memory);
BENCHMARK(BM_StringTableMemory)->Apply(Memory);

}  // namespace
}  // namespace rvbench
