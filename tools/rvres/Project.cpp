/*
 * Opens a project folder and its catalogues, notices when another program writes them, and
 * restores the folder after a failed command. The accessors go through Verified, which loads a
 * catalogue at its first request and notes the file's stamp in m_read. Save and Apply renew the
 * stamps after a write and record the written inodes in m_wrote; Require compares stamps to tell a
 * lost race from a plain failure. An Undoable, made before the first change, keeps a listing and
 * copies, and when an exception unwinds it, Undo puts them back, using m_wrote to spare a rival's
 * version.
 */
#include "Project.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "Errors.h"
#include "FolderWalk.h"
#include "Output.h"
#include "PathText.h"
#include "ProjectLayout.h"
#include "Retry.h"
#include "platform/TemporaryNames.h"

namespace rvres {
namespace {

// What the file system tells of one entry.
struct Entry {
  bool folder = false;
  bool regular = false;  // neither is true for a link that is not followed
  // Device and inode together identify the file itself rather than its path: a new file renamed
  // over the old one shows as another inode, even with equal size and time.
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
};

#if defined(_WIN32)

// Any reparse point counts as a link.
bool Examine(const std::filesystem::path& path, bool followLinks, Entry* entry) {
  // Windows opens a folder only with the backup flag. The reparse flag opens a link itself instead
  // of its target.
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  // Asking for attributes only, and sharing read, write and delete, keeps this short look from
  // blocking other programs that use the file.
  const HANDLE file =
      ::CreateFileW(FileSystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(file, &info) != 0;
  const DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  if (!known) return false;
  // When links are followed the handle is on the target, so a reparse attribute found there does
  // not make it a link.
  const bool link =
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !followLinks;
  const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry->folder = folder && !link;
  // The type test leaves out devices and pipes, which are not folders either.
  entry->regular = !folder && !link && type == FILE_TYPE_DISK;
  entry->device = info.dwVolumeSerialNumber;
  // The volume's file index plays the part of the inode; its two 32-bit halves are joined into one
  // number.
  entry->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  entry->size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) |
                                     info.nFileSizeLow);
  // 100-nanosecond steps since 1601.
  const int64_t ticks =
      static_cast<int64_t>(
          (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
          info.ftLastWriteTime.dwLowDateTime) -
      116444736000000000LL;
  // A second has 10,000,000 ticks: 15,000,000 ticks become 1 second and 5,000,000 * 100 =
  // 500,000,000 nanoseconds.
  entry->seconds = ticks / 10000000;
  entry->nanoseconds = ticks % 10000000 * 100;
  return true;
}

// A second name for existing at kept, for the undo; false where it must be a
// copy. Always a copy on Windows: a name of a file that another program holds
// open cannot be removed until it lets go, which would leave the undo folder
// behind.
bool KeepByLink(const std::filesystem::path&, const std::filesystem::path&) {
  return false;
}

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

#else

// lstat describes a symbolic link itself, which is neither a folder nor a regular file, so both
// flags stay false for it. On failure entry is left untouched.
bool Examine(const std::filesystem::path& path, bool followLinks, Entry* entry) {
  struct stat status {};
  if ((followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) !=
      0) {
    return false;
  }
  entry->folder = S_ISDIR(status.st_mode);
  entry->regular = S_ISREG(status.st_mode);
  entry->device = static_cast<uint64_t>(status.st_dev);
  entry->inode = static_cast<uint64_t>(status.st_ino);
  entry->size = static_cast<int64_t>(status.st_size);
  entry->seconds = static_cast<int64_t>(status.st_mtim.tv_sec);
  entry->nanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
  return true;
}

// A second name for existing at kept, for the undo; false where it must be a
// copy.
bool KeepByLink(const std::filesystem::path& existing,
                const std::filesystem::path& kept) {
  // A hard link shares the file's contents, so it holds the old version only while a change puts a
  // new file at the path and does not write into the existing one.
  return ::link(existing.c_str(), kept.c_str()) == 0;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

#endif

// Removes an undo folder with its copies. A copy keeps its file's write
// bit, and Windows removes no read-only file, so each copy is made writable
// first.
void RemoveUndoFolder(const std::filesystem::path& folder) {
  // Failures are dropped: the destructor of Undoable calls this and must not throw, and its
  // constructor calls it when there may be no folder yet.
  std::error_code error;
  for (auto it = FolderIterator(folder, error); !error && it != FolderIterator();
       it.increment(error)) {
    std::error_code ignored;
    std::filesystem::permissions(FileSystemPath(it->path()),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
  RemoveTree(folder, error);
}

// The path in UTF-8 with "/" between its names, as rvres writes relative
// paths on every platform.
std::string Generic(const std::filesystem::path& path) {
#if defined(_WIN32)
  std::string text = Utf8FromPath(path);
  for (char& unit : text) {
    if (unit == '\\') unit = '/';
  }
  return text;
#else
  // Here a backslash is an ordinary character of a name, so it stays.
  return path.string();
#endif
}

namespace fs = std::filesystem;

// Starts the library on first use and keeps the service for the rest of the process. If a step
// throws, the static stays unset and the next call tries again.
NrvResource::IrvResourceService& Service() {
  static NrvResource::IrvResourceService* service = [] {
    Require(rvf_InitializeResource(), "starting the resource library");
    NrvCore::IrvUnknown* unknown = nullptr;
    Require(rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
                                                &unknown),
            "finding the resource service");
    void* object = nullptr;
    Require(unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object),
            "asking for the resource service");
    return static_cast<NrvResource::IrvResourceService*>(object);
  }();
  return *service;
}

// "" becomes "./", "a" becomes "a/" and "a/" stays, so m_folder ends in a slash and names can be
// appended directly.
std::string WithSeparator(std::string folder) {
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// An error while looking counts as no folder.
bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(FileSystemPath(path), ignored);
}

}  // namespace

// A save's or a commit's temporary, or the commit's intent file.
bool IsLibraryTransient(const std::string& relative, const fs::path& path) {
  const std::string name = Utf8FromPath(path.filename());
  // An intent name counts only at the top of the project, where the relative path equals the bare
  // name; a temporary's name counts at any depth.
  return (relative == name && NrvPlatform::IsCommitIntentName(std::string_view(name))) ||
         NrvPlatform::TemporaryKindOf(std::string_view(name)) !=
             NrvPlatform::TemporaryKind::kNone;
}

std::u16string Trimmed(std::u16string text) {
  CrvFileOperHelper::Trim(text);
  return text;
}

bool Project::IsProject(const std::string& folder) {
  const fs::path root = PathFromUtf8(WithSeparator(folder));
  return IsFolder(root) && (IsFolder(root / "Resources") || IsFolder(root / "Language"));
}

std::unique_ptr<Project> Project::Open(const std::string& folder) {
  if (!IsProject(folder)) {
    throw CommandError(RES_E_FILE_NOT_EXIST,
                       folder + " is not a project (no Resources or Language folder)");
  }
  return OpenFolder(folder);
}

// Skips the IsProject test of Open, so the folder may have neither Resources nor Language.
std::unique_ptr<Project> Project::OpenFolder(const std::string& folder) {
  return std::unique_ptr<Project>(new Project(folder));
}

// m_project is built from m_folder, so the class must declare m_folder first: members are
// initialised in the order of declaration.
Project::Project(const std::string& folder)
    : m_folder(WithSeparator(folder)), m_project(U16(m_folder)) {
  NrvResource::IrvResourceApplication* app = nullptr;
  // The namespace's function is named in full because the member Require would hide it. No
  // catalogue has been read yet, so there is no race to look for.
  rvres::Require(Service().CreateApplicationForProject(&m_project, &app),
                 "opening " + m_folder);
  m_app = static_cast<CrvResourceApplication*>(app);
}

Project::~Project() {
  if (m_app != nullptr) m_app->Release();
}

// With the folder "p/", "p/./Language/x" is normalised to "p/Language/x" and gives "Language/x". A
// path outside the folder comes back normalised but whole, as does the folder itself.
std::string Project::Relative(const std::string& path) const {
  std::string normal = Generic(PathFromUtf8(path).lexically_normal());
  const std::string root = Generic(PathFromUtf8(m_folder).lexically_normal());
  if (normal.size() > root.size() && normal.compare(0, root.size(), root) == 0) {
    return normal.substr(root.size());
  }
  return normal;
}

std::string Project::Relative(const std::u16string& path) const {
  return Relative(U8(path));
}

// The first request for a catalogue loads it, and later ones hand it out without touching the
// file, so changes in memory are kept. The stamp noted here is what Changed later compares with. A
// null catalogue becomes RES_E_NOT_FOUND.
template <class Catalogue>
Catalogue& Project::Verified(Catalogue* catalogue, const std::string& relativePath) {
  if (catalogue == nullptr) throw CommandError(RES_E_NOT_FOUND, relativePath);
  if (m_verified.insert(catalogue).second) {
    // Noted before the load: a version written between the two then shows
    // as a change, never the other way round. A load refused while another
    // program's save replaced the file is a lost race too.
    m_read[relativePath] = StampOf(relativePath);
    Require(catalogue->Load(), relativePath);
  }
  return *catalogue;
}

NrvResource::IrvLanguageManager& Project::Languages() {
  return Verified(m_app->GetLanguageManager(), layout::LanguageList());
}

NrvResource::IrvStringManager& Project::Strings() {
  return Verified(m_app->GetStringManager(), layout::StringTable());
}

NrvResource::IrvImageFileManager& Project::Images() {
  return Verified(m_app->GetImageFileManager(), layout::ImageCatalogue());
}

NrvResource::IrvResourceFileManager& Project::Files() {
  return Verified(m_app->GetResourceFileManager(), layout::FileCatalogue());
}

NrvResource::IrvLanguage& Project::Language(int32_t id) {
  NrvResource::IrvLanguage* language = Languages().FindLanguage(id);
  if (language == nullptr) {
    throw CommandError(RES_E_LANGUAGE_NOT_EXIST, "language " + layout::IdText(id));
  }
  return *language;
}

std::vector<NrvResource::IrvLanguage*> Project::AllLanguages() {
  std::vector<NrvResource::IrvLanguage*> languages;
  Languages().GetLanguages(languages);
  return languages;
}

NrvResource::IrvStringDictionary& Project::StringDictionary(
    NrvResource::IrvLanguage& language) {
  return Verified(m_app->GetStringDictionary(&language),
                  layout::StringDictionary(language.GetId()));
}

NrvResource::IrvImageFileDictionary& Project::ImageDictionary(
    NrvResource::IrvLanguage& language) {
  return Verified(m_app->GetImageFileDictionary(&language),
                  layout::ImageDictionary(language.GetId()));
}

NrvResource::IrvResourceFileDictionary& Project::FileDictionary(
    NrvResource::IrvLanguage& language) {
  return Verified(m_app->GetResourceFileDictionary(&language),
                  layout::FileDictionary(language.GetId()));
}

NrvResource::IrvImageFileDictionary& Project::GeniusDictionary(
    const std::u16string& genius, NrvResource::IrvLanguage& language) {
  // The library and the path below both get the folder form of the name; a name that leaves
  // nothing is refused before either is used.
  const std::u16string name = GeniusFolderName(genius);
  if (name.empty()) {
    throw CommandError(RES_E_INVALID_ARG, "genius name " + Quoted(U8(genius)));
  }
  return Verified(m_app->GetGeniusImageDictionary(name, &language),
                  layout::GeniusDictionary(U8(name), language.GetId()));
}

// The returned references are dropped: the calls are made so that Verified loads the dictionaries
// and notes their stamps, or throws at the first that fails.
void Project::OpenAllStringDictionaries() {
  for (NrvResource::IrvLanguage* language : AllLanguages()) StringDictionary(*language);
}

void Project::OpenAllImageDictionaries() {
  for (NrvResource::IrvLanguage* language : AllLanguages()) ImageDictionary(*language);
}

void Project::OpenAllFileDictionaries() {
  for (NrvResource::IrvLanguage* language : AllLanguages()) FileDictionary(*language);
}

std::vector<std::string> Project::GeniusNames() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       FolderIterator(PathFromUtf8(Join(layout::GeniusRoot())), error)) {
    if (entry.is_directory(error)) names.push_back(Utf8FromPath(entry.path().filename()));
  }
  // The file system lists folders in no fixed order; sorting makes the output repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool Project::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         seconds == other.seconds && nanoseconds == other.nanoseconds;
}

