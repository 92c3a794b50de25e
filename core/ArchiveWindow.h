// ArchiveWindow: the unread bytes of a loading archive, for the decoders of
// big catalogues that take whole records straight from them instead of
// field by field.
//
// The window shows the bytes the archive holds and has not handed out yet,
// never more than the data has left. A decoder parses a record from them,
// and Consume()s exactly the bytes of each record it took; whatever it
// does not take whole (a record that runs past the window, an unusual
// form, a damaged one) it leaves to the archive's own readers, which then
// read from the same place and fail, if they fail, as they always do. The
// archive and its window thus never disagree on the offset.
//
// Fill() moves the unread bytes to the front of the archive's buffer and
// reads the device in big blocks behind them; the buffer grows to kBlock
// for that and stays so for the archive's life. Borrows the archive; one
// thread at a time, as the archive.
#ifndef RVRESOURCE_CORE_ARCHIVE_WINDOW_H_
#define RVRESOURCE_CORE_ARCHIVE_WINDOW_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rvResource/Archive.h"

namespace NrvCore {
namespace internal {

class ArchiveWindow {
 public:
  // The buffer size Fill() reads the device with.
  static constexpr size_t kBlock = size_t{256} << 10;

  // REQUIRES: archive is loading.
  explicit ArchiveWindow(CrvArchive& archive) : m_archive(archive) {}

  // The first unread byte; Size() bytes are valid from there.
  const uint8_t* Data() const {
    return m_archive.m_buffer.data() + m_archive.m_bufferBegin;
  }
  size_t Size() const {
    const size_t held = m_archive.m_bufferEnd - m_archive.m_bufferBegin;
    const uint64_t remaining =
        m_archive.m_offset < m_archive.m_size ? m_archive.m_size - m_archive.m_offset : 0;
    return held < remaining ? held : static_cast<size_t>(remaining);
  }
  // Hands out the next count bytes as read. REQUIRES: count <= Size().
  void Consume(size_t count) {
    m_archive.m_bufferBegin += count;
    m_archive.m_offset += count;
  }
  // Makes the window hold at least wanted bytes, or all the data has left
  // when that is less, as far as kBlock allows; returns Size(). A device
  // that ends early leaves the window short, for the archive's readers to
  // report. Throws what the device throws.
  size_t Fill(size_t wanted);

 private:
  CrvArchive& m_archive;
};

// The number of UTF-16 units before the first U+0000 among the count units
// at bytes (count when there is none). The units may lie at any address and
// in either byte order: a unit is 0 when both its bytes are.
size_t UnitsBeforeNul(const uint8_t* bytes, size_t count);

// Copies count little-endian UTF-16 units from bytes (any address) to units.
inline void CopyWideUnits(char16_t* units, const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(units, bytes, count * sizeof(char16_t));
  } else {
    for (size_t i = 0; i < count; ++i) {
      units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
  }
}

// The tagged UTF-16 string form with a length of one byte (below 0xFF) or
// of three (FF + 16 bits, below 0xFFFE), as the archive writes every text
// shorter than 65534 units: the one a bulk decoder takes itself.
struct WideText {
  enum class Form {
    kWhole,  // units and size are set
    kShort,  // the window ends inside the string
    kOther,  // another form, for the archive's reader
  };
  Form form = Form::kOther;
  const uint8_t* units = nullptr;  // little-endian units
  size_t count = 0;                // units in the file
  size_t size = 0;                 // bytes from the tag to after the last unit
};

// Parses the string at the front of the held bytes from at.
inline WideText ParseWideText(const uint8_t* at, size_t held) {
  WideText text;
  if (held < 4) {
    // A prefix too short to tell yet; a tag that is not FF FE FF is
    // another form for sure.
    const uint8_t tag[3] = {0xFF, 0xFE, 0xFF};
    for (size_t i = 0; i < held; ++i) {
      if (at[i] != tag[i]) return text;
    }
    text.form = WideText::Form::kShort;
    return text;
  }
  if (at[0] != 0xFF || at[1] != 0xFE || at[2] != 0xFF) return text;
  size_t prefix = 4;
  size_t count = at[3];
  if (count == 0xFF) {
    if (held < 6) {
      text.form = WideText::Form::kShort;
      return text;
    }
    count = static_cast<size_t>(at[4]) | (static_cast<size_t>(at[5]) << 8);
    if (count >= 0xFFFE) return text;
    prefix = 6;
  }
  text.count = count;
  text.size = prefix + 2 * count;
  if (text.size > held) {
    text.form = WideText::Form::kShort;
    return text;
  }
  text.form = WideText::Form::kWhole;
  text.units = at + prefix;
  return text;
}

// The texts of a record of a marker and two strings (a translation, an
// image), each cut at its first U+0000 as the archive's reader cuts it.
// The units stay in the window until it is filled again.
struct TwoTexts {
  const uint8_t* first = nullptr;
  size_t firstCount = 0;
  const uint8_t* second = nullptr;
  size_t secondCount = 0;
};

// Takes the next record from the window, filling it once if the record
// runs past its end, when it is a marker other than 0 and two strings in
// the form ParseWideText takes; returns true, the record consumed. Returns
// false, having consumed nothing, for every other record: an empty one, one
// in another form, or one the data does not hold whole.
inline bool TakeTwoTextRecord(ArchiveWindow& window, TwoTexts& texts) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint8_t* at = window.Data();
    const size_t held = window.Size();
    if (held >= 4) {
      if ((at[0] | at[1] | at[2] | at[3]) == 0) return false;
      const WideText first = ParseWideText(at + 4, held - 4);
      if (first.form == WideText::Form::kOther) return false;
      if (first.form == WideText::Form::kWhole) {
        const size_t before = 4 + first.size;
        const WideText second = ParseWideText(at + before, held - before);
        if (second.form == WideText::Form::kOther) return false;
        if (second.form == WideText::Form::kWhole) {
          texts.first = first.units;
          texts.firstCount = first.count;
          texts.second = second.units;
          texts.secondCount = second.count;
          // One scan from the first text to the end of the second: the
          // prefix between them holds no unit of two zero bytes.
          const size_t span =
              static_cast<size_t>(second.units - first.units) / 2 + second.count;
          if (UnitsBeforeNul(first.units, span) != span) {
            texts.firstCount = UnitsBeforeNul(first.units, first.count);
            texts.secondCount = UnitsBeforeNul(second.units, second.count);
          }
          window.Consume(before + second.size);
          return true;
        }
      }
    }
    // Short: once more with the window full, unless it already holds what
    // the data has left.
    if (window.Fill(ArchiveWindow::kBlock) == held) return false;
  }
  return false;
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_ARCHIVE_WINDOW_H_
