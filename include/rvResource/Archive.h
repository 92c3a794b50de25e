/// \file
/// The archive: the one encoding of every catalogue file.
///
/// An archive is bound to one byte device for its whole life and is either
/// loading or storing. It buffers kBufferSize bytes. All integers are
/// little-endian; there is no header, magic number or trailer: a catalogue file
/// is exactly the bytes its catalogue's serialize function writes.
///
/// \verbatim
///   int32  4 bytes, two's complement
///   byte   1 byte, unsigned
///   string FF, FE FF, a length of 1, 3 or 7 bytes (L < 0xFF: one byte;
///          L < 0xFFFE: FF + 16 bits; else FF FF FF + 32 bits), then L UTF-16LE
///          code units. The reader also takes the untagged 8-bit form.
/// \endverbatim
///
/// Reading past the end of the data, a failed write and running out of memory
/// throw CrvArchiveException; nothing in the library catches it, so it reaches
/// the caller of the load or save that ran.
///
/// Example (a catalogue body of one marker and one count):
///
/// \code
/// int32_t rc = NrvCore::CrvCatalogueFile::Save(path, [&](CrvArchive& ar) {
///   ar.WriteInt32(1);
///   ar.WriteInt32(count);
/// });
/// \endcode
#ifndef RVRESOURCE_ARCHIVE_H_
#define RVRESOURCE_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rvResource/Export.h"

namespace NrvCore {

namespace internal {
class ArchiveWindow;
}  // namespace internal

/// The failure of a catalogue read or write. what() names the failure, the
/// file and the byte offset at which it happened, and for a failed system call
/// the system's text for its error (e.g. "No space left on device").
class RVRESOURCE_EXPORT CrvArchiveException : public std::runtime_error {
 public:
  /// What failed.
  enum class Kind {
    kEndOfFile,       ///< the data ends before a value, string or record
    kWriteFailed,     ///< writing, flushing or replacing the file failed
    kReadFailed,      ///< the platform reported a read error
    kOutOfMemory,     ///< a string or record could not be allocated
    kWrongDirection,  ///< a read on a storing archive or a write on a loading one
  };

  /// A failure of kind in file at byte offset; what() composes the kind's
  /// text, the file, the offset and detail. No system error (0).
  CrvArchiveException(Kind kind, const std::string& file, uint64_t offset,
                      const std::string& detail);
  /// The same, with systemError, the errno value of the system call that
  /// failed (0: none), whose system text what() adds.
  CrvArchiveException(Kind kind, const std::string& file, uint64_t offset,
                      const std::string& detail, int systemError);
  /// Destroys the exception.
  ~CrvArchiveException() override;

  /// What failed.
  Kind GetKind() const noexcept { return m_kind; }
  /// The device's name (a file path for catalogue files, UTF-8).
  const std::string& GetFile() const noexcept { return m_file; }
  /// The byte offset from the start of the data where the failure happened.
  uint64_t GetOffset() const noexcept { return m_offset; }
  /// The errno value of the system call that failed; 0 when none did.
  int GetSystemError() const noexcept { return m_systemError; }

 private:
  Kind m_kind;
  std::string m_file;
  uint64_t m_offset;
  int m_systemError = 0;
};

/// The bytes under an archive: a file, or memory for tools and tests.
class RVRESOURCE_EXPORT CrvArchiveDevice {
 public:
  /// Destroys the device; what it holds is its own.
  virtual ~CrvArchiveDevice();
  /// Reads up to size bytes into buffer and returns how many were read; 0 only
  /// at the end of the data. Throws CrvArchiveException(kReadFailed) on error.
  virtual size_t Read(void* buffer, size_t size) = 0;
  /// Writes all size bytes or throws CrvArchiveException(kWriteFailed).
  virtual void Write(const void* data, size_t size) = 0;
  /// The total number of bytes a loading archive can read from the start.
  virtual uint64_t Size() const = 0;
  /// A name for messages (the file path, UTF-8).
  virtual std::string Name() const = 0;
};

/// A device over bytes in memory.
class RVRESOURCE_EXPORT CrvMemoryDevice : public CrvArchiveDevice {
 public:
  /// An empty device named "memory", for storing.
  CrvMemoryDevice();
  /// A device over a copy of bytes, read from the start, named name in
  /// messages. Writing appends to the bytes.
  explicit CrvMemoryDevice(std::vector<uint8_t> bytes, std::string name = "memory");
  /// Destroys the device and its bytes.
  ~CrvMemoryDevice() override;
  /// Copies up to size of the bytes not read yet into buffer; returns how many
  /// (0 at the end). Never throws.
  size_t Read(void* buffer, size_t size) override;
  /// Appends size bytes; throws CrvArchiveException(kOutOfMemory) when the
  /// buffer cannot grow.
  void Write(const void* data, size_t size) override;
  /// The number of bytes held.
  uint64_t Size() const override;
  /// The name given at construction ("memory" by default).
  std::string Name() const override;
  /// Everything written so far (or the bytes given at construction).
  const std::vector<uint8_t>& GetBytes() const noexcept { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_readPosition = 0;
  std::string m_name;
};

/// The reader or writer of the archive encoding over one device. It borrows the
/// device, which must outlive it. Not safe for use by several threads at once.
class RVRESOURCE_EXPORT CrvArchive {
 public:
  /// The archive's direction, fixed at construction.
  enum class Mode { kLoad, kStore };
  /// The size of the archive's buffer in bytes.
  static constexpr size_t kBufferSize = 4096;

