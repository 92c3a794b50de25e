/*
 * Moves little-endian integers, bytes and length-prefixed text between a caller and a byte device
 * through one buffer, in a direction fixed at construction. The typed readers and writers check
 * that direction, then go through ReadBytes or WriteBytes, which advance m_offset, the position
 * that errors report. Loading treats m_bufferBegin to m_bufferEnd as the unread part of the
 * buffer; storing uses m_bufferEnd alone, as the count of bytes waiting for Flush. A storing
 * archive has to be closed, because its destructor does not write the last buffered bytes.
 */
#include "rvResource/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <system_error>

#include "core/ArchiveWindow.h"
#include "platform/Platform.h"

namespace NrvCore {

namespace {

const char* KindText(CrvArchiveException::Kind kind) {
  switch (kind) {
    case CrvArchiveException::Kind::kEndOfFile:
      return "unexpected end of data";
    case CrvArchiveException::Kind::kWriteFailed:
      return "write failed";
    case CrvArchiveException::Kind::kReadFailed:
      return "read failed";
    case CrvArchiveException::Kind::kOutOfMemory:
      return "out of memory";
    case CrvArchiveException::Kind::kWrongDirection:
      return "wrong archive direction";
  }
  // Reached only by a value outside the enumerators. Without a default label, compilers can warn
  // when a new Kind has no text.
  return "archive failure";
}

std::string ComposeMessage(CrvArchiveException::Kind kind, const std::string& file,
                           uint64_t offset, const std::string& detail, int systemError) {
  std::string message = KindText(kind);
  message += " in '";
  message += file;
  message += "' at byte offset ";
  message += std::to_string(offset);
  if (!detail.empty()) {
    message += ": ";
    message += detail;
  }
  // 0 means that no system error is known; other values are looked up as errno codes.
  if (systemError != 0) {
    message += ": ";
    message += std::generic_category().message(systemError);
  }
  return message;
}

// The number of units before the first U+0000 of units (size when there is
// none): a catalogue reads millions of them.
size_t UnitsBeforeNul(const char16_t* units, size_t size) {
  return internal::UnitsBeforeNul(reinterpret_cast<const uint8_t*>(units), size);
}

// A first byte of FF announces a 16-bit word, so one-byte lengths end at 254.
constexpr uint8_t kTagByte = 0xFF;
// The file bytes FE FF, read as a little-endian word.
constexpr uint16_t kUnicodeTag = 0xFFFE;
// As a 16-bit length this says that the real length follows in 32 bits.
constexpr uint16_t kWideLength = 0xFFFF;

}  // namespace

// ---- CrvArchiveException -------------------------------------------------

CrvArchiveException::CrvArchiveException(Kind kind, const std::string& file,
                                         uint64_t offset, const std::string& detail)
    : CrvArchiveException(kind, file, offset, detail, 0) {}

CrvArchiveException::CrvArchiveException(Kind kind, const std::string& file,
                                         uint64_t offset, const std::string& detail,
                                         int systemError)
    : std::runtime_error(ComposeMessage(kind, file, offset, detail, systemError)),
      m_kind(kind),
      m_file(file),
      m_offset(offset),
      m_systemError(systemError) {}

CrvArchiveException::~CrvArchiveException() = default;

// ---- Devices -------------------------------------------------------------

CrvArchiveDevice::~CrvArchiveDevice() = default;

CrvMemoryDevice::CrvMemoryDevice() : m_name("memory") {}

CrvMemoryDevice::CrvMemoryDevice(std::vector<uint8_t> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name)) {}

CrvMemoryDevice::~CrvMemoryDevice() = default;

size_t CrvMemoryDevice::Read(void* buffer, size_t size) {
  // Cannot wrap below zero: m_readPosition grows only by what was copied, and Write only appends.
  const size_t count = std::min(size, m_bytes.size() - m_readPosition);
  if (count == 0) return 0;
  std::memcpy(buffer, m_bytes.data() + m_readPosition, count);
  m_readPosition += count;
  return count;
}

void CrvMemoryDevice::Write(const void* data, size_t size) {
  if (size == 0) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  try {
    // Appending leaves m_readPosition alone, so written bytes can be read back from where reading
    // stands. If growth fails the vector is unchanged, and its size is the offset at which this
    // data would have begun.
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    throw CrvArchiveException(CrvArchiveException::Kind::kOutOfMemory, m_name,
                              m_bytes.size(), "the memory buffer cannot grow");
  }
}

