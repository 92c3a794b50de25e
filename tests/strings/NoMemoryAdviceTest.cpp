// The tables of a string dictionary live on the host's heap. The library
// must leave the host's memory policy alone, so it may advise the kernel
// nothing about those pages, however large the tables grow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "catalogue/OpenAddressingIndex.h"
#include "strings/TranslationTable.h"

namespace {

// Returns true iff some mapping of this process carries the huge-page
// advice ("hg" among its VmFlags).
bool AnyMappingAdvisedHuge() {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    if (line.rfind("VmFlags:", 0) != 0) continue;
    std::istringstream flags(line.substr(8));
    std::string flag;
    while (flags >> flag) {
      if (flag == "hg") return true;
    }
  }
  return false;
}

struct Numbered {
  uint32_t number = 0;  // 0: an empty slot
  bool Empty() const { return number == 0; }
};

TEST(NoMemoryAdviceTest, LargeTablesLeaveTheirPagesAsTheHeapGaveThem) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled") ||
      !std::filesystem::exists("/proc/self/smaps")) {
    GTEST_SKIP() << "no huge pages to advise here";
  }
  ASSERT_FALSE(AnyMappingAdvisedHuge()) << "advised before the tables were made";

  // Big enough to span several huge pages each.
  NrvResource::internal::TranslationTable table;
  table.Reserve(uint64_t{1} << 23, uint64_t{1} << 20);
  table.Append(u"Pump on", u"Pumpe an");
  table.FinishLoad();
  ASSERT_NE(table.Find(u"Pump on"), NrvResource::internal::TranslationTable::kNone);
  NrvCore::internal::OpenAddressingIndex<Numbered, uint32_t> index;
  index.Prepare(size_t{1} << 21);
  index.Insert(7, Numbered{1});

  EXPECT_FALSE(AnyMappingAdvisedHuge());
}

}  // namespace
