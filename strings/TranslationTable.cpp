#include "strings/TranslationTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "catalogue/TextKey.h"
#include "core/ArchiveWindow.h"

namespace NrvResource {
namespace internal {

namespace {

// Below this much unused text a change never rewrites the buffer.
constexpr size_t kCompactionFloorUnits = 4096;
// The buffer grows, and is rewritten, at a sixteenth of its size: unused
// text and spare room stay a few bytes an entry.
constexpr size_t kSlackShare = 16;

using NrvCore::internal::SameText;
using NrvCore::internal::TextBefore;

}  // namespace

LoadReservation ReservationForLoad(uint64_t bytesLeft, int32_t count) {
  constexpr uint64_t kReservedForBytes = uint64_t{16} << 20;
  const uint64_t bytes = std::min(bytesLeft, kReservedForBytes);
  const uint64_t records = count < 0 ? 0 : static_cast<uint64_t>(count);
  return {bytes / 2, std::min(records, bytes / 16)};
}

TranslationTable::~TranslationTable() = default;

void TranslationTable::Clear() {
  std::vector<char16_t>().swap(m_text);
  std::vector<uint32_t>().swap(m_offsets);
  std::vector<Ref>().swap(m_free);
  std::vector<Ref>().swap(m_order);
  m_items.Clear();
  m_texts.clear();
  m_index.Reset();
  m_ordered = true;
  m_liveCount = 0;
  m_unusedUnits = 0;
}

void TranslationTable::ClearForReload() {
  m_text.clear();
  m_offsets.clear();
  m_free.clear();
  m_order.clear();
  m_items.Clear();
  m_texts.clear();
  m_index.Forget();
  m_ordered = true;
  m_liveCount = 0;
  m_unusedUnits = 0;
  m_pending.Drop();
}

void TranslationTable::Reserve(uint64_t units, uint64_t entries) {
  // Neither can outgrow the 32-bit offsets and numbers.
  const auto moreUnits = static_cast<size_t>(std::min<uint64_t>(units, kMaxUnits));
  const auto moreEntries = static_cast<size_t>(std::min<uint64_t>(entries, kMaxUnits));
  m_text.reserve(m_text.size() + moreUnits);
  m_offsets.reserve(m_offsets.size() + moreEntries);
  m_order.reserve(m_order.size() + moreEntries);
  if (m_index.Built()) {
    m_index.Reserve(m_liveCount + moreEntries);
  } else {
    BuildIndex(moreEntries);
  }
}

std::u16string_view TranslationTable::Source(Ref ref) const {
  return SourceAt(Offset(ref));
}

std::u16string_view TranslationTable::Translation(Ref ref) const {
  return TranslationAt(Offset(ref));
}

void TranslationTable::MakeRoom(size_t units) {
  // Offsets are 32 bits wide, and the top two values mark no record.
  if (units > kMaxUnits - m_text.size()) throw std::bad_alloc();
  const size_t needed = m_text.size() + units;
  if (needed <= m_text.capacity()) return;
  const size_t grown =
      m_text.size() + m_text.size() / kSlackShare + kCompactionFloorUnits;
  m_text.reserve(std::min<size_t>(std::max(needed, grown), kMaxUnits));
}

uint32_t TranslationTable::WriteRecordHeader(Ref ref, size_t sourceSize,
                                             size_t translationSize) {
  const auto offset = static_cast<uint32_t>(m_text.size());
  const char16_t header[kHeaderUnits] = {
      static_cast<char16_t>(ref & 0xFFFF),
      static_cast<char16_t>(ref >> 16),
      static_cast<char16_t>(sourceSize & 0xFFFF),
      static_cast<char16_t>(sourceSize >> 16),
      static_cast<char16_t>(translationSize & 0xFFFF),
      static_cast<char16_t>(translationSize >> 16),
  };
  m_text.resize(m_text.size() + kHeaderUnits + sourceSize + translationSize);
  std::memcpy(m_text.data() + offset, header, sizeof header);
  return offset;
}

uint32_t TranslationTable::WriteRecord(Ref ref, std::u16string_view source,
                                       std::u16string_view translation) {
  // No reallocation, MakeRoom came first: the texts may be views of an
  // older record of this buffer.
  const uint32_t offset = WriteRecordHeader(ref, source.size(), translation.size());
  char16_t* record = m_text.data() + offset;
  if (!source.empty()) {
    std::memcpy(record + kHeaderUnits, source.data(), source.size() * sizeof(char16_t));
  }
  if (!translation.empty()) {
    std::memcpy(record + kHeaderUnits + source.size(), translation.data(),
                translation.size() * sizeof(char16_t));
  }
  return offset;
}

TranslationTable::Ref TranslationTable::NewNumber() {
  if (!m_free.empty()) {
    const Ref ref = m_free.back();
    m_free.pop_back();
    return ref;
  }
  if (m_offsets.size() >= kMaxUnits) throw std::bad_alloc();
  m_offsets.push_back(kFree);
  return static_cast<Ref>(m_offsets.size() - 1);
}

TranslationTable::Ref TranslationTable::Append(std::u16string_view source,
                                               std::u16string_view translation) {
  MakeRoom(kHeaderUnits + source.size() + translation.size());
  if (!m_index.Built()) BuildIndex(1);
  const uint32_t offset = AppendRecord(source, translation);
  m_index.Insert(Hash(source), IndexEntry{offset});
  return WordAt(m_text, offset);
}

void TranslationTable::BeginLoad(uint64_t bytesLeft, int32_t count) {
  const LoadReservation room = ReservationForLoad(bytesLeft, count);
  Reserve(room.units, room.entries);
  m_loadBytes = bytesLeft;
  m_pending.Drop();
}

void TranslationTable::IndexForLoad() {
  if (!m_index.Built()) {
    // Built over every entry, those whose slots are held back too.
    m_pending.Drop();
    BuildIndex(1);
  }
}

TranslationTable::Ref TranslationTable::AppendLoaded(std::u16string_view source,
                                                     std::u16string_view translation,
                                                     uint64_t bytesLeft) {
  MakeLoadRoom(kHeaderUnits + source.size() + translation.size(), bytesLeft);
  IndexForLoad();
  const uint32_t offset = AppendRecord(source, translation);
  m_pending.Add(m_index, Hash(source), IndexEntry{offset});
  return WordAt(m_text, offset);
}

TranslationTable::Ref TranslationTable::AppendLoadedUnits(const uint8_t* source,
                                                          size_t sourceCount,
                                                          const uint8_t* translation,
                                                          size_t translationCount,
                                                          uint64_t bytesLeft) {
  MakeLoadRoom(kHeaderUnits + sourceCount + translationCount, bytesLeft);
  IndexForLoad();
  if (m_order.size() == m_order.capacity()) {
    m_order.reserve(m_order.size() + m_order.size() / 4 + 16);
  }
  const Ref ref = NewNumber();
  // Nothing below allocates.
  const uint32_t offset = WriteRecordHeader(ref, sourceCount, translationCount);
  char16_t* record = m_text.data() + offset + kHeaderUnits;
  NrvCore::internal::CopyWideUnits(record, source, sourceCount);
  NrvCore::internal::CopyWideUnits(record + sourceCount, translation, translationCount);
  EnterRecord(ref, offset);
  // Hashed while the record is in the cache.
  m_pending.Add(m_index, Hash(SourceAt(offset)), IndexEntry{offset});
  return ref;
}

void TranslationTable::MakeLoadRoom(size_t units, uint64_t bytesLeft) {
  if (units > kMaxUnits - m_text.size()) throw std::bad_alloc();
  const size_t needed = m_text.size() + units;
  if (needed <= m_text.capacity()) return;
  // The rest of the file likely holds as many units a byte as the part
  // read so far; what it may hold beyond that is left to a later growth.
  // Never more than a few times the texts already read is asked for, so
  // that a file claiming a size it does not have costs little.
  constexpr double kMostGrowth = 8;
  const size_t used = m_text.size();
  const uint64_t read = m_loadBytes > bytesLeft ? m_loadBytes - bytesLeft : 0;
  double expected = read == 0
                        ? 0
                        : static_cast<double>(used) * static_cast<double>(bytesLeft) /
                              static_cast<double>(read);
  expected = std::min(expected + expected / kSlackShare,
                      kMostGrowth * static_cast<double>(used));
  const size_t step = used / kSlackShare + kCompactionFloorUnits;
  const double grown = std::max(static_cast<double>(used) + expected,
                                static_cast<double>(std::max(needed, used + step)));
  m_text.reserve(static_cast<size_t>(std::min(grown, static_cast<double>(kMaxUnits))));
}

void TranslationTable::TrimAfterLoad() {
  // Only what a reload kept, or a growth overestimated, by far.
  try {
    if (m_text.capacity() > 2 * m_text.size() + kCompactionFloorUnits) {
      std::vector<char16_t> text;
      text.reserve(m_text.size() + m_text.size() / kSlackShare);
      text.assign(m_text.begin(), m_text.end());
      m_text.swap(text);
    }
    if (m_offsets.capacity() > 2 * m_offsets.size() + kCompactionFloorUnits) {
      std::vector<uint32_t>(m_offsets).swap(m_offsets);
      std::vector<Ref>(m_order).swap(m_order);
    }
  } catch (const std::bad_alloc&) {
    // The room stays, to be used by later changes.
  }
  m_index.Trim();
}

uint32_t TranslationTable::AppendRecord(std::u16string_view source,
                                        std::u16string_view translation) {
  if (m_order.size() == m_order.capacity()) {
    m_order.reserve(m_order.size() + m_order.size() / 4 + 16);
  }
  const Ref ref = NewNumber();
  // Nothing below allocates; the index, which drops itself rather than
  // throw, is the caller's.
  const uint32_t offset = WriteRecord(ref, source, translation);
  EnterRecord(ref, offset);
  return offset;
}

void TranslationTable::EnterRecord(Ref ref, uint32_t offset) {
  m_offsets[ref] = offset;
  m_order.push_back(ref);
  ++m_liveCount;
  if (m_ordered && m_order.size() > 1) {
    // A removed neighbour has no source to compare: sorting is then left
    // to the next ordered walk.
    const Ref previous = m_order[m_order.size() - 2];
    if (m_offsets[previous] == kRemoved ||
        !TextBefore(Source(previous), SourceAt(offset)))
      m_ordered = false;
  }
}

void TranslationTable::SetTranslation(Ref ref, std::u16string_view translation) {
  const uint32_t size = TranslationSize(ref);
  if (translation.size() == size) {
    // memmove: the new text may be a view of this very record.
    if (size != 0) {
      std::memmove(m_text.data() + Offset(ref) + kHeaderUnits + SourceSize(ref),
                   translation.data(), size * sizeof(char16_t));
    }
  } else {
    // A view into the buffer would not survive its growth.
    std::u16string copy;
    const char16_t* begin = m_text.data();
    if (translation.data() >= begin && translation.data() < begin + m_text.size()) {
      copy.assign(translation);
      translation = copy;
    }
    const size_t oldUnits = RecordUnits(ref);
    MakeRoom(kHeaderUnits + SourceSize(ref) + translation.size());
    // The source is copied from its old record, which stays where it is.
    const std::u16string_view source = Source(ref);
    const uint32_t oldOffset = Offset(ref);
    const uint32_t offset = WriteRecord(ref, source, translation);
    m_offsets[ref] = offset;
    m_index.Replace(
        Hash(source), [oldOffset](IndexEntry entry) { return entry.offset == oldOffset; },
        IndexEntry{offset});
    m_unusedUnits += oldUnits;
  }
  auto texts = m_texts.find(ref);
  if (texts != m_texts.end()) {
    try {
      texts->second.translation.assign(Translation(ref));
    } catch (const std::bad_alloc&) {
      // The copy cannot follow: it is made afresh when next asked for.
      m_texts.erase(texts);
    }
  }
  CompactIfWasteful();
}

void TranslationTable::FinishLoad() {
  m_pending.Flush(m_index);
  m_loadBytes = 0;
  // Appends in strictly rising order cannot have repeated a source.
  if (m_ordered) {
    TrimAfterLoad();
    return;
  }
  Tidy();
  // The sort was stable: of equal sources, the first appended comes first.
  size_t kept = 0;
  for (size_t i = 1; i < m_order.size(); ++i) {
    if (SameText(Source(m_order[i]), Source(m_order[kept]))) {
      Drop(m_order[i]);
    } else {
      kept = i;
    }
  }
  Tidy();
  CompactIfWasteful();
  TrimAfterLoad();
}

void TranslationTable::Tidy() {
  if (m_order.size() != m_liveCount) {
    try {
      m_free.reserve(m_free.size() + (m_order.size() - m_liveCount));
    } catch (const std::bad_alloc&) {
    }
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [this](Ref ref) {
                                   if (m_offsets[ref] != kRemoved) return false;
                                   // Out of the order, the number is free
                                   // again (lost, should m_free have no
                                   // room for it).
                                   m_offsets[ref] = kFree;
                                   if (m_free.size() < m_free.capacity()) {
                                     m_free.push_back(ref);
                                   }
                                   return true;
                                 }),
                  m_order.end());
  }
  if (!m_ordered) {
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](Ref a, Ref b) { return Source(a) < Source(b); });
    m_ordered = true;
  }
}

