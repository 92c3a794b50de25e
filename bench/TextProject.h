// A project of n generated texts for the text benchmarks: the string table
// holds them, the dictionary of language 2 (German) translates every one,
// both saved. Built once per n and kept for the whole run (the figures of
// one n are interleaved), so the first benchmark of an n pays the build.
#ifndef RVRESOURCE_BENCH_TEXT_PROJECT_H_
#define RVRESOURCE_BENCH_TEXT_PROJECT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace rvbench {

class TextProject {
 public:
  static constexpr int32_t kLanguageId = 2;

  // The project of count texts, built on first use.
  static TextProject& Get(size_t count);

  size_t Count() const { return m_texts.size(); }
  const std::vector<TextPair>& Texts() const { return m_texts; }
  Project& GetProject() { return m_project; }
  std::string TablePath() const;
  std::string DictionaryPath() const;
  // Bytes of text the table holds (sources) and the dictionary holds
  // (sources and translations), as UTF-16.
  double SourceBytes() const;
  double PairBytes() const;

  TextProject(const TextProject&) = delete;
  TextProject& operator=(const TextProject&) = delete;

 private:
  explicit TextProject(size_t count);

  std::vector<TextPair> m_texts;
  Project m_project;
};

// An application on a text project with German as the current language and
// its dictionary open.
struct OpenTexts {
  explicit OpenTexts(TextProject& texts);
  ~OpenTexts() { app->Release(); }
  OpenTexts(const OpenTexts&) = delete;
  OpenTexts& operator=(const OpenTexts&) = delete;

  CrvResourceApplication* app;
  NrvResource::IrvLanguage* language;
  NrvResource::IrvStringDictionary* dictionary;
};

// The PO form of text: quoted, with its quotes and backslashes escaped.
std::string PoQuoted(const std::string& text);

}  // namespace rvbench

#endif  // RVRESOURCE_BENCH_TEXT_PROJECT_H_
