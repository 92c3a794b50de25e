#include "catalogue/KeyArena.h"

#include <algorithm>
#include <new>
#include <utility>

namespace NrvCore {
namespace internal {

namespace {

constexpr uint64_t kAddressUnits = uint64_t{1} << 32;

}  // namespace

size_t KeyArena::WriteTextHeader(char16_t* text, size_t keyLength, size_t payloadLength) {
  if (TextHeaderUnits(keyLength, payloadLength) == 2) {
    text[0] = static_cast<char16_t>(keyLength);
    text[1] = static_cast<char16_t>(payloadLength);
    return 2;
  }
  text[0] = kLong;
  text[1] = kLong;
  const auto keyWord = static_cast<uint32_t>(keyLength);
  const auto payloadWord = static_cast<uint32_t>(payloadLength);
  std::memcpy(text + 2, &keyWord, sizeof keyWord);
  std::memcpy(text + 2 + kWordUnits, &payloadWord, sizeof payloadWord);
  return 2 + 2 * kWordUnits;
}

KeyArena::Ref KeyArena::Add(std::u16string_view key, std::u16string_view payload,
                            void* value) {
  constexpr size_t kMostHeader = kValueUnits + 2 + 2 * kWordUnits;
  if (key.size() > UINT32_MAX - kMostHeader ||
      payload.size() > UINT32_MAX - kMostHeader - key.size()) {
    throw std::bad_alloc();
  }
  const size_t units = kValueUnits + TextUnits(key.size(), payload.size());
  const Ref ref = Place(units);
  char16_t* entry = m_bases[ref >> kChunkShift] + (ref & (kChunkUnits - 1));
  std::memcpy(entry, &value, sizeof value);
  char16_t* text = entry + kValueUnits;
  text += WriteTextHeader(text, key.size(), payload.size());
  if (!key.empty()) std::memcpy(text, key.data(), key.size() * sizeof(char16_t));
  if (!payload.empty()) {
    std::memcpy(text + key.size(), payload.data(), payload.size() * sizeof(char16_t));
  }
  m_liveUnits += units;
  return ref;
}

KeyArena::Ref KeyArena::Place(size_t units) {
  const uint64_t chunk = m_next >> kChunkShift;
  const size_t offset = static_cast<size_t>(m_next & (kChunkUnits - 1));
  // The newest chunk takes entries while they fit in its buffer; a buffer
  // never grows, so that entries never move.
  const bool open = chunk < m_bases.size() && m_newestCapacity != 0;
  if (open && units <= m_newestCapacity - offset) {
    const auto ref = static_cast<Ref>(m_next);
    m_next += units;
    return ref;
  }
  const uint64_t start = chunk < m_bases.size() ? (chunk + 1) << kChunkShift : m_next;
  const size_t chunks = (units + kChunkUnits - 1) / kChunkUnits;
  if (start + chunks * kChunkUnits > kAddressUnits) throw std::bad_alloc();
  // The first chunk starts small and each next one doubles, up to a whole
  // chunk; an oversized entry gets its whole size at once.
  const size_t capacity =
      chunks > 1 ? units
                 : std::max(units, m_bases.empty()
                                       ? kFirstChunkUnits
                                       : std::min(kChunkUnits,
                                                  2 * std::max(m_newestCapacity,
                                                               kFirstChunkUnits / 2)));
  std::unique_ptr<char16_t[]> buffer(new char16_t[capacity]);
  m_bases.reserve(m_bases.size() + chunks);
  m_buffers.reserve(m_buffers.size() + 1);
  // The address space between the last chunk and this one stays unused.
  while (m_bases.size() < (start >> kChunkShift)) m_bases.push_back(nullptr);
  for (size_t i = 0; i < chunks; ++i) m_bases.push_back(buffer.get() + i * kChunkUnits);
  m_buffers.push_back(std::move(buffer));
  if (chunks > 1) {
    // Nothing joins an oversized entry in its chunks.
    m_newestCapacity = 0;
    m_next = start + chunks * kChunkUnits;
  } else {
    m_newestCapacity = capacity;
    m_next = start + units;
  }
  return static_cast<Ref>(start);
}

void KeyArena::Drop(Ref ref) {
  const size_t units = kValueUnits + TextUnits(Key(ref).size(), Payload(ref).size());
  m_liveUnits -= units;
  m_deadUnits += units;
}

void KeyArena::Clear() {
  KeyArena empty;
  Swap(empty);
}

void KeyArena::Swap(KeyArena& other) noexcept {
  m_bases.swap(other.m_bases);
  m_buffers.swap(other.m_buffers);
  std::swap(m_newestCapacity, other.m_newestCapacity);
  std::swap(m_next, other.m_next);
  std::swap(m_liveUnits, other.m_liveUnits);
  std::swap(m_deadUnits, other.m_deadUnits);
}

}  // namespace internal
}  // namespace NrvCore
