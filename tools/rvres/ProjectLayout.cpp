/*
 * Composes project-relative paths from fixed folder names, decimal ids and group names, and
 * answers every category question from one constant table. Dictionary paths are built on
 * LanguageFolder or GeniusFolder, so a change there moves everything below that folder. IdText and
 * IdFromFolderName are inverses: the second accepts exactly what the first writes.
 */
#include "ProjectLayout.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <rvResource/rvResource.h>

namespace rvres {
namespace layout {

std::string IdText(int32_t id) { return std::to_string(id); }

std::string LanguageList() { return "Language/language.lcg"; }
std::string LanguageFolder(int32_t id) { return "Language/" + IdText(id); }
std::string StringTable() { return "Resources/string.rvp"; }
std::string ImageCatalogue() { return "Resources/Images.rvp"; }
std::string ImageFolder() { return "Resources/Images"; }
std::string FileCatalogue() { return "Resources/Files.rvp"; }
std::string FilesFolder() { return "Resources/Files"; }
std::string StringDictionary(int32_t id) {
  return LanguageFolder(id) + "/StringDictionary.rvp";
}
std::string ImageDictionary(int32_t id) { return LanguageFolder(id) + "/Images.rvp"; }
std::string ImageDictionaryFolder(int32_t id) { return LanguageFolder(id) + "/Images"; }
std::string FileDictionary(int32_t id) { return LanguageFolder(id) + "/Files.rvp"; }
std::string FileDictionaryFolder(int32_t id) { return LanguageFolder(id) + "/Files"; }
std::string GeniusRoot() { return "Genius"; }
std::string GeniusFolder(const std::string& genius) { return "Genius/" + genius; }
std::string GeniusDictionary(const std::string& genius, int32_t id) {
  return GeniusFolder(genius) + "/" + IdText(id) + "/Images.rvp";
}
std::string GeniusImagesFolder(const std::string& genius, int32_t id) {
  return GeniusFolder(genius) + "/" + IdText(id) + "/Images";
}

const std::vector<Category>& Categories() {
  // Built at the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::vector<Category> categories = {
      {"audio", RES_FILE_AUDIO, "Audios"},
      {"video", RES_FILE_VIDEO, "Videos"},
      {"document", RES_FILE_DOCUMENT, "Documents"},
      {"other", RES_FILE_OTHER, "Other"},
      {"all", RES_FILE_ALL, ""},
  };
  return categories;
}

std::optional<int32_t> CategoryByName(const std::string& name) {
  for (const Category& category : Categories()) {
    if (name == category.name) return category.type;
  }
  // The comparison is exact, so "Audio" or "1" ends here as well.
  return std::nullopt;
}

std::string CategoryName(int32_t type) {
  for (const Category& category : Categories()) {
    if (type == category.type) return category.name;
  }
  return std::to_string(type);
}

std::string CategorySubfolder(int32_t type) {
  for (const Category& category : Categories()) {
    if (type == category.type) return category.folder;
  }
  // "all" gives the same empty text from the table, so an empty result does not tell a known
  // category from an unknown one.
  return {};
}

int32_t GuessCategory(const std::u16string& fileName) {
  for (int32_t type : {RES_FILE_AUDIO, RES_FILE_VIDEO, RES_FILE_DOCUMENT}) {
    if (CrvFileOperHelper::IsFileNameValid(type, fileName) != 0) return type;
  }
  return RES_FILE_OTHER;
}

std::optional<int32_t> IdFromFolderName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // strtoll reports overflow only through errno and leaves it alone on success, so an old error
  // would otherwise refuse a good name.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(name.c_str(), &end, 10);
  // "2x" stops at the x, and "3000000000" fits a long long but not an id. The range test has to
  // come before the cast.
  if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  const auto id = static_cast<int32_t>(value);
  // "02" or "+2" is not the folder of language 2.
  if (IdText(id) != name) return std::nullopt;
  return id;
}

}  // namespace layout
}  // namespace rvres
