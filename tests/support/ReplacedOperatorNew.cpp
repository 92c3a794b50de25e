#include "tests/support/ReplacedOperatorNew.h"

#include <cstdlib>
#include <new>

#ifndef RV_SANITIZED
namespace {

void* AllocateOrThrow(std::size_t size) {
  if (void* memory = rvtest::AllocateForTest(size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

// Every form that the library or the standard library may call, so that
// each allocation is freed by its own kind.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return rvtest::AllocateForTest(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return rvtest::AllocateForTest(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
#endif  // RV_SANITIZED
