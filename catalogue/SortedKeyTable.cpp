#include "catalogue/SortedKeyTable.h"

#include <algorithm>
#include <new>

#include "catalogue/TextKey.h"

namespace NrvCore {
namespace internal {

namespace {

uint32_t HashOf(std::u16string_view key) { return SortedKeyTable::KeyHash(key); }

// Room for one more item, grown by half: a load opens a block every
// kBlockEntries keys, and exact growth would copy the whole list each time.
template <class T>
void ReserveOneMore(std::vector<T>& items) {
  if (items.size() == items.capacity()) {
    items.reserve(items.size() + items.size() / 2 + 16);
  }
}

}  // namespace

void SortedKeyTable::Clear() {
  std::vector<std::unique_ptr<Block>>().swap(m_blocks);
  m_size = 0;
  m_keys.Clear();
  std::vector<size_t>().swap(m_starts);
  m_counted = 0;
  m_pending.Drop();
  m_index.Reset();
}

void SortedKeyTable::ClearForReload() {
  m_blocks.clear();
  m_size = 0;
  m_keys.ClearForReload();
  m_starts.clear();
  m_counted = 0;
  m_lastIndex = SIZE_MAX;
  m_pending.Drop();
  m_index.Forget();
}

void SortedKeyTable::FinishLoad() {
  SettleIndex();
  m_index.Trim();
  m_keys.ReleaseSpare();
  // The block list grows by half; a loaded table keeps it at its size.
  try {
    m_blocks.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    // The room stays, for later blocks.
  }
}

const char16_t* SortedKeyTable::Insert(std::u16string_view key,
                                       std::u16string_view payload, void* value) {
  const bool last =
      m_blocks.empty() ||
      TextBefore(m_keys.Key(m_blocks.back()->refs[m_blocks.back()->size - 1]), key);
  Position at{};
  if (!last) {
    at = LowerBound(key);
    if (Holds(at, key)) return nullptr;
  } else if (!m_blocks.empty() && m_blocks.back()->size < kBlockEntries) {
    at = {m_blocks.size() - 1, m_blocks.back()->size};
  } else {
    // A load's keys come in order: they fill blocks to the brim.
    at = {m_blocks.size(), 0};
  }
  const Ref ref = m_keys.Add(key, payload, value);
  try {
    if (at.block == m_blocks.size()) {
      m_starts.resize(m_blocks.size() + 1);
      ReserveOneMore(m_blocks);
      m_blocks.push_back(std::make_unique<Block>());
    }
    InsertAt(at, ref, value);
  } catch (const std::bad_alloc&) {
    m_keys.Drop(ref);
    throw;
  }
  ++m_size;
  if (m_index.Built()) {
    if (last) {
      m_pending.Add(m_index, HashOf(key), IndexEntry{ref});
    } else {
      m_index.Insert(HashOf(key), IndexEntry{ref});
    }
  } else if (m_size == 1) {
    // A fresh table (or one just cleared) starts its index with its first key.
    TryBuildIndex();
  }
  return m_keys.Text(ref);
}

void SortedKeyTable::ReserveIndex(size_t count) {
  SettleIndex();
  if (!m_index.Built()) {
    TryBuildIndex(count);
    return;
  }
  try {
    m_index.Reserve(count);
  } catch (const std::bad_alloc&) {
    // The index grows as keys come, or is built at a lookup.
  }
}

void* SortedKeyTable::Find(std::u16string_view key, uint32_t hash) const {
  SettleIndex();
  if (!m_index.Built()) {
    try {
      BuildIndex();
    } catch (const std::bad_alloc&) {
      // A lookup never fails for want of an index: the order finds it too.
      m_index.Reset();
      const Position at = LowerBound(key);
      return Holds(at, key) ? m_blocks[at.block]->values[at.entry] : nullptr;
    }
  }
  const IndexEntry found = m_index.Find(hash, [this, key](const IndexEntry& entry) {
    return SameText(m_keys.Key(entry.ref), key);
  });
  return found.Empty() ? nullptr : m_keys.Value(found.ref);
}

const char16_t* SortedKeyTable::TextOf(std::u16string_view key) const {
  const Position at = LowerBound(key);
  return Holds(at, key) ? m_keys.Text(m_blocks[at.block]->refs[at.entry]) : nullptr;
}

void* SortedKeyTable::At(size_t index) const {
  if (m_counted < m_blocks.size()) CountPositions();
  // A host paging through the list asks for the position after the last
  // one: it lies in the same block or the next, found without a search.
  size_t b = m_lastBlock;
  if (index != m_lastIndex + 1 || b >= m_blocks.size() || index < m_starts[b]) {
    b = BlockOf(index);
  } else if (index - m_starts[b] >= m_blocks[b]->size) {
    ++b;
    if (b >= m_blocks.size() || index - m_starts[b] >= m_blocks[b]->size)
      b = BlockOf(index);
  }
  m_lastBlock = b;
  m_lastIndex = index;
  return m_blocks[b]->values[index - m_starts[b]];
}

size_t SortedKeyTable::BlockOf(size_t index) const {
  // The blocks of a loaded table are about equally full, so the block in
  // proportion to index, or a neighbour, holds it: a random GetAt then
  // reads two entries of the positions instead of searching them.
  const size_t count = m_blocks.size();
  const auto guess = static_cast<size_t>(static_cast<uint64_t>(index) * count / m_size);
  const auto holds = [&](size_t b) {
    return m_starts[b] <= index && (b + 1 == count || index < m_starts[b + 1]);
  };
  if (holds(guess)) return guess;
  if (guess > 0 && holds(guess - 1)) return guess - 1;
  if (guess + 1 < count && holds(guess + 1)) return guess + 1;
  const auto starts = m_starts.begin();
  return static_cast<size_t>(
      std::upper_bound(starts, starts + static_cast<std::ptrdiff_t>(count), index) -
      starts - 1);
}

void* SortedKeyTable::Remove(std::u16string_view key) {
  const Position at = LowerBound(key);
  if (!Holds(at, key)) return nullptr;
  const Ref ref = m_blocks[at.block]->refs[at.entry];
  void* value = m_blocks[at.block]->values[at.entry];
  SettleIndex();
  if (m_index.Built()) {
    m_index.Remove(HashOf(key),
                   [ref](const IndexEntry& entry) { return entry.ref == ref; });
  }
  EraseAt(at);
  --m_size;
  m_keys.Drop(ref);
  if (m_keys.Wasteful()) CompactKeys();
  return value;
}

SortedKeyTable::Position SortedKeyTable::LowerBound(std::u16string_view key) const {
  size_t low = 0;
  size_t high = m_blocks.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const Block& block = *m_blocks[middle];
    if (TextBefore(m_keys.Key(block.refs[block.size - 1]), key)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == m_blocks.size()) return {low, 0};
  const Block& block = *m_blocks[low];
  const Ref* entry = std::lower_bound(block.refs, block.refs + block.size, key,
                                      [this](Ref ref, std::u16string_view wanted) {
                                        return TextBefore(m_keys.Key(ref), wanted);
                                      });
  return {low, static_cast<size_t>(entry - block.refs)};
}

bool SortedKeyTable::Holds(Position at, std::u16string_view key) const {
  return at.block < m_blocks.size() && at.entry < m_blocks[at.block]->size &&
         SameText(m_keys.Key(m_blocks[at.block]->refs[at.entry]), key);
}

void SortedKeyTable::InsertAt(Position at, Ref ref, void* value) {
  if (m_blocks[at.block]->size == kBlockEntries) {
    // A full block splits in halves; the entry goes into the half it falls in.
    auto upper = std::make_unique<Block>();
    m_starts.resize(m_blocks.size() + 1);
    ReserveOneMore(m_blocks);
    Block& lower = *m_blocks[at.block];
    constexpr uint32_t kHalf = kBlockEntries / 2;
    std::copy(lower.refs + kHalf, lower.refs + kBlockEntries, upper->refs);
    std::copy(lower.values + kHalf, lower.values + kBlockEntries, upper->values);
    upper->size = kBlockEntries - kHalf;
    lower.size = kHalf;
    m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(at.block + 1),
                    std::move(upper));
    Moved(at.block + 1);
    if (at.entry > kHalf) at = {at.block + 1, at.entry - kHalf};
  }
  Block& block = *m_blocks[at.block];
  std::copy_backward(block.refs + at.entry, block.refs + block.size,
                     block.refs + block.size + 1);
  std::copy_backward(block.values + at.entry, block.values + block.size,
                     block.values + block.size + 1);
  block.refs[at.entry] = ref;
  block.values[at.entry] = value;
  ++block.size;
  Moved(at.block + 1);
}

void SortedKeyTable::EraseAt(Position at) {
  Block& block = *m_blocks[at.block];
  std::copy(block.refs + at.entry + 1, block.refs + block.size, block.refs + at.entry);
  std::copy(block.values + at.entry + 1, block.values + block.size,
            block.values + at.entry);
  --block.size;
  if (block.size == 0) {
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(at.block));
    Moved(at.block);
    if (at.block > 0) MergeIfFits(at.block - 1);
    return;
  }
  Moved(at.block + 1);
  MergeIfFits(at.block);
  if (at.block > 0) MergeIfFits(at.block - 1);
}