// No stamp means that the file could not be examined, usually because it is missing. Two such
// results compare equal, so a file that is still missing counts as unchanged and one that has
// appeared as changed. Links are followed here, unlike in List.
std::optional<Project::Stamp> Project::StampOf(const std::string& relativePath) const {
  Entry entry;
  if (!Examine(PathFromUtf8(Join(relativePath)), true, &entry)) return std::nullopt;
  return Stamp{entry.device, entry.inode, entry.size, entry.seconds, entry.nanoseconds};
}

// A path that was not read through this project has nothing to compare with and counts as
// unchanged.
bool Project::Changed(const std::string& relativePath) const {
  auto found = m_read.find(relativePath);
  return found != m_read.end() && StampOf(relativePath) != found->second;
}

// Only RES_E_OPEN_FILE can hide a lost race: if a catalogue read earlier has another stamp now,
// that is reported instead. Other codes, and an open failure with the stamps unchanged, become a
// CommandError.
void Project::Require(int32_t result, const std::string& detail) {
  if (result == 0) return;
  if (result == RES_E_OPEN_FILE) {
    for (const auto& [path, stamp] : m_read) {
      if (Changed(path)) throw LostRace(path);
    }
  }
  throw CommandError(result, detail);
}

// For an operation that may write several catalogues: which ones it wrote is found by comparing
// stamps. Only paths in m_read are watched, so a catalogue must have been opened before for its
// write to be noted.
void Project::Apply(const std::function<int32_t()>& operation,
                    const std::string& detail) {
  std::map<std::string, std::optional<Stamp>> before;
  // Taken afresh rather than copied from m_read, so that a rival's write before the operation is
  // not recorded as this command's own.
  for (const auto& [path, stamp] : m_read) before[path] = StampOf(path);
  const int32_t result = operation();
  if (result == 0) {
    for (const auto& [path, stamp] : before) {
      std::optional<Stamp> now = StampOf(path);
      if (now != stamp) {
        m_read[path] = now;
        NoteWritten(path);
      }
    }
  }
  Require(result, detail);
}

