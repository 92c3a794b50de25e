/*
 * Checks the process-wide resource service: how it enters the service manager, which interface ids
 * it answers to, and how it makes applications for a project or an owner. The start-up test works
 * on state shared by the whole process, the manager's entry for the service id and the
 * registration flag, so its steps build on each other. The remaining tests take the service from
 * Instance() and therefore do not depend on what the manager holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "application/ResourceService.h"
#include "rvResource/rvResource.h"
#include "tests/support/TestFiles.h"

namespace {

using NrvResource::IrvResourceApplication;
using NrvResource::IrvResourceService;

// Occupies the service id in the manager. Its Release frees nothing, so tests can keep it as a
// local variable.
class DummyService final : public NrvCore::IrvUnknown {
 public:
  int32_t QueryInterface(const NrvCore::RvGuid&, void**) override {
    return RES_E_NO_INTERFACE;
  }
  int32_t Release() override { return 0; }
  ~DummyService() = default;
};

// A project object that counts how often it is asked for its folder.
class CountingProject final : public NrvCore::IrvProject {
 public:
  explicit CountingProject(std::u16string path) : m_path(std::move(path)) {}
  std::u16string GetProjectPath() override {
    ++m_calls;
    return m_path;
  }
  int Calls() const { return m_calls; }

 private:
  std::u16string m_path;
  int m_calls = 0;
};

// Folds a failed lookup into nullptr, so a test can compare the result directly with the object it
// expects to be registered.
NrvCore::IrvUnknown* RegisteredService() {
  NrvCore::IrvUnknown* found = nullptr;
  if (rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService, &found) !=
      0) {
    return nullptr;
  }
  return found;
}

// Bypasses the manager, so it works even after the start-up test has removed the registration.
IrvResourceService& Service() { return CrvResourceService::Instance(); }

// The registration flag lives as long as the process, so the whole start-up
// story is told in one test, in order.
TEST(ResourceStartUp, RegistersOnceAndRetriesAfterARefusal) {
  // No earlier code in this process may have registered the service: with the flag already set,
  // the first rvf_InitializeResource below would return 0 instead of the refusal.
  NrvCore::IrvServiceManager* manager = rvf_GetServiceManager();
  DummyService squatter;
  ASSERT_EQ(manager->RegisterService(NrvResource::IID_IrvResourceService, &squatter), 0);
  DummyService other;
  // Provokes a refusal by registering a second object under the taken id, to learn the manager's
  // code without fixing its value here.
  const int32_t refusal =
      manager->RegisterService(NrvResource::IID_IrvResourceService, &other);
  ASSERT_NE(refusal, 0);

  // The manager's own code comes back, and nothing is registered.
  EXPECT_EQ(rvf_InitializeResource(), refusal);
  EXPECT_EQ(RegisteredService(), &squatter);

  // The flag stayed clear: the next call registers.
  ASSERT_EQ(manager->UnregisterService(NrvResource::IID_IrvResourceService), 0);
  EXPECT_EQ(rvf_InitializeResource(), 0);
  NrvCore::IrvUnknown* registered = RegisteredService();
  ASSERT_NE(registered, nullptr);
  // The manager hands out IrvUnknown pointers, so the service is converted to that base before the
  // addresses are compared.
  EXPECT_EQ(registered, static_cast<NrvCore::IrvUnknown*>(&Service()));

  // From now on the manager is not asked again: a forgotten service stays
  // forgotten, and a squatter is not noticed.
  ASSERT_EQ(manager->UnregisterService(NrvResource::IID_IrvResourceService), 0);
  // Here 0 tells that registration succeeded at some time, not that the manager still knows the
  // service, as the lookup after it shows.
  EXPECT_EQ(rvf_InitializeResource(), 0);
  EXPECT_EQ(RegisteredService(), nullptr);
  ASSERT_EQ(manager->RegisterService(NrvResource::IID_IrvResourceService, &squatter), 0);
  EXPECT_EQ(rvf_InitializeResource(), 0);
  EXPECT_EQ(RegisteredService(), &squatter);
  // The squatter is a local of this test; left registered, the manager would keep a pointer to a
  // dead object.
  manager->UnregisterService(NrvResource::IID_IrvResourceService);
}

struct QueryCase {
  const char* label;
  NrvCore::RvGuid iid;
  int32_t expected;
};

TEST(ResourceService, QueryInterfaceAnswersToUnknownAndServiceOnly) {
  NrvCore::RvGuid almostService = NrvResource::IID_IrvResourceService;
  // Changes the lowest bit of the very last byte, which catches a comparison that stops before the
  // end of the id.
  almostService.Data4[7] ^= 0x01;
  const QueryCase cases[] = {
      {"IrvUnknown", NrvCore::IID_IrvUnknown, 0},
      {"IrvResourceService", NrvResource::IID_IrvResourceService, 0},
      {"IrvResourceApplication", NrvResource::IID_IrvResourceApplication,
       RES_E_NO_INTERFACE},
      {"one byte off", almostService, RES_E_NO_INTERFACE},
  };
  int sentinel = 0;
  for (const QueryCase& c : cases) {
    void* object = &sentinel;
    EXPECT_EQ(Service().QueryInterface(c.iid, &object), c.expected) << c.label;
    void* expectedObject =
        c.expected == 0 ? static_cast<void*>(&Service()) : static_cast<void*>(&sentinel);
    EXPECT_EQ(object, expectedObject) << c.label;
  }
  // The service's own null-pointer code, not RES_E_INVALID_ARG.
  EXPECT_EQ(Service().QueryInterface(NrvCore::IID_IrvUnknown, nullptr),
            RES_E_NULL_POINTER);
}

TEST(ResourceService, ReleaseLeavesTheServiceWorking) {
  // Two calls in a row, both returning 0, show that there is no count to run out; the application
  // made afterwards shows that the service still works.
  EXPECT_EQ(Service().Release(), 0);
  EXPECT_EQ(Service().Release(), 0);
  int owner = 0;
  IrvResourceApplication* application = nullptr;
  ASSERT_EQ(Service().CreateApplicationForOwner(&owner, &application), 0);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->Release(), 0);
}

TEST(ResourceService, EveryProjectRequestMakesANewApplication) {
  rvtest::TempFolder folder;
  CountingProject project(folder.ProjectPath());
  IrvResourceApplication* first = nullptr;
  IrvResourceApplication* second = nullptr;
  ASSERT_EQ(Service().CreateApplicationForProject(&project, &first), 0);
  ASSERT_EQ(Service().CreateApplicationForProject(&project, &second), 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  for (IrvResourceApplication* application : {first, second}) {
    EXPECT_EQ(application->GetProject(), &project);
    EXPECT_EQ(application->GetOwner(), nullptr);
  }
  // Creating touches neither the project object nor the disk.
  EXPECT_EQ(project.Calls(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));

  // Each application is independent: releasing one leaves the other usable.
  EXPECT_EQ(first->Release(), 0);
  EXPECT_EQ(second->GetProject(), &project);
  EXPECT_EQ(second->Release(), 0);
}

TEST(ResourceService, OwnerApplicationKeepsTheOwnerAndHasNoProject) {
  int owner = 0;
  IrvResourceApplication* application = nullptr;
  ASSERT_EQ(Service().CreateApplicationForOwner(&owner, &application), 0);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->GetOwner(), &owner);
  EXPECT_EQ(application->GetProject(), nullptr);
  // The owner is passed on as a bare address; an unchanged value shows that nothing wrote through
  // it.
  EXPECT_EQ(owner, 0);
  application->Release();
}

TEST(ResourceService, NullHostObjectsGiveNullPointerAndNoApplication) {
  int sentinel = 0;
  // A made-up address that is compared but never dereferenced. Starting from nullptr would hide a
  // call that clears the out pointer on failure; this value shows that a refusal leaves it alone.
  auto* const untouched = reinterpret_cast<IrvResourceApplication*>(&sentinel);
  IrvResourceApplication* application = untouched;
  EXPECT_EQ(Service().CreateApplicationForOwner(nullptr, &application),
            RES_E_NULL_POINTER);
  EXPECT_EQ(application, untouched);
  EXPECT_EQ(Service().CreateApplicationForProject(nullptr, &application),
            RES_E_NULL_POINTER);
  EXPECT_EQ(application, untouched);
}

}  // namespace
