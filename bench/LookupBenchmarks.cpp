// Image and resource file lookup through the current language: n records
// in each catalogue (50,000 unless a figure asks for more), translations for
// every second one in the current language's dictionaries, names asked in
// random order. The two-map reference is in LookupReferences.cpp.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace rvbench {
namespace {

constexpr size_t kRecordCount = 50000;
constexpr int32_t kLanguageId = 2;

// A lookup figure at every size; lookups are cheap, 0.1 s a repetition
// holds hundreds of thousands.
void ScaledLookup(benchmark::internal::Benchmark* b) { Scaled(b)->MinTime(0.1); }

class LookupData {
 public:
  static LookupData& Get(size_t count = kRecordCount) {
    static std::map<size_t, std::unique_ptr<LookupData>> all;
    std::unique_ptr<LookupData>& data = all[count];
    if (data == nullptr) data.reset(new LookupData(count));
    return *data;
  }

  size_t Count() const { return m_names.size(); }

  const std::vector<std::u16string>& Names() const { return m_names; }
  // Every name once, in random order, one after another in memory.
  const std::vector<std::u16string>& Lookups() const { return m_lookups; }
  Project& GetProject() { return m_project; }

 private:
  explicit LookupData(size_t count) : m_names(MakeNames(count)) {
    for (size_t i : RandomOrder(count, 2)) m_lookups.push_back(m_names[i]);
    CrvResourceApplication* app = m_project.Open();
    NrvResource::IrvLanguage* german = nullptr;
    if (app->GetLanguageManager()->AddLanguage(u"Deutsch", kLanguageId, &german) != 0 ||
        app->GetLanguageManager()->Save() != 0) {
      throw std::runtime_error("cannot add the language");
    }
    app->Release();
    std::filesystem::create_directories(m_project.Join("Resources"));
    const std::string language = "Language/" + std::to_string(kLanguageId) + "/";
    WriteImageCatalogue(Utf16(m_project.Join("Resources/Images.rvp")), m_names);
    WriteFileCatalogue(Utf16(m_project.Join("Resources/Files.rvp")), m_names);
    WriteImageDictionary(Utf16(m_project.Join(language + "Images.rvp")), u"Deutsch",
                         kLanguageId, m_names, 2);
    WriteFileDictionary(Utf16(m_project.Join(language + "Files.rvp")), u"Deutsch",
                        kLanguageId, m_names, 2);
  }

  std::vector<std::u16string> m_names;
  std::vector<std::u16string> m_lookups;
  Project m_project;
};

// An application on the lookup project with German as the current language.
struct OpenLookups {
  explicit OpenLookups(LookupData& data = LookupData::Get())
      : app(data.GetProject().Open()) {
    language = app->GetLanguageManager()->FindLanguage(kLanguageId);
    app->SetCurrentLanguage(language);
  }
  ~OpenLookups() { app->Release(); }
  OpenLookups(const OpenLookups&) = delete;
  OpenLookups& operator=(const OpenLookups&) = delete;