// For a write to one known catalogue, which is recorded on success without comparing stamps.
void Project::Save(const std::function<int32_t()>& save,
                   const std::string& relativePath) {
  int32_t result = 0;
  try {
    result = save();
  } catch (const NrvCore::CrvArchiveException& error) {
    // Only the out-of-memory kind is turned into a plain runtime error; the others travel on
    // unchanged.
    if (error.GetKind() != NrvCore::CrvArchiveException::Kind::kOutOfMemory) throw;
    throw std::runtime_error(std::string("the catalogue could not be written: ") +
                             error.what());
  }
  if (result == 0) {
    // Without the new stamp, Changed would take this command's own write for a rival's.
    m_read[relativePath] = StampOf(relativePath);
    NoteWritten(relativePath);
    return;
  }
  // The catalogue being saved is tested first, so that the message names it; Require then looks at
  // the others.
  if (result == RES_E_OPEN_FILE && Changed(relativePath)) throw LostRace(relativePath);
  Require(result, relativePath);
}

// Callers set m_read first, since the inode comes from there. The inodes gather in a set because
// saving a catalogue twice may leave two, and Undo must know either as this command's.
void Project::NoteWritten(const std::string& relativePath) {
  const std::optional<Stamp> stamp = m_read[relativePath];
  if (stamp) m_wrote[relativePath].insert(stamp->inode);
}

