// The machinery every record catalogue shares: the image catalogue and its
// language and resource-file counterparts keep named records in a map,
// number away taken names and file names, remove a record with its stored
// file, empty themselves, carry a change into every project language, and
// read and write the same record-list body, and change several of them as
// one commit.
//
// Records (CrvImageFile, CrvResourceFile) provide GetName, GetFileName,
// StoredFilePath, ProjectFolder and Serialize; their RecordMap owns them.
#ifndef RVRESOURCE_CATALOGUE_RECORD_CATALOGUE_H_
#define RVRESOURCE_CATALOGUE_RECORD_CATALOGUE_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/BatchCommit.h"
#include "catalogue/CatalogueContext.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/EmptyRecord.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordLayouts.h"
#include "catalogue/RecordMap.h"
#include "catalogue/UndoList.h"
#include "core/ProjectConfinement.h"
#include "fileops/NameRules.h"
#include "rvResource/Application.h"
#include "rvResource/Archive.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/Language.h"
#include "rvResource/ResultCodes.h"

namespace NrvCore {
namespace internal {

// A copy of text passed through CrvFileOperHelper::Trim.
std::u16string Trimmed(const std::u16string& text);

// True when a directory entry of exactly that path is there (a link counts,
// wherever it points). Stored names may hold "*" or "?", so the tests of
// stored files never use the pattern search of CrvFileOperHelper::FileDirCheck.
bool HasEntry(const std::u16string& path);

// The first of base1, base2, ... that is free; nullopt when a candidate is
// no valid resource name (the length limit ends the search that way).
std::optional<std::u16string> MakeUniqueName(
    const std::u16string& base,
    const std::function<bool(const std::u16string&)>& isTaken);

// The first of stem1.ext, stem2.ext, ... (split at the last ".") that names
// no entry of folder; nullopt when a candidate fails isValid. Only the disk
// is consulted.
std::optional<std::u16string> MakeUniqueFileName(
    const std::u16string& folder, const std::u16string& fileName,
    const std::function<bool(const std::u16string&)>& isValid);

// Calls visit for every project language of the context, in list order,
// until visit returns false. Returns false when it stopped early.
bool ForEachProjectLanguage(CatalogueContext& context,
                            const std::function<bool(NrvResource::IrvLanguage*)>& visit);

// What an import has settled once its checks passed and its copy is made.
struct PreparedImport {
  std::u16string name;      // the trimmed, possibly numbered resource name
  std::u16string fileName;  // the trimmed, possibly numbered stored file name
  std::u16string target;    // folder + separator + fileName, now holding the copy
};

// The checks and the copy of an import into a catalogue, in their fixed
// order: the trimmed name must be valid (RES_E_RESOURCE_NAME) and is
// numbered when taken (RES_E_RESOURCE_NAME_REPEAT when no number is free);
// the trimmed source must be found (RES_E_SOURCE_FILE_INVALID); the trimmed
// file name must pass isFileNameValid and keep the source's extension
// (RES_E_FILE_NAME_INVALID); a file name already taken in the folder (by
// exactly that name: it may hold "*" or "?") is numbered
// with candidates that pass isCandidateValid (RES_E_FILE_NAME_REPEAT); the
// copy never overwrites, nor goes into a folder that a link leads out of the
// project (RES_E_FILE_COPY). Returns 0 and fills prepared. folder makes
// the folders the copy goes into when missing and gives its path;
// folderPath gives the same path and makes nothing. Inside a batch (batch
// not null) the copy goes into the folder the batch holds; while it holds
// one in place, folder is not asked and the source is found by the copy.
int32_t PrepareImport(const std::u16string& projectFolder, const std::u16string& name,
                      const std::u16string& sourcePath, const std::u16string& fileName,
                      const std::function<bool(const std::u16string&)>& isNameTaken,
                      const std::function<bool(const std::u16string&)>& isFileNameValid,
                      const std::function<bool(const std::u16string&)>& isCandidateValid,
                      const std::function<std::u16string()>& folder,
                      const std::function<std::u16string()>& folderPath,
                      BatchCommit* batch, PreparedImport* prepared);

// The checks of a rename, in their order, changing nothing: RES_E_INVALID_ARG
// when either trimmed name is invalid, RES_E_RESOURCE_NOT_EXIST for an
// unknown old name, RES_E_RESOURCE_NAME_REPEAT when the new name is taken
// (the old one too). isNameTaken is the container's own name lookup.
template <class Record>
int32_t CheckRename(const RecordMap<Record>& records, const std::u16string& oldKey,
                    const std::u16string& newKey,
                    const std::function<bool(const std::u16string&)>& isNameTaken) {
  if (CrvFileOperHelper::IsResNameValid(oldKey) == 0 ||
      CrvFileOperHelper::IsResNameValid(newKey) == 0) {
    return RES_E_INVALID_ARG;
  }
  if (records.Find(oldKey) == nullptr || !isNameTaken(oldKey)) {
    return RES_E_RESOURCE_NOT_EXIST;
  }
  if (isNameTaken(newKey)) return RES_E_RESOURCE_NAME_REPEAT;
  return 0;
}

// Gives the record under the trimmed old name the trimmed new name, in the
// record and as its key, in memory only; no cascade. The codes of
// CheckRename.
template <class Record>
int32_t RenameRecord(RecordMap<Record>& records, const std::u16string& oldName,
                     const std::u16string& newName,
                     const std::function<bool(const std::u16string&)>& isNameTaken) {
  const std::u16string oldKey = Trimmed(oldName);
  const std::u16string newKey = Trimmed(newName);
  if (const int32_t checked = CheckRename(records, oldKey, newKey, isNameTaken)) {
    return checked;
  }
  records.Find(oldKey)->SetName(newKey);
  records.Rekey(oldKey, newKey);
  return 0;
}

// The record under the trimmed name, or null (also for an empty name).
template <class Record>
Record* FindByTrimmedName(const RecordMap<Record>& records, const std::u16string& name) {
  const std::u16string_view key = NrvCore::internal::TrimmedView(name);
  return key.empty() ? nullptr : records.Find(key);
}

// A name trimmed and hashed once, for lookups of it in several record maps
// (a language's dictionary, then the catalogue). Views the name.
struct TrimmedLookup {
  std::u16string_view key;
  uint32_t hash;
};
inline TrimmedLookup TrimmedLookupOf(const std::u16string& name) {
  const std::u16string_view key = NrvCore::internal::TrimmedView(name);
  return TrimmedLookup{key, SortedKeyTable::KeyHash(key)};
}

// FindByTrimmedName of a name trimmed and hashed already.
template <class Record>
Record* FindByTrimmedName(const RecordMap<Record>& records, const TrimmedLookup& name) {
  return name.key.empty() ? nullptr : records.Find(name.key, name.hash);
}

// The first record in name order with the trimmed file name, or null.
template <class Record>
Record* FindByTrimmedFileName(const RecordMap<Record>& records,
                              const std::u16string& fileName) {
  const std::u16string file = Trimmed(fileName);
  return file.empty() ? nullptr : records.FindByFileName(file);
}

// Deletes a record's stored file when it is there. RES_E_DELETE_FILE when
// it cannot be deleted, or lies in a folder that a link leads out of the
// project. A missing file is no failure; nor is a stored name that names no
// file inside the folder (a crafted catalogue can hold one), which is never
// handed to a file operation. A stored file that is a link is removed
// itself; what it points at stays.
template <class Record>
int32_t DeleteStoredFile(Record& record) {
  if (!NrvCore::internal::NamesEntryInFolder(record.GetFileName())) return 0;
  const std::u16string path = record.StoredFilePath();
  if (!StaysInProject(record.ProjectFolder(), path, /*followLast=*/false)) {
    return RES_E_DELETE_FILE;
  }
  if (HasEntry(path) && CrvFileOperHelper::FileRemove(path) == 0) {
    return RES_E_DELETE_FILE;
  }
  return 0;
}

// ---- Changes of several catalogues as one commit -------------------------
//
// A removal or rename that reaches more than one catalogue, or deletes or
// moves stored files, runs in this order: every file it will delete or move
// is checked (nothing changes when one cannot be); the records change in
// memory, each change logged in an UndoList; every catalogue changed joins
// one ProjectCommit; the commit runs. When it refuses or raises, the log puts
// the records back, so that a failed operation has changed nothing. Inside
// a batch the commit and the log go to the batch instead, which commits
// (or undoes) them with the rest of its operations.

// True when a commit can delete, or move within its folder, the stored file
// at path (when newPath is given, to newPath): ProjectCommit::Check, no
// folder in the file's place, a file there to move, and the folder writable
// by the process.
bool CanChangeStoredFile(const std::u16string& projectFolder, const std::u16string& path,
                         const std::u16string* newPath);

// Adds the deletion of record's stored file to commit, once it is known to
// be possible. RES_E_DELETE_FILE when it is not, or the file lies in a
// folder that a link leads out of the project. A missing file needs no
// deletion; nor does a stored name that names no file inside the folder (a
// crafted catalogue can hold one), which is never handed to a file
// operation.
template <class Record>
int32_t AddStoredFileDeletion(ProjectCommit& commit, Record& record) {
  if (!NrvCore::internal::NamesEntryInFolder(record.GetFileName())) return 0;
  return commit.DeleteIfRemovable(record.StoredFilePath());
}

// Takes the record under key out of records; the undo puts the same object
// back, so that pointers a host holds stay good.
template <class Record>
void TakeRecord(UndoList& undo, RecordMap<Record>& records, const std::u16string& key) {
  auto held = std::make_shared<std::unique_ptr<Record>>();
  undo.Add([&records, key, held] {
    if (*held) records.Insert(key, std::move(*held));
  });
  *held = records.Take(key);
}

// Moves the record under oldKey to newKey, its name too. REQUIRES: oldKey
// present, newKey free.
template <class Record>
void RekeyRecord(UndoList& undo, RecordMap<Record>& records, const std::u16string& oldKey,
                 const std::u16string& newKey) {
  Record* record = records.Find(oldKey);
  undo.Add([&records, record, oldKey, newKey] {
    record->SetName(oldKey);
    if (records.Find(newKey) == record) records.Rekey(newKey, oldKey);
  });
  record->SetName(newKey);
  records.Rekey(oldKey, newKey);
}

// ---- Joining a batch -------------------------------------------------------
//
// An operation that outside a batch changes memory only (an import, a rename
// in a language dictionary, a Save) joins an open batch: the catalogue is
// saved when the batch commits, and the change is undone when the batch is
// dropped or fails. Outside a batch these do nothing.

// The save of catalogue, at the batch's commit. True when a batch took it
// (the caller then writes nothing now).
template <class Catalogue>
bool JoinSave(CatalogueContext& context, Catalogue& catalogue) {
  BatchCommit* batch = context.OpenBatch();
  if (batch == nullptr) return false;
  batch->JoinSave([&catalogue](ProjectCommit& commit) { catalogue.SaveWith(commit); },
                  &catalogue);
  return true;
}

// After an import put the record under key and its stored file at target:
// dropping the batch takes both away again.
template <class Record, class Catalogue>
void JoinImport(CatalogueContext& context, Catalogue& catalogue,
                RecordMap<Record>& records, const std::u16string& key,
                const std::u16string& target) {
  BatchCommit* batch = context.OpenBatch();
  if (batch == nullptr) return;
  batch->JoinChange(
      [&records, key, target] {
        records.Erase(key);
        if (HasEntry(target)) CrvFileOperHelper::FileRemove(target);
      },
      [&catalogue](ProjectCommit& commit) { catalogue.SaveWith(commit); }, &catalogue);
}

// After the record under oldKey was renamed to newKey in memory: dropping
// the batch renames it back.
template <class Record, class Catalogue>
void JoinRename(CatalogueContext& context, Catalogue& catalogue,
                RecordMap<Record>& records, const std::u16string& oldKey,
                const std::u16string& newKey) {
  BatchCommit* batch = context.OpenBatch();
  if (batch == nullptr) return;
  Record* record = records.Find(newKey);
  batch->JoinChange(
      [&records, record, oldKey, newKey] {
        record->SetName(oldKey);
        if (records.Find(newKey) == record) records.Rekey(newKey, oldKey);
      },
      [&catalogue](ProjectCommit& commit) { catalogue.SaveWith(commit); }, &catalogue);
}

// The move of a record's stored file from oldPath to newPath (its folder
// joined with newName) by RenameFile, once the new name is checked. Nothing
// is looked at or moved in a folder that a link leads out of the project
// (RES_E_FILE_RENAME); a taken new name is RES_E_FILE_NAME_REPEAT; a stored
// name that leaves its folder, or a stored file that is a link out of the
// project, is never moved (RES_E_FILE_RENAME). The file then moves in one
// commit with what saveHolder adds (the save of the container holding the
// record), the record's stored name (storedName) set to newName by
// setStoredName meanwhile and back again when the commit fails.
int32_t MoveStoredFile(const std::u16string& projectFolder,
                       const std::u16string& storedName,
                       const std::function<void(const std::u16string&)>& setStoredName,
                       const std::u16string& oldPath, const std::u16string& newPath,
                       const std::u16string& newName,
                       const std::function<void(ProjectCommit&)>& saveHolder);

// The dictionary of one language, as the application opens it (null when it
// has none).
template <class Dictionary>
using DictionaryOf = std::function<Dictionary*(NrvResource::IrvLanguage*)>;

// A record to remove: its key, and whether the translations under that name
// go with it (a key that no name reaches, empty or untrimmed, has none).
struct RemovalKey {
  std::u16string key;
  bool withTranslations;
};

// Removes the records under keys from catalogue with their stored files,
// and with them the translations under those names from the dictionary of
// every project language, as one commit: the catalogue and each dictionary
// that lost a translation are saved, then the files are deleted. Checked
// first: RES_E_DELETE_TRANSLATION when a translation's file cannot be
// deleted, RES_E_DELETE_FILE when a record's own cannot; then the codes of
// ProjectCommit::Commit. On any failure nothing has changed. A key that the
// catalogue does not hold is passed over. Catalogue and Dictionary provide
// Records() and SaveWith(ProjectCommit&).
template <class Record, class Catalogue, class Dictionary>
int32_t RemoveAsOne(CatalogueContext& context, Catalogue& catalogue,
                    const DictionaryOf<Dictionary>& dictionaryOf,
                    const std::vector<RemovalKey>& keys) {
  ProjectCommit commit(context.ProjectFolder());
  std::vector<std::pair<Dictionary*, const std::u16string*>> translations;
  std::vector<Dictionary*> changed;
  bool cascades = false;
  for (const RemovalKey& removal : keys) cascades = cascades || removal.withTranslations;
  if (cascades) {
    const bool checked =
        ForEachProjectLanguage(context, [&](NrvResource::IrvLanguage* language) {
          Dictionary* dictionary = dictionaryOf(language);
          if (dictionary == nullptr) return true;
          bool holdsOne = false;
          for (const RemovalKey& removal : keys) {
            if (!removal.withTranslations) continue;
            Record* translation = dictionary->Records().Find(removal.key);
            if (translation == nullptr) continue;
            if (AddStoredFileDeletion(commit, *translation) != 0) return false;
            translations.emplace_back(dictionary, &removal.key);
            holdsOne = true;
          }
          if (holdsOne) changed.push_back(dictionary);
          return true;
        });
    if (!checked) return RES_E_DELETE_TRANSLATION;
  }
  bool removesOne = false;
  for (const RemovalKey& removal : keys) {
    Record* record = catalogue.Records().Find(removal.key);
    if (record == nullptr) continue;
    if (AddStoredFileDeletion(commit, *record) != 0) return RES_E_DELETE_FILE;
    removesOne = true;
  }
  if (!removesOne && changed.empty()) return 0;
  if (const int32_t checked = commit.Check()) return checked;

  UndoList undo;
  for (const auto& [dictionary, key] : translations) {
    TakeRecord(undo, dictionary->Records(), *key);
  }
  for (const RemovalKey& removal : keys)
    TakeRecord(undo, catalogue.Records(), removal.key);
  for (Dictionary* dictionary : changed) dictionary->SaveWith(commit);
  if (removesOne) catalogue.SaveWith(commit);
  return CommitOrJoin(context.OpenBatch(), commit, undo);
}

// Renames the record under oldKey to newKey in catalogue and the
// translation under oldKey in the dictionary of every project language, as
// one commit. It saves the catalogue, every dictionary that renamed, and
// every dictionary with no translation of the name (unchanged, but saved as
// the rename cascade always has: each language's file then exists and was
// written from the same memory); one that holds both names keeps its
// translation under oldKey and is not saved. The codes of CheckRename (on
// the catalogue), then those of ProjectCommit::Commit; on any failure
// nothing has changed.
template <class Record, class Catalogue, class Dictionary>
int32_t RenameAsOne(CatalogueContext& context, Catalogue& catalogue,
                    const DictionaryOf<Dictionary>& dictionaryOf,
                    const std::u16string& oldName, const std::u16string& newName) {
  const std::u16string oldKey = Trimmed(oldName);
  const std::u16string newKey = Trimmed(newName);
  if (const int32_t checked = CheckRename(
          catalogue.Records(), oldKey, newKey, [&catalogue](const std::u16string& key) {
            return FindByTrimmedName(catalogue.Records(), key) != nullptr;
          })) {
    return checked;
  }
  std::vector<Dictionary*> saved;
  ForEachProjectLanguage(context, [&](NrvResource::IrvLanguage* language) {
    Dictionary* dictionary = dictionaryOf(language);
    if (dictionary == nullptr) return true;
    // Only a dictionary that holds both names refuses the rename.
    if (dictionary->Records().Find(oldKey) == nullptr ||
        dictionary->Records().Find(newKey) == nullptr) {
      saved.push_back(dictionary);
    }
    return true;
  });
  ProjectCommit commit(context.ProjectFolder());
  UndoList undo;
  RekeyRecord(undo, catalogue.Records(), oldKey, newKey);
  catalogue.SaveWith(commit);
  for (Dictionary* dictionary : saved) {
    // Two languages may share a dictionary: it is renamed once.
    if (dictionary->Records().Find(oldKey) != nullptr &&
        dictionary->Records().Find(newKey) == nullptr) {
      RekeyRecord(undo, dictionary->Records(), oldKey, newKey);
    }
    dictionary->SaveWith(commit);
  }
  return CommitOrJoin(context.OpenBatch(), commit, undo);
}

// A catalogue's Load: empties records, keeping the memory of their lookup
// index, and runs load, which reads the file into them. What a load that
// fails has read stays, as it did; a load that read nothing gives all the
// memory back.
template <class Record, class Load>
int32_t ReloadRecords(RecordMap<Record>& records, Load load) {
  records.ClearForReload();
  int32_t result = 0;
  try {
    result = load();
  } catch (...) {
    if (records.Empty()) records.Clear();
    throw;
  }
  if (result != 0) records.Clear();
  return result;
}

// The record-list body of every catalogue file: int32 marker 1, int32
// count, then each record in name order. Loading stops after a marker of 0
// and keys each record by its name as read; the first record of a name wins.
// An empty record reads as a record with the empty name: once that name is
// taken, further empty records are dropped without a map lookup, and their
// untouched object reads the next record.
template <class Record>
void SerializeRecords(CrvArchive& archive, RecordMap<Record>& records,
                      const std::function<std::unique_ptr<Record>()>& makeRecord) {
  if (archive.IsStoring()) {
    WriteListHeader(archive, records.Count());
    records.ForEachInOrder(
        [&archive](std::u16string_view, Record& record) { record.Serialize(archive); });
    return;
  }
  int32_t count = 0;
  if (!ReadListHeader(archive, count)) return;
  // Every record reads at least its marker, so a count beyond the data ends
  // at the end of the data; nothing beyond what the data can hold is
  // allocated ahead: the lookup index, readied for the records to come.
  if (count > 0) {
    const uint64_t fit = archive.GetRemaining() / sizeof(int32_t);
    records.ExpectRecords(records.Count() + static_cast<size_t>(std::min<uint64_t>(
                                                fit, static_cast<uint32_t>(count))));
  }
  bool emptyNameTaken = false;
  // Records read their texts into one buffer and the map copies each from
  // there; it outlives the record object below.
  LoadScratch scratch;
  // A dropped record's object reads the next record.
  std::unique_ptr<Record> record;
  try {
    for (int32_t i = 0; i < count; ++i) {
      if (!record) record = makeRecord();
      if (LoadRecordIsEmpty(archive, *record) && emptyNameTaken) continue;
      if constexpr (SharesText<Record>::value) {
        // The name is read where the record holds it; the map copies it first.
        const std::u16string_view key = record->Text().Name();
        emptyNameTaken = emptyNameTaken || key.empty();
        records.Insert(key, std::move(record));
      } else {
        std::u16string key = record->GetName();
        emptyNameTaken = emptyNameTaken || key.empty();
        records.Insert(std::move(key), std::move(record));
      }
      record.reset();  // given to the map: the next record needs a new object
    }
  } catch (...) {
    // What was read is ready for lookups, as after a complete load.
    records.FinishLoad();
    throw;
  }
  records.FinishLoad();
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_RECORD_CATALOGUE_H_