  /// An archive over device (borrowed) in mode; a loading archive takes the
  /// device's Size as the end of the data. Reads and writes nothing yet.
  CrvArchive(CrvArchiveDevice& device, Mode mode);
  /// Does not write out the buffer: call Close() for that. An archive
  /// destroyed while an exception passes thus never throws again.
  ~CrvArchive();
  CrvArchive(const CrvArchive&) = delete;
  CrvArchive& operator=(const CrvArchive&) = delete;

  /// True for an archive made with Mode::kLoad.
  bool IsLoading() const noexcept { return m_mode == Mode::kLoad; }
  /// True for an archive made with Mode::kStore.
  bool IsStoring() const noexcept { return m_mode == Mode::kStore; }

  /// Writes value as 4 little-endian bytes (buffered). Throws
  /// CrvArchiveException: kWrongDirection on a loading archive, or what the
  /// device throws when the buffer is written out.
  void WriteInt32(int32_t value);
  /// Writes one byte (buffered). Throws as WriteInt32.
  void WriteByte(uint8_t value);
  /// Writes text in the tagged UTF-16 string form (see above). Throws as
  /// WriteInt32, and kWriteFailed for a text longer than 2^32-1 units.
  /// REQUIRES: text.size() fits into 32 bits.
  void WriteString(std::u16string_view text);

  /// Reads 4 little-endian bytes as a signed value. Throws CrvArchiveException:
  /// kWrongDirection on a storing archive, kEndOfFile when fewer than 4 bytes
  /// are left, or what the device throws.
  int32_t ReadInt32();
  /// Reads one byte. Throws as ReadInt32 (kEndOfFile at the end of the data).
  uint8_t ReadByte();
  /// Reads either string form. A length beyond the bytes left fails with
  /// kEndOfFile before anything is allocated. The text is cut at its first
  /// U+0000; 8-bit text is decoded with the process's ANSI code page
  /// (rvf_SetAnsiCodePage, CodePage.h) as Windows decodes it, whatever the
  /// locale: only an invalid multi-byte sequence gives U+FFFD, one per byte.
  std::u16string ReadString();
  /// The same into text, replacing its content and reusing its capacity: a
  /// reader of many strings allocates once. After a throw text holds
  /// anything.
  void ReadString(std::u16string& text);

  /// Storing: writes out the buffer. Loading: nothing. Idempotent.
  void Close();

  /// Bytes read or written so far, from the start of the data.
  uint64_t GetOffset() const noexcept { return m_offset; }
  /// Loading: bytes left to read.
  uint64_t GetRemaining() const noexcept;

 private:
  // The library's bulk decoders read records straight from the buffer.
  friend class internal::ArchiveWindow;

  void RequireDirection(Mode mode) const;
  void ReadBytes(void* out, size_t size);
  // ReadString for a short UTF-16 text that the buffer holds whole; false,
  // having read nothing, for any other.
  bool ReadShortStringInBuffer(std::u16string& text);
  void WriteBytes(const void* data, size_t size);
  void FillBuffer();
  void Flush();
  [[noreturn]] void ThrowEndOfFile(uint64_t needed) const;

  CrvArchiveDevice& m_device;
  Mode m_mode;
  uint64_t m_size = 0;    // loading: total bytes of the device
  uint64_t m_offset = 0;  // bytes consumed or produced by the caller
  std::vector<uint8_t> m_buffer;
  size_t m_bufferBegin = 0;  // loading: next unread byte in m_buffer
  size_t m_bufferEnd = 0;    // loading: bytes valid; storing: bytes pending
  bool m_closed = false;
};

/// The one procedure by which every catalogue is read from and written to its
/// file. serialize reads or writes the catalogue body, depending on the
/// archive's direction.
class RVRESOURCE_EXPORT CrvCatalogueFile {
 public:
  /// Reads or writes a catalogue body on the archive it is given, in the
  /// archive's direction; may throw CrvArchiveException.
  using Serializer = std::function<void(CrvArchive&)>;

  /// Opens the file for reading under a shared lock, which other loads share
  /// and a save's exclusive lock refuses, and runs serialize on a loading
  /// archive. Returns RES_E_OPEN_FILE, having read nothing, when the file is
  /// missing, is not a regular file, may not be read or is being saved;
  /// otherwise 0. Creates and writes nothing. Archive failures propagate as
  /// CrvArchiveException (kEndOfFile for a damaged file).
  static int32_t Load(const std::u16string& path, const Serializer& serialize);

  /// Writes the body through serialize into a temporary file beside the
  /// target, makes it durable and renames it over the target, which keeps
  /// its permission bits (and owner and group where the process may set
  /// them). The existing target is locked before anything is written.
  /// Returns RES_E_OPEN_FILE, having changed nothing, when the target is
  /// held by someone else, is read-only, may not be written or replaced by
  /// this process, is not a regular file, or its folder is missing or may not
  /// be written; otherwise 0. A target missing at the start is never put over a file
  /// made meanwhile. A failed write, flush or rename throws
  /// CrvArchiveException(kWriteFailed) with the system's error
  /// (GetSystemError) and leaves the previous file byte for byte intact.
  /// Unlike a catalogue object's Save it remembers no load: whatever the
  /// existing target holds is replaced, and no ".damaged" copy is kept.
  static int32_t Save(const std::u16string& path, const Serializer& serialize);
};

}  // namespace NrvCore

#endif  // RVRESOURCE_ARCHIVE_H_
