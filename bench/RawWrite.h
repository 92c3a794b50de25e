// The raw limit of a catalogue save: the same number of bytes written to a
// new file with one write, flushed to the disk and renamed over a target in
// the same folder; optionally the folder flushed too, as a durable save must.
#ifndef RVRESOURCE_BENCH_RAW_WRITE_H_
#define RVRESOURCE_BENCH_RAW_WRITE_H_

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rvbench {

class RawWrite {
 public:
  RawWrite(const std::string& folder, uint64_t size)
      : m_folder(folder),
        m_temporary(folder + "/.raw-write.tmp"),
        m_target(folder + "/raw-write.bin"),
        m_bytes(static_cast<size_t>(size), 'x') {}

  ~RawWrite() {
    ::unlink(m_temporary.c_str());
    ::unlink(m_target.c_str());
  }

  uint64_t Size() const { return m_bytes.size(); }

  bool Run(bool syncFolder) {
    const int fd =
        ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* data = m_bytes.data();
    size_t left = m_bytes.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written <= 0) {
        ::close(fd);
        return false;
      }
      data += written;
      left -= static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return false;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) return false;
    if (syncFolder) {
      const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder < 0) return false;
      const bool synced = ::fsync(folder) == 0;
      ::close(folder);
      return synced;
    }
    return true;
  }

 private:
  std::string m_folder;
  std::string m_temporary;
  std::string m_target;
  std::vector<char> m_bytes;
};

}  // namespace rvbench

#endif  // RVRESOURCE_BENCH_RAW_WRITE_H_
