/*
 * Tests the process-wide service manager: how it registers, finds and forgets services by id, and
 * which code each refused call gives. Every test works on the one object that
 * rvf_GetServiceManager returns, so a registration would outlive its test if nobody removed it.
 * The fixture therefore lends two stub services and two ids, and its destructor unregisters both
 * ids. The services are told apart by address alone.
 */
#include <gtest/gtest.h>

#include "rvResource/ResultCodes.h"
#include "rvResource/host/ServiceManager.h"

namespace {

using NrvCore::IrvServiceManager;
using NrvCore::IrvUnknown;
using NrvCore::RvGuid;

class DummyService final : public IrvUnknown {
 public:
  int32_t QueryInterface(const RvGuid&, void**) override { return RES_E_NO_INTERFACE; }
  // The stubs are members of the fixture, so Release has nothing to delete.
  int32_t Release() override { return 0; }
  ~DummyService() = default;
};

// Ids of this test only, so that the process-wide manager holds nothing of
// other tests. The second differs from the first in its last byte alone.
constexpr RvGuid kFirstId = {
    0x1234ABCD, 0x0102, 0x0304, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}};
constexpr RvGuid kSecondId = {
    0x1234ABCD, 0x0102, 0x0304, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x81}};

class ServiceManagerTest : public ::testing::Test {
 protected:
  // The manager outlives the fixture, and a registration left behind would point to a destroyed
  // stub. This body runs before the members are destroyed, so the ids go first. The results are
  // ignored, since a test may have left either id unregistered.
  ~ServiceManagerTest() override {
    Manager().UnregisterService(kFirstId);
    Manager().UnregisterService(kSecondId);
  }
  static IrvServiceManager& Manager() { return *rvf_GetServiceManager(); }

  DummyService m_first;
  DummyService m_second;
};

TEST_F(ServiceManagerTest, IsOneObjectThatAnswersToUnknownOnly) {
  IrvServiceManager* manager = rvf_GetServiceManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(rvf_GetServiceManager(), manager);

  void* object = nullptr;
  EXPECT_EQ(manager->QueryInterface(NrvCore::IID_IrvUnknown, &object), 0);
  EXPECT_EQ(object, static_cast<void*>(manager));

  // Preset to a non-null value, so that a refused query that wrote anything, even null, would
  // show.
  void* untouched = &object;
  EXPECT_EQ(manager->QueryInterface(kFirstId, &untouched), RES_E_NO_INTERFACE);
  EXPECT_EQ(untouched, static_cast<void*>(&object));
  EXPECT_EQ(manager->QueryInterface(NrvCore::IID_IrvUnknown, nullptr),
            RES_E_NULL_POINTER);

  // Release leaves the manager working.
  EXPECT_EQ(manager->Release(), 0);
  EXPECT_EQ(manager->RegisterService(kFirstId, &m_first), 0);
}

TEST_F(ServiceManagerTest, KeepsEachServiceUnderItsOwnId) {
  ASSERT_EQ(Manager().RegisterService(kFirstId, &m_first), 0);
  ASSERT_EQ(Manager().RegisterService(kSecondId, &m_second), 0);

  IrvUnknown* found = nullptr;
  ASSERT_EQ(Manager().GetService(kFirstId, &found), 0);
  EXPECT_EQ(found, &m_first);
  ASSERT_EQ(Manager().GetService(kSecondId, &found), 0);
  EXPECT_EQ(found, &m_second);

  ASSERT_EQ(Manager().UnregisterService(kFirstId), 0);
  // Preset to the other service: a failed lookup must leave the caller's pointer as it was, not
  // clear it.
  IrvUnknown* untouched = &m_second;
  EXPECT_EQ(Manager().GetService(kFirstId, &untouched), RES_E_NOT_FOUND);
  EXPECT_EQ(untouched, &m_second);
  EXPECT_EQ(Manager().UnregisterService(kFirstId), RES_E_NOT_FOUND);
  // The other registration is not affected.
  ASSERT_EQ(Manager().GetService(kSecondId, &found), 0);
  EXPECT_EQ(found, &m_second);
}

TEST_F(ServiceManagerTest, RefusesATakenIdAndKeepsTheFirstService) {
  ASSERT_EQ(Manager().RegisterService(kFirstId, &m_first), 0);
  EXPECT_NE(Manager().RegisterService(kFirstId, &m_second), 0);
  // The service already held under the id is refused too, so registering twice is not a harmless
  // repeat.
  EXPECT_NE(Manager().RegisterService(kFirstId, &m_first), 0);

  IrvUnknown* found = nullptr;
  ASSERT_EQ(Manager().GetService(kFirstId, &found), 0);
  EXPECT_EQ(found, &m_first);

  // Once forgotten, the id can be taken again.
  ASSERT_EQ(Manager().UnregisterService(kFirstId), 0);
  EXPECT_EQ(Manager().RegisterService(kFirstId, &m_second), 0);
  ASSERT_EQ(Manager().GetService(kFirstId, &found), 0);
  EXPECT_EQ(found, &m_second);
}

TEST_F(ServiceManagerTest, RefusesANullServiceAndRecordsNothing) {
  EXPECT_EQ(Manager().RegisterService(kFirstId, nullptr), RES_E_INVALID_ARG);
  IrvUnknown* found = nullptr;
  EXPECT_EQ(Manager().GetService(kFirstId, &found), RES_E_NOT_FOUND);
  EXPECT_EQ(found, nullptr);
  // This would be refused if the null service had taken the id.
  EXPECT_EQ(Manager().RegisterService(kFirstId, &m_first), 0);
}

TEST_F(ServiceManagerTest, UnknownIdsAreNotFound) {
  IrvUnknown* found = nullptr;
  EXPECT_EQ(Manager().GetService(kSecondId, &found), RES_E_NOT_FOUND);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(Manager().UnregisterService(kSecondId), RES_E_NOT_FOUND);
}

}  // namespace
