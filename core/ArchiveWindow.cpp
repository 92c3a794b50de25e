#include "core/ArchiveWindow.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace NrvCore {
namespace internal {

size_t ArchiveWindow::Fill(size_t wanted) {
  CrvArchive& archive = m_archive;
  const uint64_t remaining = archive.GetRemaining();
  const size_t goal =
      static_cast<size_t>(std::min<uint64_t>({wanted, remaining, uint64_t{kBlock}}));
  size_t held = archive.m_bufferEnd - archive.m_bufferBegin;
  if (held >= goal) return Size();
  std::vector<uint8_t>& buffer = archive.m_buffer;
  if (buffer.size() < kBlock) {
    // A small catalogue reads no more than it has.
    const size_t size = static_cast<size_t>(
        std::min<uint64_t>(kBlock, std::max<uint64_t>(buffer.size(), held + remaining)));
    if (buffer.size() < size) buffer.resize(size);
  }
  if (held != 0) std::memmove(buffer.data(), buffer.data() + archive.m_bufferBegin, held);
  archive.m_bufferBegin = 0;
  archive.m_bufferEnd = held;
  // As much as the buffer takes, so that the next records are there too.
  while (held < goal) {
    const size_t delivered =
        archive.m_device.Read(buffer.data() + held, buffer.size() - held);
    if (delivered == 0) break;
    held += delivered;
    archive.m_bufferEnd = held;
  }
  return Size();
}

size_t UnitsBeforeNul(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kLow = 0x0001000100010001u;
  constexpr uint64_t kHigh = 0x8000800080008000u;
  size_t i = 0;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
  // Eight units at a time where the processor compares them at once.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= count; i += 8) {
    const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
    const int nuls = _mm_movemask_epi8(_mm_cmpeq_epi16(word, zero));
    if (nuls != 0) {
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(nuls))) / 2;
    }
  }
#endif
  for (; i + 4 <= count; i += 4) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + 2 * i, sizeof word);
    // Sets the high bit of every 16-bit lane that is 0 (and maybe of lanes
    // after it), whatever the byte order: only a word with a nul unit gets
    // one.
    if (((word - kLow) & ~word & kHigh) != 0) break;
  }
  for (; i < count; ++i) {
    if (bytes[2 * i] == 0 && bytes[2 * i + 1] == 0) return i;
  }
  return count;
}

}  // namespace internal
}  // namespace NrvCore
