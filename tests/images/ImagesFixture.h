// A project with picture files to import, and the bytes of image catalogue
// files.
#ifndef RVRESOURCE_TESTS_IMAGES_IMAGES_FIXTURE_H_
#define RVRESOURCE_TESTS_IMAGES_IMAGES_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "rvResource/rvResource.h"
#include "tests/support/ProjectFixture.h"
#include "tests/support/TestFiles.h"

namespace rvtest {

// The archive form of one image record.
inline Bytes ImageRecordBytes(const std::u16string& name,
                              const std::u16string& fileName) {
  return Concat({ArchiveInt32(1), ArchiveString(name), ArchiveString(fileName)});
}

// The archive form of a language record.
inline Bytes LanguageBytes(const std::u16string& name, int32_t id) {
  return Concat({ArchiveInt32(1), ArchiveString(name), ArchiveInt32(id)});
}

class ImagesTest : public ProjectTest {
 protected:
  // A picture file outside the project, holding content.
  std::u16string Source(const std::string& name, const std::string& content = "picture") {
    WriteText(m_sources.Join(name), content);
    return m_sources.Join16(name);
  }
  std::u16string SourceFolder(const std::string& relative) const {
    return m_sources.Join16(relative);
  }

  NrvResource::IrvImageFileManager* Catalogue() { return App().GetImageFileManager(); }

  NrvResource::IrvLanguage* AddLanguage(const std::u16string& name, int32_t id) {
    NrvResource::IrvLanguage* language = nullptr;
    EXPECT_EQ(App().GetLanguageManager()->AddLanguage(name, id, &language), 0);
    return language;
  }
  NrvResource::IrvImageFileDictionary* Dictionary(NrvResource::IrvLanguage* language) {
    return App().GetImageFileDictionary(language);
  }

  // Imports a source made on the spot; null (and a test failure) when the
  // import is refused.
  NrvResource::IrvImageFile* Import(NrvResource::IrvImageFileManager* into,
                                    const std::u16string& name, const std::string& source,
                                    const std::u16string& fileName,
                                    const std::string& content = "picture") {
    NrvResource::IrvImageFile* record = nullptr;
    const int32_t result =
        into->ImportImage(name, Source(source, content), fileName, &record);
    EXPECT_EQ(result, 0);
    return result == 0 ? record : nullptr;
  }

 private:
  TempFolder m_sources;
};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_IMAGES_IMAGES_FIXTURE_H_
