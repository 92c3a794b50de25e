// How the library holds what it owns: an object of the library's interfaces
// ends through its own Release(), so an owner keeps it in a Released<T>,
// a std::unique_ptr whose deleter calls Release(). What is borrowed is a
// plain pointer or reference instead.
//
// ReleasedInOrder is a container of such owners that releases them first
// to last when it goes, where std::vector and std::map leave the order in
// which their elements die to the library: an owner whose release order is
// part of its contract keeps its lists in one.
//
//   NrvCore::internal::Released<CrvStringManager> manager(new CrvStringManager(ctx));
//   NrvCore::internal::ReleasedInOrder<std::vector<Released<Dictionary>>> list;
#ifndef RVRESOURCE_CATALOGUE_RELEASING_H_
#define RVRESOURCE_CATALOGUE_RELEASING_H_

#include <memory>
#include <utility>

namespace NrvCore {
namespace internal {

// The deleter: ends an object through its Release().
struct Releasing {
  template <class Object>
  void operator()(Object* object) const {
    object->Release();
  }
};

template <class Object>
using Released = std::unique_ptr<Object, Releasing>;

// A new Object, made with arguments, held by its owner.
template <class Object, class... Arguments>
Released<Object> MakeReleased(Arguments&&... arguments) {
  return Released<Object>(new Object(std::forward<Arguments>(arguments)...));
}

// Container (a sequence or a map) that empties itself first to last when it
// is destroyed. It is the container itself for every other use.
template <class Container>
class ReleasedInOrder : public Container {
 public:
  using Container::Container;
  ReleasedInOrder() = default;
  ReleasedInOrder(const ReleasedInOrder&) = delete;
  ReleasedInOrder& operator=(const ReleasedInOrder&) = delete;
  ~ReleasedInOrder() {
    while (!this->empty()) this->erase(this->begin());
  }
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_RELEASING_H_