// The process id keeps commands that run at the same time apart: process 4711 uses
// ".rvres-undo-4711". List recognises the folders by the prefix, so the two must change together.
std::string Project::UndoFolder() const {
  return ".rvres-undo-" + std::to_string(ProcessId());
}

// Maps relative paths to inodes, for Undo to compare two moments. An empty folder name stands for
// the whole project.
Project::Listing Project::List(const std::vector<std::string>& folders) const {
  Listing listing;
  auto note = [&](const fs::path& path) {
    Entry entry;
    if (!Examine(path, false, &entry)) return;
    // The undo folders of this and of other running commands.
    const std::string relative = Relative(Utf8FromPath(path));
    if (relative.rfind(".rvres-undo-", 0) == 0) return;
    // The files a save or a commit keeps while it runs are its own: this
    // command's undo neither puts back a rival's nor removes one that its own
    // stopped commit needs for completion.
    if (IsLibraryTransient(relative, path)) return;
    if (entry.folder) {
      // 0 marks a folder; Undoable and Undo tell folders from files by it.
      listing[relative] = 0;
    } else if (entry.regular) {
      listing[relative] = entry.inode;
    }
  };
  for (const std::string& folder : folders) {
    const fs::path root = PathFromUtf8(folder.empty() ? m_folder : Join(folder));
    std::error_code error;
    // The walk yields only what lies below root, so a named folder is noted by itself. If it is
    // missing nothing is noted, and Undo can remove it should the command create it.
    if (!folder.empty()) note(root);
    // Links are listed as nothing and never followed: the library changes
    // nothing through them.
    for (auto it = TreeIterator(root, error); !error && it != TreeIterator();
         it.increment(error)) {
      if (it.depth() == 0 && folder.empty() &&
          Utf8FromPath(it->path().filename()).rfind(".rvres-undo-", 0) == 0) {
        it.disable_recursion_pending();
        continue;
      }
      note(it->path());
    }
  }
  return listing;
}

