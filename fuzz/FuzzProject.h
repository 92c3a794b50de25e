// The fuzz targets' shared part: one project folder per process, the
// catalogue layouts, and the load-save-load round trip that every target runs.
#ifndef RVRESOURCE_FUZZ_FUZZ_PROJECT_H_
#define RVRESOURCE_FUZZ_FUZZ_PROJECT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/rvResource.h"

namespace rvfuzz {

using Bytes = std::vector<uint8_t>;

// The language every dictionary layout is opened for; its folder exists in
// every fresh project.
constexpr int32_t kLanguageId = 5;
inline constexpr char16_t kLanguageName[] = u"de";
inline constexpr char16_t kGeniusName[] = u"Pump";

// One catalogue file layout, reached the way a project reaches it.
struct Layout {
  const char* name;          // the fuzz target's and corpus folder's name
  const char* relativePath;  // the catalogue file inside the project folder
  // Asks the application for the catalogue, which loads the file (archive
  // failures propagate), walks what was read, saves it and returns the path
  // the catalogue saved itself to.
  std::u16string (*openAndSave)(CrvResourceApplication& app);
};

// Every layout; null when the name is unknown.
const Layout* FindLayout(const std::string& name);
const std::vector<Layout>& AllLayouts();

// A temporary project folder under $TMPDIR, removed with the object.
class FuzzProject {
 public:
  FuzzProject();
  ~FuzzProject();
  FuzzProject(const FuzzProject&) = delete;
  FuzzProject& operator=(const FuzzProject&) = delete;

  // Empties the project and makes the folders that a project with the
  // language kLanguageId has, plus the folder of relativePath.
  void Reset(const std::string& relativePath);
  std::string Join(const std::string& relative) const;
  std::u16string ProjectPath() const;

 private:
  std::string m_root;
  std::string m_project;
};

// The fuzz body: writes data as the layout's file, opens it through a new
// application and saves it; when that load succeeded, does the same with the
// saved bytes and aborts unless they load and save to the very same bytes.
int RoundTrip(const Layout& layout, const uint8_t* data, size_t size);

// Stops the process with a message that libFuzzer reports as a finding.
[[noreturn]] void Fail(const std::string& message);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace rvfuzz

#endif  // RVRESOURCE_FUZZ_FUZZ_PROJECT_H_
