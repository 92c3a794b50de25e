/*
 * Gives the benchmarks their run settings, temporary projects, generated names and texts,
 * catalogue files and child processes. The generators start from fixed seeds, so runs can be
 * compared; their names and texts go into the catalogue writers, which pass a body to SaveOrThrow.
 * A benchmark that needs a fresh process registers a ChildTask during static initialisation;
 * RunChild then starts the same binary with a flag, and main has to call RunChildTask before it
 * sets up the benchmarks. What the child prints comes back as RunChild's result. Setup that fails
 * is reported by throwing std::runtime_error.
 */
#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

// Passed to spawned programs, so that a child sees the same RVBENCH settings as its parent.
extern char** environ;

namespace rvbench {

// ---- The run -------------------------------------------------------------------

namespace {

// Unset, empty, non-numeric, zero and negative values all give the fallback. atoi stops at the
// first character that is no digit, so "12x" counts as 12.
int EnvironmentNumber(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return otherwise;
  const int value = std::atoi(text);
  return value > 0 ? value : otherwise;
}

}  // namespace

// Only the exact value "1" switches it on; "true" or "yes" leaves it off.
bool QuickMode() {
  const char* quick = std::getenv("RVBENCH_QUICK");
  return quick != nullptr && std::string(quick) == "1";
}

// An explicit RVBENCH_REPETITIONS wins over quick mode, which only changes the fallback.
int Repetitions() {
  return EnvironmentNumber("RVBENCH_REPETITIONS", QuickMode() ? 7 : 15);
}

// Sizes(10000) gives 10000, 100000 and 1000000, and quick mode leaves out the last. A start above
// 1000000 gives an empty list, and Scaled then adds no argument.
std::vector<int64_t> Sizes(int64_t from) {
  std::vector<int64_t> sizes;
  for (int64_t size :
       {int64_t{1000}, int64_t{10000}, int64_t{100000}, int64_t{1000000}}) {
    if (size < from || (QuickMode() && size > 100000)) continue;
    sizes.push_back(size);
  }
  return sizes;
}

benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b) {
  return b->Repetitions(Repetitions())->DisplayAggregatesOnly(true)->UseRealTime();
}

// Returns nothing because Apply() takes a void function; Repeated is the form to chain calls on.
void Repeat(benchmark::internal::Benchmark* b) { Repeated(b); }

void OnePerSample(benchmark::internal::Benchmark* b) {
  // One iteration a repetition suits work that uses up its project, such as an import: a sample is
  // then one whole run and not an average over several.
  Repeated(b)->Iterations(1)->Unit(benchmark::kMillisecond);
}

benchmark::internal::Benchmark* Scaled(benchmark::internal::Benchmark* b, int64_t from) {
  for (int64_t size : Sizes(from)) b->Arg(size);
  return Repeated(b);
}

// ---- Folders ---------------------------------------------------------------

