// Images and resource files with per-language variants: a neutral logo and
// manual for every language, a German logo and manual of their own, and
// French with none, which falls back to the neutral ones.
//   language_variants PROJECT-FOLDER ASSETS-FOLDER
// ASSETS-FOLDER holds logo.png, logo-de.png, manual.txt and manual-de.txt
// (the demo assets of rvres do).
#include <cstdio>
#include <exception>
#include <string>

#include "ExampleHost.h"

namespace {

NrvResource::IrvLanguage* Language(NrvResource::IrvLanguageManager& languages, int32_t id,
                                   const std::u16string& name) {
  NrvResource::IrvLanguage* language = languages.FindLanguage(id);
  if (language == nullptr) {
    example::Check(languages.AddLanguage(name, id, &language), "AddLanguage");
  }
  return language;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: language_variants PROJECT-FOLDER ASSETS-FOLDER\n");
    return 2;
  }
  try {
    example::ExampleHost host(argv[1]);
    const std::string assets = std::string(argv[2]) + "/";
    const auto asset = [&assets](const char* name) {
      return NrvCore::Utf8ToUtf16(assets + name);
    };
    NrvResource::IrvResourceApplication& app = host.App();

    NrvResource::IrvLanguageManager& languages = *app.GetLanguageManager();
    NrvResource::IrvLanguage* german = Language(languages, example::kGerman, u"Deutsch");
    NrvResource::IrvLanguage* french = Language(languages, example::kFrench, u"Français");
    example::Check(languages.Save(), "saving the language list");

    // The neutral catalogues first: a language takes only names they hold.
    NrvResource::IrvImageFile* image = nullptr;
    NrvResource::IrvImageFileManager& images = *app.GetImageFileManager();
    if (images.FindByName(example::kImage) == nullptr) {
      example::Check(
          images.ImportImage(example::kImage, asset("logo.png"), u"logo.png", &image),
          "importing the logo");
      example::Check(images.Save(), "saving the image catalogue");
    }
    NrvResource::IrvResourceFile* file = nullptr;
    NrvResource::IrvResourceFileManager& files = *app.GetResourceFileManager();
    if (files.FindByName(example::kFile) == nullptr) {
      example::Check(files.ImportFile(example::kFile, RES_FILE_DOCUMENT,
                                      asset("manual.txt"), u"manual.txt", &file),
                     "importing the manual");
      example::Check(files.Save(), "saving the file catalogue");
    }

    // The German variants keep the neutral file names in their own folders.
    NrvResource::IrvImageFileDictionary& germanImages =
        *app.GetImageFileDictionary(german);
    if (germanImages.FindByName(example::kImage) == nullptr) {
      example::Check(germanImages.ImportImage(example::kImage, asset("logo-de.png"),
                                              u"logo.png", &image),
                     "importing the German logo");
      example::Check(germanImages.Save(), "saving the German images");
    }
    NrvResource::IrvResourceFileDictionary& germanFiles =
        *app.GetResourceFileDictionary(german);
    if (germanFiles.FindByName(example::kFile) == nullptr) {
      example::Check(germanFiles.ImportFile(example::kFile, RES_FILE_DOCUMENT,
                                            asset("manual-de.txt"), u"manual.txt", &file),
                     "importing the German manual");
      example::Check(germanFiles.Save(), "saving the German files");
    }

    // Each lookup asks the current language first, then the neutral catalogue.
    for (NrvResource::IrvLanguage* language : {german, french}) {
      app.SetCurrentLanguage(language);
      NrvResource::IrvImageFile* logo = app.FindImageFile(example::kImage);
      NrvResource::IrvResourceFile* manual = app.FindResourceFile(example::kFile);
      std::printf("language %d %s: image %s -> %s, file %s -> %s\n",
                  static_cast<int>(language->GetId()),
                  example::Utf8(language->GetName()).c_str(),
                  example::Utf8(example::kImage).c_str(),
                  logo ? host.Shown(logo->GetFilePath()).c_str() : "(none)",
                  example::Utf8(example::kFile).c_str(),
                  manual ? host.Shown(manual->GetFilePath()).c_str() : "(none)");
    }
    return 0;
  } catch (const std::exception& error) {
    // A failed step, or a damaged catalogue (NrvCore::CrvArchiveException).
    std::fprintf(stderr, "language_variants: %s\n", error.what());
    return 1;
  }
}
