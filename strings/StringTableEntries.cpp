#include "strings/StringTableEntries.h"

#include <algorithm>
#include <new>

namespace NrvResource {
namespace internal {

void StringTableEntries::Clear() {
  m_items.Clear();
  m_texts.Clear();
  std::vector<Counts>().swap(m_counts);
  m_hidden.clear();
  m_numbersInOrder = true;
}

void StringTableEntries::Reserve(uint64_t units, uint64_t entries) {
  m_texts.Reserve(units, entries);
  m_counts.reserve(m_counts.size() +
                   static_cast<size_t>(std::min<uint64_t>(entries, UINT32_MAX)));
}

StringTableEntries::Ref StringTableEntries::Append(std::u16string_view text,
                                                   int32_t referenceCount,
                                                   int32_t fixed) {
  // Room for the counts first: once the text is in, nothing may fail.
  if (m_counts.size() == m_counts.capacity()) {
    m_counts.reserve(m_counts.size() + m_counts.size() / 4 + 16);
  }
  const size_t before = m_texts.Size();
  const Ref ref = m_texts.Append(text, u"");
  m_numbersInOrder = m_numbersInOrder && ref == before && m_texts.AppendedInOrder();
  if (ref >= m_counts.size()) m_counts.resize(ref + 1);
  m_counts[ref] = Counts{referenceCount, fixed};
  return ref;
}

void StringTableEntries::FinishLoad() {
  // Nothing is materialised during a load, so dropping entries loses no item.
  m_texts.FinishLoad();
}

StringTableEntries::Ref StringTableEntries::Find(std::u16string_view text) const {
  const Ref ref = m_texts.Find(text);
  return ref == kNone || IsHidden(ref) ? kNone : ref;
}

CrvStringItem* StringTableEntries::Materialise(Ref ref) {
  return m_items.Get(
      ref, [this, ref](void* place) { return new (place) CrvStringItem(this, ref); });
}

void StringTableEntries::Remove(Ref ref) {
  m_items.Destroy(ref);
  m_counts[ref] = Counts{};
  m_texts.Remove(ref);
  m_numbersInOrder = false;
}

void StringTableEntries::Hide(std::vector<Ref>&& refs) noexcept { m_hidden.swap(refs); }

void StringTableEntries::ShowAll() noexcept { std::vector<Ref>().swap(m_hidden); }

StringTableEntries::Ref StringTableEntries::At(size_t index) {
  // The order is a few megabytes at a million entries: reading it at a
  // random place would wait on memory once more for every call.
  if (m_numbersInOrder) return index < m_texts.Size() ? static_cast<Ref>(index) : kNone;
  return m_texts.InOrder(index);
}

}  // namespace internal
}  // namespace NrvResource
