// rvres po export and po import of 100,000 texts against msgcat reading and
// writing the same PO file, each run as a child process on the same machine
// state. The PO file is what rvres exports from the 100k text project.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/TextProject.h"

namespace rvbench {
namespace {

// Times three child processes that work on one set of data: PoData exports the shared text project
// to a PO file on first use, and the import and msgcat runs both read that file. The export run
// writes a file of its own. Each benchmark fetches PoData ahead of its loop, so the set-up stays
// out of the figures, and skips with PoData's message if that first export failed. Work that only
// restores the starting state for the next iteration is done with the timer paused.
constexpr size_t kTexts = 100000;

const std::string& Rvres() {
  static const std::string path = RVBENCH_RVRES_PATH;
  return path;
}

std::string LanguageArg() { return std::to_string(TextProject::kLanguageId); }

// The exported PO file, made once.
class PoData {
 public:
  static PoData& Get() {
    static PoData data;
    return data;
  }
  const std::string& PoFile() const { return m_po; }
  const std::string& Error() const { return m_error; }
  // A copy of the text project without its dictionary: what an import fills.
  std::string FreshImportProject(const TempDir& into) const {
    // The import changes its project, so it gets a copy; the shared one stays as the export run
    // and later copies need it.
    const std::string folder = into.Join("project");
    std::filesystem::copy(TextProject::Get(kTexts).GetProject().Dir().Path(), folder,
                          std::filesystem::copy_options::recursive);
    // With the dictionary gone, one found after the import can only have been written by it.
    std::filesystem::remove(folder + "/Language/" + LanguageArg() +
                            "/StringDictionary.rvp");
    return folder;
  }

 private:
  // A failed export is kept as a message, not thrown, so that each benchmark can report it as its
  // own skip.
  PoData() : m_po(m_dir.Join("texts.po")) {
    const std::string project = TextProject::Get(kTexts).GetProject().Dir().Path();
    if (RunProgramQuietly({Rvres(), "po", "export", project, LanguageArg(), m_po}) != 0) {
      m_error = "rvres po export failed";
    }
  }

  // Must stay declared before m_po, whose initializer calls m_dir.Join: members are built in
  // declaration order.
  TempDir m_dir;
  std::string m_po;
  std::string m_error;
};

void BM_PoExport100k(benchmark::State& state) {
  PoData& data = PoData::Get();
  if (!data.Error().empty()) {
    state.SkipWithError(data.Error().c_str());
    return;
  }
  const std::string project = TextProject::Get(kTexts).GetProject().Dir().Path();
  TempDir out;
  const std::string po = out.Join("export.po");
  for (auto _ : state) {
    if (RunProgramQuietly({Rvres(), "po", "export", project, LanguageArg(), po}) != 0) {
      state.SkipWithError("rvres po export failed");
      break;
    }
    // Deleted untimed, so that every export creates its file and none replaces an earlier one.
    state.PauseTiming();
    ::unlink(po.c_str());
    state.ResumeTiming();
  }
}

void BM_PoImport100k(benchmark::State& state) {
  PoData& data = PoData::Get();
  if (!data.Error().empty()) {
    state.SkipWithError(data.Error().c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    TempDir scratch;
    const std::string project = data.FreshImportProject(scratch);
    state.ResumeTiming();
    if (RunProgramQuietly(
            {Rvres(), "po", "import", project, LanguageArg(), data.PoFile()}) != 0) {
      state.SkipWithError("rvres po import failed");
      break;
    }
    state.PauseTiming();
    // An exit code of 0 alone doesn't show that texts were stored, so the file itself is looked
    // for.
    if (!std::filesystem::exists(project + "/Language/" + LanguageArg() +
                                 "/StringDictionary.rvp")) {
      state.SkipWithError("the import wrote no dictionary");
    }
    state.ResumeTiming();
  }
}

void BM_Msgcat100k(benchmark::State& state) {
  PoData& data = PoData::Get();
  if (!data.Error().empty()) {
    state.SkipWithError(data.Error().c_str());
    return;
  }
  TempDir out;
  const std::string po = out.Join("msgcat.po");
  for (auto _ : state) {
    if (RunProgramQuietly({"msgcat", "-o", po, data.PoFile()}) != 0) {
      state.SkipWithError("msgcat failed (Debian package gettext)");
      break;
    }
    state.PauseTiming();
    ::unlink(po.c_str());
    state.ResumeTiming();
  }
}

void Children(benchmark::internal::Benchmark* b) {
  // One iteration makes each sample exactly one run of the child process.
  Repeated(b)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PoExport100k)->Apply(Children);
BENCHMARK(BM_PoImport100k)->Apply(Children);
BENCHMARK(BM_Msgcat100k)->Apply(Children);

}  // namespace
}  // namespace rvbench
