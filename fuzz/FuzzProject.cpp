/*
 * Feeds arbitrary bytes to the library as a catalogue file and demands that the library's own
 * output is stable. RoundTrip drives two passes of LoadAndSave over one project folder that is
 * emptied before each pass. A pass writes the bytes, opens them through a new application with the
 * layout's open function, which checks the lookups against the loaded records and saves, and then
 * reads the saved file back. A first input that raises the archive failure ends the run quietly. A
 * broken expectation goes to Fail, which aborts the process.
 */
#include "fuzz/FuzzProject.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "core/Paths.h"
#include "fileops/NameRules.h"
#include "images/CrvGusImageResDictionary.h"
#include "images/CrvImageFileDictionary.h"
#include "images/CrvImageFileManager.h"
#include "language/CrvLanguage.h"
#include "language/CrvLanguageManager.h"
#include "resourcefiles/CrvResourceFileDictionary.h"
#include "resourcefiles/CrvResourceFileManager.h"
#include "strings/CrvStringDictionary.h"
#include "strings/CrvStringManager.h"

namespace rvfuzz {

namespace {

using NrvCore::internal::NamesEntryInFolder;

// Not an assert: the condition is tested in every build, with or without NDEBUG.
void Require(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// Tables trim the key of a lookup, so a record stored under u" a" is searched as u"a" and need not
// be found. The walks demand a match only for names that trimming leaves unchanged and that are
// not empty.
bool IsTrimmed(const std::u16string& text) {
  std::u16string trimmed = text;
  CrvFileOperHelper::Trim(trimmed);
  return !trimmed.empty() && trimmed == text;
}

// A dictionary saves itself into the folder of the id its file holds; a
// project with that language has the folder.
void MakeLanguageFolder(CrvResourceApplication& app, int32_t id) {
  CrvFileOperHelper::CreateDir(app.GetLanguageFolder() +
                               NrvCore::Utf8ToUtf16(std::to_string(id)));
}

// Bytes that loaded must also be savable, so a nonzero result is a finding here and not a rejected
// input.
void SaveOrFail(int32_t result) {
  Require(result == 0, "save of a loaded catalogue failed");
}

// ---- Walks over what a load produced: the lookups must find every record
// under the name it was stored by.

void WalkImages(NrvResource::IrvImageFileManager& images) {
  for (int32_t i = 0; i < images.GetCount(); ++i) {
    NrvResource::IrvImageFile* record = images.GetAt(i);
    Require(record != nullptr, "GetAt inside the count gave null");
    const std::u16string name = record->GetName();
    if (IsTrimmed(name)) {
      NrvResource::IrvImageFile* found = images.FindByName(name);
      // Names are compared, not pointers: when two records share a name, the lookup may return
      // either.
      Require(found != nullptr && found->GetName() == name,
              "image not found by its name");
    }
    const std::u16string fileName = record->GetFileName();
    if (IsTrimmed(fileName)) {
      NrvResource::IrvImageFile* found = images.FindByFileName(fileName);
      Require(found != nullptr && found->GetFileName() == fileName,
              "image not found by its file name");
    }
    NrvGDI::Style::CrvImage* picture = record->GetImage();
    // A record must hand out an image object even when no picture can be read; the empty path
    // below is then what tells the two cases apart.
    Require(picture != nullptr, "GetImage gave null");
    if (!NamesEntryInFolder(fileName)) {
      Require(picture->GetPath().empty(),
              "picture read through a file name that leaves its folder");
    }
  }
  // The count itself is the first index out of range; for an empty catalogue this asks for
  // GetAt(0).
  Require(images.GetAt(images.GetCount()) == nullptr,
          "GetAt past the count found a record");
}

void WalkFiles(NrvResource::IrvResourceFileManager& files) {
  for (int32_t i = 0; i < files.GetCount(); ++i) {
    NrvResource::IrvResourceFile* record = files.GetAt(i);
    Require(record != nullptr, "GetAt inside the count gave null");
    const std::u16string name = record->GetName();
    if (IsTrimmed(name)) {
      NrvResource::IrvResourceFile* found = files.FindByName(name);
      Require(found != nullptr && found->GetName() == name, "file not found by its name");
    }
    // A host reads the file at this path: nothing but the stored name in the
    // folder of the record's category, and nothing at all for a name that
    // leaves that folder.
    const std::u16string fileName = record->GetFileName();
    const std::u16string path = record->GetFilePath();
    if (!NamesEntryInFolder(fileName)) {
      Require(path.empty(), "file path given for a file name that leaves its folder");
    } else {
      const std::u16string stored =
          NrvCore::internal::JoinPath(files.GetFolder(record->GetType()), fileName);
      // An empty path is accepted for a good name too, but a path that is given must match
      // exactly.
      Require(path.empty() || path == stored,
              "file path outside the folder of the record's category");
    }
  }
  std::vector<NrvResource::IrvResourceFile*> all;
  files.GetByType(RES_FILE_ALL, all);
  int32_t typed = 0;
  for (int32_t i = 0; i < files.GetCount(); ++i) {
    // Records of type 0 are not expected from GetByType(RES_FILE_ALL). With the types 1, 0 and 2,
    // typed ends at 2 and the list must hold two records.
    if (files.GetAt(i)->GetType() != 0) ++typed;
  }
  Require(static_cast<int32_t>(all.size()) == typed, "GetByType(all) missed records");
}

// ---- The layouts.

std::u16string OpenLanguages(CrvResourceApplication& app) {
  // The cast is unchecked here and in the functions below, so each getter must go on returning the
  // class named in it.
  auto* manager = static_cast<CrvLanguageManager*>(app.GetLanguageManager());
  for (int32_t i = 0; i < manager->GetCount(); ++i) {
    NrvResource::IrvLanguage* language = manager->GetAt(i);
    NrvResource::IrvLanguage* found = manager->FindLanguage(language->GetId());
    Require(found != nullptr && found->GetId() == language->GetId(),
            "language not found by its id");
  }
  SaveOrFail(manager->Save());
  return manager->GetFilePath();
}

std::u16string OpenStrings(CrvResourceApplication& app) {
  auto* table = static_cast<CrvStringManager*>(app.GetStringManager());
  std::vector<CrvStringItem*> items;
  table->GetStrings(items);
  Require(static_cast<int32_t>(items.size()) == table->GetCount(),
          "GetStrings != GetCount");
  for (CrvStringItem* item : items) {
    // Stricter than the other walks: the very same item must come back, and untrimmed texts are
    // not skipped. Two loaded items with equal text would fail, since one lookup can return only
    // one of them.
    Require(table->FindString(item->GetText()) == item, "text not found by itself");
  }
  SaveOrFail(table->Save());
  return table->GetFilePath();
}

std::u16string OpenStringDictionary(CrvResourceApplication& app) {
  CrvLanguage language(kLanguageName, kLanguageId);
  auto* dictionary =
      static_cast<CrvStringDictionary*>(app.GetStringDictionary(&language));
  std::vector<NrvResource::CrvStringTranslateItem*> items;
  dictionary->GetItems(items);
  for (NrvResource::CrvStringTranslateItem* item : items) {
    if (!IsTrimmed(item->GetSource())) continue;
    Require(dictionary->FindItem(item->GetSource()) == item,
            "item not found by its source");
    std::u16string translation;
    Require(dictionary->Translate(item->GetSource(), translation) == 0 &&
                translation == item->GetTranslation(),
            "Translate disagrees with the item");
  }
  // The id comes from the loaded file and may differ from kLanguageId. A file with id 7, loaded
  // from Language/5, needs the folder of language 7 before it can save.
  MakeLanguageFolder(app, dictionary->GetLanguage()->GetId());
  SaveOrFail(dictionary->Save());
  return dictionary->GetFilePath();
}

std::u16string OpenImageCatalogue(CrvResourceApplication& app) {
  auto* catalogue = static_cast<CrvImageFileManager*>(app.GetImageFileManager());
  WalkImages(*catalogue);
  SaveOrFail(catalogue->Save());
  return catalogue->GetCatalogueFilePath();
}

std::u16string OpenImageDictionary(CrvResourceApplication& app) {
  CrvLanguage language(kLanguageName, kLanguageId);
  NrvResource::IrvImageFileDictionary* open = app.GetImageFileDictionary(&language);
  WalkImages(*open);
  auto* dictionary = static_cast<CrvImageFileDictionary*>(open);
  MakeLanguageFolder(app, dictionary->GetLanguage()->GetId());
  SaveOrFail(dictionary->Save());
  return dictionary->GetCatalogueFilePath();
}

// No language folder is made before this save; Reset has already created Genius/Pump/5 as the
// parent of the layout's path.
std::u16string OpenGeniusDictionary(CrvResourceApplication& app) {
  CrvLanguage language(kLanguageName, kLanguageId);
  auto* dictionary = static_cast<CrvGusImageResDictionary*>(
      app.GetGeniusImageDictionary(kGeniusName, &language));
  Require(dictionary != nullptr, "no Genius dictionary for a valid name");
  WalkImages(*dictionary);
  SaveOrFail(dictionary->Save());
  return dictionary->GetCatalogueFilePath();
}

std::u16string OpenFileCatalogue(CrvResourceApplication& app) {
  auto* catalogue = static_cast<CrvResourceFileManager*>(app.GetResourceFileManager());
  WalkFiles(*catalogue);
  SaveOrFail(catalogue->Save());
  return catalogue->GetCatalogueFilePath();
}

std::u16string OpenFileDictionary(CrvResourceApplication& app) {
  CrvLanguage language(kLanguageName, kLanguageId);
  NrvResource::IrvResourceFileDictionary* open = app.GetResourceFileDictionary(&language);
  WalkFiles(*open);
  auto* dictionary = static_cast<CrvResourceFileDictionary*>(open);
  MakeLanguageFolder(app, dictionary->GetLanguage()->GetId());
  SaveOrFail(dictionary->Save());
  return dictionary->GetCatalogueFilePath();
}

// Lets unique_ptr give the application back through Release on every way out of a pass, an
// exception included.
struct ReleaseApplication {
  void operator()(CrvResourceApplication* app) const { app->Release(); }
};

// One pass: the bytes as the layout's file, loaded and saved through a new
// application. Nothing when the load raised the archive failure.
std::optional<Bytes> LoadAndSave(FuzzProject& project, const Layout& layout,
                                 const Bytes& bytes) {
  // Clears what the previous pass left, so the second pass sees no file but its own bytes.
  project.Reset(layout.relativePath);
  WriteFile(project.Join(layout.relativePath), bytes);
  // Declared before app and so destroyed after it: the application only borrows the project.
  NrvCore::CrvFolderProject folder(project.ProjectPath());
  std::unique_ptr<CrvResourceApplication, ReleaseApplication> app(
      new CrvResourceApplication(&folder, nullptr));
  std::u16string saved;
  try {
    // Only the archive failure counts as a rejected input. Another exception leaves RoundTrip
    // uncaught and ends the process.
    saved = layout.openAndSave(*app);
  } catch (const NrvCore::CrvArchiveException&) {
    return std::nullopt;
  }
  // Reads from the path the catalogue reported, not from relativePath, because a dictionary whose
  // file holds another language id saves into another folder.
  return ReadFile(NrvCore::Utf16ToUtf8(saved));
}

// The offset is the first differing byte, or the shorter length when one save begins with the
// other. For 1 2 3 against 1 2 4 5 it is 2.
std::string Describe(const Bytes& first, const Bytes& second) {
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  return "first save " + std::to_string(first.size()) + " bytes, second " +
         std::to_string(second.size()) + " bytes, first difference at " +
         std::to_string(at);
}

}  // namespace

// The 5 and Pump in these paths must agree with kLanguageId and kGeniusName, or the input lands
// outside the folder of the language or group that is opened. The static vector is never changed,
// so pointers from FindLayout stay valid.
const std::vector<Layout>& AllLayouts() {
  static const std::vector<Layout> layouts = {
      {"language_lcg", "Language/language.lcg", &OpenLanguages},
      {"string_rvp", "Resources/string.rvp", &OpenStrings},
      {"string_dictionary", "Language/5/StringDictionary.rvp", &OpenStringDictionary},
      {"images_catalogue", "Resources/Images.rvp", &OpenImageCatalogue},
      {"images_dictionary", "Language/5/Images.rvp", &OpenImageDictionary},
      {"images_genius", "Genius/Pump/5/Images.rvp", &OpenGeniusDictionary},
      {"files_catalogue", "Resources/Files.rvp", &OpenFileCatalogue},
      {"files_dictionary", "Language/5/Files.rvp", &OpenFileDictionary},
  };
  return layouts;
}

const Layout* FindLayout(const std::string& name) {
  for (const Layout& layout : AllLayouts()) {
    if (name == layout.name) return &layout;
  }
  return nullptr;
}

FuzzProject::FuzzProject() {
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The template must end in six X, which mkdtemp overwrites in
  // place; the real name is therefore copied to m_root only afterwards.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/rvfuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a temporary folder");
  m_root = pattern;
  // One level below the root, so that Reset can delete the whole project while the temporary
  // folder stays.
  m_project = m_root + "/project";
}

FuzzProject::~FuzzProject() {
  // The error_code overload keeps the destructor from throwing over a failed removal. Fail aborts
  // without running destructors, so the folder remains after a finding.
  std::error_code ignored;
  std::filesystem::remove_all(m_root, ignored);
}

void FuzzProject::Reset(const std::string& relativePath) {
  std::error_code error;
  std::filesystem::remove_all(m_project, error);
  std::filesystem::create_directories(Join("Language/" + std::to_string(kLanguageId)),
                                      error);
  // For Language/5/Images.rvp the parent already exists, which create_directories accepts; for
  // Genius/Pump/5/Images.rvp it adds three levels.
  std::filesystem::create_directories(
      std::filesystem::path(Join(relativePath)).parent_path(), error);
  if (error) Fail("cannot prepare the project folder: " + error.message());
}

std::string FuzzProject::Join(const std::string& relative) const {
  return m_project + "/" + relative;
}

std::u16string FuzzProject::ProjectPath() const {
  return NrvCore::Utf8ToUtf16(m_project + "/");
}

int RoundTrip(const Layout& layout, const uint8_t* data, size_t size) {
  // Created at the first call and reused by later ones, so two threads must not run this function
  // at once.
  static FuzzProject project;
  const std::optional<Bytes> first =
      LoadAndSave(project, layout, Bytes(data, data + size));
  if (!first) return 0;
  const std::optional<Bytes> second = LoadAndSave(project, layout, *first);
  // Rejection is allowed for arbitrary input only, not for bytes the library has just written.
  if (!second) Fail("a file the library saved does not load again");
  // The input itself is not compared, since loading may normalise it: input A may save as B, but B
  // must then save as B again.
  if (*second != *first) {
    Fail("saving what was loaded changed the file: " + Describe(*first, *second));
  }
  return 0;
}

void Fail(const std::string& message) {
  std::fprintf(stderr, "round-trip failure: %s\n", message.c_str());
  std::fflush(stderr);
  // abort raises SIGABRT, which libFuzzer catches to keep the failing input.
  abort();
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  // Stream buffer iterators take the bytes raw, without skipping white space; an empty file gives
  // an empty vector.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path);
}

}  // namespace rvfuzz
