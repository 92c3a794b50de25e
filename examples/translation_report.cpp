// A report for the translators: per language of the project, how many texts
// of the string table it translates and which ones it does not.
//   translation_report PROJECT-FOLDER
// Opening a language's dictionary writes it empty when the language has none
// yet, as every getter of the library does.
#include <cstdio>
#include <exception>
#include <vector>

#include "ExampleHost.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: translation_report PROJECT-FOLDER\n");
    return 2;
  }
  try {
    example::ExampleHost host(argv[1]);
    NrvResource::IrvResourceApplication& app = host.App();

    std::vector<CrvStringItem*> texts;
    app.GetStringManager()->GetStrings(texts);
    std::vector<NrvResource::IrvLanguage*> languages;
    app.GetLanguageManager()->GetLanguages(languages);
    std::printf("%zu texts in the string table, %zu languages\n", texts.size(),
                languages.size());

    for (NrvResource::IrvLanguage* language : languages) {
      NrvResource::IrvStringDictionary* dictionary = app.GetStringDictionary(language);
      std::vector<const CrvStringItem*> untranslated;
      for (const CrvStringItem* text : texts) {
        if (dictionary->FindItem(text->GetText()) == nullptr)
          untranslated.push_back(text);
      }
      std::printf("language %d %s: %zu of %zu translated\n",
                  static_cast<int>(language->GetId()),
                  example::Utf8(language->GetName()).c_str(),
                  texts.size() - untranslated.size(), texts.size());
      for (const CrvStringItem* text : untranslated) {
        std::printf("  untranslated: %s\n", example::Utf8(text->GetText()).c_str());
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "translation_report: %s\n", error.what());
    return 1;
  }
}
