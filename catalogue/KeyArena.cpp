#include "catalogue/KeyArena.h"

#include <algorithm>
#include <new>
#include <utility>

namespace NrvCore {
namespace internal {

namespace {

constexpr uint64_t kAddressUnits = uint64_t{1} << 32;

// Room for extra more items, grown by half at least: exact growth would
// copy the whole vector again for every chunk a big load opens.
template <class T>
void ReserveMore(std::vector<T>& items, size_t extra) {
  const size_t needed = items.size() + extra;
  if (needed > items.capacity()) {
    items.reserve(std::max(needed, items.capacity() + items.capacity() / 2));
  }
}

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
  // chunk; an oversized entry gets its whole size at once. A chunk kept by
  // a reload comes before a new one.
  const bool spare = chunks == 1 && !m_spare.empty();
  size_t capacity = units;
  if (spare) {
    capacity = kChunkUnits;
  } else if (chunks == 1 && !m_bases.empty()) {
    capacity = std::max(units, std::min(kChunkUnits, 2 * std::max(m_newestCapacity,
                                                                  kFirstChunkUnits / 2)));
  } else if (chunks == 1) {
    capacity = std::max(units, kFirstChunkUnits);
  }
  const auto first = static_cast<size_t>(start >> kChunkShift);
  ReserveMore(m_bases, first + chunks - std::min(first + chunks, m_bases.size()));
  std::vector<std::unique_ptr<char16_t[]>>& buffers =
      capacity == kChunkUnits ? m_buffers : m_oddBuffers;
  ReserveMore(buffers, 1);
  std::unique_ptr<char16_t[]> buffer;
  if (spare) {
    buffer = std::move(m_spare.back());
    m_spare.pop_back();
  } else {
    buffer.reset(new char16_t[capacity]);
  }
  // The address space between the last chunk and this one stays unused.
  while (m_bases.size() < first) m_bases.push_back(nullptr);
  for (size_t i = 0; i < chunks; ++i) m_bases.push_back(buffer.get() + i * kChunkUnits);
  buffers.push_back(std::move(buffer));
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

void KeyArena::ClearForReload() noexcept {
  try {
    ReserveMore(m_spare, m_buffers.size());
  } catch (const std::bad_alloc&) {
    // Without room to list them the chunks go back.
    Clear();
    return;
  }
  for (std::unique_ptr<char16_t[]>& buffer : m_buffers)
    m_spare.push_back(std::move(buffer));
  m_buffers.clear();
  m_oddBuffers.clear();
  m_bases.clear();
  m_newestCapacity = 0;
  m_next = 0;
  m_liveUnits = 0;
  m_deadUnits = 0;
}

void KeyArena::ReleaseSpare() noexcept {
  std::vector<std::unique_ptr<char16_t[]>>().swap(m_spare);
  // The lists grow by half; a loaded arena keeps them at their size.
  try {
    m_bases.shrink_to_fit();
    m_buffers.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    // The room stays, for the chunks of later entries.
  }
}

void KeyArena::Swap(KeyArena& other) noexcept {
  m_bases.swap(other.m_bases);
  m_buffers.swap(other.m_buffers);
  m_oddBuffers.swap(other.m_oddBuffers);
  m_spare.swap(other.m_spare);
  std::swap(m_newestCapacity, other.m_newestCapacity);
  std::swap(m_next, other.m_next);
  std::swap(m_liveUnits, other.m_liveUnits);
  std::swap(m_deadUnits, other.m_deadUnits);
}

}  // namespace internal
}  // namespace NrvCore
