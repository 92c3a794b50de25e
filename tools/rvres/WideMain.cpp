// The entry point of rvres on Windows. The command line arrives in UTF-16
// (the narrow argv would hold it in the ANSI code page, losing every
// character outside it); rvres works in UTF-8 throughout, so each argument
// is converted once here. An unpaired surrogate keeps a form that is not
// UTF-8, which rvres then refuses as it refuses such bytes elsewhere.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <rvResource/TextConversion.h>

#include "Commands.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const std::wstring wide(argv[i]);
    arguments.push_back(NrvCore::Utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  // What rvres prints is UTF-8: a console shows it as such. Its bytes are
  // the same as on every other platform: no "\r" goes before each "\n".
  ::SetConsoleOutputCP(CP_UTF8);
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
  return rvres::Main(argc, pointers.data());
}
