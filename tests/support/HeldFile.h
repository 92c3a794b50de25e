// A file held by "another program" for the tests of refused loads and saves:
// an exclusive lock (flock) on POSIX, where the library's own locks are
// advisory, and an open that shares nothing on Windows, as an editor, an
// indexer or a virus scanner holds a file there. Released when it goes.
#ifndef RVRESOURCE_TESTS_SUPPORT_HELD_FILE_H_
#define RVRESOURCE_TESTS_SUPPORT_HELD_FILE_H_

#include <cstdint>
#include <string>

namespace rvtest {

class HeldFile {
 public:
  // Holds the existing file at path (UTF-8); Held() tells whether it could.
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Held() const { return m_held; }
  // Lets the file go before the object does.
  void Release();

 private:
  bool m_held = false;
  intptr_t m_handle = -1;  // a descriptor, or a HANDLE on Windows
};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_HELD_FILE_H_
