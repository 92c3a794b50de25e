#include "catalogue/ProjectCommit.h"

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "catalogue/CatalogueDevices.h"
#include "catalogue/RecordLayouts.h"
#include "core/ProjectConfinement.h"
#include "platform/Env.h"
#include "platform/Platform.h"
#include "platform/RemovalRights.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/TextConversion.h"

namespace NrvCore {
namespace internal {

namespace {

using NrvPlatform::AtomicReplaceFile;

constexpr int32_t kRecordMarker = 1;
// Long enough for a live commit to finish its renames, short enough for a
// load that finds one to go on without it.
constexpr unsigned kLiveCommitWaitMilliseconds = 200;

const char16_t kCommitInfix[] = u".rvcommit-";

bool IsUnder(const std::u16string& folder, const std::u16string& path) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

std::u16string FolderOf(const std::u16string& path) {
  const std::u16string::size_type separator =
      path.find_last_of(NrvPlatform::kPathSeparators);
  return separator == std::u16string::npos ? u"." : path.substr(0, separator);
}

std::u16string NameOf(const std::u16string& path) {
  const std::u16string::size_type separator =
      path.find_last_of(NrvPlatform::kPathSeparators);
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// A deletion that names a folder ends with the separator.
bool IsFolderName(const std::u16string& path) {
  return !path.empty() && path.back() == NrvPlatform::kPathSeparator;
}

std::u16string WithoutSeparator(const std::u16string& path) {
  return IsFolderName(path) ? path.substr(0, path.size() - 1) : path;
}

// What an intent file names, as full paths.
struct Intent {
  std::vector<std::pair<std::u16string, std::u16string>> installs;  // temporary, target
  std::vector<std::pair<std::u16string, std::u16string>> renames;   // old, new
  std::vector<std::u16string> deletions;
};

std::vector<uint8_t> Encode(const std::u16string& folder, const Intent& intent) {
  CrvMemoryDevice device;
  CrvArchive archive(device, CrvArchive::Mode::kStore);
  WriteCommitIntent(archive, intent.installs, intent.renames, intent.deletions,
                    folder.size());
  archive.Close();
  return device.GetBytes();
}

// Takes an intent in as it is read, refusing one that is not whole or names
// a path that climbs out.
class IntentReader {
 public:
  IntentReader(const std::u16string& folder, const CrvArchive& archive, Intent* intent)
      : m_folder(folder), m_archive(archive), m_intent(intent) {}

  bool Marker(int32_t marker) const { return marker == kRecordMarker; }
  // Every entry takes at least a byte: a larger count is damage.
  bool Count(CommitList, int32_t count) const {
    return count >= 0 && static_cast<uint64_t>(count) <= m_archive.GetRemaining();
  }
  std::pair<std::u16string*, std::u16string*> Begin(CommitList) {
    return {&m_first, &m_second};
  }
  bool End(CommitList list) {
    std::u16string first;
    if (!Join(m_first, &first)) return false;
    if (!HoldsPairs(list)) {
      m_intent->deletions.push_back(std::move(first));
      return true;
    }
    std::u16string second;
    if (!Join(m_second, &second)) return false;
    auto& pairs = list == CommitList::kInstalls ? m_intent->installs : m_intent->renames;
    pairs.emplace_back(std::move(first), std::move(second));
    return true;
  }

 private:
  bool Join(const std::u16string& relative, std::u16string* path) const {
    // A path from a root (or, on Windows, with a drive) is never a project's.
    if (!NrvPlatform::IsRelativePath(relative)) return false;
    *path = m_folder + relative;
    return StaysInProject(m_folder, WithoutSeparator(*path), /*followLast=*/false);
  }

  const std::u16string& m_folder;
  const CrvArchive& m_archive;
  Intent* m_intent;
  std::u16string m_first;
  std::u16string m_second;
};

// False for a record that is not whole or names a path that climbs out.
bool Decode(const std::u16string& folder, const std::vector<uint8_t>& bytes,
            Intent* intent) {
  try {
    CrvMemoryDevice device(bytes, "commit record");
    CrvArchive archive(device, CrvArchive::Mode::kLoad);
    IntentReader reader(folder, archive, intent);
    return ReadCommitIntent(archive, reader) && archive.GetRemaining() == 0;
  } catch (...) {
    return false;
  }
}

// Removes a folder named with a trailing separator when it is empty; one
// that holds anything, is gone or lies behind a link out of the project
// stays, which is no failure.
int RemoveEmptiedFolder(const std::u16string& folder, const std::u16string& path) {
  const std::u16string named = WithoutSeparator(path);
  if (!NrvPlatform::PathExists(named) ||
      !StaysInProject(folder, named, /*followLast=*/false)) {
    return 0;
  }
  const int error = NrvPlatform::CurrentEnv().RemoveFolder(named);
  return error == ENOTEMPTY || error == EEXIST || error == ENOENT || error == ENOTDIR
             ? 0
             : error;
}

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// The folders of a commit's stored files, each opened and confined to the
// project once: the files in them are then looked at and removed by name
// relative to the open folder, which no link swapped in later can redirect.
class OpenedFolders {
 public:
  explicit OpenedFolders(const std::u16string& projectFolder)
      : m_projectFolder(projectFolder) {}

  // The open folder that holds path, with the name of its entry; null with
  // the errno value when it cannot be opened (ENOENT or ENOTDIR: missing,
  // EXDEV: it leads out of the project).
  NrvPlatform::ConfinedFolder* Find(const std::u16string& path, std::u16string* name,
                                    int* error) {
    const std::u16string::size_type separator =
        path.find_last_of(NrvPlatform::kPathSeparators);
    if (separator == std::u16string::npos) {
      *error = EINVAL;
      return nullptr;
    }
    *name = path.substr(separator + 1);
    // The project folder itself keeps its separator, as it was given.
    const std::u16string folder = path.substr(
        0, separator + 1 == m_projectFolder.size() ? separator + 1 : separator);
    auto found = m_folders.find(folder);
    if (found == m_folders.end()) {
      Opened opened;
      opened.error = OpenFolderInProject(m_projectFolder, folder, &opened.folder);
      found = m_folders.emplace(folder, std::move(opened)).first;
    }
    *error = found->second.error;
    return found->second.folder.get();
  }

  // Lets go of every folder (Windows keeps an open folder from being
  // removed).
  void Close() { m_folders.clear(); }

 private:
  struct Opened {
    std::unique_ptr<NrvPlatform::ConfinedFolder> folder;
    int error = 0;
  };
  const std::u16string& m_projectFolder;
  std::map<std::u16string, Opened> m_folders;
};

// What a deletion finds of the stored file at path: 0 when it can delete it
// or there is none (*present tells), otherwise the errno value of what
// refuses. With refuseFolder a folder in the file's place refuses too.
int CheckDeletion(OpenedFolders& folders, const std::u16string& path, bool refuseFolder,
                  bool* present) {
  *present = false;
  std::u16string name;
  int error = 0;
  NrvPlatform::ConfinedFolder* folder = folders.Find(path, &name, &error);
  if (folder == nullptr) return IsMissing(error) ? 0 : error;
  NrvPlatform::FileInfo entry;
  error = folder->EntryStatus(name, &entry);
  if (IsMissing(error)) return 0;
  if (error != 0) return error;
  *present = true;
  if (refuseFolder && entry.isDirectory) return EISDIR;
  // The write bit is cleared only on a file, never through a link.
  const bool clearBit =
      !entry.isLink && (entry.permissions & NrvPlatform::internal::kOwnerWriteBit) == 0;
  return folder->CheckRemovable(entry, clearBit);
}

// Removes a stored file as the file operations do: a read-only one is made
// writable first, never through a link (the link itself goes). Only what is
// in a folder inside the project is removed. 0 when done or when there is
// nothing to remove.
int RemoveStored(const std::u16string& folder, const std::u16string& path,
                 OpenedFolders& folders) {
  if (IsFolderName(path)) {
    folders.Close();
    return RemoveEmptiedFolder(folder, path);
  }
  std::u16string name;
  int error = 0;
  NrvPlatform::ConfinedFolder* opened = folders.Find(path, &name, &error);
  if (opened == nullptr) return IsMissing(error) ? 0 : EPERM;
  NrvPlatform::FileInfo entry;
  error = opened->EntryStatus(name, &entry);
  if (IsMissing(error)) return 0;
  if (error != 0) return error;
  if (!entry.isLink && (entry.permissions & NrvPlatform::internal::kOwnerWriteBit) == 0) {
    opened->MakeEntryWritable(name);
  }
  error = opened->RemoveEntry(name);
  return IsMissing(error) ? 0 : error;
}

// The steps after the intent is durable, in their order; each is skipped
// where it is done already, so that a completion can run them again. False
// when one failed.
bool CarryOut(const std::u16string& folder, const Intent& intent,
              const std::vector<AtomicReplaceFile*>& files) {
  bool whole = true;
  std::set<std::u16string> folders;
  // The new names first: at no moment does no name hold a moved file.
  for (const auto& [oldPath, newPath] : intent.renames) {
    if (NrvPlatform::PathExists(oldPath) && !NrvPlatform::PathExists(newPath)) {
      if (NrvPlatform::LinkFile(oldPath, newPath) != 0) whole = false;
    }
    folders.insert(FolderOf(newPath));
  }
  for (size_t i = 0; i < intent.installs.size(); ++i) {
    const auto& [temporary, target] = intent.installs[i];
    if (i < files.size()) {
      if (files[i]->Install(/*syncFolder=*/false).outcome !=
          AtomicReplaceFile::Outcome::kDone) {
        whole = false;
      }
    } else if (NrvPlatform::PathExists(temporary)) {
      // Only a commit's own temporary of that very target is put in place.
#if defined(__GNUC__) && !defined(__clang__)
      // g++ 12 at -O3 sees an impossible length in the inlined insert of the
      // leading dot and warns that the copy may overlap; it cannot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
      const std::u16string head = u"." + NameOf(target) + kCommitInfix;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
      if (NameOf(temporary).compare(0, head.size(), head) != 0 ||
          FolderOf(temporary) != FolderOf(target) ||
          NrvPlatform::InstallFile(temporary, target) != 0) {
        whole = false;
      }
    }
    folders.insert(FolderOf(target));
  }
  for (const std::u16string& path : folders) {
    if (NrvPlatform::SyncFolder(path) != 0) whole = false;
  }
  // Old names go only where the new name holds the same file.
  for (const auto& [oldPath, newPath] : intent.renames) {
    if (NrvPlatform::PathExists(oldPath) && NrvPlatform::SameFile(oldPath, newPath)) {
      if (NrvPlatform::UnlinkFile(oldPath) != 0) whole = false;
    }
  }
  OpenedFolders opened(folder);
  for (const std::u16string& path : intent.deletions) {
    if (RemoveStored(folder, path, opened) != 0) whole = false;
  }
  return whole;
}

}  // namespace

struct ProjectCommit::Pending {
  struct Catalogue {
    std::u16string path;
    CatalogueFileState* state;
    CrvCatalogueFile::Serializer serialize;
  };
  std::vector<Catalogue> catalogues;
  std::vector<std::pair<std::u16string, std::u16string>> renames;
  std::vector<std::u16string> deletions;
  // The folders the checks looked into, kept open for the checks that
  // follow; the commit itself opens its own.
  OpenedFolders checked;
  // How many deletions from the front DeleteIfRemovable has checked itself
  // while every one was added that way, which Check need not ask again.
  size_t checkedDeletions = 0;

