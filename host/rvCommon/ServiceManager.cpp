// The substitute host's service manager: one object per process that keeps
// the registered services by interface id.
#include "rvResource/host/ServiceManager.h"

#include <utility>
#include <vector>

#include "rvResource/ResultCodes.h"

namespace {

class CrvServiceManager final : public NrvCore::IrvServiceManager {
 public:
  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override {
    if (object == nullptr) return RES_E_NULL_POINTER;
    if (iid != NrvCore::IID_IrvUnknown) return RES_E_NO_INTERFACE;
    *object = static_cast<NrvCore::IrvServiceManager*>(this);
    return 0;
  }

  // The manager lives as long as the process.
  int32_t Release() override { return 0; }

  int32_t RegisterService(const NrvCore::RvGuid& iid,
                          NrvCore::IrvUnknown* service) override {
    if (service == nullptr) return RES_E_INVALID_ARG;
    // A second service under a taken id would hide the first one.
    if (Find(iid) != m_services.end()) return RES_E_RESOURCE_NAME_REPEAT;
    m_services.emplace_back(iid, service);
    return 0;
  }

  int32_t GetService(const NrvCore::RvGuid& iid, NrvCore::IrvUnknown** out) override {
    if (out == nullptr) return RES_E_NULL_POINTER;
    const auto found = Find(iid);
    if (found == m_services.end()) return RES_E_NOT_FOUND;
    *out = found->second;
    return 0;
  }

  int32_t UnregisterService(const NrvCore::RvGuid& iid) override {
    const auto found = Find(iid);
    if (found == m_services.end()) return RES_E_NOT_FOUND;
    m_services.erase(found);
    return 0;
  }

  ~CrvServiceManager() = default;

 private:
  using Registration = std::pair<NrvCore::RvGuid, NrvCore::IrvUnknown*>;

  std::vector<Registration>::iterator Find(const NrvCore::RvGuid& iid) {
    auto it = m_services.begin();
    while (it != m_services.end() && it->first != iid) ++it;
    return it;
  }

  // Few services are ever registered: a list is enough.
  std::vector<Registration> m_services;
};

}  // namespace

NrvCore::IrvServiceManager* rvf_GetServiceManager() {
  // Made on first use, so that callers running during static initialisation
  // of other libraries find it ready.
  static CrvServiceManager manager;
  return &manager;
}
