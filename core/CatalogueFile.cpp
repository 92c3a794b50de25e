#include <memory>
#include <new>
#include <string>

#include "platform/Platform.h"
#include "rvResource/Archive.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"

namespace NrvCore {

namespace {

// The catalogue file being loaded, read through the archive's buffer.
class CrvReadFileDevice : public CrvArchiveDevice {
 public:
  CrvReadFileDevice(NrvPlatform::LockedReadFile& file, std::string name)
      : m_file(file), m_name(std::move(name)) {}

  size_t Read(void* buffer, size_t size) override {
    const int64_t count = m_file.Read(buffer, size);
    if (count < 0) {
      throw CrvArchiveException(CrvArchiveException::Kind::kReadFailed, m_name,
                                m_position, "the file cannot be read");
    }
    m_position += static_cast<uint64_t>(count);
    return static_cast<size_t>(count);
  }

  void Write(const void*, size_t) override {
    throw CrvArchiveException(CrvArchiveException::Kind::kWrongDirection, m_name,
                              m_position, "the file is open for reading");
  }

  uint64_t Size() const override { return m_file.Size(); }
  std::string Name() const override { return m_name; }

 private:
  NrvPlatform::LockedReadFile& m_file;
  std::string m_name;
  uint64_t m_position = 0;
};

// The temporary file of a save; the target changes only when it is committed.
class CrvReplaceFileDevice : public CrvArchiveDevice {
 public:
  CrvReplaceFileDevice(NrvPlatform::AtomicReplaceFile& file, std::string name)
      : m_file(file), m_name(std::move(name)) {}

  size_t Read(void*, size_t) override {
    throw CrvArchiveException(CrvArchiveException::Kind::kWrongDirection, m_name,
                              m_written, "the file is open for writing");
  }

  void Write(const void* data, size_t size) override {
    if (!m_file.Write(data, size)) {
      throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, m_name,
                                m_written, "the temporary file cannot be written");
    }
    m_written += size;
  }

  uint64_t Size() const override { return m_written; }
  std::string Name() const override { return m_name; }

 private:
  NrvPlatform::AtomicReplaceFile& m_file;
  std::string m_name;
  uint64_t m_written = 0;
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
  if (!file->Commit()) {
    throw CrvArchiveException(CrvArchiveException::Kind::kWriteFailed, name,
                              device.Size(),
                              "the file cannot be made durable or replaced");
  }
  return 0;
}

}  // namespace NrvCore
