// The tables of a string dictionary live on the host's heap. The library
// must leave the host's memory policy alone, so it may advise the kernel
// nothing about those pages, however large the tables grow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "catalogue/OpenAddressingIndex.h"
#include "strings/TranslationTable.h"

namespace {

// The address ranges of this process's mappings that carry the huge-page
// advice ("hg" among their VmFlags). Advice on part of a mapping splits it,
// so new advice shows as a range that was not there before.
std::set<std::string> RangesAdvisedHuge() {
  std::set<std::string> ranges;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::string range;
  while (std::getline(smaps, line)) {
    if (line.rfind("VmFlags:", 0) != 0) {
      // A mapping's first line starts with its range, "start-end".
      const size_t dash = line.find('-');
      const size_t space = line.find(' ');
      if (dash != std::string::npos && space != std::string::npos && dash < space &&
          line.find(':') > space) {
        range = line.substr(0, space);
      }
      continue;
    }
    std::istringstream flags(line.substr(8));
    std::string flag;
    while (flags >> flag) {
      if (flag == "hg") ranges.insert(range);
    }
  }
  return ranges;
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
  // A sanitizer's runtime may advise its own mappings: only new advice counts.
  const std::set<std::string> before = RangesAdvisedHuge();

  // Big enough to span several huge pages each.
  NrvResource::internal::TranslationTable table;
  table.Reserve(uint64_t{1} << 23, uint64_t{1} << 20);
  table.Append(u"Pump on", u"Pumpe an");
  table.FinishLoad();
  ASSERT_NE(table.Find(u"Pump on"), NrvResource::internal::TranslationTable::kNone);
  NrvCore::internal::OpenAddressingIndex<Numbered, uint32_t> index;
  index.Prepare(size_t{1} << 21);
  index.Insert(7, Numbered{1});

  for (const std::string& range : RangesAdvisedHuge()) {
    EXPECT_EQ(before.count(range), 1u) << "advised: " << range;
  }
}

}  // namespace
