// FirstOfNameIndex: a hash index over a list of named records in which names
// may repeat, leading from a name to the first record of that name in list
// order.
//
// The owner keeps the records in its list (a vector of unique_ptr<Record>;
// Record gives `const std::u16string& Name() const`) and tells the index of
// every change: an append (constant time), a record removed, put back or
// renamed (Refresh, a walk of the list: such changes walk the list anyway),
// the list emptied or refilled wholesale (Reset). The index owns nothing. A
// slot holds a view of its record's name, so a name must not change or go
// while a slot views it: Forget the name first.
//
// Built on the first Find after a Reset, so that a load costs no hashing.
// Find never raises: when the memory for the index cannot be had it answers
// by walking the list. Not thread-safe; Find may build the index.
#ifndef RVRESOURCE_IMAGES_FIRST_OF_NAME_INDEX_H_
#define RVRESOURCE_IMAGES_FIRST_OF_NAME_INDEX_H_

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "catalogue/OpenAddressingIndex.h"
#include "catalogue/TextKey.h"

namespace NrvResource {
namespace internal {

template <class Record>
class FirstOfNameIndex {
 public:
  using List = std::vector<std::unique_ptr<Record>>;

  // The first record of records whose name is exactly name, or null.
  Record* Find(std::u16string_view name, const List& records) {
    if (!m_index.Built()) {
      try {
        Build(records);
      } catch (const std::bad_alloc&) {
        m_index.Reset();
        return FirstNamed(name, records);
      }
    }
    return m_index.Find(NrvCore::internal::HashText(name), Matching(name)).record;
  }

  // After record was appended to the list.
  void Appended(Record& record) {
    if (!m_index.Built()) return;
    const std::u16string_view name(record.Name());
    const size_t hash = NrvCore::internal::HashText(name);
    // An earlier record of the name stays the first.
    if (m_index.Find(hash, Matching(name)).Empty())
      m_index.Insert(hash, Entry{name, &record});
  }

  // Drops the slot of name. REQUIRES: the record the slot views still has
  // that name.
  void Forget(std::u16string_view name) {
    if (m_index.Built())
      m_index.Remove(NrvCore::internal::HashText(name), Matching(name));
  }

  // Points name at its first record in records, if any: after a record of
  // that name was removed, put back or renamed. REQUIRES: what the slot of
  // name views still exists with that name, or was Forgotten.
  void Refresh(std::u16string_view name, const List& records) {
    if (!m_index.Built()) return;
    Forget(name);
    if (Record* first = FirstNamed(name, records)) {
      m_index.Insert(NrvCore::internal::HashText(name), Entry{first->Name(), first});
    }
  }

  void Reset() { m_index.Reset(); }

 private:
  struct Entry {
    std::u16string_view name;
    Record* record = nullptr;  // null: an empty slot
    bool Empty() const { return record == nullptr; }
  };

  static auto Matching(std::u16string_view name) {
    return [name](const Entry& entry) {
      return NrvCore::internal::SameText(entry.name, name);
    };
  }

  static Record* FirstNamed(std::u16string_view name, const List& records) {
    for (const auto& record : records) {
      if (NrvCore::internal::SameText(record->Name(), name)) return record.get();
    }
    return nullptr;
  }

  // Throws std::bad_alloc.
  void Build(const List& records) {
    m_index.Prepare(records.size());
    for (const auto& record : records) Appended(*record);
  }

  NrvCore::internal::OpenAddressingIndex<Entry, size_t> m_index;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_IMAGES_FIRST_OF_NAME_INDEX_H_
