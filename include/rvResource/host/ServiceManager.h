// The host service manager (module rvCommon).
//
// Components of the host publish service objects under an interface id and
// find them again by that id. The resource library registers its resource
// service here when the host calls rvf_InitializeResource.
//
// Example:
//
//   rvf_InitializeResource();
//   NrvCore::IrvUnknown* unknown = nullptr;
//   rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
//                                       &unknown);
#ifndef RVRESOURCE_HOST_SERVICE_MANAGER_H_
#define RVRESOURCE_HOST_SERVICE_MANAGER_H_

#include <cstdint>

#include "rvResource/Export.h"
#include "rvResource/Unknown.h"

namespace NrvCore {

class IrvServiceManager : public IrvUnknown {
 public:
  // Records service under iid. Returns 0, or a non-zero code when iid is
  // already registered or service is null.
  virtual int32_t RegisterService(const RvGuid& iid, IrvUnknown* service) = 0;
  // Stores the service registered under iid in *out and returns 0; returns a
  // non-zero code, *out unchanged, when nothing is registered under iid.
  virtual int32_t GetService(const RvGuid& iid, IrvUnknown** out) = 0;
  // Forgets the service registered under iid; a non-zero code when none is.
  virtual int32_t UnregisterService(const RvGuid& iid) = 0;

 protected:
  ~IrvServiceManager() = default;
};

}  // namespace NrvCore

extern "C" {
// The process's one service manager; never null.
RVCOMMON_EXPORT NrvCore::IrvServiceManager* rvf_GetServiceManager();
}

#endif  // RVRESOURCE_HOST_SERVICE_MANAGER_H_
