// Scoped settings for the tests of 8-bit text: the process's ANSI code page
// and its locale, each put back when the guard goes.
#ifndef RVRESOURCE_TESTS_SUPPORT_ANSI_TEXT_GUARDS_H_
#define RVRESOURCE_TESTS_SUPPORT_ANSI_TEXT_GUARDS_H_

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "rvResource/CodePage.h"

namespace rvtest {

class ScopedCodePage {
 public:
  explicit ScopedCodePage(int32_t codePage) : m_previous(NrvPlatform::GetAnsiCodePage()) {
    EXPECT_EQ(rvf_SetAnsiCodePage(codePage), 0) << codePage;
  }
  ~ScopedCodePage() { NrvPlatform::SetAnsiCodePage(m_previous); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  int32_t m_previous;
};

// Sets every category of the locale (LC_ALL), as a host calling
// setlocale(LC_ALL, "") under that environment would.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr)) {
    m_active = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool Active() const { return m_active; }

 private:
  std::string m_previous;
  bool m_active = false;
};

// The locales a host runs in: the default one and the UTF-8 one of every
// current Linux system, under which a locale-bound decoder reads 8-bit text
// as UTF-8.
inline constexpr const char* kHostLocales[] = {"C", "C.UTF-8"};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_ANSI_TEXT_GUARDS_H_
