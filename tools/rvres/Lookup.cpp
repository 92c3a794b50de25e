/*
 * Answers what the application would find for one name, as an image, a resource file, a Genius
 * image or a text. Lookup first sets the application's current language from the request, then
 * hands over to the function for the kind. That function opens the catalogues and dictionaries
 * involved, asks the application's own lookup, and records the answer and where it came from. The
 * language has to be set before the application is asked, because the answer depends on it. A
 * record that is not found is no error: the result just keeps its initial values.
 */
#include "Lookup.h"

#include <array>
#include <utility>

#include "Errors.h"
#include "Output.h"
#include "ProjectLayout.h"

namespace rvres {
namespace {

// The one table behind all three name functions; its order is the order LookupKindNames returns. A
// new kind needs an entry here and a case in Lookup.
constexpr std::array<std::pair<LookupKind, const char*>, 4> kKindNames = {{
    {LookupKind::kImage, "image"},
    {LookupKind::kFile, "file"},
    {LookupKind::kGenius, "genius"},
    {LookupKind::kText, "text"},
}};

bool Exists(const std::u16string& path) {
  return CrvFileOperHelper::FileDirCheck(path) != 0;
}

// What every found image or file record shows, and where it came from.
template <class Record>
void Describe(Project& project, Record& record, LookupSource source,
              LookupResult& result) {
  result.found = true;
  result.source = source;
  result.name = U8(record.GetName());
  result.fileName = U8(record.GetFileName());
  result.path = project.Relative(record.GetFilePath());
  result.exists = Exists(record.GetFilePath());
}

// The language when the dictionary holds the very record the application's
// lookup returned, else the catalogue.
template <class Dictionary, class Record>
LookupSource SourceOf(Dictionary* dictionary, const std::u16string& name,
                      Record* record) {
  // Compares addresses, not names, because the catalogue and the dictionary may both hold a record
  // of this name. Without a language there is no dictionary, and the answer is the catalogue.
  return dictionary != nullptr && dictionary->FindByName(name) == record
             ? LookupSource::kLanguage
             : LookupSource::kCatalogue;
}

void LookUpImage(Project& project, NrvResource::IrvLanguage* language,
                 const std::u16string& name, LookupResult& result) {
  // Called only to have the catalogue open before the application searches; the returned manager
  // is not needed.
  project.Images();
  NrvResource::IrvImageFileDictionary* dictionary =
      language ? &project.ImageDictionary(*language) : nullptr;
  NrvResource::IrvImageFile* record = project.App().FindImageFile(name);
  if (record == nullptr) return;
  Describe(project, *record, SourceOf(dictionary, name, record), result);
}

void LookUpFile(Project& project, NrvResource::IrvLanguage* language,
                const std::u16string& name, LookupResult& result) {
  project.Files();
  NrvResource::IrvResourceFileDictionary* dictionary =
      language ? &project.FileDictionary(*language) : nullptr;
  NrvResource::IrvResourceFile* record = project.App().FindResourceFile(name);
  if (record == nullptr) return;
  Describe(project, *record, SourceOf(dictionary, name, record), result);
  // Only resource files set a type; for the other kinds it keeps its initial value.
  result.type = record->GetType();
}

void LookUpGenius(Project& project, NrvResource::IrvLanguage* language,
                  const std::string& group, const std::u16string& name,
                  LookupResult& result) {
  // A missing group is a usage error, while a group that cannot be found just leaves the result as
  // not found.
  if (group.empty()) throw UsageError("--kind genius needs --genius GROUP");
  const std::u16string genius = GeniusFolderName(U16(group));
  // Without a current language there is no Genius dictionary to ask; a
  // lookup must not make one that is not there.
  if (language == nullptr || genius.empty() ||
      !Exists(
          U16(project.Join(layout::GeniusDictionary(U8(genius), language->GetId()))))) {
    return;
  }
  project.GeniusDictionary(genius, *language);
  NrvResource::IrvImageFile* record = project.App().FindGeniusImageFile(genius, name);
  if (record == nullptr) return;
  // The source is fixed, since a Genius dictionary belongs to one language and no catalogue is
  // asked here.
  Describe(project, *record, LookupSource::kLanguage, result);
}

void LookUpText(Project& project, NrvResource::IrvLanguage* language,
                const std::u16string& name, LookupResult& result) {
  // Only the string table is asked with the trimmed name; the translation and the dictionary get
  // the name as it was given.
  result.inTable = project.Strings().FindString(Trimmed(name)) != nullptr;
  NrvResource::IrvStringDictionary* dictionary =
      language ? &project.StringDictionary(*language) : nullptr;
  // Set whatever the table says, because a text always gets an answer from TranslateString;
  // inTable tells separately whether the table knows it.
  result.found = true;
  result.translation = U8(project.App().TranslateString(name));
  result.source = dictionary != nullptr && dictionary->FindItem(name) != nullptr
                      ? LookupSource::kLanguage
                      : LookupSource::kText;
}

}  // namespace

std::string LookupKindName(LookupKind kind) {
  for (const auto& [each, name] : kKindNames) {
    if (each == kind) return name;
  }
  return {};
}

std::vector<std::string> LookupKindNames() {
  std::vector<std::string> names;
  names.reserve(kKindNames.size());
  for (const auto& entry : kKindNames) names.push_back(entry.second);
  return names;
}

// The match is exact, so "image" is accepted and "Image" throws.
LookupKind LookupKindByName(const std::string& name) {
  for (const auto& [kind, each] : kKindNames) {
    if (name == each) return kind;
  }
  throw UsageError("unknown kind " + Quoted(name));
}

LookupResult Lookup(Project& project, const LookupRequest& request) {
  NrvResource::IrvLanguage* language =
      request.language ? &project.Language(*request.language) : nullptr;
  // Without a requested language this sets null, so the project's own current language has no say
  // in the result.
  project.App().SetCurrentLanguage(language);
  const std::u16string name = U16(request.name);
  LookupResult result;
  switch (request.kind) {
    case LookupKind::kImage:
      LookUpImage(project, language, name, result);
      break;
    case LookupKind::kFile:
      LookUpFile(project, language, name, result);
      break;
    case LookupKind::kGenius:
      LookUpGenius(project, language, request.genius, name, result);
      break;
    case LookupKind::kText:
      LookUpText(project, language, name, result);
      break;
  }
  return result;
}

}  // namespace rvres