// The listing is taken before the undo folder is made, and m_folders must be declared before
// m_before, which reads it.
Project::Undoable::Undoable(Project& project, std::vector<std::string> folders)
    : m_project(project),
      m_folders(std::move(folders)),
      m_before(project.List(m_folders)),
      m_exceptions(std::uncaught_exceptions()) {
  const std::string undo = project.Join(project.UndoFolder());
  std::error_code error;
  // An earlier process with the same id may have left its folder behind, and create_directory
  // returns false for one that exists.
  RemoveUndoFolder(PathFromUtf8(undo));
  if (!fs::create_directory(FileSystemPath(PathFromUtf8(undo)), error)) {
    throw CommandError(RES_E_CREATE_DIRECTORY, project.UndoFolder());
  }
  for (const auto& [path, inode] : m_before) {
    if (inode == 0) continue;
    // Copies lie flat under running numbers, "0", "1" and so on, so no subfolders are needed;
    // m_kept leads from the path to its copy.
    const std::string copy = undo + "/" + std::to_string(m_kept.size());
    // A file the process may not link (another user's) is copied instead.
    const fs::path existing = FileSystemPath(PathFromUtf8(project.Join(path)));
    const fs::path kept = FileSystemPath(PathFromUtf8(copy));
    if (!KeepByLink(existing, kept) && !fs::copy_file(existing, kept, error)) {
      // A constructor that throws gets no destructor call, so the folder is removed by hand.
      RemoveUndoFolder(PathFromUtf8(undo));
      throw CommandError(RES_E_OPEN_FILE,
                         path + " (no copy of it can be kept, to undo a failure)");
    }
    m_kept[path] = copy;
  }
}

Project::Undoable::~Undoable() {
  // More exceptions in flight than at construction means that this scope is being left by a throw.
  // Made during another unwinding, the count starts at 1: a normal exit compares 1 > 1 and keeps
  // the changes, a failure 2 > 1 and undoes them. A failure that is not thrown undoes nothing.
  if (std::uncaught_exceptions() > m_exceptions) {
    m_project.Undo(m_before, m_project.List(m_folders), m_kept);
  }
  // This comes after Undo, which moves the copies out of the folder.
  RemoveUndoFolder(PathFromUtf8(m_project.Join(m_project.UndoFolder())));
}

void Project::Undo(const Listing& before, const Listing& after,
                   const std::map<std::string, std::string>& kept) const {
  // Written by the calls below but not read: one entry that cannot be restored does not stop the
  // rest, and nothing may be thrown during the unwinding.
  std::error_code error;
  // Folders first, parents before children, so that the files fit back in.
  for (const auto& [path, inode] : before) {
    if (inode == 0 && after.count(path) == 0)
      fs::create_directories(FileSystemPath(PathFromUtf8(Join(path))), error);
  }
  for (const auto& [path, inode] : before) {
    if (inode == 0) continue;
    auto now = after.find(path);
    // The same inode means that the file was not replaced, so it stays.
    if (now != after.end() && now->second == inode) continue;
    // A catalogue is put back only over a version this command wrote: one
    // that a rival saved meanwhile (the race this command lost) stays.
    if (now != after.end() && m_read.count(path) != 0) {
      // If the file had inode 10, this command wrote 15 and 20 is there now, 20 is a rival's and
      // stays; if 15 is there, the copy goes back. A file that has vanished is put back without
      // this test.
      auto wrote = m_wrote.find(path);
      if (wrote == m_wrote.end() || wrote->second.count(now->second) == 0) continue;
    }
    // The rename replaces what stands at the path, and where the copy is a hard link it brings the
    // old inode back too.
    auto copy = kept.find(path);
    if (copy != kept.end())
      fs::rename(FileSystemPath(PathFromUtf8(copy->second)),
                 FileSystemPath(PathFromUtf8(Join(path))), error);
  }
  // Files this command made, then its folders, children before parents.
  for (auto it = after.rbegin(); it != after.rend(); ++it) {
    // Paths that existed before were dealt with above. Going backwards meets "a/b" before "a", so
    // a new folder has lost its new files when its turn comes.
    if (before.count(it->first) != 0) continue;
    // A folder only when empty.
    fs::remove(FileSystemPath(PathFromUtf8(Join(it->first))), error);
  }
}

}  // namespace rvres