TranslationTable::Item* TranslationTable::Materialise(Ref ref) {
  return m_items.Get(ref,
                     [this, ref](void* place) { return new (place) Item(this, ref); });
}

const TranslationTable::Texts& TranslationTable::TextsOf(Ref ref) {
  auto found = m_texts.find(ref);
  if (found != m_texts.end()) return found->second;
  Texts texts{std::u16string(Source(ref)), std::u16string(Translation(ref))};
  return m_texts.emplace(ref, std::move(texts)).first->second;
}

void TranslationTable::Remove(Ref ref) {
  Drop(ref);
  CompactIfWasteful();
}

void TranslationTable::Drop(Ref ref) {
  if (m_index.Built()) {
    const uint32_t offset = Offset(ref);
    m_index.Remove(Hash(Source(ref)),
                   [offset](IndexEntry entry) { return entry.offset == offset; });
  }
  m_items.Destroy(ref);
  m_texts.erase(ref);
  m_unusedUnits += RecordUnits(ref);
  m_offsets[ref] = kRemoved;
  --m_liveCount;
}

void TranslationTable::CompactIfWasteful() {
  if (m_unusedUnits > kCompactionFloorUnits &&
      m_unusedUnits > m_text.size() / kSlackShare) {
    Compact();
  }
}

