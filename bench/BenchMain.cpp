// The bench binary's entry point and its counting operator new.
//
// The counter adds the heap footprint of every block (usable size plus the
// 8-byte chunk header of glibc's malloc) while it is enabled, so a benchmark
// can read the peak memory of one operation. When disabled it costs one
// branch per allocation.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <clocale>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/BenchSupport.h"

namespace {

bool g_counting = false;
int64_t g_current = 0;
int64_t g_peak = 0;

constexpr int64_t kChunkHeader = 8;

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  if (g_counting) {
    g_current += static_cast<int64_t>(malloc_usable_size(block)) + kChunkHeader;
    if (g_current > g_peak) g_peak = g_current;
  }
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  if (g_counting)
    g_current -= static_cast<int64_t>(malloc_usable_size(block)) + kChunkHeader;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }

namespace rvbench {

void HeapCounter::Start() {
  g_current = 0;
  g_peak = 0;
  g_counting = true;
}

void HeapCounter::Stop() { g_counting = false; }

int64_t HeapCounter::Current() { return g_current; }

int64_t HeapCounter::Peak() { return g_peak; }

}  // namespace rvbench

int main(int argc, char** argv) {
  // gettext translates only under a locale other than "C"; every benchmark
  // runs under the same one.
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    std::setlocale(LC_ALL, "C.utf8");
  }
  int status = 0;
  if (rvbench::RunChildTask(argc, argv, status)) return status;
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("rvbench_repetitions",
                              std::to_string(rvbench::Repetitions()));
  benchmark::AddCustomContext("rvbench_quick", rvbench::QuickMode() ? "1" : "0");
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
