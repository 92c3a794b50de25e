#include "application/ResourceService.h"

#include <atomic>
#include <mutex>

#include "core/QueryInterface.h"
#include "rvResource/ErrorMessage.h"
#include "rvResource/ResourceApplication.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/host/ServiceManager.h"

// Constant-initialised, so it exists before any exported function can run.
constinit CrvResourceService CrvResourceService::s_instance;

namespace {

// Set after the first successful registration, never reset. Read without
// the lock, so that every call after the first success costs one load.
std::atomic<bool> s_registered{false};
// Held while the manager is asked: callers racing to register wait for the
// one that asks first, and then find the flag set (or ask again when it was
// refused). The manager itself need not be safe for concurrent calls.
std::mutex s_registering;

}  // namespace

CrvResourceService& CrvResourceService::Instance() { return s_instance; }

int32_t CrvResourceService::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerQueryInterface(
      static_cast<NrvResource::IrvResourceService*>(this), iid, object,
      {NrvCore::IID_IrvUnknown, NrvResource::IID_IrvResourceService}, RES_E_NULL_POINTER);
}

int32_t CrvResourceService::Release() { return 0; }

int32_t CrvResourceService::CreateApplicationForOwner(
    void* owner, NrvResource::IrvResourceApplication** application) {
  if (owner == nullptr) return RES_E_NULL_POINTER;
  *application = new CrvResourceApplication(nullptr, owner);
  return 0;
}

int32_t CrvResourceService::CreateApplicationForProject(
    NrvCore::IrvProject* project, NrvResource::IrvResourceApplication** application) {
  if (project == nullptr) return RES_E_NULL_POINTER;
  *application = new CrvResourceApplication(project, nullptr);
  return 0;
}

int32_t rvf_InitializeResource() {
  if (s_registered.load(std::memory_order_acquire)) return 0;
  const std::lock_guard<std::mutex> lock(s_registering);
  if (s_registered.load(std::memory_order_relaxed)) return 0;
  NrvCore::IrvServiceManager* manager = rvf_GetServiceManager();
  const int32_t result = manager->RegisterService(
      NrvResource::IID_IrvResourceService,
      static_cast<NrvCore::IrvUnknown*>(&CrvResourceService::Instance()));
  // A refused registration is tried again by the next call.
  if (result == 0) s_registered.store(true, std::memory_order_release);
  return result;
}