  explicit Pending(const std::u16string& projectFolder) : checked(projectFolder) {}
};

ProjectCommit::ProjectCommit(std::u16string projectFolder)
    : m_projectFolder(std::move(projectFolder)),
      m_pending(std::make_unique<Pending>(m_projectFolder)) {}

// Nothing is written before Commit, and Commit cleans up after itself.
ProjectCommit::~ProjectCommit() = default;

void ProjectCommit::Save(const std::u16string& path, CatalogueFileState& state,
                         CrvCatalogueFile::Serializer serialize) {
  for (Pending::Catalogue& catalogue : m_pending->catalogues) {
    if (catalogue.path == path) {
      catalogue.state = &state;
      catalogue.serialize = std::move(serialize);
      return;
    }
  }
  m_pending->catalogues.push_back({path, &state, std::move(serialize)});
}

void ProjectCommit::Delete(const std::u16string& path) {
  m_pending->deletions.push_back(path);
}

void ProjectCommit::Rename(const std::u16string& oldPath, const std::u16string& newPath) {
  m_pending->renames.emplace_back(oldPath, newPath);
}

void ProjectCommit::RemoveFolderIfEmpty(const std::u16string& path) {
  m_pending->deletions.push_back(WithoutSeparator(path) + NrvPlatform::kPathSeparator);
}

void ProjectCommit::Absorb(ProjectCommit& other) {
  for (Pending::Catalogue& catalogue : other.m_pending->catalogues) {
    Save(catalogue.path, *catalogue.state, std::move(catalogue.serialize));
  }
  auto& renames = m_pending->renames;
  for (auto& rename : other.m_pending->renames) renames.push_back(std::move(rename));
  auto& deletions = m_pending->deletions;
  for (std::u16string& path : other.m_pending->deletions) {
    deletions.push_back(std::move(path));
  }
  other.m_pending = std::make_unique<Pending>(other.m_projectFolder);
}

bool ProjectCommit::Empty() const {
  return m_pending->catalogues.empty() && m_pending->renames.empty() &&
         m_pending->deletions.empty();
}

int32_t ProjectCommit::DeleteIfRemovable(const std::u16string& path) {
  bool present = false;
  if (CheckDeletion(m_pending->checked, path, /*refuseFolder=*/true, &present) != 0) {
    return RES_E_DELETE_FILE;
  }
  if (!present) return 0;
  const bool checkedSoFar = m_pending->checkedDeletions == m_pending->deletions.size();
  Delete(path);
  if (checkedSoFar) m_pending->checkedDeletions = m_pending->deletions.size();
  return 0;
}

int32_t ProjectCommit::Check() const {
  const std::u16string& folder = m_projectFolder;
  const std::vector<std::u16string>& deletions = m_pending->deletions;
  for (size_t i = m_pending->checkedDeletions; i < deletions.size(); ++i) {
    const std::u16string& path = deletions[i];
    if (IsFolderName(path)) continue;
    bool present = false;
    if (CheckDeletion(m_pending->checked, path, /*refuseFolder=*/false, &present) != 0) {
      return RES_E_DELETE_FILE;
    }
  }
  for (const auto& [oldPath, newPath] : m_pending->renames) {
    if (!StaysInProject(folder, oldPath, /*followLast=*/false) ||
        !StaysInProject(folder, newPath, /*followLast=*/false) ||
        !NrvPlatform::PathExists(oldPath) ||
        NrvPlatform::CheckRemovable(oldPath, /*clearReadOnly=*/false) != 0 ||
        NrvPlatform::CheckCreatable(newPath) != 0) {
      return RES_E_FILE_RENAME;
    }
  }
  return 0;
}

int32_t ProjectCommit::Commit() {
  const std::u16string& folder = m_projectFolder;
  if (folder.empty()) return RES_E_INVALID_ARG;
  for (const Pending::Catalogue& catalogue : m_pending->catalogues) {
    if (!IsUnder(folder, catalogue.path)) return RES_E_INVALID_ARG;
  }
  for (const auto& [oldPath, newPath] : m_pending->renames) {
    if (!IsUnder(folder, oldPath) || !IsUnder(folder, newPath)) return RES_E_INVALID_ARG;
  }
  for (const std::u16string& path : m_pending->deletions) {
    if (!IsUnder(folder, path)) return RES_E_INVALID_ARG;
  }
  // The checks' folders go: the commit opens its own, as the disk is now.
  m_pending->checked.Close();
  CompleteUnfinishedCommit(folder);
  const std::u16string recordPath = folder + kCommitFileName;

  // Every new version is written durably beside its target, each target
  // locked and checked as a single save checks it. Until the intent is
  // recorded, returning or raising destroys the files, which removes every
  // temporary and leaves the project as it was.
  std::vector<std::unique_ptr<AtomicReplaceFile>> files;
  Intent intent;
  const bool alone = m_pending->catalogues.size() == 1 && m_pending->renames.empty() &&
                     m_pending->deletions.empty();
  for (const Pending::Catalogue& catalogue : m_pending->catalogues) {
    CatalogueFileState& state = *catalogue.state;
    if (state.IsRefused() ||
        !StaysInProject(folder, catalogue.path, /*followLast=*/true)) {
      return RES_E_OPEN_FILE;
    }
    std::unique_ptr<AtomicReplaceFile> file =
        AtomicReplaceFile::Begin(catalogue.path, recordPath);
    if (!file || !TargetAsExpected(state, catalogue.path, *file)) return RES_E_OPEN_FILE;
    const std::string name = Utf16ToUtf8(catalogue.path);
    const AtomicReplaceFile::Result created = file->CreateTemporary();
    if (created.outcome != AtomicReplaceFile::Outcome::kDone) {
      return ReportSaveStep(created, name, 0);
    }
    CrvReplaceFileDevice device(*file, name);
    {
      CrvArchive archive(device, CrvArchive::Mode::kStore);
      RunSerializer(catalogue.serialize, archive, name);
      archive.Close();
    }
    device.Finish();
    const std::u16string keepReplacedAs =
        state.IsDamaged() ? std::u16string(NrvPlatform::kDamagedSuffix)
                          : std::u16string();
    if (alone) {
      // One file and nothing else: its own replacing rename is the whole
      // commit, which needs no intent to be completed by anyone. It still
      // waits its turn: an intent there now is a live commit's.
      if (NrvPlatform::PathExists(recordPath)) return RES_E_OPEN_FILE;
      const AtomicReplaceFile::Result committed = file->Commit(keepReplacedAs);
      if (committed.outcome != AtomicReplaceFile::Outcome::kDone) {
        return ReportSaveStep(committed, name, device.Size());
      }
      state.Set(CatalogueFileState::Status::kInSync, VersionOf(file->Written()),
                catalogue.path);
      return 0;
    }
    const AtomicReplaceFile::Result prepared = file->Prepare(keepReplacedAs);
    if (prepared.outcome != AtomicReplaceFile::Outcome::kDone) {
      return ReportSaveStep(prepared, name, device.Size());
    }
    intent.installs.emplace_back(file->TemporaryPath(), catalogue.path);
    files.push_back(std::move(file));
  }
  intent.renames = m_pending->renames;
  intent.deletions = m_pending->deletions;

  std::unique_ptr<NrvPlatform::CommitRecord> record;
  const AtomicReplaceFile::Result recorded =
      NrvPlatform::CommitRecord::Create(recordPath, Encode(folder, intent), &record);
  if (recorded.outcome != AtomicReplaceFile::Outcome::kDone) {
    return ReportSaveStep(recorded, Utf16ToUtf8(recordPath), 0);
  }

  // From here on the commit completes: what fails now is left, with the
  // intent file, for the next application to complete.
  std::vector<AtomicReplaceFile*> prepared;
  for (const std::unique_ptr<AtomicReplaceFile>& file : files) {
    file->KeepTemporary();
    prepared.push_back(file.get());
  }
  const bool whole = CarryOut(folder, intent, prepared);
  for (size_t i = 0; i < files.size(); ++i) {
    const Pending::Catalogue& catalogue = m_pending->catalogues[i];
    catalogue.state->Set(CatalogueFileState::Status::kInSync,
                         VersionOf(files[i]->Written()), catalogue.path);
  }
  if (whole) record->Remove();
  return 0;
}

bool CompleteUnfinishedCommit(const std::u16string& projectFolder) {
  if (projectFolder.empty()) return false;
  try {
    std::vector<uint8_t> bytes;
    bool found = false;
    std::unique_ptr<NrvPlatform::CommitRecord> record = NrvPlatform::CommitRecord::Claim(
        projectFolder + kCommitFileName, kLiveCommitWaitMilliseconds, &bytes, &found);
    if (!record) return false;
    Intent intent;
    // A record that is not whole was never acted on: the commit that wrote
    // it stopped before its rename, which only a whole record gets.
    if (Decode(projectFolder, bytes, &intent)) CarryOut(projectFolder, intent, {});
    // Removed whatever failed: a step that fails for good must not keep
    // every later commit of the project out.
    record->Remove();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace internal
}  // namespace NrvCore
