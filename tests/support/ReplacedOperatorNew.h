// For a test program of its own that watches or refuses allocations: add
// tests/support/ReplacedOperatorNew.cpp to the program and define
// rvtest::AllocateForTest in it. Every form of operator new of the program
// then takes its memory from AllocateForTest (nullptr refuses it: the
// throwing forms throw std::bad_alloc), and every operator delete gives it
// back with std::free.
//
// Sanitizers bring their own operator new: where one is in the build,
// RV_SANITIZED is defined, nothing is replaced, AllocateForTest is not
// needed, and the program's checks skip.
#ifndef RVRESOURCE_TESTS_SUPPORT_REPLACED_OPERATOR_NEW_H_
#define RVRESOURCE_TESTS_SUPPORT_REPLACED_OPERATOR_NEW_H_

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define RV_SANITIZED 1
#endif
#endif

namespace rvtest {

// Defined by the program: size bytes from std::malloc (at least one byte
// for a size of 0), or nullptr to refuse them.
void* AllocateForTest(std::size_t size) noexcept;

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_REPLACED_OPERATOR_NEW_H_
