// Loading, ready for lookups, at 100k and 1M items: StringDictionary.rvp
// and Images.rvp loaded and asked once (a container may build its lookup
// index only when first asked), side by side with the raw read of the
// file's bytes and with an unordered_map built from those bytes by a plain
// decoder of the same records. And the first load in a fresh process (this
// binary started again, one child per sample) against a warm reload in the
// same child.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/TextProject.h"
#include "catalogue/OpenAddressingIndex.h"
#include "catalogue/TextKey.h"

namespace rvbench {
namespace {

// ---- The data -------------------------------------------------------------------

// A project whose Resources/Images.rvp holds count records.
class ImageProject {
 public:
  static ImageProject& Get(size_t count) {
    static std::map<size_t, std::unique_ptr<ImageProject>> all;
    std::unique_ptr<ImageProject>& project = all[count];
    if (project == nullptr) project.reset(new ImageProject(count));
    return *project;
  }

  Project& GetProject() { return m_project; }
  std::string CataloguePath() const { return m_project.Join("Resources/Images.rvp"); }
  const std::u16string& FirstName() const { return m_first; }

 private:
  explicit ImageProject(size_t count) {
    const std::vector<std::u16string> names = MakeNames(count);
    m_first = names.front();
    std::filesystem::create_directories(m_project.Join("Resources"));
    WriteImageCatalogue(Utf16(CataloguePath()), names);
  }

