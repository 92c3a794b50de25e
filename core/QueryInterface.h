// The QueryInterface rule shared by every class of the library.
//
// A null out pointer gives the class's null-pointer code; an accepted id
// stores the object's primary interface pointer and gives 0; any other id
// gives RES_E_NO_INTERFACE and leaves the out pointer alone.
#ifndef RVRESOURCE_CORE_QUERY_INTERFACE_H_
#define RVRESOURCE_CORE_QUERY_INTERFACE_H_

#include <cstdint>
#include <initializer_list>

#include "rvResource/ResultCodes.h"
#include "rvResource/Unknown.h"

namespace NrvCore {
namespace internal {

template <class Primary>
int32_t AnswerQueryInterface(Primary* primary, const RvGuid& iid, void** object,
                             std::initializer_list<RvGuid> accepted,
                             int32_t nullPointerCode = RES_E_INVALID_ARG) {
  if (object == nullptr) return nullPointerCode;
  for (const RvGuid& id : accepted) {
    if (id == iid) {
      *object = primary;
      return 0;
    }
  }
  return RES_E_NO_INTERFACE;
}

// The common case: objects that answer to IrvUnknown only.
template <class Primary>
int32_t AnswerUnknownOnly(Primary* primary, const RvGuid& iid, void** object,
                          int32_t nullPointerCode = RES_E_INVALID_ARG) {
  return AnswerQueryInterface(primary, iid, object, {IID_IrvUnknown}, nullPointerCode);
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_QUERY_INTERFACE_H_
