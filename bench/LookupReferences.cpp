// The reference of the finds: what a host would write itself for a lookup
// with fallback, two hash maps keyed by the same std::u16string names as the
// catalogues (the language's map, then the neutral map), asked with the
// trimmed view of the name as the library asks (no copy of the key), the
// found key compared in full. The records are of the same form as the
// library's (name and file name). Same names, same half translated, same
// random order as LookupBenchmarks.cpp.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"

namespace rvbench {
namespace {

struct Record {
  std::u16string name;
  std::u16string fileName;
};

// Hashes a std::u16string and a view of one alike, so that a view asks the
// map without building a key.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view key) const {
    return std::hash<std::u16string_view>{}(key);
  }
};

using RecordMap =
    std::unordered_map<std::u16string, std::unique_ptr<Record>, KeyHash, std::equal_to<>>;

std::u16string_view TrimmedView(const std::u16string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && (text[first] == u' ' || text[first] == u'\t')) ++first;
  while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
  return std::u16string_view(text).substr(first, last - first);
}

class TwoMaps {
 public:
  static TwoMaps& Get(size_t count) {
    static std::map<size_t, std::unique_ptr<TwoMaps>> all;
    std::unique_ptr<TwoMaps>& maps = all[count];
    if (maps == nullptr) maps.reset(new TwoMaps(count));
    return *maps;
  }

  const Record* Find(const std::u16string& name) const {
    const std::u16string_view key = TrimmedView(name);
    if (key.empty()) return nullptr;
    const auto translated = m_language.find(key);
    if (translated != m_language.end()) return translated->second.get();
    const auto neutral = m_neutral.find(key);
    return neutral == m_neutral.end() ? nullptr : neutral->second.get();
  }

  const std::vector<std::u16string>& Lookups() const { return m_lookups; }
  const std::vector<std::u16string>& Misses() const { return m_misses; }
  const std::vector<std::u16string>& Names() const { return m_names; }

 private:
  explicit TwoMaps(size_t count) : m_names(MakeNames(count)) {
    for (size_t i : RandomOrder(count, 2)) {
      m_lookups.push_back(m_names[i]);
      m_misses.push_back(m_names[i] + u"_spare");
    }
    m_neutral.reserve(count);
    m_language.reserve(count / 2);
    for (size_t i = 0; i < count; ++i) {
      m_neutral.emplace(
          m_names[i], std::make_unique<Record>(Record{m_names[i], m_names[i] + u".png"}));
      if (i % 2 == 0) {
        m_language.emplace(m_names[i], std::make_unique<Record>(
                                           Record{m_names[i], m_names[i] + u".png"}));
      }
    }
  }

  std::vector<std::u16string> m_names;
  std::vector<std::u16string> m_lookups;
  std::vector<std::u16string> m_misses;
  RecordMap m_neutral;
  RecordMap m_language;
};

// hits: every name once in random order; misses: the same names with a
// suffix, found in neither map.
void TwoMapFind(benchmark::State& state, bool hits) {
  const TwoMaps& maps = TwoMaps::Get(static_cast<size_t>(state.range(0)));
  if (maps.Find(maps.Names()[0]) == nullptr || maps.Find(maps.Names()[1]) == nullptr ||
      maps.Find(maps.Misses()[0]) != nullptr) {
    state.SkipWithError("the reference does not find its names");
    return;
  }
  const std::vector<std::u16string>& lookups = hits ? maps.Lookups() : maps.Misses();
  size_t next = 0;
  for (auto _ : state) {
    const Record* found = maps.Find(lookups[next]);
    benchmark::DoNotOptimize(found);
    if (++next == lookups.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_TwoMapFind(benchmark::State& state) { TwoMapFind(state, true); }
void BM_TwoMapFindMiss(benchmark::State& state) { TwoMapFind(state, false); }

// The sizes of the library's finds.
void EverySize(benchmark::internal::Benchmark* b) { Scaled(b)->MinTime(0.1); }

BENCHMARK(BM_TwoMapFind)->Apply(EverySize);
BENCHMARK(BM_TwoMapFindMiss)->Apply(EverySize);

}  // namespace
}  // namespace rvbench
