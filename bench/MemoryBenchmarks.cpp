// Memory held per item beyond the text, state by state, at 100k items (and
// 1M outside quick mode).
//
// The string dictionary and the string table, in three states: loaded and asked once;
// then every item listed (GetItems, GetAt); then every translation set anew
// (SetTranslation for each text, a new translation of the same length). The string table
// has no translations of its own: its third state is the table after the same
// SetTranslation calls, counted alone against its own text. The dictionary those calls
// change is loaded and listed before the count starts, so that none of its bytes are
// taken for the table's; BM_DictionaryMemory counts the dictionary. The image and
// the file catalogue, in two states: loaded and asked once (FindByName); then every
// record listed (GetAt for each, and GetAll). Their text is every name and file name
// held. Bytes are the heap's real footprint (HeapCounter) still held after each state.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <map>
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

// The figures of one run, "<state>_beyond_text" per item; reported with the
// text per item they are set against.
using Figures = std::map<std::string, double>;

void Report(benchmark::State& state, double textPerItem, const Figures& figures) {
  state.counters["text_per_item"] = textPerItem;
  for (const auto& [name, value] : figures) state.counters[name] = value;
}

// An application on the text project, its current language the one the
// dictionary translates into.
CrvResourceApplication* OpenTexts(TextProject& texts,
                                  NrvResource::IrvLanguage** language) {
  CrvResourceApplication* app = texts.GetProject().Open();
  *language = app->GetLanguageManager()->FindLanguage(TextProject::kLanguageId);
  app->SetCurrentLanguage(*language);
  return app;
}

// Every translation set anew, to a value of the same size.
void RetranslateAll(TextProject& texts, NrvResource::IrvStringDictionary* dictionary) {
  for (const TextPair& pair : texts.Texts()) {
    NrvResource::CrvStringTranslateItem* item = nullptr;
    dictionary->SetTranslation(pair.source, Retranslated(pair.translation), &item);
  }
}

void BM_DictionaryMemory(benchmark::State& state) {
  TextProject& texts = TextProject::Get(static_cast<size_t>(state.range(0)));
  const double text = texts.PairBytes() / static_cast<double>(texts.Count());
  Figures figures;
  for (auto _ : state) {
    NrvResource::IrvLanguage* language = nullptr;
    CrvResourceApplication* app = OpenTexts(texts, &language);
    benchmark::DoNotOptimize(app->GetStringManager());  // not counted
    malloc_trim(0);
    {
      HeldMemory held(texts.Count());
      NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(language);
      std::u16string shown = app->TranslateString(texts.Texts()[0].source);
      benchmark::DoNotOptimize(shown);
      shown.clear();
      shown.shrink_to_fit();
      figures["loaded_beyond_text"] = held.HeldPerItem() - text;
      std::vector<NrvResource::CrvStringTranslateItem*> all;
      dictionary->GetItems(all);
      std::vector<NrvResource::CrvStringTranslateItem*>().swap(all);
      figures["listed_beyond_text"] = held.HeldPerItem() - text;
      RetranslateAll(texts, dictionary);
      figures["translated_beyond_text"] = held.HeldPerItem() - text;
      figures["peak_beyond_text"] = held.PeakPerItem() - text;
    }
    app->Release();
  }
  Report(state, text, figures);
}

void BM_StringTableMemory(benchmark::State& state) {
  TextProject& texts = TextProject::Get(static_cast<size_t>(state.range(0)));
  const double items = static_cast<double>(texts.Count());
  const double text = texts.SourceBytes() / items;
  Figures figures;
  for (auto _ : state) {
    NrvResource::IrvLanguage* language = nullptr;
    CrvResourceApplication* app = OpenTexts(texts, &language);
    // Listed, its items are made: setting a translation of the same size
    // then allocates nothing in the dictionary.
    NrvResource::IrvStringDictionary* dictionary = app->GetStringDictionary(language);
    {
      std::vector<NrvResource::CrvStringTranslateItem*> all;
      dictionary->GetItems(all);
    }
    malloc_trim(0);
    {
      HeldMemory held(texts.Count());
      NrvResource::IrvStringManager* table = app->GetStringManager();
      benchmark::DoNotOptimize(table->FindString(texts.Texts()[0].source));
      figures["loaded_beyond_text"] = held.HeldPerItem() - text;
      const int32_t count = table->GetCount();
      for (int32_t i = 0; i < count; ++i) benchmark::DoNotOptimize(table->GetAt(i));
      figures["listed_beyond_text"] = held.HeldPerItem() - text;
      RetranslateAll(texts, dictionary);
      figures["translated_beyond_text"] = held.HeldPerItem() - text;
      figures["peak_beyond_text"] = held.PeakPerItem() - text;
    }
    app->Release();
  }
  Report(state, text, figures);
}

