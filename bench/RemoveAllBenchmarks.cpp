// RemoveAll of the image catalogue: 6,400 images, each translated in all of
// 10 languages (11 catalogue files, 70,400 pictures), against the raw cost
// of the same outcome: the 11 files saved once (write, fsync, rename, folder
// fsync, at the size RemoveAll leaves them) and every picture deleted.
// And the reference of a batch of 1,000 imports: the 1,000 copies alone
// plus one save of the catalogue that holds them (the batch itself is
// measured in BatchBenchmarks.cpp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RawWrite.h"

namespace rvbench {
namespace {

constexpr size_t kImages = 6400;
constexpr size_t kLanguages = 10;
constexpr size_t kPictureBytes = 256;

bool WriteSmallFile(const std::string& path, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string bytes(size, 'p');
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(size);
  return ::close(fd) == 0 && written;
}

// The project of the figure: the catalogue, 10 languages with a dictionary
// each that translates every image, and every picture on disk.
class TranslatedImages {
 public:
  TranslatedImages() {
    const std::vector<std::u16string> names = MakeNames(kImages);
    std::filesystem::create_directories(m_project.Join("Resources/Images"));
    std::filesystem::create_directories(m_project.Join("Language"));
    WriteLanguageList(Utf16(m_project.Join("Language/language.lcg")), kLanguages);
    WriteImageCatalogue(Utf16(m_project.Join("Resources/Images.rvp")), names);
    m_folders.push_back(m_project.Join("Resources"));
    for (size_t id = 1; id <= kLanguages; ++id) {
      const std::string folder = m_project.Join("Language/" + std::to_string(id));
      std::filesystem::create_directories(folder + "/Images");
      WriteImageDictionary(Utf16(folder + "/Images.rvp"),
                           u"Language " + Utf16(std::to_string(id)),
                           static_cast<int32_t>(id), names, 1);
      m_folders.push_back(folder);
    }
    for (const std::string& folder : m_folders) {
      for (const std::u16string& name : names) {
        const std::string picture = folder + "/Images/" + Utf8(name) + ".png";
        if (!WriteSmallFile(picture, kPictureBytes))
          throw std::runtime_error("cannot write " + picture);
        m_pictures.push_back(picture);
      }
    }
  }

  Project& GetProject() { return m_project; }
  // Resources/ and Language/<id>/: where the 11 catalogue files are.
  const std::vector<std::string>& Folders() const { return m_folders; }
  const std::vector<std::string>& Pictures() const { return m_pictures; }

 private:
  Project m_project;
  std::vector<std::string> m_folders;
  std::vector<std::string> m_pictures;
};

void BM_RemoveAllImages6400x10(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TranslatedImages>();
    CrvResourceApplication* app = project->GetProject().Open();
    NrvResource::IrvImageFileManager* catalogue = app->GetImageFileManager();
    // The cascade reaches dictionaries that are open; a host opens them when
    // it sets their languages up.
    for (size_t id = 1; id <= kLanguages; ++id) {
      app->GetImageFileDictionary(
          app->GetLanguageManager()->FindLanguage(static_cast<int32_t>(id)));
    }
    state.ResumeTiming();
    const int32_t result = catalogue->RemoveAll();
    state.PauseTiming();
    if (result != 0) state.SkipWithError("RemoveAll failed");
    if (std::filesystem::exists(project->Pictures().back()) ||
        std::filesystem::exists(project->Pictures().front())) {
      state.SkipWithError("RemoveAll left pictures behind");
    }
    app->Release();
    project.reset();
    state.ResumeTiming();
  }
}

void BM_RawSave11DeletePictures(benchmark::State& state) {
  // The size of an emptied catalogue and of an emptied dictionary.
  TempDir scratch;
  WriteImageCatalogue(Utf16(scratch.Join("c.rvp")), {});
  WriteImageDictionary(Utf16(scratch.Join("d.rvp")), u"Language 10", 10, {}, 1);
  const uint64_t catalogueBytes = FileSize(scratch.Join("c.rvp"));
  const uint64_t dictionaryBytes = FileSize(scratch.Join("d.rvp"));
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TranslatedImages>();
    std::vector<std::unique_ptr<RawWrite>> saves;
    for (size_t i = 0; i < project->Folders().size(); ++i) {
      saves.push_back(std::make_unique<RawWrite>(
          project->Folders()[i], i == 0 ? catalogueBytes : dictionaryBytes));
    }
    state.ResumeTiming();
    bool done = true;
    for (auto& save : saves) done = save->Run(/*syncFolder=*/true) && done;
    for (const std::string& picture : project->Pictures())
      done = ::unlink(picture.c_str()) == 0 && done;
    state.PauseTiming();
    if (!done) state.SkipWithError("the raw removal failed");
    saves.clear();
    project.reset();
    state.ResumeTiming();
  }
}

// ---- The reference of a batch of imports --------------------------------------

constexpr size_t kBatchImports = 1000;

bool CopyFile(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool copied = out >= 0;
  char buffer[65536];
  ssize_t got = 0;
  while (copied && (got = ::read(in, buffer, sizeof buffer)) > 0) {
    copied = ::write(out, buffer, static_cast<size_t>(got)) == got;
  }
  ::close(in);
  if (out >= 0) copied = ::close(out) == 0 && copied;
  return copied && got == 0;
}

// 1,000 copies of a 2 KiB picture into Resources/Images/, then one durable
// save of a catalogue of 1,000 records.
void BM_RawImportCopies1000PlusSave(benchmark::State& state) {
  TempDir scratch;
  const std::vector<std::u16string> names = MakeNames(kBatchImports);
  WriteImageCatalogue(Utf16(scratch.Join("c.rvp")), names);
  const uint64_t catalogueBytes = FileSize(scratch.Join("c.rvp"));
  const std::string source = scratch.Join("source.png");
  WriteFileOfSize(source, 2048);
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TempDir>();
    std::filesystem::create_directories(project->Join("Resources/Images"));
    RawWrite save(project->Join("Resources"), catalogueBytes);
    state.ResumeTiming();
    bool done = true;
    for (const std::u16string& name : names) {
      done = CopyFile(source, project->Join("Resources/Images/" + Utf8(name) + ".png")) &&
             done;
    }
    done = save.Run(/*syncFolder=*/true) && done;
    state.PauseTiming();
    if (!done) state.SkipWithError("the raw import failed");
    project.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_RemoveAllImages6400x10)->Apply(OnePerSample);
BENCHMARK(BM_RawSave11DeletePictures)->Apply(OnePerSample);
BENCHMARK(BM_RawImportCopies1000PlusSave)->Apply(OnePerSample);

}  // namespace
}  // namespace rvbench
