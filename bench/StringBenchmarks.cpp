// Texts: translation lookup against glibc's dgettext on a .mo file made by
// msgfmt from the same texts, loading and saving a 100,000-item
// StringDictionary.rvp against the in-memory build and the raw write, and the
// memory a loaded dictionary holds per item.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libintl.h>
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
#include "strings/CrvStringDictionary.h"
#include "strings/TranslationTable.h"

namespace rvbench {
namespace {

constexpr size_t kTextCount = 100000;
constexpr int32_t kLanguageId = 2;
constexpr const char* kDomain = "rvbench";

using Item = NrvResource::CrvStringTranslateItem;

// A project holding 100,000 texts in its string table and their German
// translations in the dictionary of language 2, both saved; and the same
// pairs in a gettext catalogue.
class StringData {
 public:
  static StringData& Get() {
    static StringData data;
    return data;
  }

  const std::vector<TextPair>& Texts() const { return m_texts; }
  // Every source once, in random order, laid out one after another as a
  // caller's own list of texts would be: the lookups, not the fetching of
  // their arguments, are what the figures compare.
  const std::vector<std::u16string>& Lookups() const { return m_lookups; }
  const std::vector<std::string>& LookupsUtf8() const { return m_lookupsUtf8; }
  Project& GetProject() { return m_project; }
  std::string DictionaryPath() const {
    return m_project.Join("Language/" + std::to_string(kLanguageId) +
                          "/StringDictionary.rvp");
  }
  const std::string& GettextError() const { return m_gettextError; }

 private:
  StringData() : m_texts(MakeTexts(kTextCount)) {
    for (size_t i : RandomOrder(kTextCount, 1)) {
      m_lookups.push_back(m_texts[i].source);
      m_lookupsUtf8.push_back(m_texts[i].sourceUtf8);
    }
    BuildProject();
    BuildGettextCatalogue();
  }

  void BuildProject() {
    CrvResourceApplication* app = m_project.Open();
    NrvResource::IrvLanguage* german = nullptr;
    if (app->GetLanguageManager()->AddLanguage(u"Deutsch", kLanguageId, &german) != 0 ||
        app->GetLanguageManager()->Save() != 0) {
      throw std::runtime_error("cannot add the language");
    }
    NrvResource::IrvStringManager* table = app->GetStringManager();
    for (const TextPair& text : m_texts) {
      CrvStringItem* item = nullptr;
      if (table->AddString(text.source, 0, &item) != 0)
        throw std::runtime_error("AddString");
    }
    if (table->Save() != 0) throw std::runtime_error("cannot save the string table");
    NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(german);
    for (const TextPair& text : m_texts) {
      Item* item = nullptr;
      if (dictionary->SetTranslation(text.source, text.translation, &item) != 0) {
        throw std::runtime_error("SetTranslation");
      }
    }
    if (dictionary->Save() != 0) throw std::runtime_error("cannot save the dictionary");
    app->Release();
  }

  static std::string PoQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "\"";
  }

  // de/LC_MESSAGES/rvbench.mo under a folder of its own, bound to the domain.
  void BuildGettextCatalogue() {
    const std::string folder = m_gettext.Join("de/LC_MESSAGES");
    std::filesystem::create_directories(folder);
    const std::string po = m_gettext.Join("rvbench.po");
    {
      std::ofstream out(po);
      out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
      for (const TextPair& text : m_texts) {
        out << "msgid " << PoQuoted(text.sourceUtf8) << "\nmsgstr "
            << PoQuoted(text.translationUtf8) << "\n\n";
      }
    }
    if (RunProgram({"msgfmt", "-o", folder + "/rvbench.mo", po}) != 0) {
      m_gettextError = "msgfmt failed (Debian package gettext)";
      return;
    }
    setenv("LANGUAGE", "de", 1);
    bindtextdomain(kDomain, m_gettext.Path().c_str());
    // The lookups must really translate, or the figure would time a miss.
    for (size_t i : {size_t{0}, kTextCount / 2, kTextCount - 1}) {
      if (m_texts[i].translationUtf8 !=
          dgettext(kDomain, m_texts[i].sourceUtf8.c_str())) {
        m_gettextError = "dgettext does not return the translation";
        return;
      }
    }
  }

  std::vector<TextPair> m_texts;
  std::vector<std::u16string> m_lookups;
  std::vector<std::string> m_lookupsUtf8;
  Project m_project;
  TempDir m_gettext;
  std::string m_gettextError;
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

// ---- 1: translation lookup ---------------------------------------------------

void BM_TranslateString(benchmark::State& state) {
  StringData& data = StringData::Get();
  OpenDictionary open;
  const std::vector<TextPair>& texts = data.Texts();
  for (size_t i : {size_t{0}, kTextCount - 1}) {
    if (open.app->TranslateString(texts[i].source) != texts[i].translation) {
      state.SkipWithError("TranslateString does not return the translation");
      return;
    }
  }
  const std::vector<std::u16string>& lookups = data.Lookups();
  size_t next = 0;
  for (auto _ : state) {
    std::u16string shown = open.app->TranslateString(lookups[next]);
    benchmark::DoNotOptimize(shown);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranslateString)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_Gettext(benchmark::State& state) {
  StringData& data = StringData::Get();
  if (!data.GettextError().empty()) {
    state.SkipWithError(data.GettextError().c_str());
    return;
  }
  const std::vector<std::string>& lookups = data.LookupsUtf8();
  size_t next = 0;
  for (auto _ : state) {
    const char* shown = dgettext(kDomain, lookups[next].c_str());
    benchmark::DoNotOptimize(shown);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Gettext)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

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
BENCHMARK(BM_LoadStringDictionary)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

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
BENCHMARK(BM_BuildStringDictionaryInMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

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
    ->UseRealTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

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
BENCHMARK(BM_SaveStringDictionary)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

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
BENCHMARK(BM_RawSaveStringDictionarySize)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

void BM_RawSaveStringDictionarySizeSyncFolder(benchmark::State& state) {
  RawSaveOfDictionarySize(state, true);
}
BENCHMARK(BM_RawSaveStringDictionarySizeSyncFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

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
