// The archive: the one encoding of every catalogue file.
//
// An archive is bound to one byte device for its whole life and is either
// loading or storing. It buffers kBufferSize bytes. All integers are
// little-endian; there is no header, magic number or trailer: a catalogue file
// is exactly the bytes its catalogue's serialize function writes.
//
//   int32  4 bytes, two's complement
//   byte   1 byte, unsigned
//   string FF, FE FF, a length of 1, 3 or 7 bytes (L < 0xFF: one byte;
//          L < 0xFFFE: FF + 16 bits; else FF FF FF + 32 bits), then L UTF-16LE
//          code units. The reader also takes the untagged 8-bit form.
//
// Reading past the end of the data, a failed write and running out of memory
// throw CrvArchiveException; nothing in the library catches it, so it reaches
// the caller of the load or save that ran.
//
// Example (a catalogue body of one marker and one count):
//
//   int32_t rc = NrvCore::CrvCatalogueFile::Save(path, [&](CrvArchive& ar) {
//     ar.WriteInt32(1);
//     ar.WriteInt32(count);
//   });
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

// The failure of a catalogue read or write. what() names the failure, the
// file and the byte offset at which it happened, and for a failed system call
// the system's text for its error (e.g. "No space left on device").
class RVRESOURCE_EXPORT CrvArchiveException : public std::runtime_error {
 public:
  enum class Kind {
    kEndOfFile,       // the data ends before a value, string or record
    kWriteFailed,     // writing, flushing or replacing the file failed
    kReadFailed,      // the platform reported a read error
    kOutOfMemory,     // a string or record could not be allocated
    kWrongDirection,  // a read on a storing archive or a write on a loading one
  };

  CrvArchiveException(Kind kind, const std::string& file, uint64_t offset,
                      const std::string& detail);
  // systemError: the errno value of the system call that failed (0: none).
  CrvArchiveException(Kind kind, const std::string& file, uint64_t offset,
                      const std::string& detail, int systemError);
  ~CrvArchiveException() override;

  Kind GetKind() const noexcept { return m_kind; }
  // The device's name (a file path for catalogue files, UTF-8).
  const std::string& GetFile() const noexcept { return m_file; }
  // The byte offset from the start of the data where the failure happened.
  uint64_t GetOffset() const noexcept { return m_offset; }
  // The errno value of the system call that failed; 0 when none did.
  int GetSystemError() const noexcept { return m_systemError; }

 private:
  Kind m_kind;
  std::string m_file;
  uint64_t m_offset;
  int m_systemError = 0;
};

// The bytes under an archive: a file, or memory for tools and tests.
class RVRESOURCE_EXPORT CrvArchiveDevice {
 public:
  virtual ~CrvArchiveDevice();
  // Reads up to size bytes into buffer and returns how many were read; 0 only
  // at the end of the data. Throws CrvArchiveException(kReadFailed) on error.
  virtual size_t Read(void* buffer, size_t size) = 0;
  // Writes all size bytes or throws CrvArchiveException(kWriteFailed).
  virtual void Write(const void* data, size_t size) = 0;
  // The total number of bytes a loading archive can read from the start.
  virtual uint64_t Size() const = 0;
  // A name for messages (the file path, UTF-8).
  virtual std::string Name() const = 0;
};

// A device over bytes in memory.
class RVRESOURCE_EXPORT CrvMemoryDevice : public CrvArchiveDevice {
 public:
  CrvMemoryDevice();
  explicit CrvMemoryDevice(std::vector<uint8_t> bytes, std::string name = "memory");
  ~CrvMemoryDevice() override;
  size_t Read(void* buffer, size_t size) override;
  void Write(const void* data, size_t size) override;
  uint64_t Size() const override;
  std::string Name() const override;
  // Everything written so far (or the bytes given at construction).
  const std::vector<uint8_t>& GetBytes() const noexcept { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_readPosition = 0;
  std::string m_name;
};

class RVRESOURCE_EXPORT CrvArchive {
 public:
  enum class Mode { kLoad, kStore };
  static constexpr size_t kBufferSize = 4096;

  CrvArchive(CrvArchiveDevice& device, Mode mode);
  // Does not write out the buffer: call Close() for that. An archive
  // destroyed while an exception passes thus never throws again.
  ~CrvArchive();
  CrvArchive(const CrvArchive&) = delete;
  CrvArchive& operator=(const CrvArchive&) = delete;

  bool IsLoading() const noexcept { return m_mode == Mode::kLoad; }
  bool IsStoring() const noexcept { return m_mode == Mode::kStore; }

  void WriteInt32(int32_t value);
  void WriteByte(uint8_t value);
  // REQUIRES: text.size() fits into 32 bits.
  void WriteString(std::u16string_view text);

  int32_t ReadInt32();
  uint8_t ReadByte();
  // Reads either string form. A length beyond the bytes left fails with
  // kEndOfFile before anything is allocated. The text is cut at its first
  // U+0000; 8-bit text is decoded with the process's ANSI code page
  // (rvf_SetAnsiCodePage, CodePage.h) as Windows decodes it, whatever the
  // locale: only an invalid multi-byte sequence gives U+FFFD, one per byte.
  std::u16string ReadString();
  // The same into text, replacing its content and reusing its capacity: a
  // reader of many strings allocates once. After a throw text holds
  // anything.
  void ReadString(std::u16string& text);

  // Storing: writes out the buffer. Loading: nothing. Idempotent.
  void Close();

  // Bytes read or written so far, from the start of the data.
  uint64_t GetOffset() const noexcept { return m_offset; }
  // Loading: bytes left to read.
  uint64_t GetRemaining() const noexcept;

 private:
  void RequireDirection(Mode mode) const;
  void ReadBytes(void* out, size_t size);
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

// The one procedure by which every catalogue is read from and written to its
// file. serialize reads or writes the catalogue body, depending on the
// archive's direction.
class RVRESOURCE_EXPORT CrvCatalogueFile {
 public:
  using Serializer = std::function<void(CrvArchive&)>;

  // Opens the file for reading under a shared lock, which other loads share
  // and a save's exclusive lock refuses, and runs serialize on a loading
  // archive. Returns RES_E_OPEN_FILE, having read nothing, when the file is
  // missing, is not a regular file, may not be read or is being saved;
  // otherwise 0. Creates and writes nothing. Archive failures propagate as
  // CrvArchiveException (kEndOfFile for a damaged file).
  static int32_t Load(const std::u16string& path, const Serializer& serialize);

  // Writes the body through serialize into a temporary file beside the
  // target, makes it durable and renames it over the target, which keeps
  // its permission bits (and owner and group where the process may set
  // them). The existing target is locked before anything is written.
  // Returns RES_E_OPEN_FILE, having changed nothing, when the target is
  // held by someone else, is read-only, may not be written or replaced by
  // this process, is not a regular file, or its folder is missing or may not
  // be written; otherwise 0. A target missing at the start is never put over a file
  // made meanwhile. A failed write, flush or rename throws
  // CrvArchiveException(kWriteFailed) with the system's error
  // (GetSystemError) and leaves the previous file byte for byte intact.
  // Unlike a catalogue object's Save it remembers no load: whatever the
  // existing target holds is replaced, and no ".damaged" copy is kept.
  static int32_t Save(const std::u16string& path, const Serializer& serialize);
};

}  // namespace NrvCore

#endif  // RVRESOURCE_ARCHIVE_H_
