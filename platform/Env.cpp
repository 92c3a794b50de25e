// The Env in force, and the file operations of Platform.h, which hand each
// call to it.
#include "platform/Env.h"

#include <atomic>

namespace NrvPlatform {
namespace {

// Null: the default. Atomic because a save's writer thread may read it.
std::atomic<Env*> g_current{nullptr};

}  // namespace

Env::~Env() = default;

Env& CurrentEnv() {
  Env* env = g_current.load(std::memory_order_acquire);
  return env != nullptr ? *env : DefaultEnv();
}

namespace internal {

ScopedEnv::ScopedEnv(Env& env) : m_previous(g_current.exchange(&env)) {}

ScopedEnv::~ScopedEnv() { g_current.store(m_previous); }

}  // namespace internal

bool GetFileStatus(const std::u16string& path, FileStatus* status) {
  return CurrentEnv().GetFileStatus(path, status);
}

bool PathExists(const std::u16string& path) { return CurrentEnv().PathExists(path); }

bool MatchesAnyEntry(const std::u16string& pattern) {
  return CurrentEnv().MatchesAnyEntry(pattern);
}

bool MakeDirectory(const std::u16string& path) {
  return CurrentEnv().MakeDirectory(path);
}

bool CopyFileExclusive(const std::u16string& source, const std::u16string& target) {
  return CurrentEnv().CopyFileExclusive(source, target);
}

bool IsReadOnly(const std::u16string& path) { return CurrentEnv().IsReadOnly(path); }

bool MakeWritable(const std::u16string& path) { return CurrentEnv().MakeWritable(path); }

bool RemoveFile(const std::u16string& path) { return CurrentEnv().RemoveFile(path); }

bool RenameNoReplace(const std::u16string& oldPath, const std::u16string& newPath) {
  return CurrentEnv().RenameNoReplace(oldPath, newPath);
}

}  // namespace NrvPlatform