void TranslationTable::Compact() {
  Tidy();
  std::vector<char16_t> text;
  try {
    const size_t used = m_text.size() - m_unusedUnits;
    text.reserve(used + used / kSlackShare);
  } catch (const std::bad_alloc&) {
    return;  // the unused text stays until a later change finds memory
  }
  // In source order, so that neighbours in the order are neighbours in
  // memory. Each offset is read once, just before it is replaced.
  for (Ref ref : m_order) {
    const uint32_t offset = Offset(ref);
    const size_t units = RecordUnits(ref);
    m_offsets[ref] = static_cast<uint32_t>(text.size());
    const char16_t* record = m_text.data() + offset;
    text.insert(text.end(), record, record + units);
  }
  // The slots follow their records: the old record's header names the
  // entry, whose offset is now the new one.
  m_index.RewriteEntries([this](IndexEntry entry) {
    return IndexEntry{m_offsets[WordAt(m_text, entry.offset)]};
  });
  m_text.swap(text);
  m_unusedUnits = 0;
}

// ---- The index --------------------------------------------------------------

void TranslationTable::BuildIndex(size_t extra) const {
  m_index.Prepare(m_liveCount + extra);
  for (Ref ref : m_order) {
    if (m_offsets[ref] != kRemoved)
      m_index.Insert(Hash(Source(ref)), IndexEntry{Offset(ref)});
  }
}

TranslationTable::IndexEntry TranslationTable::FindWithoutIndex(
    std::u16string_view source) const noexcept {
  try {
    BuildIndex(0);
  } catch (const std::bad_alloc&) {
    // A lookup never fails for want of an index.
    m_index.Reset();
  }
  if (m_index.Built()) return FindEntry(source);
  for (Ref ref : m_order) {
    const uint32_t offset = m_offsets[ref];
    if (offset != kRemoved && NrvCore::internal::SameText(SourceAt(offset), source)) {
      return IndexEntry{offset};
    }
  }
  return IndexEntry{};
}

}  // namespace internal
}  // namespace NrvResource
