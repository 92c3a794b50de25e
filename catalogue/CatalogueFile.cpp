#include "catalogue/CatalogueFileState.h"
#include "rvResource/Archive.h"

namespace NrvCore {

// The stateless forms: a load that remembers nothing, and a save that
// replaces whatever is there.

int32_t CrvCatalogueFile::Load(const std::u16string& path, const Serializer& serialize) {
  internal::CatalogueFileState forgotten;
  return internal::LoadCatalogueFile(path, forgotten, serialize);
}

int32_t CrvCatalogueFile::Save(const std::u16string& path, const Serializer& serialize) {
  internal::CatalogueFileState unknown;
  return internal::SaveCatalogueFile(path, unknown, serialize);
}

}  // namespace NrvCore
