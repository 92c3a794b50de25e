// Catalogue files with records that hold nothing (a marker of 0): every kind
// of catalogue keeps at most the first of them, as the blank record it reads
// as, and a file of nothing else costs neither memory nor allocations per
// record, however large it claims to be.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "language/CrvLanguage.h"
#include "rvResource/rvResource.h"
#include "tests/robustness/Catalogues.h"
#include "tests/support/ReplacedOperatorNew.h"
#include "tests/support/TestFiles.h"

// Sanitizers reserve more address space than a limit of a few dozen MiB
// allows; their builds skip these checks (RV_SANITIZED).
#ifndef RV_SANITIZED
namespace {

// Every allocation of this program goes through AllocateForTest; it counts
// them while counting is on.
std::atomic<bool> s_counting{false};
std::atomic<uint64_t> s_allocations{0};
std::atomic<uint64_t> s_allocatedBytes{0};

}  // namespace

void* rvtest::AllocateForTest(std::size_t size) noexcept {
  if (s_counting.load(std::memory_order_relaxed)) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    s_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  }
  return std::malloc(size == 0 ? 1 : size);
}
#endif  // RV_SANITIZED

namespace {

using rvtest::ArchiveInt32;
using rvtest::ArchiveString;
using rvtest::Bytes;
using rvtest::Concat;
using Kind = NrvCore::CrvArchiveException::Kind;

Bytes LanguageRecord() {
  return Concat(
      {ArchiveInt32(1), ArchiveString(u"de"), ArchiveInt32(rvtest::kLanguageId)});
}

// How the records of a catalogue kind are stored.
struct Layout {
  Bytes head;                                  // what comes before the count
  Bytes (*named)(const std::u16string& name);  // a record that holds name
  Bytes blank;  // the record an empty one reads as, written out in full
};

Bytes Image(const std::u16string& name) {
  return Concat({ArchiveInt32(1), ArchiveString(name), ArchiveString(name + u".png")});
}
Bytes File(const std::u16string& name) {
  return Concat(
      {ArchiveInt32(1), {1}, ArchiveString(name), ArchiveString(name + u".wav")});
}

Bytes BlankImage() {
  return Concat({ArchiveInt32(1), ArchiveString(u""), ArchiveString(u"")});
}
// A made resource file is an audio file.
Bytes BlankFile() {
  return Concat({ArchiveInt32(1), {1}, ArchiveString(u""), ArchiveString(u"")});
}

const Layout& LayoutOf(const std::string& kind) {
  static const std::map<std::string, Layout> layouts = {
      {"language list",
       {ArchiveInt32(1),
        [](const std::u16string& name) {
          return Concat({ArchiveInt32(1), ArchiveString(name),
                         ArchiveInt32(static_cast<int32_t>(10 + name.size()))});
        },
        Concat({ArchiveInt32(1), ArchiveString(u""), ArchiveInt32(0)})}},
      {"string table",
       {ArchiveInt32(1),
        [](const std::u16string& name) {
          return Concat({ArchiveInt32(1), ArchiveString(name), ArchiveInt32(2), {1}});
        },
        // A made item counts one reference.
        Concat({ArchiveInt32(1), ArchiveString(u""), ArchiveInt32(1), {0}})}},
      {"string dictionary",
       {Concat({LanguageRecord(), ArchiveInt32(1)}),
        [](const std::u16string& name) {
          return Concat(
              {ArchiveInt32(1), ArchiveString(name), ArchiveString(u"\u00FC" + name)});
        },
        Concat({ArchiveInt32(1), ArchiveString(u""), ArchiveString(u"")})}},
      {"image catalogue", {ArchiveInt32(1), &Image, BlankImage()}},
      {"image dictionary",
       {Concat({ArchiveInt32(1), LanguageRecord(), ArchiveInt32(1)}), &Image,
        BlankImage()}},
      {"Genius image dictionary",
       {Concat({ArchiveInt32(1), LanguageRecord()}), &Image, BlankImage()}},
      {"file catalogue", {ArchiveInt32(1), &File, BlankFile()}},
      {"file dictionary",
       {Concat({ArchiveInt32(1), LanguageRecord(), ArchiveInt32(1)}), &File,
        BlankFile()}},
  };
  return layouts.at(kind);
}

const Bytes kEmpty = ArchiveInt32(0);

Bytes CatalogueFile(const Layout& layout, const std::vector<Bytes>& records) {
  Bytes bytes = Concat({layout.head, ArchiveInt32(static_cast<int32_t>(records.size()))});
  for (const Bytes& record : records)
    bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// A project folder holding bytes as the file of kind, and an application on
// it that has opened (and so loaded) the catalogue.
class OpenedFile {
 public:
  OpenedFile(const rvtest::CatalogueKind& kind, const Bytes& bytes) {
    const std::string path = m_folder.Join(kind.relativePath);
    rvtest::MakeFolder(std::filesystem::path(path).parent_path().string());
    rvtest::WriteBytes(path, bytes);
    m_path = path;
    m_app.emplace(m_folder.ProjectPath());
    m_catalogue = kind.open(**m_app, &m_german);
  }
  rvtest::OpenedCatalogue& Catalogue() { return m_catalogue; }
  Bytes Saved() {
    EXPECT_EQ(m_catalogue.save(), 0);
    return rvtest::ReadBytes(m_path);
  }

 private:
  rvtest::TempFolder m_folder;
  std::string m_path;
  CrvLanguage m_german{u"de", rvtest::kLanguageId};
  std::optional<rvtest::ScopedApp> m_app;
  rvtest::OpenedCatalogue m_catalogue;
};

// ---- What is kept ------------------------------------------------------------

TEST(EmptyRecordsTest, TheFirstEmptyRecordIsKeptAsABlankRecordAndTheOthersAreDropped) {
  struct Case {
    const char* what;
    std::vector<int> stored;    // >0: a named record, 0: an empty one
    std::vector<int> expected;  // >0: a named record, 0: the blank record
  };
  // Named records 1 and 2 have names "a" and "b"; a repeated name keeps its
  // place, whatever the catalogue does with repeats.
  const Case cases[] = {
      {"one among named ones, after a repeat", {2, 2, 0, 1}, {2, 2, 0, 1}},
      {"several", {0, 1, 0, 0, 2, 0}, {0, 1, 2}},
  };
  const auto records = [](const Layout& layout, const std::vector<int>& plan,
                          const Bytes& empty) {
    std::vector<Bytes> out;
    for (const int r : plan)
      out.push_back(r == 0 ? empty : layout.named(r == 1 ? u"a" : u"b"));
    return out;
  };
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    const Layout& layout = LayoutOf(kind.name);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
      OpenedFile stored(kind, CatalogueFile(layout, records(layout, c.stored, kEmpty)));
      OpenedFile expected(
          kind, CatalogueFile(layout, records(layout, c.expected, layout.blank)));
      EXPECT_EQ(stored.Saved(), expected.Saved());
    }
  }
}

