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

void BM_FindImageFile(benchmark::State& state) {
  LookupData& data = LookupData::Get(static_cast<size_t>(state.range(0)));
  OpenLookups open(data);
  const std::vector<std::u16string>& lookups = data.Lookups();
  if (const char* error = CheckLookups(
          data, open.app->GetImageFileManager(),
          open.app->GetImageFileDictionary(open.language),
          [&](const std::u16string& name) { return open.app->FindImageFile(name); })) {
    state.SkipWithError(error);
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    NrvResource::IrvImageFile* found = open.app->FindImageFile(lookups[next]);
    benchmark::DoNotOptimize(found);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindImageFile)->Apply(ScaledLookup);

void BM_FindResourceFile(benchmark::State& state) {
  LookupData& data = LookupData::Get(static_cast<size_t>(state.range(0)));
  OpenLookups open(data);
  const std::vector<std::u16string>& lookups = data.Lookups();
  if (const char* error = CheckLookups(
          data, open.app->GetResourceFileManager(),
          open.app->GetResourceFileDictionary(open.language),
          [&](const std::u16string& name) { return open.app->FindResourceFile(name); })) {
    state.SkipWithError(error);
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    NrvResource::IrvResourceFile* found = open.app->FindResourceFile(lookups[next]);
    benchmark::DoNotOptimize(found);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindResourceFile)->Apply(ScaledLookup);

}  // namespace
}  // namespace rvbench
