// Changes made in memory that go back, last first, unless kept: what lets an
// operation that fails to commit, or a batch that is dropped, leave memory
// as it was. Not thread-safe; owned by the operation or batch that logs it.
#ifndef RVRESOURCE_CATALOGUE_UNDO_LIST_H_
#define RVRESOURCE_CATALOGUE_UNDO_LIST_H_

#include <functional>
#include <utility>
#include <vector>

namespace NrvCore {
namespace internal {

class UndoList {
 public:
  UndoList() = default;
  UndoList(const UndoList&) = delete;
  UndoList& operator=(const UndoList&) = delete;
  ~UndoList() { Undo(); }
  // Added before its change is made: an undo finds out itself whether the
  // change took place.
  void Add(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }
  void Keep() { m_kept = true; }
  // Runs every undo not yet run, last first, unless kept.
  void Undo() {
    if (m_kept) return;
    while (!m_undo.empty()) {
      std::function<void()> undo = std::move(m_undo.back());
      m_undo.pop_back();
      undo();
    }
  }
  // Hands every undo over to later, after its own; this list then keeps.
  void MoveTo(UndoList& later) {
    for (std::function<void()>& undo : m_undo) later.m_undo.push_back(std::move(undo));
    m_undo.clear();
    m_kept = true;
  }

 private:
  std::vector<std::function<void()>> m_undo;
  bool m_kept = false;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_UNDO_LIST_H_
