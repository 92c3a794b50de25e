#include "catalogue/CatalogueDevices.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "rvResource/ResultCodes.h"

namespace NrvCore {
namespace internal {

namespace {

// A save hands its file to the writer in blocks of this size, so that a big
// catalogue costs few system calls.
constexpr size_t kFileBlock = size_t{1} << 20;
// A load reads ahead in blocks of this size; a request at least this big
// (a bulk decoder's) goes from the file into its buffer with no copy
// between, and no block is allocated for it.
constexpr size_t kReadBlock = size_t{64} << 10;

}  // namespace

// ---- CrvReadFileDevice ---------------------------------------------------

size_t CrvReadFileDevice::Read(void* buffer, size_t size) {
  if (m_begin == m_end) {
    if (size >= kReadBlock) return ReadFile(buffer, size);
    Fill(size);
  }
  const size_t count = std::min(size, m_end - m_begin);
  std::memcpy(buffer, m_block.data() + m_begin, count);
  m_begin += count;
  return count;
}

void CrvReadFileDevice::Write(const void*, size_t) {
  throw CrvArchiveException(CrvArchiveException::Kind::kWrongDirection, m_name,
                            m_position, "the file is open for reading");
}

void CrvReadFileDevice::Fill(size_t wanted) {
  // Small files need no block of their own.
  const uint64_t left = m_file.Size() > m_position ? m_file.Size() - m_position : 0;
  const size_t capacity = static_cast<size_t>(
      std::min<uint64_t>(std::max<uint64_t>({wanted, left, 1}), kReadBlock));
  if (m_block.size() < capacity) m_block.resize(capacity);
  // Empty until the read succeeds: after a throw the old bytes are gone.
  m_begin = 0;
  m_end = 0;
  m_end = ReadFile(m_block.data(), m_block.size());
}

size_t CrvReadFileDevice::ReadFile(void* buffer, size_t size) {
  const int64_t count = m_file.Read(buffer, size);
  if (count < 0) {
    throw CrvArchiveException(CrvArchiveException::Kind::kReadFailed, m_name, m_position,
                              "the file cannot be read", m_file.Error());
  }
  m_position += static_cast<uint64_t>(count);
  return static_cast<size_t>(count);
}

// ---- CrvReplaceFileDevice ------------------------------------------------

size_t CrvReplaceFileDevice::Read(void*, size_t) {
  throw CrvArchiveException(CrvArchiveException::Kind::kWrongDirection, m_name, m_written,
                            "the file is open for writing");
}

void CrvReplaceFileDevice::Write(const void* data, size_t size) {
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

void CrvReplaceFileDevice::Finish() {
  if (!m_writer.Finish()) ThrowWriteFailed(m_writer.FailedAt());
  if (m_pending.empty()) return;
  if (!m_file.Write(m_pending.data(), m_pending.size())) {
    ThrowWriteFailed(m_written - m_pending.size());
  }
  m_pending.clear();
}

void CrvReplaceFileDevice::HandOff() {
  if (!m_writer.Submit(m_pending, m_written - m_pending.size())) {
    ThrowWriteFailed(m_writer.FailedAt());
  }
}

void CrvReplaceFileDevice::ThrowWriteFailed(uint64_t offset) const {
  throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, m_name, offset,
                            "the temporary file cannot be written", m_file.WriteError());
}

void RunSerializer(const CrvCatalogueFile::Serializer& serialize, CrvArchive& archive,
                   const std::string& name) {
  try {
    serialize(archive);
  } catch (const std::bad_alloc&) {
    throw CrvArchiveException(CrvArchiveException::Kind::kOutOfMemory, name,
                              archive.GetOffset(), "a record cannot be allocated");
  }
}

FileVersion VersionOf(const NrvPlatform::FileInfo& info) {
  FileVersion version;
  version.device = info.device;
  version.inode = info.inode;
  version.size = info.size;
  version.modificationNanoseconds = info.modificationNanoseconds;
  return version;
}

int32_t ReportSaveStep(const NrvPlatform::AtomicReplaceFile::Result& result,
                       const std::string& name, uint64_t offset) {
  if (result.outcome == NrvPlatform::AtomicReplaceFile::Outcome::kRefused) {
    return RES_E_OPEN_FILE;
  }
  throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, name, offset,
                            result.step, result.error);
}

}  // namespace internal
}  // namespace NrvCore