  Project m_project;
  std::u16string m_first;
};

// ---- The raw limit: read the bytes, decode them into a hash map ---------------

// Reads the whole file into bytes, which keeps its memory from one call to
// the next: the reference writes into pages it already has, as a reload of
// ours does. (A fresh buffer the size of a 1M-record file is a new mapping
// each time, whose page faults come out fast or slow by what the kernel has
// at hand: the reference would swing between runs.)
void ReadBytesInto(const std::string& path, std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  struct stat info {};
  ::fstat(fd, &info);
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  if (done != bytes.size()) throw std::runtime_error("short read of " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadBytesInto(path, bytes);
  return bytes;
}

// Reads the archive's little-endian fields from the front of a buffer.
class Decoder {
 public:
  explicit Decoder(const std::vector<uint8_t>& bytes)
      : m_at(bytes.data()), m_end(bytes.data() + bytes.size()) {}

  int32_t Int32() {
    int32_t value = 0;
    Take(&value, 4);
    return value;
  }

  // The tagged UTF-16 form: FF FE FF, the length in 1, 3 or 7 bytes, the
  // code units.
  void String(std::u16string& text) {
    uint8_t tag[3];
    Take(tag, 3);
    uint32_t length = Byte();
    if (length == 0xFF) {
      uint16_t wide = 0;
      Take(&wide, 2);
      length = wide;
      if (wide == 0xFFFF) Take(&length, 4);
    }
    text.resize(length);
    Take(text.data(), 2 * static_cast<size_t>(length));
  }

 private:
  uint8_t Byte() {
    uint8_t value = 0;
    Take(&value, 1);
    return value;
  }

  void Take(void* out, size_t size) {
    if (static_cast<size_t>(m_end - m_at) < size) throw std::runtime_error("short file");
    std::memcpy(out, m_at, size);
    m_at += size;
  }

  const uint8_t* m_at;
  const uint8_t* m_end;
};

// Language record, list header, then marker, source, translation per item.
size_t DecodeDictionary(const std::vector<uint8_t>& bytes,
                        std::unordered_map<std::u16string, std::u16string>& map) {
  Decoder in(bytes);
  std::u16string source;
  std::u16string translation;
  in.Int32();
  in.String(source);
  in.Int32();
  in.Int32();
  const int32_t count = in.Int32();
  map.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    in.Int32();
    in.String(source);
    in.String(translation);
    map.emplace(source, translation);
  }
  return map.size();
}

struct ImageRecord {
  std::u16string name;
  std::u16string fileName;
};

// List header, then marker, name, file name per record.
size_t DecodeImages(
    const std::vector<uint8_t>& bytes,
    std::unordered_map<std::u16string, std::unique_ptr<ImageRecord>>& map) {
  Decoder in(bytes);
  in.Int32();
  const int32_t count = in.Int32();
  map.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto record = std::make_unique<ImageRecord>();
    in.Int32();
    in.String(record->name);
    in.String(record->fileName);
    std::u16string key = record->name;
    map.emplace(std::move(key), std::move(record));
  }
  return map.size();
}

void ReportItems(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- Ours: load and ask once ------------------------------------------------------

void BM_LoadStringDictionaryReady(benchmark::State& state) {
  TextProject& texts = TextProject::Get(static_cast<size_t>(state.range(0)));
  OpenTexts open(texts);
  const std::u16string& first = texts.Texts().front().source;
  std::u16string shown;
  for (auto _ : state) {
    if (open.dictionary->Load() != 0 || open.dictionary->Translate(first, shown) != 0) {
      state.SkipWithError("Load failed");
      return;
    }
  }
  ReportItems(state);
}

void BM_LoadImageCatalogueReady(benchmark::State& state) {
  ImageProject& images = ImageProject::Get(static_cast<size_t>(state.range(0)));
  CrvResourceApplication* app = images.GetProject().Open();
  NrvResource::IrvImageFileManager* catalogue = app->GetImageFileManager();
  for (auto _ : state) {
    if (catalogue->Load() != 0 || catalogue->FindByName(images.FirstName()) == nullptr) {
      state.SkipWithError("Load failed");
      break;
    }
  }
  app->Release();
  ReportItems(state);
}

// ---- The references ---------------------------------------------------------------

template <class Path>
void RawRead(benchmark::State& state, Path path) {
  const std::string file = path(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> bytes;
  ReadBytesInto(file, bytes);  // the buffer's pages are there before timing
  for (auto _ : state) {
    ReadBytesInto(file, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(FileSize(file));
  ReportItems(state);
}

std::string DictionaryPath(size_t count) {
  return TextProject::Get(count).DictionaryPath();
}
std::string ImagesPath(size_t count) { return ImageProject::Get(count).CataloguePath(); }

void BM_RawReadStringDictionary(benchmark::State& state) {
  RawRead(state, DictionaryPath);
}
void BM_RawReadImageCatalogue(benchmark::State& state) { RawRead(state, ImagesPath); }

// The least that any load leaving the dictionary ready for lookups has to
// do beyond the raw read: every record's source found in the bytes read (in
// place, nothing copied) and its hash entered in an index whose slots lead
// back to it, with the library's hash and index and their prefetching queue.
// No checks, no order, no translation kept apart: a floor, not a loader.
class InPlaceRecords {
 public:
  explicit InPlaceRecords(const std::vector<uint8_t>& bytes)
      : m_bytes(bytes.data()), m_size(bytes.size()) {}

  bool Skip(size_t count) {
    if (m_size - m_at < count) return false;
    m_at += count;
    return true;
  }
  // A tagged UTF-16 string (FF FE FF, length in 1 or 3 bytes): its units'
  // offset in the bytes, and its length.
  bool String(size_t& offset, size_t& length) {
    if (!Skip(4)) return false;
    length = m_bytes[m_at - 1];
    if (length == 0xFF) {
      if (!Skip(2)) return false;
      length = m_bytes[m_at - 2] | (size_t{m_bytes[m_at - 1]} << 8);
    }
    offset = m_at;
    return Skip(2 * length);
  }
  std::u16string_view Units(size_t offset, size_t length) const {
    return std::u16string_view(reinterpret_cast<const char16_t*>(m_bytes + offset),
                               length);
  }

 private:
  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_at = 0;
};

struct InPlaceEntry {
  uint32_t offset = UINT32_MAX;
  bool Empty() const { return offset == UINT32_MAX; }
};

void BM_IndexInPlaceStringDictionaryBytes(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::string file = DictionaryPath(count);
  using Index = NrvCore::internal::OpenAddressingIndex<InPlaceEntry, uint32_t>;
  std::vector<uint8_t> bytes;
  Index index;
  ReadBytesInto(file, bytes);
  index.Prepare(count);  // the slots' pages are there before timing, as the buffer's
  for (auto _ : state) {
    ReadBytesInto(file, bytes);
    InPlaceRecords in(bytes);
    NrvCore::internal::DeferredInserts<Index> pending;
    index.Forget();
    index.Prepare(count);
    size_t offset = 0;
    size_t length = 0;
    // The list header: a number, the name, two numbers, the count.
    bool whole = in.Skip(4) && in.String(offset, length) && in.Skip(12);
    size_t indexed = 0;
    while (whole && indexed < count) {
      size_t translation = 0;
      size_t translationLength = 0;
      whole = in.Skip(4) && in.String(offset, length) &&
              in.String(translation, translationLength);
      if (!whole) break;
      const size_t hash = NrvCore::internal::HashText(in.Units(offset, length));
      pending.Add(index,
                  static_cast<uint32_t>(hash ^ (static_cast<uint64_t>(hash) >> 32)),
                  InPlaceEntry{static_cast<uint32_t>(offset)});
      ++indexed;
    }
    pending.Flush(index);
    if (indexed != count || index.Count() != count) {
      state.SkipWithError("the records were not all found in the bytes");
      break;
    }
    benchmark::DoNotOptimize(index);
  }
  state.counters["bytes"] = static_cast<double>(FileSize(file));
  ReportItems(state);
}

void BM_MapFromStringDictionaryBytes(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::string file = DictionaryPath(count);
  for (auto _ : state) {
    std::unordered_map<std::u16string, std::u16string> map;
    if (DecodeDictionary(ReadBytes(file), map) != count) {
      state.SkipWithError("the decoder lost items");
      break;
    }
    benchmark::DoNotOptimize(map);
  }
  ReportItems(state);
}

void BM_MapFromImageCatalogueBytes(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::string file = ImagesPath(count);
  for (auto _ : state) {
    std::unordered_map<std::u16string, std::unique_ptr<ImageRecord>> map;
    if (DecodeImages(ReadBytes(file), map) != count) {
      state.SkipWithError("the decoder lost records");
      break;
    }
    benchmark::DoNotOptimize(map);
  }
  ReportItems(state);
}

// ---- The first load in a fresh process ---------------------------------------------

// Child: first-load KIND FOLDER NAME. Opens an application on the project
// folder, times its first load of the container ready for lookups, then a
// reload of it; prints both in nanoseconds.
int FirstLoadChild(const std::vector<std::string>& args) {
  if (args.size() != 3) return 2;
  NrvCore::CrvFolderProject host(Utf16(args[1] + "/"));
  auto* app = new CrvResourceApplication(&host, nullptr);
  const std::u16string name = Utf16(args[2]);
  double first = 0;
  double warm = 0;
  bool found = true;
  if (args[0] == "dictionary") {
    NrvResource::IrvLanguage* language =
        app->GetLanguageManager()->FindLanguage(TextProject::kLanguageId);
    app->SetCurrentLanguage(language);
    NrvResource::IrvStringDictionary* dictionary = nullptr;
    std::u16string shown;
    first = NanosOf([&] {
      dictionary = app->GetStringDictionary(language);
      found = dictionary->Translate(name, shown) == 0;
    });
    warm = NanosOf([&] {
      found = found && dictionary->Load() == 0 && dictionary->Translate(name, shown) == 0;
    });
  } else {
    NrvResource::IrvImageFileManager* catalogue = nullptr;
    first = NanosOf([&] {
      catalogue = app->GetImageFileManager();
      found = catalogue->FindByName(name) != nullptr;
    });
    warm = NanosOf([&] {
      found = found && catalogue->Load() == 0 && catalogue->FindByName(name) != nullptr;
    });
  }
  app->Release();
  if (!found) return 1;
  std::printf("%.0f %.0f\n", first, warm);
  return 0;
}
const ChildTask kFirstLoad("first-load", FirstLoadChild);

void FirstLoad(benchmark::State& state, const std::string& kind, Project& project,
               const std::u16string& name) {
  std::string folder = project.Dir().Path();
  double warmTotal = 0;
  for (auto _ : state) {
    double first = 0;
    double warm = 0;
    try {
      const std::string answer = RunChild("first-load", {kind, folder, Utf8(name)});
      if (std::sscanf(answer.c_str(), "%lf %lf", &first, &warm) != 2)
        throw std::runtime_error("no answer");
    } catch (const std::exception& error) {
      state.SkipWithError(error.what());
      return;
    }
    state.SetIterationTime(first * 1e-9);
    warmTotal += warm;
  }
  state.counters["warm_reload_ns"] =
      benchmark::Counter(warmTotal, benchmark::Counter::kAvgIterations);
  ReportItems(state);
}

void BM_FirstLoadStringDictionary(benchmark::State& state) {
  TextProject& texts = TextProject::Get(static_cast<size_t>(state.range(0)));
  FirstLoad(state, "dictionary", texts.GetProject(), texts.Texts().front().source);
}

void BM_FirstLoadImageCatalogue(benchmark::State& state) {
  ImageProject& images = ImageProject::Get(static_cast<size_t>(state.range(0)));
  FirstLoad(state, "images", images.GetProject(), images.FirstName());
}

void Loads(benchmark::internal::Benchmark* b) {
  Scaled(b, 100000)->Unit(benchmark::kMillisecond);
}

// Timed by the child itself: its process start is no part of a load.
void FreshProcesses(benchmark::internal::Benchmark* b) {
  for (int64_t size : Sizes(100000)) b->Arg(size);
  b->Repetitions(Repetitions())
      ->DisplayAggregatesOnly(true)
      ->UseManualTime()
      ->Iterations(2)
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadStringDictionaryReady)->Apply(Loads);
BENCHMARK(BM_LoadImageCatalogueReady)->Apply(Loads);
BENCHMARK(BM_RawReadStringDictionary)->Apply(Loads);
BENCHMARK(BM_RawReadImageCatalogue)->Apply(Loads);
BENCHMARK(BM_IndexInPlaceStringDictionaryBytes)->Apply(Loads);
BENCHMARK(BM_MapFromStringDictionaryBytes)->Apply(Loads);
BENCHMARK(BM_MapFromImageCatalogueBytes)->Apply(Loads);
BENCHMARK(BM_FirstLoadStringDictionary)->Apply(FreshProcesses);
BENCHMARK(BM_FirstLoadImageCatalogue)->Apply(FreshProcesses);

}  // namespace
}  // namespace rvbench