// Two bytes a code unit of every name and of every file name (the name and
// a four-unit extension).
double NameAndFileBytes(const std::vector<std::u16string>& names) {
  double units = 0;
  for (const std::u16string& name : names)
    units += static_cast<double>(2 * name.size() + 4);
  return 2 * units;
}

// Opens the catalogue that open gives on a project written by write, and
// counts what it holds loaded and after listing (GetAt for each record, then
// listAll, which gives the number of records it listed).
template <class Write, class Open, class ListAll>
void MeasureRecordCatalogue(benchmark::State& state, Write write, Open open,
                            ListAll listAll) {
  const std::vector<std::u16string> names =
      MakeNames(static_cast<size_t>(state.range(0)));
  const double items = static_cast<double>(names.size());
  const double text = NameAndFileBytes(names) / items;
  Project project;
  std::filesystem::create_directories(project.Join("Resources"));
  write(project, names);
  Figures figures;
  for (auto _ : state) {
    CrvResourceApplication* app = project.Open();
    malloc_trim(0);
    {
      HeldMemory held(names.size());
      auto* catalogue = open(app);
      benchmark::DoNotOptimize(catalogue->FindByName(names.back()));
      figures["loaded_beyond_text"] = held.HeldPerItem() - text;
      const int32_t count = catalogue->GetCount();
      for (int32_t i = 0; i < count; ++i) benchmark::DoNotOptimize(catalogue->GetAt(i));
      if (listAll(catalogue) != names.size())
        state.SkipWithError("the catalogue lost records");
      figures["listed_beyond_text"] = held.HeldPerItem() - text;
      figures["peak_beyond_text"] = held.PeakPerItem() - text;
    }
    app->Release();
  }
  Report(state, text, figures);
}

void BM_ImageCatalogueMemory(benchmark::State& state) {
  MeasureRecordCatalogue(
      state,
      [](Project& project, const std::vector<std::u16string>& names) {
        WriteImageCatalogue(Utf16(project.Join("Resources/Images.rvp")), names);
      },
      [](CrvResourceApplication* app) { return app->GetImageFileManager(); },
      [](NrvResource::IrvImageFileManager* images) {
        std::vector<NrvResource::IrvImageFile*> all;
        images->GetAll(all);
        return all.size();
      });
}

void BM_FileCatalogueMemory(benchmark::State& state) {
  MeasureRecordCatalogue(
      state,
      [](Project& project, const std::vector<std::u16string>& names) {
        WriteFileCatalogue(Utf16(project.Join("Resources/Files.rvp")), names);
      },
      [](CrvResourceApplication* app) { return app->GetResourceFileManager(); },
      [](NrvResource::IrvResourceFileManager* files) {
        std::vector<NrvResource::IrvResourceFile*> all;
        files->GetByType(RES_FILE_ALL, all);
        return all.size();
      });
}

void Memory(benchmark::internal::Benchmark* b) {
  for (int64_t size : Sizes(100000)) b->Arg(size);
  b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_DictionaryMemory)->Apply(Memory);
BENCHMARK(BM_StringTableMemory)->Apply(Memory);
BENCHMARK(BM_ImageCatalogueMemory)->Apply(Memory);
BENCHMARK(BM_FileCatalogueMemory)->Apply(Memory);

}  // namespace
}  // namespace rvbench
