// The checks every import makes before it copies anything, in their fixed
// order. The catalogues run them at the start of an import; rvres runs them
// before it opens the catalogue it imports into, so that a refused import
// changes nothing and is refused with the code the library would give.
// Header-only on the exported CrvFileOperHelper, so that a tool linking only
// the shared library checks exactly as the library does. No state; safe from
// any thread.
//
// Example (an import that numbers a taken name):
//
//   CheckedImport checked;
//   if (const int32_t refused = CheckImport(name, source, fileName, isImageName,
//                                           numberTakenName, &checked)) {
//     return refused;
//   }
//   // checked.name, checked.source and checked.fileName are trimmed.
#ifndef RVRESOURCE_CATALOGUE_IMPORT_CHECKS_H_
#define RVRESOURCE_CATALOGUE_IMPORT_CHECKS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

namespace NrvCore {
namespace internal {

// The arguments of an import that passed the checks, trimmed.
struct CheckedImport {
  std::u16string name;
  std::u16string source;
  std::u16string fileName;
  // False when the source is still to be looked for (SourceLook::kByTheCopy).
  bool sourceFound = false;
};

// When CheckImport looks for the source on disk.
enum class SourceLook {
  kNow,  // in its place among the checks
  // Left to the copy, whose open of the source finds it anyway; looked for
  // at once only when a later check fails (so that the code is the one the
  // checks in their order give) or when the source holds "*" or "?" (found
  // as a pattern, which no open answers). Until it is found the caller makes
  // nothing, and asks SourceRefusal before it reports a failure of its own.
  kByTheCopy,
};

// RES_E_SOURCE_FILE_INVALID when the trimmed source is not found, else 0.
inline int32_t SourceRefusal(const std::u16string& source) {
  return CrvFileOperHelper::FileDirCheck(source) == 0 ? RES_E_SOURCE_FILE_INVALID : 0;
}

// Settles the checked name of an import (e.g. numbers it when it is taken):
// 0 and the name, possibly changed, or the code that refuses the import.
using ImportNameStep = std::function<int32_t(std::u16string& name)>;

// The checks, in their order: the trimmed name must be a valid resource name
// (RES_E_RESOURCE_NAME); settleName, when given, then settles it or refuses
// with its own code; the trimmed source must be found
// (RES_E_SOURCE_FILE_INVALID); the trimmed file name must pass
// isFileNameValid and keep the source's extension (RES_E_FILE_NAME_INVALID).
// Returns 0 and fills *checked, or the code of the first check that failed
// and leaves *checked as it was. Only the source is looked for on disk, and
// with look kByTheCopy only as said there.
inline int32_t CheckImport(
    const std::u16string& name, const std::u16string& sourcePath,
    const std::u16string& fileName,
    const std::function<bool(const std::u16string&)>& isFileNameValid,
    const ImportNameStep& settleName, CheckedImport* checked,
    SourceLook look = SourceLook::kNow) {
  std::u16string key = name;
  CrvFileOperHelper::Trim(key);
  if (CrvFileOperHelper::IsResNameValid(key) == 0) return RES_E_RESOURCE_NAME;
  if (settleName) {
    if (const int32_t refused = settleName(key)) return refused;
  }
  std::u16string source = sourcePath;
  CrvFileOperHelper::Trim(source);
  bool found = false;
  if (look == SourceLook::kNow || source.find_first_of(u"*?") != std::u16string::npos) {
    if (const int32_t refused = SourceRefusal(source)) return refused;
    found = true;
  }
  std::u16string file = fileName;
  CrvFileOperHelper::Trim(file);
  if (!isFileNameValid(file) || CrvFileOperHelper::IsSameFileType(source, file) == 0) {
    if (!found) {
      if (const int32_t refused = SourceRefusal(source)) return refused;
    }
    return RES_E_FILE_NAME_INVALID;
  }
  checked->name = std::move(key);
  checked->source = std::move(source);
  checked->fileName = std::move(file);
  checked->sourceFound = found;
  return 0;
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_IMPORT_CHECKS_H_
