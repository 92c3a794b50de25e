/// \file
/// The host service manager (module rvCommon).
///
/// Components of the host publish service objects under an interface id and
/// find them again by that id. The resource library registers its resource
/// service here when the host calls rvf_InitializeResource.
///
/// Example:
///
/// \code
/// rvf_InitializeResource();
/// NrvCore::IrvUnknown* unknown = nullptr;
/// rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
///                                     &unknown);
/// \endcode
#ifndef RVRESOURCE_HOST_SERVICE_MANAGER_H_
#define RVRESOURCE_HOST_SERVICE_MANAGER_H_

#include <cstdint>

#include "rvResource/Export.h"
#include "rvResource/Unknown.h"

namespace NrvCore {

/// The host's registry of service objects by interface id. It borrows the
/// services it records; it is not meant to be called from several threads at
/// once (rvf_InitializeResource serialises its own calls).
class IrvServiceManager : public IrvUnknown {
 public:
  /// Records service (borrowed) under iid and returns 0. RES_E_INVALID_ARG for
  /// a null service, then RES_E_RESOURCE_NAME_REPEAT when iid is registered
  /// already (the first service stays).
  virtual int32_t RegisterService(const RvGuid& iid, IrvUnknown* service) = 0;
  /// Stores the service registered under iid in *out and returns 0.
  /// RES_E_NULL_POINTER for a null out, then RES_E_NOT_FOUND when nothing is
  /// registered under iid (*out unchanged). The service is borrowed.
  virtual int32_t GetService(const RvGuid& iid, IrvUnknown** out) = 0;
  /// Forgets the service registered under iid and returns 0 (the service is not
  /// released); RES_E_NOT_FOUND when none is.
  virtual int32_t UnregisterService(const RvGuid& iid) = 0;

 protected:
  ~IrvServiceManager() = default;
};

}  // namespace NrvCore

extern "C" {
/// The process's one service manager, made on first use; never null, never to
/// be released.
RVCOMMON_EXPORT NrvCore::IrvServiceManager* rvf_GetServiceManager();
}

#endif  // RVRESOURCE_HOST_SERVICE_MANAGER_H_
