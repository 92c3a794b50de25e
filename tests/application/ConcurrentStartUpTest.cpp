// The first registration of the service, raced by many threads. A program of
// its own: the registration flag lives as long as the process, and here it
// must still be clear when the threads start.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "application/ResourceService.h"
#include "rvResource/rvResource.h"

namespace {

TEST(ConcurrentStartUp, ManyThreadsRegisterTheServiceOnceAndAllSucceed) {
  NrvCore::IrvServiceManager* manager = rvf_GetServiceManager();
  NrvCore::IrvUnknown* found = nullptr;
  ASSERT_EQ(manager->GetService(NrvResource::IID_IrvResourceService, &found),
            RES_E_NOT_FOUND);

  constexpr int kThreads = 16;
  std::vector<int32_t> results(kThreads, -1);
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // All start together, so that the first calls overlap.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      results[static_cast<size_t>(i)] = rvf_InitializeResource();
    });
  }
  for (std::thread& thread : threads) thread.join();

  // Two threads that both asked the manager would show as a refusal (the
  // manager's code) or as a second registration.
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], 0) << i;
  ASSERT_EQ(manager->GetService(NrvResource::IID_IrvResourceService, &found), 0);
  EXPECT_EQ(found, static_cast<NrvCore::IrvUnknown*>(&CrvResourceService::Instance()));
  // Registered exactly once: one removal leaves nothing behind.
  ASSERT_EQ(manager->UnregisterService(NrvResource::IID_IrvResourceService), 0);
  EXPECT_EQ(manager->GetService(NrvResource::IID_IrvResourceService, &found),
            RES_E_NOT_FOUND);
}

}  // namespace
