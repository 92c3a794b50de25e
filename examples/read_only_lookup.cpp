// A runtime on a project it may only read (installed read-only, or on a
// read-only medium): it looks texts, images and files up in every language
// and never writes. The lookups create no folder and no file, and a
// catalogue that cannot be read answers as empty.
//   read_only_lookup PROJECT-FOLDER TEXT...
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ExampleHost.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: read_only_lookup PROJECT-FOLDER TEXT...\n");
    return 2;
  }
  try {
    example::ExampleHost host(argv[1]);
    NrvResource::IrvResourceApplication& app = host.App();

    // The list exists in a prepared project: the getter only reads it.
    std::vector<NrvResource::IrvLanguage*> languages;
    app.GetLanguageManager()->GetLanguages(languages);
    for (NrvResource::IrvLanguage* language : languages) {
      app.SetCurrentLanguage(language);
      std::printf("language %d %s\n", static_cast<int>(language->GetId()),
                  example::Utf8(language->GetName()).c_str());
      for (int i = 2; i < argc; ++i) {
        const std::u16string text = NrvCore::Utf8ToUtf16(argv[i]);
        std::printf("  text %s -> %s\n", argv[i],
                    example::Utf8(app.TranslateString(text)).c_str());
      }
      NrvResource::IrvImageFile* logo = app.FindImageFile(example::kImage);
      std::printf("  image %s -> %s\n", example::Utf8(example::kImage).c_str(),
                  logo ? host.Shown(logo->GetFilePath()).c_str() : "(none)");
      NrvResource::IrvResourceFile* manual = app.FindResourceFile(example::kFile);
      std::printf("  file %s -> %s\n", example::Utf8(example::kFile).c_str(),
                  manual ? host.Shown(manual->GetFilePath()).c_str() : "(none)");
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "read_only_lookup: %s\n", error.what());
    return 1;
  }
}
