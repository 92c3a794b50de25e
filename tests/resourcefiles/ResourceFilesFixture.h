// A project with helpers for resource files: source files to import,
// languages, and the expected bytes of Files.rvp.
#ifndef RVRESOURCE_TESTS_RESOURCEFILES_RESOURCE_FILES_FIXTURE_H_
#define RVRESOURCE_TESTS_RESOURCEFILES_RESOURCE_FILES_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace rvtest {

// Expected bytes of a record, of a catalogue body and of a dictionary file.
inline Bytes RecordBytes(uint8_t type, const std::u16string& name,
                         const std::u16string& fileName) {
  return Concat(
      {ArchiveInt32(1), Bytes{type}, ArchiveString(name), ArchiveString(fileName)});
}

// The catalogue body: marker, count, the records as given.
inline Bytes CatalogueBytes(const std::vector<Bytes>& records) {
  Bytes out =
      Concat({ArchiveInt32(1), ArchiveInt32(static_cast<int32_t>(records.size()))});
  for (const Bytes& record : records) out.insert(out.end(), record.begin(), record.end());
  return out;
}

inline Bytes DictionaryBytes(const std::u16string& language, int32_t id,
                             const std::vector<Bytes>& records) {
  return Concat({ArchiveInt32(1), ArchiveInt32(1), ArchiveString(language),
                 ArchiveInt32(id), CatalogueBytes(records)});
}

class ResourceFilesTest : public ProjectTest {
 protected:
  using IrvResourceFile = NrvResource::IrvResourceFile;
  using IrvResourceFileManager = NrvResource::IrvResourceFileManager;
  using IrvResourceFileDictionary = NrvResource::IrvResourceFileDictionary;
  using IrvLanguage = NrvResource::IrvLanguage;

  IrvResourceFileManager* Files() { return App().GetResourceFileManager(); }

  IrvResourceFileDictionary* Dictionary(IrvLanguage* language) {
    return App().GetResourceFileDictionary(language);
  }

  IrvLanguage* AddLanguage(const std::u16string& name, int32_t id) {
    IrvLanguage* language = nullptr;
    EXPECT_EQ(App().GetLanguageManager()->AddLanguage(name, id, &language), 0);
    return language;
  }

  // A file under src/ of the project folder (outside every resource folder),
  // written with the given content; returns its path.
  std::u16string Source(const std::string& name, const std::string& content = "data") {
    MakeFolder(PathOf("src"));
    WriteText(PathOf("src/" + name), content);
    return Folder().Join16("src/" + name);
  }

  // Imports src/<sourceName> (created on the way) and expects success.
  IrvResourceFile* Import(IrvResourceFileManager* into, const std::u16string& name,
                          int32_t type, const std::string& sourceName,
                          const std::u16string& fileName) {
    IrvResourceFile* record = nullptr;
    EXPECT_EQ(
        into->ImportFile(name, type, Source(sourceName, sourceName), fileName, &record),
        0);
    return record;
  }

  std::string DictionaryFile(int32_t id) const {
    return PathOf("Language/" + std::to_string(id) + "/Files.rvp");
  }
  std::string TranslatedFile(int32_t id, const std::string& relative) const {
    return PathOf("Language/" + std::to_string(id) + "/Files/" + relative);
  }
};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_RESOURCEFILES_RESOURCE_FILES_FIXTURE_H_