// ---- What it costs -------------------------------------------------------------

TEST(EmptyRecordsTest, AThousandEmptyRecordsCostNoAllocations) {
#ifdef RV_SANITIZED
  GTEST_SKIP() << "allocations are counted by an operator new of this program";
#else
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    SCOPED_TRACE(kind.name);
    const Layout& layout = LayoutOf(kind.name);
    const auto allocations = [&](size_t empties) {
      std::vector<Bytes> records = {layout.named(u"a")};
      records.insert(records.end(), empties, kEmpty);
      records.push_back(layout.named(u"b"));
      OpenedFile file(kind, CatalogueFile(layout, records));
      s_allocations = 0;
      s_counting = true;
      const int32_t result = file.Catalogue().load();
      s_counting = false;
      EXPECT_EQ(result, 0);
      return s_allocations.load();
    };
    const uint64_t one = allocations(1);
    EXPECT_GT(one, 0u);  // the counting works
    // Not more: a bigger file may reserve enough to spare a later growth.
    EXPECT_LE(allocations(1000), one);
  }
#endif
}

// A reload of a string dictionary writes its entries into the memory that
// the load before it left, instead of allocating (and faulting in) all of it
// again.
TEST(EmptyRecordsTest, AReloadOfAStringDictionaryAllocatesLittle) {
#ifdef RV_SANITIZED
  GTEST_SKIP() << "allocations are counted by an operator new of this program";
#else
  const rvtest::CatalogueKind* dictionary = nullptr;
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    if (std::string(kind.name) == "string dictionary") dictionary = &kind;
  }
  ASSERT_NE(dictionary, nullptr);
  const Layout& layout = LayoutOf(dictionary->name);
  std::vector<Bytes> records;
  for (int i = 0; i < 20000; ++i) {
    records.push_back(layout.named(u"Pump " + std::u16string(1, u'A' + i % 26) +
                                   std::u16string(static_cast<size_t>(i / 26), u'x')));
  }
  const Bytes stored = CatalogueFile(layout, records);
  ASSERT_GT(stored.size(), size_t{8} << 20);  // texts big enough to tell
  OpenedFile file(*dictionary, stored);       // the first load
  s_allocatedBytes = 0;
  s_counting = true;
  const int32_t result = file.Catalogue().load();
  s_counting = false;
  EXPECT_EQ(result, 0);
  // A first load takes about the file's size for the texts alone; the
  // read-ahead of the file takes a small part of it.
  EXPECT_LT(s_allocatedBytes.load(), stored.size() / 4);
