// TranslateString at n = 1k ... 1M texts, hits and misses, side by side with
// two references doing the same job: glibc's dgettext on a .mo file that
// msgfmt made from the same pairs, and an unordered_map<u16string,
// u16string> lookup that returns a copy of the answer as TranslateString
// does (the translation on a hit, the text itself on a miss). Every text is
// asked once in random order before any repeats; a miss is a text of the
// same form that the dictionary does not hold.
#include <benchmark/benchmark.h>
#include <libintl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TextProject.h"

namespace rvbench {
namespace {

// Lookups are cheap: a repetition of 0.1 s holds hundreds of thousands.
constexpr double kMinTime = 0.1;

class TranslateData {
 public:
  static TranslateData& Get(size_t count) {
    static std::map<size_t, std::unique_ptr<TranslateData>> all;
    std::unique_ptr<TranslateData>& data = all[count];
    if (data == nullptr) data.reset(new TranslateData(count));
    return *data;
  }

  TextProject& Texts() { return m_texts; }
  const std::vector<std::u16string>& Lookups(bool hits) const {
    return hits ? m_hits : m_misses;
  }
  const std::vector<std::string>& LookupsUtf8(bool hits) const {
    return hits ? m_hitsUtf8 : m_missesUtf8;
  }
  const std::unordered_map<std::u16string, std::u16string>& Map() const { return m_map; }
  const std::string& Domain() const { return m_domain; }
  const std::string& GettextError() const { return m_gettextError; }

 private:
  explicit TranslateData(size_t count)
      : m_texts(TextProject::Get(count)), m_domain("rvbench" + std::to_string(count)) {
    const std::vector<TextPair>& texts = m_texts.Texts();
    for (size_t i : RandomOrder(count, 1)) {
      m_hits.push_back(texts[i].source);
      m_hitsUtf8.push_back(texts[i].sourceUtf8);
      m_misses.push_back(texts[i].source + u" spare");
      m_missesUtf8.push_back(texts[i].sourceUtf8 + " spare");
    }
    m_map.reserve(count);
    for (const TextPair& text : texts) m_map.emplace(text.source, text.translation);
    BuildGettextCatalogue();
  }

  // de/LC_MESSAGES/<domain>.mo under a folder of its own, bound to the domain.
  void BuildGettextCatalogue() {
    const std::string folder = m_gettext.Join("de/LC_MESSAGES");
    std::filesystem::create_directories(folder);
    const std::string po = m_gettext.Join("texts.po");
    {
      std::ofstream out(po);
      out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
      for (const TextPair& text : m_texts.Texts()) {
        out << "msgid " << PoQuoted(text.sourceUtf8) << "\nmsgstr "
            << PoQuoted(text.translationUtf8) << "\n\n";
      }
    }
    if (RunProgram({"msgfmt", "-o", folder + "/" + m_domain + ".mo", po}) != 0) {
      m_gettextError = "msgfmt failed (Debian package gettext)";
      return;
    }
    setenv("LANGUAGE", "de", 1);
    bindtextdomain(m_domain.c_str(), m_gettext.Path().c_str());
    // The hits must really translate, or the figure would time misses.
    const std::vector<TextPair>& texts = m_texts.Texts();
    for (size_t i : {size_t{0}, texts.size() / 2, texts.size() - 1}) {
      if (texts[i].translationUtf8 !=
          dgettext(m_domain.c_str(), texts[i].sourceUtf8.c_str())) {
        m_gettextError = "dgettext does not return the translation";
        return;
      }
    }
  }

  TextProject& m_texts;
  std::string m_domain;
  std::vector<std::u16string> m_hits;
  std::vector<std::u16string> m_misses;
  std::vector<std::string> m_hitsUtf8;
  std::vector<std::string> m_missesUtf8;
  std::unordered_map<std::u16string, std::u16string> m_map;
  TempDir m_gettext;
  std::string m_gettextError;
};

void Translate(benchmark::State& state, bool hits) {
  TranslateData& data = TranslateData::Get(static_cast<size_t>(state.range(0)));
  OpenTexts open(data.Texts());
  const std::vector<TextPair>& texts = data.Texts().Texts();
  for (size_t i : {size_t{0}, texts.size() - 1}) {
    if (open.app->TranslateString(texts[i].source) != texts[i].translation ||
        open.app->TranslateString(data.Lookups(false)[i]) != data.Lookups(false)[i]) {
      state.SkipWithError("TranslateString does not answer as it should");
      return;
    }
  }
  const std::vector<std::u16string>& lookups = data.Lookups(hits);
  size_t next = 0;
  for (auto _ : state) {
    std::u16string shown = open.app->TranslateString(lookups[next]);
    benchmark::DoNotOptimize(shown);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void Gettext(benchmark::State& state, bool hits) {
  TranslateData& data = TranslateData::Get(static_cast<size_t>(state.range(0)));
  if (!data.GettextError().empty()) {
    state.SkipWithError(data.GettextError().c_str());
    return;
  }
  const std::vector<std::string>& lookups = data.LookupsUtf8(hits);
  const char* domain = data.Domain().c_str();
  size_t next = 0;
  for (auto _ : state) {
    const char* shown = dgettext(domain, lookups[next].c_str());
    benchmark::DoNotOptimize(shown);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// The hash map a host could keep itself, answering by value.
std::u16string MapTranslate(const std::unordered_map<std::u16string, std::u16string>& map,
                            const std::u16string& text) {
  const auto found = map.find(text);
  return found == map.end() ? text : found->second;
}

void MapLookup(benchmark::State& state, bool hits) {
  TranslateData& data = TranslateData::Get(static_cast<size_t>(state.range(0)));
  const auto& map = data.Map();
  const std::vector<std::u16string>& lookups = data.Lookups(hits);
  size_t next = 0;
  for (auto _ : state) {
    std::u16string shown = MapTranslate(map, lookups[next]);
    benchmark::DoNotOptimize(shown);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void ScaledLookup(benchmark::internal::Benchmark* b) { Scaled(b)->MinTime(kMinTime); }

void BM_TranslateString(benchmark::State& state) { Translate(state, true); }
void BM_TranslateStringMiss(benchmark::State& state) { Translate(state, false); }
void BM_Gettext(benchmark::State& state) { Gettext(state, true); }
void BM_GettextMiss(benchmark::State& state) { Gettext(state, false); }
void BM_MapTranslate(benchmark::State& state) { MapLookup(state, true); }
void BM_MapTranslateMiss(benchmark::State& state) { MapLookup(state, false); }

BENCHMARK(BM_TranslateString)->Apply(ScaledLookup);
BENCHMARK(BM_TranslateStringMiss)->Apply(ScaledLookup);
BENCHMARK(BM_Gettext)->Apply(ScaledLookup);
BENCHMARK(BM_GettextMiss)->Apply(ScaledLookup);
BENCHMARK(BM_MapTranslate)->Apply(ScaledLookup);
BENCHMARK(BM_MapTranslateMiss)->Apply(ScaledLookup);

}  // namespace
}  // namespace rvbench
