#include "catalogue/Releasing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using NrvCore::internal::MakeReleased;
using NrvCore::internal::Released;
using NrvCore::internal::ReleasedInOrder;

// Ends only through Release(), which writes its name into a shared log.
class Logged {
 public:
  Logged(std::vector<std::string>& log, std::string name)
      : m_log(log), m_name(std::move(name)) {}
  int32_t Release() {
    m_log.push_back(m_name);
    delete this;
    return 0;
  }

 private:
  ~Logged() = default;
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST(ReleasingTest, AnOwnerEndsItsObjectThroughRelease) {
  std::vector<std::string> log;
  {
    Released<Logged> owner = MakeReleased<Logged>(log, "only");
    Released<Logged> moved = std::move(owner);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, std::vector<std::string>{"only"});
}

TEST(ReleasingTest, AListReleasesItsObjectsFirstToLast) {
  std::vector<std::string> log;
  {
    ReleasedInOrder<std::vector<Released<Logged>>> list;
    for (const char* name : {"a", "b", "c", "d"}) {
      list.push_back(MakeReleased<Logged>(log, name));
    }
    // Taking one out releases it at once; the rest keep their order.
    list.erase(list.begin() + 1);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
  }
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c", "d"}));
}

TEST(ReleasingTest, AMapReleasesItsObjectsInAscendingKeyOrder) {
  std::vector<std::string> log;
  {
    ReleasedInOrder<std::map<std::u16string, Released<Logged>>> map;
    // Inserted out of order, so that the tree has both subtrees.
    for (const char* name : {"m", "c", "x", "a", "e", "q", "z"}) {
      const std::string key(name);
      map.emplace(std::u16string(key.begin(), key.end()), MakeReleased<Logged>(log, key));
    }
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "e", "m", "q", "x", "z"}));
}

}  // namespace
