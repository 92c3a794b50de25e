// CrvResourceService: the one service object the library registers with the
// host service manager. It is a factory of resource applications; it keeps
// no list of them, and each one belongs to its caller.
#ifndef RVRESOURCE_APPLICATION_RESOURCE_SERVICE_H_
#define RVRESOURCE_APPLICATION_RESOURCE_SERVICE_H_

#include <cstdint>

#include "rvResource/Application.h"

class CrvResourceService final : public NrvResource::IrvResourceService {
 public:
  // Answers to IrvUnknown and IrvResourceService; a null object gives
  // RES_E_NULL_POINTER.
  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  // Does nothing: the service lives as long as the library.
  int32_t Release() override;
  int32_t CreateApplicationForOwner(
      void* owner, NrvResource::IrvResourceApplication** application) override;
  int32_t CreateApplicationForProject(
      NrvCore::IrvProject* project,
      NrvResource::IrvResourceApplication** application) override;

  ~CrvResourceService() = default;
  CrvResourceService(const CrvResourceService&) = delete;
  CrvResourceService& operator=(const CrvResourceService&) = delete;

  // The library's one instance, made during static initialisation.
  static CrvResourceService& Instance();

 private:
  constexpr CrvResourceService() = default;

  static CrvResourceService s_instance;
};

#endif  // RVRESOURCE_APPLICATION_RESOURCE_SERVICE_H_
