/*
 * Builds texts in the entry form and moves a record between three states kept in one word: empty,
 * owning a block, or borrowing. The setters finish the new text before Free drops the old one, so
 * a throw leaves the record's state as it was. The loading setters write into the thread's
 * innermost scratch if there is one, and otherwise make an owned block through Set.
 */
#include "catalogue/RecordText.h"

#include <cstring>
#include <new>
#include <string>

#include "catalogue/KeyArena.h"
#include "core/ArchiveWindow.h"

namespace NrvCore {
namespace internal {

namespace {

thread_local LoadScratch* t_scratch = nullptr;

// Writes name and payload in the entry text form (two lengths, then the
// units of both) at text, of TextUnits units.
void WriteText(char16_t* text, std::u16string_view name, std::u16string_view payload) {
  char16_t* units = text + KeyArena::WriteTextHeader(text, name.size(), payload.size());
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!name.empty()) std::memcpy(units, name.data(), name.size() * sizeof(char16_t));
  if (!payload.empty()) {
    std::memcpy(units + name.size(), payload.data(), payload.size() * sizeof(char16_t));
  }
}

size_t UnitsOf(std::u16string_view name, std::u16string_view payload) {
  // A length that does not fit 32 bits fails like exhausted memory, before anything is allocated
  // or written.
  if (name.size() > UINT32_MAX || payload.size() > UINT32_MAX) throw std::bad_alloc();
  return KeyArena::TextUnits(name.size(), payload.size());
}

// A block of its own with the text.
char16_t* MakeText(std::u16string_view name, std::u16string_view payload) {
  auto* text = new char16_t[UnitsOf(name, payload)];
  WriteText(text, name, payload);
  return text;
}

}  // namespace

RecordText::RecordText(std::u16string_view name, std::u16string_view payload) {
  // Empty texts need no block: a record made to be loaded into has them.
  if (!name.empty() || !payload.empty()) {
    m_bits = reinterpret_cast<uintptr_t>(MakeText(name, payload)) | kOwned;
  }
}

std::u16string_view RecordText::Name() const {
  return m_bits == 0 ? std::u16string_view() : KeyArena::KeyOfText(Text());
}

std::u16string_view RecordText::Payload() const {
  return m_bits == 0 ? std::u16string_view() : KeyArena::PayloadOfText(Text());
}

void RecordText::Set(std::u16string_view name, std::u16string_view payload) {
  // Made first: name or payload may be views of the old text.
  char16_t* made = MakeText(name, payload);
  Free();
  m_bits = reinterpret_cast<uintptr_t>(made) | kOwned;
}

void RecordText::SetLoaded(std::u16string_view name, std::u16string_view payload) {
  if (t_scratch == nullptr) {
    Set(name, payload);
    return;
  }
  char16_t* text = t_scratch->Room(UnitsOf(name, payload));
  WriteText(text, name, payload);
  Free();
  // Without the kOwned bit, Free later forgets this address and leaves the memory to the scratch.
  m_bits = reinterpret_cast<uintptr_t>(text);
}

void RecordText::SetLoadedUnits(const uint8_t* name, size_t nameCount,
                                const uint8_t* payload, size_t payloadCount) {
  if (t_scratch == nullptr) {
    // Set takes views of char16_t, which the file's bytes may not be aligned for, so the units
    // pass through strings first.
    std::u16string nameText(nameCount, u'\0');
    std::u16string payloadText(payloadCount, u'\0');
    CopyWideUnits(nameText.data(), name, nameCount);
    CopyWideUnits(payloadText.data(), payload, payloadCount);
    Set(nameText, payloadText);
    return;
  }
  if (nameCount > UINT32_MAX || payloadCount > UINT32_MAX) throw std::bad_alloc();
  char16_t* text = t_scratch->Room(KeyArena::TextUnits(nameCount, payloadCount));
  char16_t* units = text + KeyArena::WriteTextHeader(text, nameCount, payloadCount);
  CopyWideUnits(units, name, nameCount);
  CopyWideUnits(units + nameCount, payload, payloadCount);
  Free();
  m_bits = reinterpret_cast<uintptr_t>(text);
}

// The text must not lie in the record's own block, which is deleted before the new address is
// stored.
void RecordText::Attach(const char16_t* text) noexcept {
  Free();
  m_bits = reinterpret_cast<uintptr_t>(text);
}

void RecordText::Detach() {
  if ((m_bits & kOwned) != 0 || m_bits == 0) return;
  Set(Name(), Payload());
}

void RecordText::Free() noexcept {
  if ((m_bits & kOwned) != 0) delete[] Text();
  m_bits = 0;
}

LoadScratch::LoadScratch() noexcept : m_outer(t_scratch) { t_scratch = this; }

// Scratches must end in the reverse order of their making, as locals do, or t_scratch would name
// the wrong one.
LoadScratch::~LoadScratch() { t_scratch = m_outer; }

char16_t* LoadScratch::Room(size_t units) {
  // The buffer only grows, so later texts of no greater length reuse it. Growing may move it,
  // which invalidates addresses given out earlier.
  if (m_units.size() < units) m_units.resize(units);
  return m_units.data();
}

}  // namespace internal
}  // namespace NrvCore