uint64_t CrvMemoryDevice::Size() const { return m_bytes.size(); }

std::string CrvMemoryDevice::Name() const { return m_name; }

// ---- CrvArchive ----------------------------------------------------------

CrvArchive::CrvArchive(CrvArchiveDevice& device, Mode mode)
    : m_device(device), m_mode(mode), m_buffer(kBufferSize) {
  // The size is asked for once, and all end-of-data checks rest on it; ReadBytes lowers it if the
  // device runs out sooner.
  if (m_mode == Mode::kLoad) m_size = m_device.Size();
}

CrvArchive::~CrvArchive() = default;

uint64_t CrvArchive::GetRemaining() const noexcept {
  if (m_mode != Mode::kLoad || m_offset >= m_size) return 0;
  return m_size - m_offset;
}

// ReadBytes and WriteBytes do not check the direction themselves, so each typed method calls this
// before it touches the buffer, whose indices mean different things in the two modes.
void CrvArchive::RequireDirection(Mode mode) const {
  if (m_mode == mode) return;
  throw CrvArchiveException(
      CrvArchiveException::Kind::kWrongDirection, m_device.Name(), m_offset,
      mode == Mode::kLoad ? "read on a storing archive" : "write on a loading archive");
}

void CrvArchive::ThrowEndOfFile(uint64_t needed) const {
  throw CrvArchiveException(CrvArchiveException::Kind::kEndOfFile, m_device.Name(),
                            m_offset,
                            std::to_string(needed) + " bytes needed, " +
                                std::to_string(GetRemaining()) + " left");
}

// Overwrites the buffer from its start, so it may be called only when no unread bytes are left.
void CrvArchive::FillBuffer() {
  m_bufferBegin = 0;
  m_bufferEnd = m_device.Read(m_buffer.data(), m_buffer.size());
}

// Serves buffered bytes first and goes to the device for the rest. m_offset moves only after the
// whole request is served, so a failure reports where the item began. A size of 0 takes the short
// path and never reaches the device.
void CrvArchive::ReadBytes(void* out, size_t size) {
  // Most reads are a few bytes that the buffer holds.
  if (size <= m_bufferEnd - m_bufferBegin &&
      size <= m_size - std::min(m_offset, m_size)) {
    std::memcpy(out, m_buffer.data() + m_bufferBegin, size);
    m_bufferBegin += size;
    m_offset += size;
    return;
  }
  // Refuses a request past the end before any byte is consumed.
  if (size > GetRemaining()) ThrowEndOfFile(size);
  auto* target = static_cast<uint8_t*>(out);
  size_t left = size;
  while (left > 0) {
    // The device may be read only once the buffer is drained; a direct read before that would put
    // later bytes ahead of buffered ones.
    if (m_bufferBegin == m_bufferEnd) {
      size_t delivered = 0;
      if (left >= m_buffer.size()) {
        // A block at least as large as the buffer skips the copy through it.
        delivered = m_device.Read(target, left);
        target += delivered;
        left -= delivered;
      } else {
        FillBuffer();
        delivered = m_bufferEnd;
      }
      // A device may deliver less than asked, and the loop then asks again; only 0 counts as its
      // end.
      if (delivered == 0) {
        // The device ended before the size it reported at the start.
        m_size = m_offset + (size - left);
        // With the size corrected, the message gives the true remainder: 100 bytes wanted at
        // offset 50 with 30 delivered sets m_size to 80 and reports 30 left.
        ThrowEndOfFile(size);
      }
      continue;
    }
    const size_t count = std::min(left, m_bufferEnd - m_bufferBegin);
    std::memcpy(target, m_buffer.data() + m_bufferBegin, count);
    m_bufferBegin += count;
    target += count;
    left -= count;
  }
  m_offset += size;
}

void CrvArchive::Flush() {
  if (m_bufferEnd == 0) return;
  const size_t pending = m_bufferEnd;
  // Cleared before the write, so that a device that throws is not handed the same bytes again by a
  // later Flush.
  m_bufferEnd = 0;
  m_device.Write(m_buffer.data(), pending);
}

