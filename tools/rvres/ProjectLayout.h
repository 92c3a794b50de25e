// Where the library keeps things inside a project folder, as paths relative
// to the project folder. rvres needs them for its messages and for the raw
// checks of dump and check; the library itself builds the same paths.
#ifndef RVRES_PROJECT_LAYOUT_H_
#define RVRES_PROJECT_LAYOUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rvres {
namespace layout {

std::string IdText(int32_t id);  // "%d"

std::string LanguageList();                           // Language/language.lcg
std::string LanguageFolder(int32_t id);               // Language/2
std::string StringTable();                            // Resources/string.rvp
std::string ImageCatalogue();                         // Resources/Images.rvp
std::string ImageFolder();                            // Resources/Images
std::string FileCatalogue();                          // Resources/Files.rvp
std::string FilesFolder();                            // Resources/Files
std::string StringDictionary(int32_t id);             // Language/2/StringDictionary.rvp
std::string ImageDictionary(int32_t id);              // Language/2/Images.rvp
std::string ImageDictionaryFolder(int32_t id);        // Language/2/Images
std::string FileDictionary(int32_t id);               // Language/2/Files.rvp
std::string FileDictionaryFolder(int32_t id);         // Language/2/Files
std::string GeniusRoot();                             // Genius
std::string GeniusFolder(const std::string& genius);  // Genius/Pump
std::string GeniusDictionary(const std::string& genius, int32_t id);  // .../2/Images.rvp
std::string GeniusImagesFolder(const std::string& genius, int32_t id);  // .../2/Images

// A resource file category: its name on the command line, its value and
// the folder below a files folder that holds it ("" for the files folder).
struct Category {
  const char* name;
  int32_t type;
  const char* folder;
};
const std::vector<Category>& Categories();
std::optional<int32_t> CategoryByName(const std::string& name);
// "audio" for 1, the number for a value that is no category.
std::string CategoryName(int32_t type);
// The folder of a category below a files folder: "Audios", or "" for the
// files folder itself (255 and every value that is no category).
std::string CategorySubfolder(int32_t type);
// The category whose extension rule a file name passes first (audio, video,
// document), else other.
int32_t GuessCategory(const std::u16string& fileName);

// The id that a language folder is named after, when name is exactly an id
// in "%d" form.
std::optional<int32_t> IdFromFolderName(const std::string& name);

}  // namespace layout
}  // namespace rvres

#endif  // RVRES_PROJECT_LAYOUT_H_
