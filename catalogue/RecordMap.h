// RecordMap: the named records of one catalogue (image, resource file, and
// their language dictionaries), ordered by plain UTF-16 code unit
// comparison of their keys; the map owns them.
//
// A record is stored under the key it was inserted with, which its own name
// may leave: SetName on a record does not move it. Positions (At) follow the
// key order at every moment, through inserts, removals and rekeys.
//
// The keys, the order and the hash index are a SortedKeyTable (see there
// for the costs): At is O(log n), a lookup by key one hash probe, a load in
// key order appends without searching, an insert, removal or rekey elsewhere
// costs O(log n) comparisons and the move of one block's entries.
//
// A record that keeps a RecordText (Text()) borrows its name and fields from
// its entry while its name is its key, so that the map holds each name once:
// the entry's payload is the record's payload as inserted. The map tells
// the record when its entry moves, and gives it a copy of its own before the
// entry goes (Take, Rekey).
//
// Records handed out stay valid until they leave the map (Take hands them
// over; Erase, Clear and the map's end delete them). Not thread-safe: even
// the lookups recount positions (or, after memory ran out, build the index).
#ifndef RVRESOURCE_CATALOGUE_RECORD_MAP_H_
#define RVRESOURCE_CATALOGUE_RECORD_MAP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "catalogue/RecordText.h"
#include "catalogue/SortedKeyTable.h"

namespace NrvCore {
namespace internal {

// True for a record with a RecordText& Text().
template <class Record, class = void>
struct SharesText : std::false_type {};
template <class Record>
struct SharesText<Record, std::void_t<decltype(std::declval<Record&>().Text())>>
    : std::is_same<decltype(std::declval<Record&>().Text()), RecordText&> {};

template <class Record>
class RecordMap {
  static constexpr bool kShares = SharesText<Record>::value;

 public:
  RecordMap() {
    if constexpr (kShares) m_table.SetMovedHook(&Moved);
  }
  ~RecordMap() { Clear(); }
  RecordMap(const RecordMap&) = delete;
  RecordMap& operator=(const RecordMap&) = delete;

  void Clear() {
    m_table.ForEach([](std::u16string_view, void* record) { delete Of(record); });
    m_table.Clear();
  }
  // Releases every record as Clear does, but keeps the memory of the keys
  // and the lookup index for a load that follows (see SortedKeyTable).
  void ClearForReload() {
    m_table.ForEach([](std::u16string_view, void* record) { delete Of(record); });
    m_table.ClearForReload();
  }
  // After a load: the index complete, and no bigger than the records need.
  void FinishLoad() { m_table.FinishLoad(); }
  bool Empty() const { return m_table.Size() == 0; }
  int32_t Count() const { return static_cast<int32_t>(m_table.Size()); }

  // fn(key, record) for every record in key order. REQUIRES: fn changes no
  // map.
  template <class Fn>
  void ForEachInOrder(Fn fn) const {
    m_table.ForEach(
        [&fn](std::u16string_view key, void* record) { fn(key, *Of(record)); });
  }

  // Returns true iff the record under key reads its text from its entry
  // (a record that shares text, whose name is its key).
  bool SharesText(std::u16string_view key) const {
    if constexpr (kShares) {
      Record* record = Find(key);
      return record != nullptr && record->Text().IsAttachedTo(m_table.TextOf(key));
    } else {
      return false;
    }
  }

  // The record stored under exactly key, or null.
  Record* Find(std::u16string_view key) const { return Of(m_table.Find(key)); }
  // Find of a key whose SortedKeyTable::KeyHash the caller has made.
  Record* Find(std::u16string_view key, uint32_t hash) const {
    return Of(m_table.Find(key, hash));
  }

  // The first record in key order whose file name equals fileName.
  Record* FindByFileName(const std::u16string& fileName) const {
    return Of(m_table.FindFirst(
        [&fileName](void* record) { return Of(record)->GetFileName() == fileName; }));
  }

  // The record at that position in key order, or null.
  Record* At(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_table.Size()) return nullptr;
    return Of(m_table.At(static_cast<size_t>(index)));
  }

  template <class Interface>
  void AppendAll(std::vector<Interface*>& out) const {
    out.reserve(out.size() + m_table.Size());
    m_table.ForEach(
        [&out](std::u16string_view, void* record) { out.push_back(Of(record)); });
  }

  // Readies the lookup index for count records in all, so that a load
  // leaves the map ready for lookups. Never raises.
  void ExpectRecords(size_t count) { m_table.ReserveIndex(count); }
  // Returns true iff a lookup needs no more than its probe.
  bool IndexReady() const { return m_table.IndexReady(); }

  // Inserts under key; when the key is taken the new record is released and
  // false returned (the first record of a name wins). Keys that arrive in
  // order, as a catalogue file holds them, go in without a search. Throws
  // std::bad_alloc, with the record released and the map unchanged.
  bool Insert(std::u16string_view key, std::unique_ptr<Record> record) {
    if constexpr (kShares) {
      RecordText& text = record->Text();
      const char16_t* entry = m_table.Insert(key, text.Payload(), record.get());
      if (entry == nullptr) return false;
      if (text.Name() == key) text.Attach(entry);
    } else if (m_table.Insert(key, record.get()) == nullptr) {
      return false;
    }
    static_cast<void>(record.release());  // the map owns it now
    return true;
  }

  // Moves the record under oldKey to newKey. REQUIRES: oldKey present,
  // newKey free. Throws std::bad_alloc with the record still under oldKey.
  void Rekey(const std::u16string& oldKey, const std::u16string& newKey) {
    Record* record = Of(m_table.Find(oldKey));
    // The new entry comes first, so that running out of memory changes
    // nothing but where the record keeps its text.
    if constexpr (kShares) {
      RecordText& text = record->Text();
      text.Detach();
      const char16_t* entry = m_table.Insert(newKey, text.Payload(), record);
      if (text.Name() == newKey) text.Attach(entry);
    } else {
      m_table.Insert(newKey, record);
    }
    m_table.Remove(oldKey);
  }

  // Hands over the record under key, or null; it is no longer in the map.
  // Throws std::bad_alloc, the record staying in the map.
  std::unique_ptr<Record> Take(const std::u16string& key) {
    if constexpr (kShares) {
      Record* record = Of(m_table.Find(key));
      if (record == nullptr) return nullptr;
      record->Text().Detach();
    }
    return std::unique_ptr<Record>(Of(m_table.Remove(key)));
  }

  // Releases the record under key, if any.
  void Erase(const std::u16string& key) { delete Of(m_table.Remove(key)); }

 private:
  static Record* Of(void* record) { return static_cast<Record*>(record); }
  static void Moved(void* record, const char16_t* oldText, const char16_t* newText) {
    if constexpr (kShares) {
      RecordText& text = Of(record)->Text();
      if (text.IsAttachedTo(oldText)) text.Attach(newText);
    }
  }

  SortedKeyTable m_table;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_RECORD_MAP_H_
