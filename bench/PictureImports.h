// The set-up of the benchmarks that import one picture again and again into
// the image catalogue of a fresh project: the project, the picture (2 KiB,
// outside the images folder), the open application and the names to import
// under. The caller releases the application, then the project, when its
// timing allows.
#ifndef RVRESOURCE_BENCH_PICTURE_IMPORTS_H_
#define RVRESOURCE_BENCH_PICTURE_IMPORTS_H_

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace rvbench {

struct PictureImports {
  std::unique_ptr<Project> project;
  std::u16string source;  // the picture's path
  CrvResourceApplication* app = nullptr;
  NrvResource::IrvImageFileManager* images = nullptr;
};

inline PictureImports StartPictureImports() {
  PictureImports imports;
  imports.project = std::make_unique<Project>();
  const std::string sourcePath = imports.project->Join("source.png");
  WriteFileOfSize(sourcePath, 2048);
  imports.source = Utf16(sourcePath);
  imports.app = imports.project->Open();
  imports.images = imports.app->GetImageFileManager();
  return imports;
}

// "Picture00000", "Picture00001", ...: count names in name order.
inline std::vector<std::u16string> PictureNames(size_t count) {
  std::vector<std::u16string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Picture%05zu", i);
    names.push_back(Utf16(name));
  }
  return names;
}

}  // namespace rvbench

#endif  // RVRESOURCE_BENCH_PICTURE_IMPORTS_H_