TempDir::TempDir() {
  // mkdtemp writes the unique name over the six X's in place, so it needs a writable string that
  // ends in them.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "rvbench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  m_path = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing a filesystem_error, which must
  // not leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

// The host is built from the folder's path, so m_dir has to be constructed before m_host.
Project::Project() : m_host(Utf16(m_dir.Path() + "/")) {}

CrvResourceApplication* Project::Open() {
  // The application gets a pointer to this project's host. The caller ends it with Release(), and
  // does so before the project is destroyed.
  return new CrvResourceApplication(&m_host, nullptr);
}

// ---- Generated data ----------------------------------------------------------

namespace {

// Both strings are UTF-8, since the texts made of them go through Utf16().
struct Word {
  const char* english;
  const char* german;
};

// Plant parts and states as HMI screens name them.
constexpr std::array<Word, 16> kThings = {{
    {"Pump", "Pumpe"},
    {"Valve", "Ventil"},
    {"Motor", "Motor"},
    {"Tank", "Behälter"},
    {"Conveyor", "Förderband"},
    {"Mixer", "Rührwerk"},
    {"Heater", "Heizung"},
    {"Cooler", "Kühler"},
    {"Filter", "Filter"},
    {"Compressor", "Verdichter"},
    {"Boiler", "Kessel"},
    {"Fan", "Lüfter"},
    {"Station", "Station"},
    {"Line", "Linie"},
    {"Press", "Presse"},
    {"Dryer", "Trockner"},
}};
constexpr std::array<Word, 8> kMeasures = {{
    {"pressure", "Druck"},
    {"temperature", "Temperatur"},
    {"level", "Füllstand"},
    {"speed", "Drehzahl"},
    {"flow", "Durchfluss"},
    {"current", "Strom"},
    {"position", "Stellung"},
    {"runtime", "Laufzeit"},
}};
// The English words must begin with a lower-case ASCII letter: MakeNames turns it into a capital
// by arithmetic.
constexpr std::array<Word, 12> kStates = {{
    {"high", "hoch"},
    {"low", "niedrig"},
    {"open", "offen"},
    {"closed", "geschlossen"},
    {"on", "ein"},
    {"off", "aus"},
    {"fault", "Störung"},
    {"alarm", "Alarm"},
    {"reached", "erreicht"},
    {"manual", "Hand"},
    {"automatic", "Automatik"},
    {"ready", "bereit"},
}};

// Pads with zeros and never cuts: with width 5, 42 gives "00042" and 123456 stays "123456".
std::string Number(size_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*zu", width, value);
  return buffer;
}

}  // namespace

// The standard fixes the sequence of mt19937_64, and the draws use a plain remainder instead of a
// library distribution, so the same count gives the same texts everywhere. Adding, removing or
// reordering a draw changes the texts that follow. Index 42 might give "Pump 3 pressure high
// 00042" with the translation "Druck Pumpe 3 hoch 00042".
std::vector<TextPair> MakeTexts(size_t count) {
  std::mt19937_64 random(20240531);
  std::vector<TextPair> texts;
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const Word& thing = kThings[random() % kThings.size()];
    const Word& measure = kMeasures[random() % kMeasures.size()];
    const Word& state = kStates[random() % kStates.size()];
    const std::string unit = std::to_string(1 + random() % 12);
    // The index makes each text unique; the words alone would soon repeat.
    const std::string id = Number(i, 5);
    TextPair pair;
    pair.sourceUtf8 = std::string(thing.english) + " " + unit + " " + measure.english +
                      " " + state.english + " " + id;
    pair.translationUtf8 = std::string(measure.german) + " " + thing.german + " " + unit +
                           " " + state.german + " " + id;
    pair.source = Utf16(pair.sourceUtf8);
    pair.translation = Utf16(pair.translationUtf8);
    texts.push_back(std::move(pair));
  }
  // Sorted by UTF-16 code units of the source, so the number at the end of a text is not its
  // position in the result.
  std::sort(texts.begin(), texts.end(),
            [](const TextPair& a, const TextPair& b) { return a.source < b.source; });
  return texts;
}

