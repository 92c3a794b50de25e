#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/BlockWriter.h"
#include "platform/Platform.h"
#include "rvResource/Archive.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"

namespace NrvCore {

namespace {

// Catalogue files move between the disk and the archive's 4096-byte buffer
// in blocks of this size, so that a big catalogue costs few system calls.
constexpr size_t kFileBlock = size_t{1} << 20;

// The catalogue file being loaded, read ahead in blocks.
class CrvReadFileDevice : public CrvArchiveDevice {
 public:
  CrvReadFileDevice(NrvPlatform::LockedReadFile& file, std::string name)
      : m_file(file), m_name(std::move(name)) {}

  size_t Read(void* buffer, size_t size) override {
    if (m_begin == m_end) Fill(size);
    const size_t count = std::min(size, m_end - m_begin);
    std::memcpy(buffer, m_block.data() + m_begin, count);
    m_begin += count;
    return count;
  }

  void Write(const void*, size_t) override {
    throw CrvArchiveException(CrvArchiveException::Kind::kWrongDirection, m_name,
                              m_position, "the file is open for reading");
  }

  uint64_t Size() const override { return m_file.Size(); }
  std::string Name() const override { return m_name; }

 private:
  void Fill(size_t wanted) {
    // Small files need no block of their own.
    const uint64_t left = m_file.Size() > m_position ? m_file.Size() - m_position : 0;
    const size_t capacity = static_cast<size_t>(
        std::min<uint64_t>(std::max<uint64_t>({wanted, left, 1}), kFileBlock));
    if (m_block.size() < capacity) m_block.resize(capacity);
    const int64_t count = m_file.Read(m_block.data(), m_block.size());
    if (count < 0) {
      throw CrvArchiveException(CrvArchiveException::Kind::kReadFailed, m_name,
                                m_position, "the file cannot be read");
    }
    m_position += static_cast<uint64_t>(count);
    m_begin = 0;
    m_end = static_cast<size_t>(count);
  }

  NrvPlatform::LockedReadFile& m_file;
  std::string m_name;
  uint64_t m_position = 0;  // bytes read from the file
  std::vector<uint8_t> m_block;
  size_t m_begin = 0;
  size_t m_end = 0;
};

// The temporary file of a save, written behind in blocks by a BlockWriter;
// the target changes only when it is committed.
class CrvReplaceFileDevice : public CrvArchiveDevice {
 public:
  CrvReplaceFileDevice(NrvPlatform::AtomicReplaceFile& file, std::string name)
      : m_file(file), m_writer(file), m_name(std::move(name)) {}

  size_t Read(void*, size_t) override {
    throw CrvArchiveException(CrvArchiveException::Kind::kWrongDirection, m_name,
                              m_written, "the file is open for writing");
  }

  void Write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
      if (m_pending.size() == kFileBlock) HandOff();
      if (m_pending.capacity() < kFileBlock) m_pending.reserve(kFileBlock);
      const size_t count = std::min(size, kFileBlock - m_pending.size());
      m_pending.insert(m_pending.end(), bytes, bytes + count);
      m_written += count;
      bytes += count;
      size -= count;
    }
  }

  // Writes out everything; throws as Write does. Call before the commit.
  void Finish() {
    if (!m_writer.Finish()) ThrowWriteFailed(m_writer.FailedAt());
    if (m_pending.empty()) return;
    if (!m_file.Write(m_pending.data(), m_pending.size())) {
      ThrowWriteFailed(m_written - m_pending.size());
    }
    m_pending.clear();
  }

  uint64_t Size() const override { return m_written; }
  std::string Name() const override { return m_name; }

 private:
  void HandOff() {
    if (!m_writer.Submit(m_pending, m_written - m_pending.size())) {
      ThrowWriteFailed(m_writer.FailedAt());
    }
  }

  [[noreturn]] void ThrowWriteFailed(uint64_t offset) const {
    throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, m_name, offset,
                              "the temporary file cannot be written");
  }

  NrvPlatform::AtomicReplaceFile& m_file;
  internal::BlockWriter m_writer;
  std::string m_name;
  uint64_t m_written = 0;  // bytes handed to the device
  std::vector<uint8_t> m_pending;
};

// Runs serialize; running out of memory inside it (a record, a container)
// reports where in the file it happened, like every other catalogue failure.
void RunSerializer(const CrvCatalogueFile::Serializer& serialize, CrvArchive& archive,
                   const std::string& name) {
  try {
    serialize(archive);
  } catch (const std::bad_alloc&) {
    throw CrvArchiveException(CrvArchiveException::Kind::kOutOfMemory, name,
                              archive.GetOffset(), "a record cannot be allocated");
  }
}

}  // namespace

int32_t CrvCatalogueFile::Load(const std::u16string& path, const Serializer& serialize) {
  std::unique_ptr<NrvPlatform::LockedReadFile> file =
      NrvPlatform::LockedReadFile::Open(path);
  if (!file) return RES_E_OPEN_FILE;

  const std::string name = Utf16ToUtf8(path);
  CrvReadFileDevice device(*file, name);
  CrvArchive archive(device, CrvArchive::Mode::kLoad);
  RunSerializer(serialize, archive, name);
  archive.Close();
  return 0;
}

int32_t CrvCatalogueFile::Save(const std::u16string& path, const Serializer& serialize) {
  std::unique_ptr<NrvPlatform::AtomicReplaceFile> file =
      NrvPlatform::AtomicReplaceFile::Begin(path);
  if (!file) return RES_E_OPEN_FILE;

  // Any exception from here on destroys the uncommitted file, which removes
  // the temporary copy and leaves the target as it was.
  const std::string name = Utf16ToUtf8(path);
  CrvReplaceFileDevice device(*file, name);
  {
    CrvArchive archive(device, CrvArchive::Mode::kStore);
    RunSerializer(serialize, archive, name);
    archive.Close();
  }
  device.Finish();
  if (!file->Commit()) {
    throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, name,
                              device.Size(),
                              "the file cannot be made durable or replaced");
  }
  return 0;
}

}  // namespace NrvCore
