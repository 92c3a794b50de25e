// KeyArena: the keys of a record map, each with the value it leads to, in
// a few large buffers instead of one heap block per key.
//
// An entry is a header (the value pointer and the key's length) followed by
// the key's code units, and is named by a 32-bit reference: its offset in
// one address space made of chunks of kChunkUnits units. A reference stays
// valid until the entry is dropped and the arena cleared or swapped; it
// never moves, so that the order blocks and the hash index of the map can
// hold four bytes per key instead of a pointer and a length. Only the
// newest chunk grows (by doubling, up to a whole chunk), so that a small map
// takes a small buffer; a key longer than a chunk gets consecutive chunks
// of its own.
//
// Dropped entries stay in their chunk; the owner copies the live ones into
// a fresh arena when the waste outgrows them (Wasteful). The arena owns no
// value. Not thread-safe.
#ifndef RVRESOURCE_CATALOGUE_KEY_ARENA_H_
#define RVRESOURCE_CATALOGUE_KEY_ARENA_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace NrvCore {
namespace internal {

class KeyArena {
 public:
  using Ref = uint32_t;
  static constexpr unsigned kChunkShift = 15;
  static constexpr size_t kChunkUnits = size_t{1} << kChunkShift;

  KeyArena() = default;
  KeyArena(const KeyArena&) = delete;
  KeyArena& operator=(const KeyArena&) = delete;

  // Copies key and stores value beside it. Throws std::bad_alloc when memory
  // or the 2^32 units of the address space run out; the arena is unchanged
  // then.
  Ref Add(std::u16string_view key, void* value);

  std::u16string_view Key(Ref ref) const {
    const char16_t* entry = Entry(ref);
    uint32_t length = 0;
    std::memcpy(&length, entry + kValueUnits, sizeof length);
    return {entry + kHeaderUnits, length};
  }
  void* Value(Ref ref) const {
    void* value = nullptr;
    std::memcpy(&value, Entry(ref), sizeof value);
    return value;
  }

  // Counts the entry as waste. REQUIRES: ref is live.
  void Drop(Ref ref);

  // Returns true iff dropped entries take more room than the live ones and
  // more than a chunk.
  bool Wasteful() const { return m_deadUnits > m_liveUnits && m_deadUnits > kChunkUnits; }

  // Forgets every entry and gives the memory back.
  void Clear();
  void Swap(KeyArena& other) noexcept;

 private:
  static constexpr size_t kValueUnits = sizeof(void*) / sizeof(char16_t);
  static constexpr size_t kHeaderUnits =
      kValueUnits + sizeof(uint32_t) / sizeof(char16_t);
  static constexpr size_t kFirstChunkUnits = 256;

  const char16_t* Entry(Ref ref) const {
    return m_bases[ref >> kChunkShift] + (ref & (kChunkUnits - 1));
  }
  // Where an entry of units units goes; moves on to a new chunk when the
  // newest cannot take it.
  Ref Place(size_t units);

  // The first unit of every chunk of the address space; an oversized
  // entry's chunks point into its one buffer.
  std::vector<char16_t*> m_bases;
  std::vector<std::unique_ptr<char16_t[]>> m_buffers;
  size_t m_newestCapacity = 0;  // units of the newest chunk's buffer
  uint64_t m_next = 0;          // where the next entry goes
  size_t m_liveUnits = 0;
  size_t m_deadUnits = 0;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_KEY_ARENA_H_
