// One libFuzzer target per catalogue layout; the build names the layout.
#include <clocale>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzProject.h"

#ifndef RVFUZZ_LAYOUT
#error "RVFUZZ_LAYOUT names the catalogue layout of this target"
#endif

namespace {

const rvfuzz::Layout& TheLayout() {
  static const rvfuzz::Layout* layout = rvfuzz::FindLayout(RVFUZZ_LAYOUT);
  if (layout == nullptr) rvfuzz::Fail("unknown layout " RVFUZZ_LAYOUT);
  return *layout;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // 8-bit archive strings then go through a multi-byte codeset, the decoder's
  // harder case; the single-byte one has tests of its own.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  TheLayout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return rvfuzz::RoundTrip(TheLayout(), data, size);
}