  CrvResourceApplication* app;
  NrvResource::IrvLanguage* language;
};

// Every name is found; the translated ones in the dictionary.
template <class Catalogue, class Dictionary, class Find>
const char* CheckLookups(const LookupData& data, Catalogue* catalogue,
                         Dictionary* dictionary, Find find) {
  const std::vector<std::u16string>& names = data.Names();
  const size_t count = data.Count();
  if (catalogue == nullptr || dictionary == nullptr) return "no catalogue";
  if (catalogue->GetCount() != static_cast<int32_t>(count) ||
      dictionary->GetCount() != static_cast<int32_t>(count / 2)) {
    return "the catalogue files did not load completely";
  }
  for (size_t i : {size_t{0}, size_t{1}, count - 2, count - 1}) {
    auto* found = find(names[i]);
    if (found == nullptr) return "a name is not found";
    // A dictionary record's manager pointer need not compare equal to the
    // dictionary's own interface pointer; its own lookup tells.
    const bool translated = dictionary->FindByName(names[i]) == found;
    if (translated != (i % 2 == 0)) return "a name is found in the wrong catalogue";
  }
  return nullptr;
}

// The application's find of one kind, over the lookups in turn, once the
// lookups are checked to find what they should: catalogue and dictionary
// give the two containers of that kind, find the application's lookup.
template <class Catalogue, class Dictionary, class Find>
void MeasureFind(benchmark::State& state, Catalogue catalogue, Dictionary dictionary,
                 Find find) {
  LookupData& data = LookupData::Get(static_cast<size_t>(state.range(0)));
  OpenLookups open(data);
  const std::vector<std::u16string>& lookups = data.Lookups();
  if (const char* error = CheckLookups(
          data, catalogue(open.app), dictionary(open.app, open.language),
          [&](const std::u16string& name) { return find(open.app, name); })) {
    state.SkipWithError(error);
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(open.app, lookups[next]));
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FindImageFile(benchmark::State& state) {
  MeasureFind(
      state, [](CrvResourceApplication* app) { return app->GetImageFileManager(); },
      [](CrvResourceApplication* app, NrvResource::IrvLanguage* language) {
        return app->GetImageFileDictionary(language);
      },
      [](CrvResourceApplication* app, const std::u16string& name) {
        return app->FindImageFile(name);
      });
}
BENCHMARK(BM_FindImageFile)->Apply(ScaledLookup);

void BM_FindResourceFile(benchmark::State& state) {
  MeasureFind(
      state, [](CrvResourceApplication* app) { return app->GetResourceFileManager(); },
      [](CrvResourceApplication* app, NrvResource::IrvLanguage* language) {
        return app->GetResourceFileDictionary(language);
      },
      [](CrvResourceApplication* app, const std::u16string& name) {
        return app->FindResourceFile(name);
      });
}
BENCHMARK(BM_FindResourceFile)->Apply(ScaledLookup);

// ---- Genius image lookup ---------------------------------------------------
// One genius of 1,000 or 50,000 images in the current language, names asked
// in random order: names it holds, names it does not hold, and a genius name
// that has no folder at all.

constexpr char16_t kGenius[] = u"Pump";

class GeniusLookupData {
 public:
  // The data of a genius of count images, made once per count.
  static GeniusLookupData& Get(size_t count) {
    static std::vector<std::unique_ptr<GeniusLookupData>> made;
    for (const auto& data : made) {
      if (data->Count() == count) return *data;
    }
    made.emplace_back(new GeniusLookupData(count));
    return *made.back();
  }

  size_t Count() const { return m_held.size(); }
  const std::vector<std::u16string>& Held() const { return m_held; }
  // Every held name once, in random order.
  const std::vector<std::u16string>& Hits() const { return m_hits; }
  // As many names that no record holds, in random order.
  const std::vector<std::u16string>& Misses() const { return m_misses; }
  Project& GetProject() { return m_project; }

 private:
  explicit GeniusLookupData(size_t count) {
    // Alternate names of one sorted run: a miss looks like a hit.
    const std::vector<std::u16string> names = MakeNames(2 * count);
    for (size_t i = 0; i < names.size(); ++i)
      (i % 2 == 0 ? m_held : m_misses).push_back(names[i]);
    for (size_t i : RandomOrder(count, 3)) m_hits.push_back(m_held[i]);
    std::vector<std::u16string> misses;
    for (size_t i : RandomOrder(count, 4)) misses.push_back(m_misses[i]);
    m_misses.swap(misses);

    CrvResourceApplication* app = m_project.Open();
    NrvResource::IrvLanguage* german = nullptr;
    if (app->GetLanguageManager()->AddLanguage(u"Deutsch", kLanguageId, &german) != 0 ||
        app->GetLanguageManager()->Save() != 0) {
      throw std::runtime_error("cannot add the language");
    }
    app->Release();
    const std::string folder =
        "Genius/" + Utf8(kGenius) + "/" + std::to_string(kLanguageId);
    std::filesystem::create_directories(m_project.Join(folder + "/Images"));
    // The Genius layout: marker, language record, count, records (no
    // catalogue marker before the count).
    const auto body = [&](NrvCore::CrvArchive& archive) {
      archive.WriteInt32(1);
      archive.WriteInt32(1);
      archive.WriteString(u"Deutsch");
      archive.WriteInt32(kLanguageId);
      archive.WriteInt32(static_cast<int32_t>(m_held.size()));
      for (const std::u16string& name : m_held) {
        archive.WriteInt32(1);
        archive.WriteString(name);
        archive.WriteString(name + u".png");
      }
    };
    if (NrvCore::CrvCatalogueFile::Save(Utf16(m_project.Join(folder + "/Images.rvp")),
                                        body) != 0) {
      throw std::runtime_error("cannot write the Genius dictionary");
    }
  }

  std::vector<std::u16string> m_held;
  std::vector<std::u16string> m_hits;
  std::vector<std::u16string> m_misses;
  Project m_project;
};

// Runs FindGeniusImageFile(genius, names[i]) over the names in turn; every
// answer must be a record or none, as found says.
void RunGeniusLookups(benchmark::State& state, const std::u16string& genius, bool found,
                      bool misses) {
  GeniusLookupData& data = GeniusLookupData::Get(static_cast<size_t>(state.range(0)));
  CrvResourceApplication* app = data.GetProject().Open();
  app->SetCurrentLanguage(app->GetLanguageManager()->FindLanguage(kLanguageId));
  const std::vector<std::u16string>& names = misses ? data.Misses() : data.Hits();
  // The first lookups open the dictionary; then the whole file must be in it.
  const char* error = nullptr;
  for (const std::u16string& name : {names.front(), names.back()}) {
    if ((app->FindGeniusImageFile(genius, name) != nullptr) != found) {
      error = found ? "a held name is not found" : "a name is found that is not held";
    }
  }
  NrvResource::IrvImageFileDictionary* dictionary =
      app->GetGeniusImageDictionary(kGenius, app->GetCurrentLanguage());
  if (dictionary == nullptr ||
      dictionary->GetCount() != static_cast<int32_t>(data.Count())) {
    error = "the Genius dictionary did not load completely";
  }
  if (error != nullptr) {
    state.SkipWithError(error);
    app->Release();
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    NrvResource::IrvImageFile* image = app->FindGeniusImageFile(genius, names[next]);
    benchmark::DoNotOptimize(image);
    if (++next == names.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  app->Release();
}

void BM_FindGeniusImageFileHit(benchmark::State& state) {
  RunGeniusLookups(state, kGenius, /*found=*/true, /*misses=*/false);
}
// The sizes of the other finds, which the two-map reference is run at.
BENCHMARK(BM_FindGeniusImageFileHit)->Apply(ScaledLookup);

void BM_FindGeniusImageFileMiss(benchmark::State& state) {
  RunGeniusLookups(state, kGenius, /*found=*/false, /*misses=*/true);
}
// The sizes of the other finds, which the two-map reference is run at.
BENCHMARK(BM_FindGeniusImageFileMiss)->Apply(ScaledLookup);

// A genius name with no folder: nothing to find, whatever the image.
void BM_FindGeniusImageFileNoFolder(benchmark::State& state) {
  RunGeniusLookups(state, u"Valve", /*found=*/false, /*misses=*/false);
}
BENCHMARK(BM_FindGeniusImageFileNoFolder)
    ->Arg(1000)
    ->UseRealTime()
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace rvbench