void SortedKeyTable::MergeIfFits(size_t b) {
  if (b + 1 >= m_blocks.size()) return;
  Block& into = *m_blocks[b];
  const Block& next = *m_blocks[b + 1];
  if (into.size + next.size > kBlockEntries) return;
  std::copy(next.refs, next.refs + next.size, into.refs + into.size);
  std::copy(next.values, next.values + next.size, into.values + into.size);
  into.size += next.size;
  m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + 1));
  Moved(b + 1);
}

void SortedKeyTable::Moved(size_t b) const { m_counted = std::min(m_counted, b); }

void SortedKeyTable::CountPositions() const {
  // m_starts has room for every block: the changes that add one make it.
  for (size_t b = m_counted; b < m_blocks.size(); ++b) {
    m_starts[b] = b == 0 ? 0 : m_starts[b - 1] + m_blocks[b - 1]->size;
  }
  m_counted = m_blocks.size();
}

void SortedKeyTable::BuildIndex(size_t count) const {
  // Every key goes in, those held back too.
  m_pending.Drop();
  m_index.Prepare(std::max(count, m_size));
  ForEachRef(
      [this](Ref ref) { m_index.Insert(HashOf(m_keys.Key(ref)), IndexEntry{ref}); });
}

void SortedKeyTable::TryBuildIndex(size_t count) const noexcept {
  try {
    BuildIndex(count);
  } catch (const std::bad_alloc&) {
    m_index.Reset();
  }
}

void SortedKeyTable::CompactKeys() {
  try {
    KeyArena fresh;
    std::vector<Ref> refs;
    refs.reserve(m_size);
    ForEachRef([&](Ref ref) {
      refs.push_back(fresh.Add(m_keys.Key(ref), m_keys.Payload(ref), m_keys.Value(ref)));
    });
    size_t next = 0;
    for (const std::unique_ptr<Block>& block : m_blocks) {
      for (uint32_t i = 0; i < block->size; ++i) {
        const Ref moved = refs[next++];
        if (m_moved != nullptr) {
          m_moved(block->values[i], m_keys.Text(block->refs[i]), fresh.Text(moved));
        }
        block->refs[i] = moved;
      }
    }
    m_keys.Swap(fresh);
    // Its references named the old arena.
    TryBuildIndex();
  } catch (const std::bad_alloc&) {
    // The waste stays until a later removal finds the memory.
  }
}

}  // namespace internal
}  // namespace NrvCore
