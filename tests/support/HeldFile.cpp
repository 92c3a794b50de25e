/*
 * Opens a file so that others are refused it, and keeps the descriptor or handle until Release,
 * which the destructor calls too; m_held makes a second Release harmless.
 */
#include "tests/support/HeldFile.h"

#ifdef _WIN32
#include <windows.h>

#include "rvResource/TextConversion.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace rvtest {

#ifdef _WIN32

HeldFile::HeldFile(const std::string& path) {
  const std::u16string wide = NrvCore::Utf8ToUtf16(path);
  const HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ, 0,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  m_held = file != INVALID_HANDLE_VALUE;
  if (m_held) m_handle = reinterpret_cast<intptr_t>(file);
}

void HeldFile::Release() {
  if (m_held) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_held = false;
}

#else

HeldFile::HeldFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // LOCK_NB fails at once instead of waiting if another holder has the lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  m_held = true;
  m_handle = fd;
}

void HeldFile::Release() {
  if (m_held) ::close(static_cast<int>(m_handle));
  m_held = false;
}

#endif

HeldFile::~HeldFile() { Release(); }

}  // namespace rvtest
