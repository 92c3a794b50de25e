/*
 * Builds a text project on disk and proves it readable before a benchmark uses it. The constructor
 * adds the language through an application, writes the table and dictionary files directly, then
 * opens a second application through OpenTexts to check the result. Get caches the finished
 * project by count, and the byte totals and PO quoting work from the same generated pairs.
 */
#include "bench/TextProject.h"

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

namespace rvbench {

TextProject& TextProject::Get(size_t count) {
  static std::map<size_t, std::unique_ptr<TextProject>> projects;
  // A new count inserts a null entry here; if the constructor throws, the entry stays null and the
  // next call builds again.
  std::unique_ptr<TextProject>& project = projects[count];
  if (project == nullptr) project.reset(new TextProject(count));
  return *project;
}

TextProject::TextProject(size_t count) : m_texts(MakeTexts(count)) {
  CrvResourceApplication* app = m_project.Open();
  NrvResource::IrvLanguage* german = nullptr;
  if (app->GetLanguageManager()->AddLanguage(u"Deutsch", kLanguageId, &german) != 0 ||
      app->GetLanguageManager()->Save() != 0) {
    throw std::runtime_error("cannot add the language");
  }
  app->Release();
  // Written in their archive form: adding a million texts through the API
  // would take minutes before the first figure. The benchmarks check that
  // the library reads them back.
  std::filesystem::create_directories(m_project.Join("Resources"));
  std::filesystem::create_directories(
      m_project.Join("Language/" + std::to_string(kLanguageId)));
  WriteStringTable(Utf16(TablePath()), m_texts);
  WriteStringDictionary(Utf16(DictionaryPath()), u"Deutsch", kLanguageId, m_texts);
  // Opened after both files are written, so the check reads them from disk. count must be at least
  // 1, since back() needs a text.
  OpenTexts open(*this);
  if (open.app->GetStringManager()->GetCount() != static_cast<int32_t>(count) ||
      open.app->TranslateString(m_texts.back().source) != m_texts.back().translation) {
    throw std::runtime_error("the library does not read the text project back");
  }
}

std::string TextProject::TablePath() const {
  return m_project.Join("Resources/string.rvp");
}

std::string TextProject::DictionaryPath() const {
  return m_project.Join("Language/" + std::to_string(kLanguageId) +
                        "/StringDictionary.rvp");
}

double TextProject::SourceBytes() const {
  double bytes = 0;
  // A UTF-16 code unit takes two bytes: a source of 10 units adds 20.
  for (const TextPair& text : m_texts)
    bytes += 2.0 * static_cast<double>(text.source.size());
  return bytes;
}

double TextProject::PairBytes() const {
  double bytes = 0;
  for (const TextPair& text : m_texts) {
    bytes += 2.0 * static_cast<double>(text.source.size() + text.translation.size());
  }
  return bytes;
}

OpenTexts::OpenTexts(TextProject& texts) : app(texts.GetProject().Open()) {
  language = app->GetLanguageManager()->FindLanguage(TextProject::kLanguageId);
  // TranslateString takes no language argument, so the current language has to be set before it is
  // called.
  app->SetCurrentLanguage(language);
  dictionary = app->GetStringDictionary(language);
}

std::string PoQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // The backslash goes in before the character: a"b becomes "a\"b". Working by bytes suits
    // UTF-8, whose multibyte sequences never contain these two ASCII values.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace rvbench
