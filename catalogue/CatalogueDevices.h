// The archive devices of catalogue files: a locked file being loaded, and
// the temporary file of a save.
#ifndef RVRESOURCE_CATALOGUE_CATALOGUE_DEVICES_H_
#define RVRESOURCE_CATALOGUE_CATALOGUE_DEVICES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/CatalogueFileState.h"
#include "core/BlockWriter.h"
#include "platform/Platform.h"
#include "rvResource/Archive.h"

namespace NrvCore {
namespace internal {

// The catalogue file being loaded, read ahead in blocks; big requests are
// read straight into the caller's buffer.
class CrvReadFileDevice : public CrvArchiveDevice {
 public:
  CrvReadFileDevice(NrvPlatform::LockedReadFile& file, std::string name)
      : m_file(file), m_name(std::move(name)) {}

  size_t Read(void* buffer, size_t size) override;
  void Write(const void*, size_t) override;
  uint64_t Size() const override { return m_file.Size(); }
  std::string Name() const override { return m_name; }

 private:
  void Fill(size_t wanted);
  // One read of the file into buffer; throws kReadFailed on an error.
  size_t ReadFile(void* buffer, size_t size);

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

  size_t Read(void*, size_t) override;
  void Write(const void* data, size_t size) override;
  // Writes out everything; throws as Write does. Call before the commit.
  void Finish();
  uint64_t Size() const override { return m_written; }
  std::string Name() const override { return m_name; }

 private:
  void HandOff();
  [[noreturn]] void ThrowWriteFailed(uint64_t offset) const;

  NrvPlatform::AtomicReplaceFile& m_file;
  BlockWriter m_writer;
  std::string m_name;
  uint64_t m_written = 0;  // bytes handed to the device
  std::vector<uint8_t> m_pending;
};

// Runs serialize; running out of memory inside it (a record, a container)
// reports where in the file it happened, like every other catalogue failure.
void RunSerializer(const CrvCatalogueFile::Serializer& serialize, CrvArchive& archive,
                   const std::string& name);

// The version of a file as the platform describes it.
FileVersion VersionOf(const NrvPlatform::FileInfo& info);

// A save step that did not succeed, as the save reports it: RES_E_OPEN_FILE
// when the file system or the process's rights refuse; otherwise raises
// CrvArchiveException(kWriteFailed) for file name at offset, with the
// system's reason.
int32_t ReportSaveStep(const NrvPlatform::AtomicReplaceFile::Result& result,
                       const std::string& name, uint64_t offset);

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_CATALOGUE_DEVICES_H_