// Makes names such as "PumpHigh_00042", unique by their index and sorted by code units. The seed
// is separate from that of MakeTexts, so changing one leaves the other's data alone.
std::vector<std::u16string> MakeNames(size_t count) {
  std::mt19937_64 random(7);
  std::vector<std::u16string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const Word& thing = kThings[random() % kThings.size()];
    const Word& state = kStates[random() % kStates.size()];
    std::string stateName = state.english;
    // For "high" this is 104 - 97 + 65 = 72, the letter H.
    stateName[0] = static_cast<char>(stateName[0] - 'a' + 'A');
    names.push_back(Utf16(std::string(thing.english) + stateName + "_" + Number(i, 5)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A permutation of 0 to count - 1. The same count and seed repeat it with the same standard
// library; std::shuffle may order differently in another one.
std::vector<size_t> RandomOrder(size_t count, uint64_t seed) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::mt19937_64 random(seed);
  std::shuffle(order.begin(), order.end(), random);
  return order;
}

// ---- Catalogue files -----------------------------------------------------------

namespace {

// A benchmark must not go on to measure a file that was not written, so a non-zero result becomes
// an exception.
void SaveOrThrow(const std::u16string& path,
                 const NrvCore::CrvCatalogueFile::Serializer& body) {
  if (NrvCore::CrvCatalogueFile::Save(path, body) != 0) {
    throw std::runtime_error("cannot write " + Utf8(path));
  }
}

// Rounds up, to match loops that take index 0, step, 2 * step and so on: 10 names with step 4 take
// 0, 4 and 8, and (10 + 3) / 4 is 3. The step must not be zero.
int32_t CountOf(size_t size, size_t step) {
  return static_cast<int32_t>((size + step - 1) / step);
}

// The same record serves the language list and the head of each dictionary, so a change here
// alters both formats.
void WriteLanguageRecord(NrvCore::CrvArchive& archive, const std::u16string& name,
                         int32_t id) {
  archive.WriteInt32(1);
  archive.WriteString(name);
  archive.WriteInt32(id);
}

// marker 1, count, then per record: marker 1, name, file name.
void WriteImageBody(NrvCore::CrvArchive& archive,
                    const std::vector<std::u16string>& names, size_t step) {
  archive.WriteInt32(1);
  // The count goes ahead of the records, so it has to agree with the number of turns of the loop
  // below.
  archive.WriteInt32(CountOf(names.size(), step));
  for (size_t i = 0; i < names.size(); i += step) {
    archive.WriteInt32(1);
    archive.WriteString(names[i]);
    archive.WriteString(names[i] + u".png");
  }
}

// marker 1, count, then per record: marker 1, type byte, name, file name.
void WriteFileBody(NrvCore::CrvArchive& archive, const std::vector<std::u16string>& names,
                   size_t step) {
  archive.WriteInt32(1);
  archive.WriteInt32(CountOf(names.size(), step));
  for (size_t i = 0; i < names.size(); i += step) {
    archive.WriteInt32(1);
    archive.WriteByte(static_cast<uint8_t>(RES_FILE_OTHER));
    archive.WriteString(names[i]);
    archive.WriteString(names[i] + u".bin");
  }
}

}  // namespace

void WriteImageCatalogue(const std::u16string& path,
                         const std::vector<std::u16string>& names, size_t step) {
  SaveOrThrow(
      path, [&](NrvCore::CrvArchive& archive) { WriteImageBody(archive, names, step); });
}

// Marker 1 and the language record come before the same body as in the catalogue. A step of 2
// translates every second name.
void WriteImageDictionary(const std::u16string& path, const std::u16string& languageName,
                          int32_t languageId, const std::vector<std::u16string>& names,
                          size_t step) {
  SaveOrThrow(path, [&](NrvCore::CrvArchive& archive) {
    archive.WriteInt32(1);
    WriteLanguageRecord(archive, languageName, languageId);
    WriteImageBody(archive, names, step);
  });
}

void WriteFileCatalogue(const std::u16string& path,
                        const std::vector<std::u16string>& names, size_t step) {
  SaveOrThrow(path,
              [&](NrvCore::CrvArchive& archive) { WriteFileBody(archive, names, step); });
}

void WriteFileDictionary(const std::u16string& path, const std::u16string& languageName,
                         int32_t languageId, const std::vector<std::u16string>& names,
                         size_t step) {
  SaveOrThrow(path, [&](NrvCore::CrvArchive& archive) {
    archive.WriteInt32(1);
    WriteLanguageRecord(archive, languageName, languageId);
    WriteFileBody(archive, names, step);
  });
}

// marker 1, count, then per entry: marker 1, text, reference count, fixed.
void WriteStringTable(const std::u16string& path, const std::vector<TextPair>& texts) {
  SaveOrThrow(path, [&](NrvCore::CrvArchive& archive) {
    archive.WriteInt32(1);
    archive.WriteInt32(static_cast<int32_t>(texts.size()));
    // Each text is written with one reference and the fixed byte 0.
    for (const TextPair& text : texts) {
      archive.WriteInt32(1);
      archive.WriteString(text.source);
      archive.WriteInt32(1);
      archive.WriteByte(0);
    }
  });
}

// The language record, marker 1, count, then per item: marker 1, source,
// translation.
void WriteStringDictionary(const std::u16string& path, const std::u16string& languageName,
                           int32_t languageId, const std::vector<TextPair>& texts) {
  SaveOrThrow(path, [&](NrvCore::CrvArchive& archive) {
    // No marker stands before the language record here, unlike in the image and file dictionaries.
    WriteLanguageRecord(archive, languageName, languageId);
    archive.WriteInt32(1);
    archive.WriteInt32(static_cast<int32_t>(texts.size()));
    for (const TextPair& text : texts) {
      archive.WriteInt32(1);
      archive.WriteString(text.source);
      archive.WriteString(text.translation);
    }
  });
}

// Ids run from 1 to count, and the benchmarks name the language folders after them, as in
// Language/1/.
void WriteLanguageList(const std::u16string& path, size_t count) {
  SaveOrThrow(path, [&](NrvCore::CrvArchive& archive) {
    archive.WriteInt32(1);
    archive.WriteInt32(static_cast<int32_t>(count));
    for (size_t i = 1; i <= count; ++i) {
      WriteLanguageRecord(archive, u"Language " + Utf16(std::to_string(i)),
                          static_cast<int32_t>(i));
    }
  });
}

// ---- Small helpers -------------------------------------------------------------

uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

std::string Utf8(const std::u16string& text) { return NrvCore::Utf16ToUtf8(text); }

std::u16string Utf16(const std::string& text) { return NrvCore::Utf8ToUtf16(text); }

namespace {

// Waits for the program and returns its exit code, or -1 when it could not be started or was ended
// by a signal. The first argument is the program, looked up in PATH, so argv must not be empty.
int Run(const std::vector<std::string>& argv, bool quiet) {
  std::vector<char*> arguments;
  for (const std::string& argument : argv)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    // Only standard output is silenced; error messages still appear.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) { return Run(argv, false); }

int RunProgramQuietly(const std::vector<std::string>& argv) { return Run(argv, true); }

// ---- Child processes -------------------------------------------------------------

namespace {

// Made on first use, because ChildTask objects in other source files may be constructed before the
// statics of this one.
std::map<std::string, ChildMain>& ChildTasks() {
  static std::map<std::string, ChildMain> tasks;
  return tasks;
}

constexpr const char* kChildFlag = "--rvbench-child";

}  // namespace

// Registering a name again replaces the earlier task.
ChildTask::ChildTask(const char* name, ChildMain main) { ChildTasks()[name] = main; }

// Returns true when the command line asks for a child task, even one that fails; main then exits
// with the status. That is the task's own result, 1 after an exception, or 2 for an unknown name.
bool RunChildTask(int argc, char** argv, int& status) {
  if (argc < 3 || std::string(argv[1]) != kChildFlag) return false;
  const auto task = ChildTasks().find(argv[2]);
  if (task == ChildTasks().end()) {
    std::fprintf(stderr, "rvbench: no child task %s\n", argv[2]);
    status = 2;
    return true;
  }
  // The task gets only what follows its name; with argc 3 the list is empty.
  std::vector<std::string> args(argv + 3, argv + argc);
  try {
    status = task->second(args);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rvbench %s: %s\n", argv[2], error.what());
    status = 1;
  }
  return true;
}

// Returns what the task printed to standard output. Output of a task that fails is discarded, and
// an exception is thrown instead.
std::string RunChild(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"rvbench", kChildFlag, name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> arguments;
  // Pointers are taken only once argv is complete, since growing the vector could move the
  // strings.
  for (std::string& argument : argv) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe, and it closes the read end,
  // which only the parent uses.
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  pid_t child = 0;
  // /proc/self/exe is the running binary itself, whatever the working directory or PATH; "rvbench"
  // is only the name shown as argv[0].
  const int spawned =
      posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  // The parent has closed its write end by now. While it stayed open, read() would never report
  // the end and the loop would hang.
  std::string out;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got = 0;
    // Read to the end before waiting: a child that fills the pipe blocks until someone reads, so
    // waiting first could lock up both processes.
    while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipe[0]);
  // Thrown only now, when both ends of the pipe are closed, so that a failed start leaks no
  // descriptor.
  if (spawned != 0) throw std::runtime_error("cannot start the bench binary again");
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    throw std::runtime_error("child task " + name + " failed");
  return out;
}

// Replaces any file at the path. The content comes from a fixed seed, so files of equal size are
// identical. A size of 0 leaves an empty file.
void WriteFileOfSize(const std::string& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  std::vector<char> block(1 << 20);
  std::mt19937_64 random(99);
  for (char& byte : block) byte = static_cast<char>(random());
  uint64_t left = size;
  while (left > 0) {
    // The last chunk may be short: 2.5 MiB is written as 1, 1 and 0.5 MiB, and 64 bytes as a
    // single chunk.
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(chunk));
    block[0] = static_cast<char>(block[0] + 1);  // no two blocks alike
    left -= chunk;
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace rvbench
