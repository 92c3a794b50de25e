// Importing images and resource files, shared by the image and file
// commands and by demo. Each import checks its arguments with the library's
// own name and file checks, and finds its language, before it opens the
// catalogue it imports into, so that a refused import changes nothing. It
// saves the catalogue it changed.
#ifndef RVRES_IMPORTS_H_
#define RVRES_IMPORTS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Output.h"

#include "Project.h"

namespace rvres {

// Where images go: the catalogue, a language's dictionary, or a Genius
// group's dictionary of a language.
struct ImageTarget {
  std::optional<int32_t> language;
  std::string genius;  // empty: no Genius group
};

// The catalogue or dictionary of target; UsageError for a Genius group
// without a language.
NrvResource::IrvImageFileManager& OpenImageTarget(Project& project,
                                                  const ImageTarget& target);
// The catalogue file of target, relative to the project.
std::string ImageTargetFile(const ImageTarget& target);

// What an import asked for and what the library stored.
struct Imported {
  std::string source;
  std::string requestedName;
  std::string requestedFileName;
  std::string name;
  std::string fileName;
  std::string path;  // relative to the project
  int32_t type = 0;  // resource files only

  bool Renamed() const { return name != requestedName || fileName != requestedFileName; }
  Json ToJson() const;
};

// fileName empty: the source's own file name. Does not save.
Imported ImportImage(Project& project, NrvResource::IrvImageFileManager& catalogue,
                     const std::string& name, const std::string& source,
                     const std::string& fileName);
// Checks what the library checks first, in its order; throws CommandError.
void CheckImageImport(Project& project, const ImageTarget& target,
                      const std::string& name, const std::string& source,
                      const std::string& fileName);

// The catalogue or the language's dictionary of resource files.
NrvResource::IrvResourceFileManager& OpenFileTarget(Project& project,
                                                    std::optional<int32_t> language);
std::string FileTargetFile(std::optional<int32_t> language);
// type 0: the category the file name fits. Checks, imports, saves.
Imported ImportFile(Project& project, std::optional<int32_t> language,
                    const std::string& name, int32_t type, const std::string& source,
                    const std::string& fileName);

// Runs save, the save of the catalogue at relativePath that holds the
// records of imported, as Project::Save. When it fails, the copies
// the imports made are removed before the failure passes on: the command
// leaves no file behind that no record names, and one started again finds
// their names free.
void SaveImports(Project& project, const std::function<int32_t()>& save,
                 const std::string& relativePath, const std::vector<Imported>& imported);

// The file name part of a path.
std::string BaseName(const std::string& path);

}  // namespace rvres

#endif  // RVRES_IMPORTS_H_
