/*
 * Builds and tears down the folders, files and byte runs that tests work on. Paths travel as UTF-8
 * strings; FsPath turns them into std::filesystem paths and Utf8Path turns them back, while
 * JoinPath and NativePath put in the platform's separator. A TempFolder owns one randomly named
 * folder for its lifetime, and the paths its Join gives can go straight to the read, write, copy
 * and link helpers. ArchiveString and ArchiveInt32 return byte runs that Concat strings together
 * for WriteBytes.
 */
#include "tests/support/TestFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/Platform.h"
#include "rvResource/TextConversion.h"

namespace rvtest {

TempFolder::TempFolder() {
  namespace fs = std::filesystem;
  // temp_directory_path follows $TMPDIR on POSIX and GetTempPathW on Windows.
  const fs::path base = fs::temp_directory_path();
  // Seeded once per process, so that test programs running side by side draw different names. The
  // generator is shared by threads and has no locking of its own, hence the mutex.
  static std::mt19937_64 names{std::random_device{}()};
  static std::mutex namesMutex;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = 0;
    {
      const std::lock_guard<std::mutex> lock(namesMutex);
      bits = names();
    }
    char name[32];
    // The mask keeps 48 bits, which print as exactly 12 hex digits: 0xAB gives
    // "rvtest-0000000000ab". That takes 20 of the 32 bytes, terminator included.
    std::snprintf(name, sizeof name, "rvtest-%012llx",
                  static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFFull));
    const fs::path folder = base / name;
    std::error_code error;
    // An existing folder makes create_directory return false without an error, so a taken name
    // leads to another draw; an error other than file_exists ends the loop and reaches the throw.
    if (!fs::create_directory(folder, error)) {
      if (error && error != std::errc::file_exists) break;
      continue;  // taken by another test
    }
    // Private to its owner, as mkdtemp makes it.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    m_path = Utf8Path(folder);
    return;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  // The overloads with an error_code are used because an exception leaving a destructor ends the
  // program. A folder that cannot be removed is left behind silently.
  std::error_code ignored;
  // Read-only files and folders left by a test must not keep the folder.
  for (auto it = std::filesystem::recursive_directory_iterator(FsPath(m_path), ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(FsPath(m_path), ignored);
}

std::u16string TempFolder::ProjectPath() const {
  return NrvCore::Utf8ToUtf16(m_path + kSeparator);
}

std::string TempFolder::Join(const std::string& relative) const {
  return JoinPath(m_path, relative);
}

std::u16string TempFolder::Join16(const std::string& relative) const {
  return NrvCore::Utf8ToUtf16(Join(relative));
}

std::filesystem::path FsPath(const std::string& utf8) {
  // The char8_t string makes the library read the bytes as UTF-8; on Windows a plain std::string
  // would be read in the process's code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

const std::string kSeparator(1, static_cast<char>(NrvPlatform::kPathSeparator));

std::string JoinPath(const std::string& folder, const std::string& relative) {
  std::string path = folder + kSeparator + relative;
  if (kSeparator != "/") {
    for (char& c : path) {
      if (c == '/') c = kSeparator[0];
    }
  }
  return path;
}

std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native) {
    if (c == '/') c = kSeparator[0];
  }
  return native;
}

bool UnderWine() {
#ifdef _WIN32
  // Wine's ntdll exports this function and Windows' own does not. Every Windows process has ntdll
  // loaded, so the handle needs no LoadLibrary and no release.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

const char* const kNoLinks =
    "no symbolic links here: Windows refuses them without the privilege, and Wine 8 "
    "makes links that GetFileAttributesW cannot see";

bool MakeLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
  const std::string nativeTarget = NativePath(target);
  std::error_code ignored;
  // A relative target counts from the link's folder, not from the working directory; an absolute
  // one replaces the left side of the operator.
  const std::filesystem::path resolved =
      FsPath(link).parent_path() / FsPath(nativeTarget);
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // Windows keeps links to folders and links to files apart, so the target must exist before the
  // link is made: a missing one gets a file link.
  if (std::filesystem::is_directory(resolved, ignored))
    flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  return CreateSymbolicLinkW(FsPath(link).c_str(), FsPath(nativeTarget).c_str(), flags) !=
         0;
#else
  return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

bool CanMakeLinks() {
  // The lambda runs at the first call and its answer holds for the whole process; its temporary
  // folder is gone once it returns.
  static const bool can = [] {
    const TempFolder folder;
    WriteText(folder.Join("target"), "x");
    if (!MakeLink("target", folder.Join("link"))) return false;
#ifdef _WIN32
    // A link the system does not show as a reparse point tests nothing.
    const DWORD attributes = GetFileAttributesW(FsPath(folder.Join("link")).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    return true;
#endif
  }();
  return can;
}

std::u16string NativePath16(const std::u16string& path) {
  std::u16string native = path;
  for (char16_t& c : native) {
    if (c == u'/') c = NrvPlatform::kPathSeparator;
  }
  return native;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

void CopyTree(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::create_directories(FsPath(to));
  for (const auto& entry : fs::directory_iterator(FsPath(from))) {
    const fs::path target = FsPath(to) / entry.path().filename();
    if (entry.is_directory()) {
      CopyTree(Utf8Path(entry.path()), Utf8Path(target));
    } else {
      // Without copy options an existing target file is an error, so copying a tree over one that
      // holds the same file names throws.
      fs::copy_file(entry.path(), target);
    }
  }
}

void EmptyFolder(const std::string& path) {
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(FsPath(path));
       it != fs::recursive_directory_iterator(); ++it) {
    // permissions follows links, so changing a link would alter its target, which may lie outside
    // the folder.
    if (!it->is_symlink()) {
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add);
    }
  }
  for (const auto& entry : fs::directory_iterator(FsPath(path)))
    fs::remove_all(entry.path());
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a link whose target is gone still exists here,
  // whereas IsDirectory follows links.
  return std::filesystem::exists(std::filesystem::symlink_status(FsPath(path), ignored));
}

bool IsDirectory(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(FsPath(path), ignored);
}

void MakeFolder(const std::string& path) {
  std::filesystem::create_directories(FsPath(path));
}

Bytes ArchiveString(const std::u16string& text) {
  // The length counts UTF-16 units and takes the shortest form that fits: 3 units give FF FE FF
  // 03, 300 give FF FE FF FF 2C 01, and from 65534 on three FF bytes come before a four-byte
  // length. The units follow, low byte first.
  Bytes out = {0xFF, 0xFE, 0xFF};
  const size_t length = text.size();
  if (length < 0xFF) {
    out.push_back(static_cast<uint8_t>(length));
  } else if (length < 0xFFFE) {
    out.push_back(0xFF);
    out.push_back(static_cast<uint8_t>(length & 0xFF));
    out.push_back(static_cast<uint8_t>(length >> 8));
  } else {
#if defined(__GNUC__) && !defined(__clang__)
    // g++ 12 at -O3 follows the inlined vector growth into a copy it thinks
    // reads past the three bytes above; the copy is in bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    out.insert(out.end(), {0xFF, 0xFF, 0xFF});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    for (int shift = 0; shift < 32; shift += 8) {
      out.push_back(static_cast<uint8_t>((length >> shift) & 0xFF));
    }
  }
  for (char16_t unit : text) {
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
    out.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return out;
}

Bytes ArchiveInt32(int32_t value) {
  // Low byte first, whatever the machine's byte order: -2 becomes FE FF FF FF.
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace rvtest