#endif
}

// The records of image and resource file catalogues keep their name and
// file name in the map's entries: a load copies each text there without a
// heap block of its own on the way.
TEST(EmptyRecordsTest, ImageAndFileRecordsLoadWithoutAnAllocationEach) {
#ifdef RV_SANITIZED
  GTEST_SKIP() << "allocations are counted by an operator new of this program";
#else
  constexpr int kRecords = 4000;
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    const std::string name = kind.name;
    if (name != "image catalogue" && name != "image dictionary" &&
        name != "file catalogue" && name != "file dictionary") {
      continue;
    }
    SCOPED_TRACE(name);
    const Layout& layout = LayoutOf(name);
    std::vector<Bytes> records;
    for (int i = 0; i < kRecords; ++i) {
      // In name order, each too long for a string's inline buffer.
      std::u16string number = u"0000";
      for (int at = 3, rest = i; at >= 0; --at, rest /= 10) {
        number[static_cast<size_t>(at)] = static_cast<char16_t>(u'0' + rest % 10);
      }
      records.push_back(layout.named(u"Pump picture " + number));
    }
    OpenedFile file(kind, CatalogueFile(layout, records));
    for (int load = 0; load < 2; ++load) {
      s_allocations = 0;
      s_counting = true;
      const int32_t result = file.Catalogue().load();
      s_counting = false;
      EXPECT_EQ(result, 0);
      EXPECT_LT(s_allocations.load(), uint64_t{kRecords} / 8) << "load " << load;
    }
  }
#endif
}

// ---- Files far larger than their content -----------------------------------------

#ifndef _WIN32
// The address space the process holds now, in bytes.
[[maybe_unused]] uint64_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}
#endif

// What the load of a huge file did, as the child's exit code.
enum Outcome {
  kEndOfFileRaised = 0,
  kLoaded = 1,
  kOtherArchiveFailure = 2,
  kBadAlloc = 3,
  kOtherException = 4,
  kNoLimit = 5,
};

TEST(EmptyRecordsTest, AFileOfZerosFailsAtItsEndWithinAFixedAddressSpace) {
#if defined(_WIN32)
  GTEST_SKIP() << "POSIX only: a limit on the process's address space (RLIMIT_AS)";
#elif defined(RV_SANITIZED)
  GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#else
  // Zeros behind a count of 2^31-1: a run of empty records, four bytes each,
  // that ends with the file, which itself takes no disk. A loader that kept
  // something for each record, or reserved memory by the file's size alone,
  // needs more than the limit. Small enough for a debug build to read the
  // zeros in a second or two.
  constexpr uint64_t kApparentSize = uint64_t{40} << 20;
  const uint64_t limit = AddressSpace() + (uint64_t{64} << 20);

  // One child per kind, all at once.
  std::vector<std::unique_ptr<rvtest::TempFolder> > folders;
  std::vector<pid_t> children;
  for (const rvtest::CatalogueKind& kind : rvtest::CatalogueKinds()) {
    folders.push_back(std::make_unique<rvtest::TempFolder>());
    const rvtest::TempFolder& folder = *folders.back();
    const std::string path = folder.Join(kind.relativePath);
    rvtest::MakeFolder(std::filesystem::path(path).parent_path().string());
    rvtest::WriteBytes(path, Concat({LayoutOf(kind.name).head, ArchiveInt32(INT32_MAX)}));
    std::filesystem::resize_file(path, kApparentSize);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit space{limit, limit};
      if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(kNoLimit);
      Outcome outcome = kLoaded;
      try {
        rvtest::ScopedApp app(folder.ProjectPath());
        CrvLanguage german(u"de", rvtest::kLanguageId);
        kind.open(*app, &german);
      } catch (const NrvCore::CrvArchiveException& failure) {
        outcome = failure.GetKind() == Kind::kEndOfFile ? kEndOfFileRaised
                                                        : kOtherArchiveFailure;
      } catch (const std::bad_alloc&) {
        outcome = kBadAlloc;
      } catch (...) {
        outcome = kOtherException;
      }
      ::_exit(outcome);
    }
    children.push_back(child);
  }
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(rvtest::CatalogueKinds()[i].name);
    int status = 0;
    ASSERT_EQ(::waitpid(children[i], &status, 0), children[i]);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kEndOfFileRaised)
        << "1: loaded, 2: another archive failure (out of memory), 3: bad_alloc, "
           "4: another exception, 5: no limit set";
  }
#endif
}

}  // namespace
