// ConfinedFolder over the Env in force: the Env opens and confines the
// folder and makes each call relative to it; the rules of removal are the
// same as for a path (RemovalRights.h).
#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "platform/Env.h"
#include "platform/Platform.h"
#include "platform/RemovalRights.h"

namespace NrvPlatform {

int ConfinedFolder::Open(const std::u16string& root, const std::u16string& path,
                         std::unique_ptr<ConfinedFolder>* folder) {
  folder->reset();
  Env& env = CurrentEnv();
  FileHandle handle = kNoFile;
  if (const int error = env.OpenFolderBeneath(root, path, &handle)) return error;
  try {
    folder->reset(new ConfinedFolder(env, handle, path));
    return 0;
  } catch (const std::bad_alloc&) {
    env.CloseFolder(handle);
    return ENOMEM;
  }
}

ConfinedFolder::ConfinedFolder(Env& env, FileHandle handle, std::u16string path)
    : m_env(env), m_handle(handle), m_path(std::move(path)) {}

ConfinedFolder::~ConfinedFolder() { m_env.CloseFolder(m_handle); }

int ConfinedFolder::EntryStatus(const std::u16string& name, FileInfo* info) {
  return m_env.EntryStatus(m_handle, m_path, name, info);
}

int ConfinedFolder::RemoveEntry(const std::u16string& name) {
  return m_env.UnlinkEntry(m_handle, m_path, name);
}

int ConfinedFolder::MakeEntryWritable(const std::u16string& name) {
  return m_env.MakeEntryWritable(m_handle, m_path, name);
}

bool ConfinedFolder::CopyInto(const std::u16string& source, const std::u16string& name) {
  return m_env.CopyFileIntoFolder(source, m_handle, m_path, name);
}

void ConfinedFolder::NoteLocation() {
  m_knowsLocation = m_env.FolderLocation(m_handle, &m_location) == 0;
}

int ConfinedFolder::CheckNotMoved() {
  if (!m_knowsLocation) return ENOENT;
  std::string now;
  if (const int error = m_env.FolderLocation(m_handle, &now)) return error;
  return now == m_location ? 0 : ENOENT;
}

int ConfinedFolder::CheckRemovable(const FileInfo& entry, bool clearReadOnly) {
  if (m_writeAccess < 0) {
    m_writeAccess = m_env.FolderStatus(m_handle, m_path, &m_info);
    if (m_writeAccess == 0) m_writeAccess = m_env.CheckWriteAccess(m_path);
  }
  if (m_writeAccess != 0) return m_writeAccess;
  // The process's ids do not change under a commit: asked once.
  if (!m_knowsUser) {
    m_user = m_env.EffectiveUserId();
    m_knowsUser = true;
  }
  return internal::RemovalAllowed(m_info, entry, m_user, clearReadOnly);
}

}  // namespace NrvPlatform