void CrvArchive::WriteBytes(const void* data, size_t size) {
  if (m_closed) {
    throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, m_device.Name(),
                              m_offset, "the archive is already closed");
  }
  if (size == 0) return;
  // Data that fills the buffer exactly still stays in it. Otherwise the older bytes go out first,
  // which keeps the order when a large block is then written directly.
  if (m_bufferEnd + size > m_buffer.size()) {
    Flush();
    if (size >= m_buffer.size()) {
      m_device.Write(data, size);
      m_offset += size;
      return;
    }
  }
  std::memcpy(m_buffer.data() + m_bufferEnd, data, size);
  m_bufferEnd += size;
  m_offset += size;
}

void CrvArchive::WriteInt32(int32_t value) {
  RequireDirection(Mode::kStore);
  // Shifting the unsigned value gives the two's complement bytes: -2 is stored as FE FF FF FF.
  const auto bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16),
                            static_cast<uint8_t>(bits >> 24)};
  WriteBytes(bytes, sizeof bytes);
}

void CrvArchive::WriteByte(uint8_t value) {
  RequireDirection(Mode::kStore);
  WriteBytes(&value, 1);
}

void CrvArchive::WriteString(std::u16string_view text) {
  RequireDirection(Mode::kStore);
  const uint64_t length = text.size();
  if (length > 0xFFFFFFFFu) {
    throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, m_device.Name(),
                              m_offset, "string longer than 2^32-1 code units");
  }
  // Ten bytes hold the longest prefix: the tag (3), FF (1), FFFF (2) and a 32-bit length (4).
  uint8_t prefix[10] = {kTagByte, 0xFE, 0xFF};
  size_t prefixSize = 3;
  if (length < 0xFF) {
    prefix[prefixSize++] = static_cast<uint8_t>(length);
  } else if (length < kUnicodeTag) {
    prefix[prefixSize++] = kTagByte;
    prefix[prefixSize++] = static_cast<uint8_t>(length);
    prefix[prefixSize++] = static_cast<uint8_t>(length >> 8);
  } else {
    prefix[prefixSize++] = kTagByte;
    prefix[prefixSize++] = 0xFF;
    prefix[prefixSize++] = 0xFF;
    // A length of 70000 (0x11170) ends the prefix with 70 11 01 00, after FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) {
      prefix[prefixSize++] = static_cast<uint8_t>(length >> shift);
    }
  }
  WriteBytes(prefix, prefixSize);

  if constexpr (std::endian::native == std::endian::little) {
    WriteBytes(text.data(), text.size() * sizeof(char16_t));
  } else {
    // The chunk size is even, so a unit's two bytes are never split between chunks.
    uint8_t chunk[512];
    size_t used = 0;
    for (char16_t unit : text) {
      chunk[used++] = static_cast<uint8_t>(unit);
      chunk[used++] = static_cast<uint8_t>(unit >> 8);
      if (used == sizeof chunk) {
        WriteBytes(chunk, used);
        used = 0;
      }
    }
    WriteBytes(chunk, used);
  }
}

