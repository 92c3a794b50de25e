// KeyArena: the keys of a record map, each with the value it leads to and a
// payload the owner keeps beside it, in a few large buffers instead of one
// heap block per key.
//
// An entry is the value pointer, then its text: the key's length and the
// payload's (one code unit each when both are below 0xFFFF, else 0xFFFF
// twice and two 32-bit lengths), the key's code units and the payload's. It is named by a
// 32-bit reference: its offset in one address space made of chunks of
// kChunkUnits units. A reference, and the address of the entry's text, stay
// valid until the entry is dropped and the arena cleared or swapped: a
// chunk never moves, so that the order blocks and the hash index of the map
// hold four bytes per key, and a record can read its own name and fields
// from its entry. A small arena starts with a small chunk and opens each
// next one twice as large, up to a whole chunk; an entry longer than a chunk
// gets consecutive chunks of its own.
//
// Dropped entries stay in their chunk; the owner copies the live ones into
// a fresh arena when the waste outgrows them (Wasteful). A reload empties
// the arena but keeps its whole chunks for the entries to come
// (ClearForReload), so that it fills memory the process has already
// touched; ReleaseSpare gives back what the reload did not fill. The arena
// owns no value. Not thread-safe.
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

  // The units before the key in a text of these lengths.
  static constexpr size_t TextHeaderUnits(size_t keyLength, size_t payloadLength) {
    return keyLength < kLong && payloadLength < kLong ? 2 : 2 + 2 * kWordUnits;
  }
  // Writes the lengths at text; returns the units written.
  static size_t WriteTextHeader(char16_t* text, size_t keyLength, size_t payloadLength);
  // The units of a text of these lengths in all.
  static size_t TextUnits(size_t keyLength, size_t payloadLength) {
    return TextHeaderUnits(keyLength, payloadLength) + keyLength + payloadLength;
  }

  // Copies key and payload and stores value beside them. Throws
  // std::bad_alloc when memory or the 2^32 units of the address space run
  // out; the arena is unchanged then.
  Ref Add(std::u16string_view key, std::u16string_view payload, void* value);

  std::u16string_view Key(Ref ref) const { return KeyOfText(Text(ref)); }
  std::u16string_view Payload(Ref ref) const { return PayloadOfText(Text(ref)); }
  void* Value(Ref ref) const {
    void* value = nullptr;
    std::memcpy(&value, Entry(ref), sizeof value);
    return value;
  }
  // The entry's text: key length, payload length, key, payload.
  const char16_t* Text(Ref ref) const { return Entry(ref) + kValueUnits; }

  // The key and the payload of an entry's text (or of a block of the same
  // form made elsewhere).
  static std::u16string_view KeyOfText(const char16_t* text) {
    if (text[0] != kLong) return {text + 2, text[0]};
    return {text + 2 + 2 * kWordUnits, WordAt(text + 2)};
  }
  static std::u16string_view PayloadOfText(const char16_t* text) {
    if (text[0] != kLong) return {text + 2 + text[0], text[1]};
    return {text + 2 + 2 * kWordUnits + WordAt(text + 2), WordAt(text + 2 + kWordUnits)};
  }

  // Counts the entry as waste. REQUIRES: ref is live.
  void Drop(Ref ref);

  // Returns true iff dropped entries take more room than the live ones and
  // more than a chunk.
  bool Wasteful() const { return m_deadUnits > m_liveUnits && m_deadUnits > kChunkUnits; }

  // Forgets every entry and gives the memory back.
  void Clear();
  // Forgets every entry as Clear does, but keeps the whole chunks for the
  // entries added next. Never raises.
  void ClearForReload() noexcept;
  // Gives back the chunks ClearForReload kept and no entry has taken since,
  // and the room of the chunk lists beyond their chunks.
  void ReleaseSpare() noexcept;
  void Swap(KeyArena& other) noexcept;

 private:
  static constexpr char16_t kLong = 0xFFFF;
  static constexpr size_t kWordUnits = sizeof(uint32_t) / sizeof(char16_t);
  static constexpr size_t kValueUnits = sizeof(void*) / sizeof(char16_t);
  static constexpr size_t kFirstChunkUnits = 256;

  static uint32_t WordAt(const char16_t* at) {
    uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
  }

  const char16_t* Entry(Ref ref) const {
    return m_bases[ref >> kChunkShift] + (ref & (kChunkUnits - 1));
  }
  // Where an entry of units units goes; opens a new chunk when the newest
  // cannot take it.
  Ref Place(size_t units);

  // The first unit of every chunk of the address space; an oversized
  // entry's chunks point into its one buffer.
  std::vector<char16_t*> m_bases;
  // The buffers of kChunkUnits units, and those of other sizes: the small
  // first chunks and the oversized entries'.
  std::vector<std::unique_ptr<char16_t[]>> m_buffers;
  std::vector<std::unique_ptr<char16_t[]>> m_oddBuffers;
  // Buffers of kChunkUnits units that a reload kept, for the next chunks.
  std::vector<std::unique_ptr<char16_t[]>> m_spare;
  size_t m_newestCapacity = 0;  // units of the newest chunk's buffer (0: none to fill)
  uint64_t m_next = 0;          // where the next entry goes
  size_t m_liveUnits = 0;
  size_t m_deadUnits = 0;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_KEY_ARENA_H_
