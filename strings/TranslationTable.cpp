#include "strings/TranslationTable.h"

#include <algorithm>
#include <new>

#include "catalogue/TextKey.h"

namespace NrvResource {
namespace internal {

namespace {

// Below this much garbage a removal never rewrites the buffer.
constexpr size_t kCompactionFloorUnits = 4096;

using NrvCore::internal::SameText;

}  // namespace

void TranslationTable::Clear() {
  std::u16string().swap(m_text);
  std::vector<Ref>().swap(m_order);
  m_index.Reset();
  m_items.clear();
  m_ordered = true;
  m_liveCount = 0;
  m_removedUnits = 0;
}

void TranslationTable::Reserve(uint64_t units, uint64_t entries) {
  // Neither can outgrow the 32-bit offsets.
  m_text.reserve(m_text.size() + static_cast<size_t>(std::min<uint64_t>(units, kNone)));
  m_order.reserve(m_order.size() +
                  static_cast<size_t>(std::min<uint64_t>(entries, kNone)));
}

uint32_t TranslationTable::SizeAt(size_t unit) const {
  return static_cast<uint32_t>(m_text[unit]) |
         (static_cast<uint32_t>(m_text[unit + 1]) << 16);
}

uint32_t TranslationTable::Hash(std::u16string_view source) {
  const size_t hash = NrvCore::internal::HashText(source);
  return static_cast<uint32_t>(hash ^ (static_cast<uint64_t>(hash) >> 32));
}

std::u16string_view TranslationTable::Source(Ref ref) const {
  return std::u16string_view(m_text.data() + ref + kHeaderUnits, SourceSize(ref));
}

std::u16string_view TranslationTable::Translation(Ref ref) const {
  if ((Flags(ref) & kMaterialised) != 0)
    return m_items.find(ref)->second->GetTranslation();
  return std::u16string_view(m_text.data() + ref + kHeaderUnits + SourceSize(ref),
                             TranslationSize(ref));
}

TranslationTable::Ref TranslationTable::Append(std::u16string_view source,
                                               std::u16string_view translation) {
  // Offsets are 32 bits wide and kNone marks no entry.
  const uint64_t units = uint64_t{kHeaderUnits} + source.size() + translation.size();
  if (units >= kNone - m_text.size()) throw std::bad_alloc();
  const auto ref = static_cast<Ref>(m_text.size());
  m_order.push_back(ref);
  try {
    const auto sourceSize = static_cast<uint32_t>(source.size());
    const auto translationSize = static_cast<uint32_t>(translation.size());
    const char16_t header[kHeaderUnits] = {
        0,
        static_cast<char16_t>(sourceSize & 0xFFFF),
        static_cast<char16_t>(sourceSize >> 16),
        static_cast<char16_t>(translationSize & 0xFFFF),
        static_cast<char16_t>(translationSize >> 16),
    };
    m_text.append(header, kHeaderUnits);
    m_text.append(source);
    m_text.append(translation);
  } catch (...) {
    m_order.pop_back();
    m_text.resize(ref);
    throw;
  }
  ++m_liveCount;
  if (m_ordered && m_order.size() > 1 &&
      !(Source(m_order[m_order.size() - 2]) < source)) {
    m_ordered = false;
  }
  if (m_index.Built()) m_index.Insert(Hash(source), IndexEntry{ref});
  return ref;
}

void TranslationTable::FinishLoad() {
  // Appends in strictly rising order cannot have repeated a source.
  if (m_ordered) return;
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
}

void TranslationTable::Tidy() {
  if (m_order.size() != m_liveCount) {
    m_order.erase(
        std::remove_if(m_order.begin(), m_order.end(),
                       [this](Ref ref) { return (Flags(ref) & kRemoved) != 0; }),
        m_order.end());
  }
  if (!m_ordered) {
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](Ref a, Ref b) { return Source(a) < Source(b); });
    m_ordered = true;
  }
}

TranslationTable::Item* TranslationTable::Materialise(Ref ref) {
  if ((Flags(ref) & kMaterialised) != 0) return m_items.find(ref)->second.get();
  auto item = std::make_unique<Item>(std::u16string(Source(ref)),
                                     std::u16string(Translation(ref)));
  Item* made = item.get();
  m_items.emplace(ref, std::move(item));
  m_text[ref] = static_cast<char16_t>(m_text[ref] | kMaterialised);
  return made;
}

void TranslationTable::Remove(Ref ref) {
  Drop(ref);
  CompactIfWasteful();
}

void TranslationTable::Drop(Ref ref) {
  if (m_index.Built()) {
    m_index.Remove(Hash(Source(ref)),
                   [ref](IndexEntry entry) { return entry.ref == ref; });
  }
  if ((Flags(ref) & kMaterialised) != 0) m_items.erase(ref);
  m_text[ref] = kRemoved;
  --m_liveCount;
  m_removedUnits += RecordUnits(ref);
}

void TranslationTable::CompactIfWasteful() {
  if (m_removedUnits > kCompactionFloorUnits && m_removedUnits > m_text.size() / 2) {
    Compact();
  }
}

void TranslationTable::Compact() {
  std::u16string text;
  std::vector<Ref> order;
  std::unordered_map<Ref, std::unique_ptr<Item>> items;
  try {
    text.reserve(m_text.size() - m_removedUnits);
    order.reserve(m_liveCount);
    items.reserve(m_items.size());
    for (Ref ref : m_order) {
      if ((Flags(ref) & kRemoved) != 0) continue;
      order.push_back(static_cast<Ref>(text.size()));
      text.append(m_text, ref, RecordUnits(ref));
    }
  } catch (const std::bad_alloc&) {
    return;  // the garbage stays until a later removal finds memory
  }
  // Re-keying the items moves their nodes and allocates nothing.
  size_t next = 0;
  for (Ref ref : m_order) {
    if ((Flags(ref) & kRemoved) != 0) continue;
    if ((Flags(ref) & kMaterialised) != 0) {
      auto node = m_items.extract(ref);
      node.key() = order[next];
      items.insert(std::move(node));
    }
    ++next;
  }
  m_text.swap(text);
  m_order.swap(order);
  m_items.swap(items);
  m_removedUnits = 0;
  m_index.Reset();
}

// ---- The index --------------------------------------------------------------

TranslationTable::Ref TranslationTable::Find(std::u16string_view source) const {
  if (!m_index.Built()) BuildIndex();
  return m_index
      .Find(Hash(source),
            [this, source](IndexEntry entry) {
              return SameText(Source(entry.ref), source);
            })
      .ref;
}

void TranslationTable::BuildIndex() const {
  m_index.Prepare(m_liveCount);
  for (Ref ref : m_order) {
    if ((Flags(ref) & kRemoved) == 0) m_index.Insert(Hash(Source(ref)), IndexEntry{ref});
  }
}

}  // namespace internal
}  // namespace NrvResource