int32_t CrvArchive::ReadInt32() {
  RequireDirection(Mode::kLoad);
  uint8_t bytes[4];
  ReadBytes(bytes, sizeof bytes);
  const uint32_t bits =
      static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
      (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(bits);
}

uint8_t CrvArchive::ReadByte() {
  RequireDirection(Mode::kLoad);
  uint8_t value = 0;
  ReadBytes(&value, 1);
  return value;
}

std::u16string CrvArchive::ReadString() {
  std::u16string text;
  ReadString(text);
  return text;
}

// Returns false with nothing consumed, so ReadString can parse the same prefix again from its
// first byte.
bool CrvArchive::ReadShortStringInBuffer(std::u16string& text) {
  if constexpr (std::endian::native != std::endian::little) return false;
  // Texts of a catalogue are mostly short UTF-16 ones, whole in the buffer:
  // the tag, a one-byte length and the units are taken from it at once.
  const size_t held = static_cast<size_t>(
      std::min<uint64_t>(m_bufferEnd - m_bufferBegin, GetRemaining()));
  const uint8_t* at = m_buffer.data() + m_bufferBegin;
  if (held < 4 || at[0] != kTagByte || at[1] != 0xFE || at[2] != 0xFF ||
      at[3] == kTagByte) {
    return false;
  }
  const size_t length = at[3];
  // FF FE FF 02 41 00 42 00 has length 2 and takes 4 + 2 * 2 = 8 bytes.
  const size_t bytes = 4 + 2 * length;
  if (bytes > held) return false;
  // A length below 255 fits into the small-string capacity or one that a
  // reused text already has; running out of memory is reported as below.
  try {
    text.resize(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (length != 0) std::memcpy(text.data(), at + 4, 2 * length);
  m_bufferBegin += bytes;
  m_offset += bytes;
  // The offset has already passed all stored units; those from the first nul on are dropped from
  // the text only.
  const size_t kept = UnitsBeforeNul(text.data(), length);
  if (kept != length) text.resize(kept);
  return true;
}

void CrvArchive::ReadString(std::u16string& text) {
  RequireDirection(Mode::kLoad);
  if (ReadShortStringInBuffer(text)) return;
  const auto readUInt16 = [this] {
    uint8_t bytes[2];
    ReadBytes(bytes, sizeof bytes);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  };

  // The prefix: an 8-bit length, or the tag FF FE FF that marks UTF-16 text
  // followed by its own length; either length widens through FF and FFFF.
  bool wide = false;
  uint64_t length = 0;
  uint8_t first = ReadByte();
  if (first < kTagByte) {
    length = first;
  } else {
    uint16_t word = readUInt16();
    bool haveLength = false;
    // FF FE FF is taken as the tag, so 8-bit text of 65534 bytes cannot use the 16-bit length
    // form.
    if (word == kUnicodeTag) {
      wide = true;
      first = ReadByte();
      if (first < kTagByte) {
        length = first;
        haveLength = true;
      } else {
        word = readUInt16();
      }
    }
    if (!haveLength) {
      // Serves both the 8-bit and the UTF-16 form. The cast to unsigned keeps a length of 2^31 or
      // more from turning negative and then huge in 64 bits.
      length = word < kWideLength ? word : static_cast<uint32_t>(ReadInt32());
    }
  }

  // Check the length against the data before allocating anything, so that a
  // damaged prefix cannot ask for gigabytes.
  const uint64_t byteCount = wide ? 2 * length : length;
  if (byteCount > GetRemaining()) ThrowEndOfFile(byteCount);

  try {
    if (wide) {
      text.resize(static_cast<size_t>(length));
      ReadBytes(text.data(), static_cast<size_t>(byteCount));
      if constexpr (std::endian::native != std::endian::little) {
        for (char16_t& unit : text) {
          unit = static_cast<char16_t>((unit >> 8) | (unit << 8));
        }
      }
    } else {
      // Text of plain ASCII, the same in every ANSI code page, is widened in
      // place: a load of many short names allocates nothing for it. Short
      // text goes through a buffer on the stack.
      unsigned char small[256];
      std::vector<unsigned char> large;
      unsigned char* bytes = small;
      if (length > sizeof small) {
        large.resize(static_cast<size_t>(length));
        bytes = large.data();
      }
      ReadBytes(bytes, static_cast<size_t>(length));
      unsigned char high = 0;
      // The OR has its top bit set if any byte does: 41 and E9 give E9, which sends the text to
      // the ANSI decoder.
      for (size_t i = 0; i < length; ++i) high |= bytes[i];
      if (high < 0x80) {
        text.resize(static_cast<size_t>(length));
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(bytes[i]);
      } else {
        text = NrvPlatform::DecodeAnsiText(bytes, static_cast<size_t>(length));
      }
    }
  } catch (const std::bad_alloc&) {
    throw CrvArchiveException(
        CrvArchiveException::Kind::kOutOfMemory, m_device.Name(), m_offset,
        "a string of " + std::to_string(byteCount) + " bytes cannot be allocated");
  }

  const size_t kept = UnitsBeforeNul(text.data(), text.size());
  if (kept != text.size()) text.resize(kept);
}

// Repeated calls do nothing. After the first, WriteBytes refuses data even when it is empty;
// loading has nothing to flush. The device itself stays open.
void CrvArchive::Close() {
  if (m_closed) return;
  if (m_mode == Mode::kStore) Flush();
  m_closed = true;
}

}  // namespace NrvCore
