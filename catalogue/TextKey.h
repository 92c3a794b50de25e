// Equality, order and hashing of UTF-16 keys for the record maps and the
// string dictionaries. The hashes live in memory only (no file
// holds one), so the function may change from one version to the next.
#ifndef RVRESOURCE_CATALOGUE_TEXT_KEY_H_
#define RVRESOURCE_CATALOGUE_TEXT_KEY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace NrvCore {
namespace internal {

namespace text_hash {

inline uint64_t Load64(const unsigned char* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

inline uint64_t Load32(const unsigned char* bytes) {
  uint32_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace text_hash

// Equality needs no ordering of code units: comparing the bytes is enough
// and much faster than comparing unit by unit. Names and screen texts are
// short: up to 64 bytes they are compared inline eight bytes at a time (the
// last word overlapping), which spares the call into the C library.
inline bool SameText(std::u16string_view a, std::u16string_view b) {
  using text_hash::Load32;
  using text_hash::Load64;
  if (a.size() != b.size()) return false;
  const size_t size = a.size() * sizeof(char16_t);
  const auto* x = reinterpret_cast<const unsigned char*>(a.data());
  const auto* y = reinterpret_cast<const unsigned char*>(b.data());
  if (size > 64) return std::memcmp(x, y, size) == 0;
  if (size >= 8) {
    for (size_t i = 0; i + 8 < size; i += 8) {
      if (Load64(x + i) != Load64(y + i)) return false;
    }
    return Load64(x + size - 8) == Load64(y + size - 8);
  }
  if (size >= 4) {
    return Load32(x) == Load32(y) && Load32(x + size - 4) == Load32(y + size - 4);
  }
  return size == 0 || a[0] == b[0];
}

// a < b in code unit order (units compared as unsigned numbers, a prefix
// first), eight units at a time up to the first that differs: the keys of a
// load, and those of one block, mostly share a long start.
inline bool TextBefore(std::u16string_view a, std::u16string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
  for (; i + 8 <= common; i += 8) {
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + i));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + i));
    const auto same =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(left, right)));
    if (same != 0xFFFFu) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(~same)) / 2;
      return a[at] < b[at];
    }
  }
#endif
  for (; i + 4 <= common; i += 4) {
    uint64_t left = 0;
    uint64_t right = 0;
    std::memcpy(&left, a.data() + i, sizeof left);
    std::memcpy(&right, b.data() + i, sizeof right);
    if (left != right) break;
  }
  for (; i < common; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return a.size() < b.size();
}

namespace text_hash {

// Both halves of the 128-bit product, folded: every input bit reaches every
// output bit, the low ones that pick an index slot included.
inline uint64_t Mix(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
#else
  const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const uint64_t middle =
      (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  const uint64_t low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
  const uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return low ^ high;
#endif
}

constexpr uint64_t kSeed = 0x9E3779B97F4A7C15u;
constexpr uint64_t kOdd1 = 0xA0761D6478BD642Fu;
constexpr uint64_t kOdd2 = 0xE7037ED1A0B428DBu;

// A pair of words for each sixteen-byte block of a key of up to 128 bytes,
// so that equal blocks at different places give different products.
constexpr uint64_t kBlockKeys[16] = {
    0x62A38F347A0132B1u, 0xC82EF8850B6A3CF9u, 0x9B7DAC01B5096863u, 0xFB216867921EDC8Bu,
    0xED4CCFB7E046DD8Fu, 0x91AB61F6403D522Du, 0x00AD1599A0635A49u, 0xA1D7F6A05F69D1E1u,
    0x7861464BF4C1B109u, 0x7B12B38930DC205Fu, 0x9AD72F9192662127u, 0x1C7691AD8138063Bu,
    0x731BD1A92129206Bu, 0x9E1F2E33343DE215u, 0xB8DDD5C2DBA9EB61u, 0xBBBE47BAFD6B03BFu};

// 17 to 128 bytes, the screen texts: sixteen-byte blocks from the front
// and from the back (overlapping in the middle, so that every byte is in
// one), each multiplied on its own and summed, so that no multiplication
// waits on another; one more mixes the sum. The branches depend on the size
// class alone, which the texts of one screen mostly share.
inline uint64_t HashMedium(const unsigned char* bytes, size_t size) {
  const auto block = [&](size_t at, size_t pair) {
    return Mix(Load64(bytes + at) ^ kBlockKeys[2 * pair],
               Load64(bytes + at + 8) ^ kBlockKeys[2 * pair + 1]);
  };
  uint64_t sum = size * kOdd1 + block(0, 0) + block(size - 16, 1);
  if (size > 32) {
    sum += block(16, 2) + block(size - 32, 3);
    if (size > 64) {
      sum += block(32, 4) + block(size - 48, 5);
      if (size > 96) sum += block(48, 6) + block(size - 64, 7);
    }
  }
  return Mix(sum ^ kSeed, size ^ kOdd2);
}

}  // namespace text_hash

// Sixteen bytes per multiplication: keys are hashed at every lookup while
// screens are drawn. Up to 128 bytes the blocks are independent (HashMedium);
// past that two independent chains take 32 bytes a step.
inline size_t HashText(std::u16string_view text) {
  using namespace text_hash;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size() * sizeof(char16_t);
  if (size > 16 && size <= 128) return static_cast<size_t>(HashMedium(bytes, size));
  uint64_t hash = kSeed ^ Mix(size ^ kOdd1, kOdd2);
  uint64_t a = 0;
  uint64_t b = 0;
  if (size > 16) {
    if (size > 32) {
      uint64_t other = hash ^ kOdd2;
      for (; size > 32; bytes += 32, size -= 32) {
        hash = Mix(Load64(bytes) ^ kOdd1, Load64(bytes + 8) ^ hash);
        other = Mix(Load64(bytes + 16) ^ kOdd2, Load64(bytes + 24) ^ other);
      }
      hash ^= other;
    }
    if (size > 16) {
      // 17 to 32 bytes left: their first and their last sixteen, which
      // overlap, each in a multiplication of its own.
      const uint64_t first = Mix(Load64(bytes) ^ kOdd1, Load64(bytes + 8) ^ hash);
      const uint64_t last =
          Mix(Load64(bytes + size - 16) ^ kOdd2, Load64(bytes + size - 8) ^ hash ^ kSeed);
      return static_cast<size_t>(Mix(first ^ kOdd1 ^ size, last ^ kOdd2));
    }
    // The last sixteen bytes, overlapping what the loop took.
    a = Load64(bytes + size - 16);
    b = Load64(bytes + size - 8);
  } else if (size >= 8) {
    a = Load64(bytes);
    b = Load64(bytes + size - 8);
  } else if (size >= 4) {
    a = Load32(bytes);
    b = Load32(bytes + size - 4);
  } else if (size > 0) {
    a = static_cast<uint64_t>(bytes[0]) << 8 | bytes[size - 1];
  }
  return static_cast<size_t>(Mix(kOdd1 ^ size, Mix(a ^ kOdd2, b ^ hash)));
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_TEXT_KEY_H_
