#include "catalogue/BatchCommit.h"

#include <utility>

namespace NrvCore {
namespace internal {

BatchCommit::BatchCommit(std::u16string projectFolder)
    : m_commit(std::move(projectFolder)) {}

// m_undo runs what it still holds as it goes.
BatchCommit::~BatchCommit() = default;

void BatchCommit::Join(ProjectCommit& commit, UndoList& undo) {
  m_commit.Absorb(commit);
  undo.MoveTo(m_undo);
}

bool BatchCommit::FirstSaveOf(const void* catalogue) {
  return catalogue == nullptr || m_saved.insert(catalogue).second;
}

void BatchCommit::JoinChange(std::function<void()> undo,
                             const std::function<void(ProjectCommit&)>& save,
                             const void* catalogue) {
  m_undo.Add(std::move(undo));
  if (FirstSaveOf(catalogue)) save(m_commit);
}

void BatchCommit::JoinSave(const std::function<void(ProjectCommit&)>& save,
                           const void* catalogue) {
  if (FirstSaveOf(catalogue)) save(m_commit);
}

int32_t BatchCommit::Commit() {
  int32_t result = 0;
  try {
    // The files were checked when each operation joined; asked again, as the
    // disk may have changed since.
    result = m_commit.Check();
    if (result == 0 && !m_commit.Empty()) result = m_commit.Commit();
  } catch (...) {
    m_undo.Undo();
    throw;
  }
  if (result == 0) {
    m_undo.Keep();
  } else {
    m_undo.Undo();
  }
  return result;
}

int32_t CommitOrJoin(BatchCommit* batch, ProjectCommit& commit, UndoList& undo) {
  if (batch != nullptr) {
    batch->Join(commit, undo);
    return 0;
  }
  const int32_t result = commit.Commit();
  if (result == 0) undo.Keep();
  return result;
}

}  // namespace internal
}  // namespace NrvCore
