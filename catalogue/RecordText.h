// RecordText: the name and the fields of a record, held in the form of a
// key arena entry's text (name length, payload length, name, payload).
//
// A record in a record map borrows its text from its own entry there
// (Attach) when its name is the entry's key, and so costs no text of its
// own; the map tells it when the entry moves and before the entry goes. A
// record out of a map, or one renamed without its map (its key then stays
// the old name), owns a block with its text. One pointer in size: bit 0 of
// the address marks an owned block (texts are aligned to two bytes at
// least). Not thread-safe, as its record.
//
// A load of many records (LoadScratch) spares each its own block: a record
// read then borrows its text from the scratch until its map gives it its
// entry, so that the text is copied once, into the map.
#ifndef RVRESOURCE_CATALOGUE_RECORD_TEXT_H_
#define RVRESOURCE_CATALOGUE_RECORD_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace NrvCore {
namespace internal {

class RecordText {
 public:
  // An empty name and payload.
  RecordText() = default;
  // A block of its own, or none for empty texts. Throws std::bad_alloc.
  RecordText(std::u16string_view name, std::u16string_view payload);
  ~RecordText() { Free(); }
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;

  std::u16string_view Name() const;
  std::u16string_view Payload() const;

  // Takes a block of its own with name and payload. Throws std::bad_alloc,
  // changing nothing.
  void Set(std::u16string_view name, std::u16string_view payload);
  // As Set, except while a LoadScratch is active on this thread: the text
  // is then written into the scratch and borrowed from there, replacing
  // what the scratch held. REQUIRES then: the record goes into a record map
  // (which gives it its entry) or away before the next SetLoaded on this
  // thread and before the scratch ends; name and payload are no views of
  // the scratch. Throws std::bad_alloc, changing nothing.
  void SetLoaded(std::u16string_view name, std::u16string_view payload);
  // SetLoaded for texts taken straight from the bytes of a file:
  // nameCount and payloadCount little-endian UTF-16 units at name and
  // payload, which may lie at any address. Throws as SetLoaded.
  void SetLoadedUnits(const uint8_t* name, size_t nameCount, const uint8_t* payload,
                      size_t payloadCount);
  // Borrows text, an entry's text that holds the same name and payload, and
  // gives its own block back. REQUIRES: text outlives the borrowing.
  void Attach(const char16_t* text) noexcept;
  // Returns true iff the text is borrowed from exactly text.
  bool IsAttachedTo(const char16_t* text) const noexcept {
    return m_bits == reinterpret_cast<uintptr_t>(text);
  }
  // Copies a borrowed text into a block of its own, so that the entry may
  // go. Throws std::bad_alloc, changing nothing.
  void Detach();

 private:
  static constexpr uintptr_t kOwned = 1;

  // The low bit tags an owned block; the rest is the pointer.
  const char16_t* Text() const {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const char16_t*>(m_bits & ~kOwned);
  }
  void Free() noexcept;

  uintptr_t m_bits = 0;  // 0: empty
};

// The buffer that the records of one load borrow their texts from in turn
// (RecordText::SetLoaded), active on the thread that made it while it
// lives; scratches nest, the innermost active. Not thread-safe.
class LoadScratch {
 public:
  LoadScratch() noexcept;
  ~LoadScratch();
  LoadScratch(const LoadScratch&) = delete;
  LoadScratch& operator=(const LoadScratch&) = delete;

 private:
  friend class RecordText;
  // Room for units units; the text written before may go. Throws
  // std::bad_alloc, changing nothing.
  char16_t* Room(size_t units);

  std::vector<char16_t> m_units;
  LoadScratch* m_outer;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_RECORD_TEXT_H_
