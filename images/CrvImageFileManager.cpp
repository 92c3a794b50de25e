/*
 * Keeps named image records in memory, matched one to one with picture files in a folder, and
 * moves them to and from a catalogue file. Adding and importing put the picture on disk first and
 * then insert its record, undoing both when memory runs out. Removals and renames pass through
 * shared helpers that also reach the language dictionaries. Folder, path, lookup and serialization
 * calls are virtual, so a derived dictionary reuses the same code on its own files. Load and save
 * share one file state, which ties each save to what was last read.
 */
#include "images/CrvImageFileManager.h"

#include <memory>
#include <new>
#include <optional>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordPool.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "images/CrvImageFileDictionary.h"
#include "rvResource/Application.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/host/Image.h"

using NrvCore::internal::JoinPath;
using NrvCore::internal::TopFolderKind;
using NrvCore::internal::Trimmed;

CrvImageFileManager::CrvImageFileManager(NrvCore::internal::CatalogueContext& context)
    : m_context(context) {}

CrvImageFileManager::~CrvImageFileManager() { Clear(); }

int32_t CrvImageFileManager::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvImageFileManager*>(this), iid, object);
}

// The virtual destructor lets this delete take a derived object down whole. Neither the manager
// nor a record borrowed from it may be used afterwards.
int32_t CrvImageFileManager::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvImageFileManager::GetApplication() {
  return m_context.Application();
}

// ---- Adding images ------------------------------------------------------

int32_t CrvImageFileManager::AddImage(const std::u16string& name,
                                      const std::u16string& fileName,
                                      NrvGDI::Style::CrvImage* image,
                                      NrvResource::IrvImageFile** record) {
  // All checks come before the first write, and their order decides which code a call with several
  // faults gets. *record is set on success only.
  if (record == nullptr) return RES_E_INVALID_ARG;
  // The trimmed form is what gets checked, searched and stored: "  Pump " is kept under "Pump".
  const std::u16string key = Trimmed(name);
  if (CrvFileOperHelper::IsResNameValid(key) == 0) return RES_E_RESOURCE_NAME;
  if (FindByName(key) != nullptr) return RES_E_RESOURCE_NAME_REPEAT;
  const std::u16string file = Trimmed(fileName);
  if (CrvFileOperHelper::IsImageFileNameValid(file) == 0) return RES_E_FILE_NAME_INVALID;
  if (image == nullptr) return RES_E_INVALID_IMAGE;
  // GetFolder may create the folder, so it is asked only once the arguments have passed.
  const std::u16string target = JoinPath(GetFolder(), file);
  // Nothing is written into a folder that a link leads out of the project.
  if (!NrvCore::internal::StaysInProject(m_context.ProjectFolder(), target,
                                         /*followLast=*/false)) {
    return RES_E_IMAGE_SAVE;
  }
  // Never written over: the file may belong to another record.
  if (NrvCore::internal::HasEntry(target)) return RES_E_FILE_NAME_REPEAT;

  // From here on the target is ours: whatever is left there after a failure
  // is a partial picture and goes.
  auto discardTarget = [&target]() {
    // A failed save may have left no file at all, hence the test before deleting. The lambda must
    // not run before the checks above have shown that the target did not exist.
    if (NrvCore::internal::HasEntry(target)) CrvFileOperHelper::FileRemove(target);
  };
  if (image->SaveAs(target.c_str()) == 0) {
    discardTarget();
    return RES_E_IMAGE_SAVE;
  }
  CrvImageFile* added = nullptr;
  // Both the insertion and the joining can run out of memory. Covering them together keeps the
  // folder and the records in step: either picture and record both stay, or both go.
  try {
    auto created = std::make_unique<CrvImageFile>(this, key, file);
    // The raw pointer is taken now because the next line moves ownership into the record map.
    added = created.get();
    m_records.Insert(key, std::move(created));
    NrvCore::internal::JoinImport(m_context, *this, m_records, key, target);
  } catch (const std::bad_alloc&) {
    // Also reached when the insertion itself failed. The name was found free above, so this cannot
    // drop an older record.
    m_records.Erase(key);
    discardTarget();
    return RES_E_OUT_OF_MEMORY;
  }
  *record = added;
  return 0;
}

int32_t CrvImageFileManager::ImportImage(const std::u16string& name,
                                         const std::u16string& sourcePath,
                                         const std::u16string& fileName,
                                         NrvResource::IrvImageFile** record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  NrvCore::internal::PreparedImport prepared;
  // The folder functions go in as callables, so building the arguments creates no folder. The name
  // test uses the virtual lookup, so a derived class can widen or narrow what counts as taken.
  const int32_t result = NrvCore::internal::PrepareImport(
      m_context.ProjectFolder(), name, sourcePath, fileName,
      [this](const std::u16string& candidate) {
        return FindByName(candidate) != nullptr;
      },
      [](const std::u16string& file) {
        return CrvFileOperHelper::IsImageFileNameValid(file) != 0;
      },
      // A numbered candidate keeps the extension just checked: any passes.
      [](const std::u16string& candidate) {
        return CrvFileOperHelper::IsFileNameValid(RES_FILE_ALL, candidate) != 0;
      },
      [this] { return GetFolder(); }, [this] { return FolderPath(); },
      m_context.OpenBatch(), &prepared);
  if (result != 0) return result;

  CrvImageFile* added = nullptr;
  try {
    // Uses the prepared names, not the caller's: the file name may have become a numbered
    // candidate during preparation.
    auto created = std::make_unique<CrvImageFile>(this, prepared.name, prepared.fileName);
    added = created.get();
    m_records.Insert(prepared.name, std::move(created));
    NrvCore::internal::JoinImport(m_context, *this, m_records, prepared.name,
                                  prepared.target);
  } catch (const std::bad_alloc&) {
    m_records.Erase(prepared.name);
    CrvFileOperHelper::FileRemove(prepared.target);
    return RES_E_OUT_OF_MEMORY;
  }
  *record = added;
  return 0;
}

// ---- Removing and renaming ----------------------------------------------

int32_t CrvImageFileManager::RemoveImage(NrvResource::IrvImageFile* record) {
  if (record == nullptr) return RES_E_INVALID_ARG;
  // Only the name is taken from the record. After a successful call the caller's pointer must not
  // be used again.
  return RemoveByName(record->GetName());
}

int32_t CrvImageFileManager::RemoveByName(const std::u16string& name) {
  if (name.empty()) return RES_E_INVALID_ARG;
  const std::u16string key = Trimmed(name);
  if (FindByName(key) == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  return RemoveKeys({{key, /*withTranslations=*/true}});
}

int32_t CrvImageFileManager::RemoveKeys(
    const std::vector<NrvCore::internal::RemovalKey>& keys) {
  return NrvCore::internal::RemoveAsOne<CrvImageFile, CrvImageFileManager,
                                        CrvImageFileManager>(
      m_context, *this,
      [this](NrvResource::IrvLanguage* language) -> CrvImageFileManager* {
        // The image dictionaries of the context are this layer's own.
        return static_cast<CrvImageFileDictionary*>(
            m_context.ImageFileDictionaryToChange(language));
      },
      keys);
}

int32_t CrvImageFileManager::RemoveRecord(const std::u16string& name) {
  const std::u16string key = Trimmed(name);
  // Looks in this container's own records, not through the virtual lookup. A name of blanks only
  // trims to the empty key and is refused, even if a loaded file holds a record under that key.
  if (key.empty() || m_records.Find(key) == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  return RemoveKeys({{key, /*withTranslations=*/false}});
}

int32_t CrvImageFileManager::RemoveAll() {
  // One commit for every record. Keys that trimming would change, and the
  // empty key (a file can hold them), cannot be reached by name: their
  // records go with their stored files, their translations stay.
  std::vector<NrvCore::internal::RemovalKey> keys;
  // The keys are copied out first, since removing records during the walk would change the map
  // being walked and end the views into it.
  m_records.ForEachInOrder([&keys](std::u16string_view view, const CrvImageFile&) {
    std::u16string key(view);
    // For example, "Logo" equals its trimmed form and takes its translations along, while " Logo"
    // does not and goes alone. This must be computed before the key is moved on the next line.
    const bool reachable = !key.empty() && Trimmed(key) == key;
    keys.push_back({std::move(key), reachable});
  });
  const int32_t result = RemoveKeys(keys);
  // Callers of RemoveAll see one code for a file that could not be deleted, whether it was a
  // picture here or a translation.
  return result == RES_E_DELETE_TRANSLATION ? RES_E_DELETE_FILE : result;
}

int32_t CrvImageFileManager::Rename(const std::u16string& oldName,
                                    const std::u16string& newName) {
  return NrvCore::internal::RenameAsOne<CrvImageFile, CrvImageFileManager,
                                        CrvImageFileManager>(
      m_context, *this,
      [this](NrvResource::IrvLanguage* language) -> CrvImageFileManager* {
        // The cast goes down to the concrete dictionary, and the return then converts up to its
        // manager base. The dictionary interface and the manager are separate bases, so one
        // static_cast between them would not do. Null stays null.
        return static_cast<CrvImageFileDictionary*>(
            m_context.ImageFileDictionaryToChange(language));
      },
      oldName, newName);
}

int32_t CrvImageFileManager::RenameRecord(const std::u16string& oldName,
                                          const std::u16string& newName) {
  const int32_t result = NrvCore::internal::RenameRecord(
      m_records, oldName, newName,
      [this](const std::u16string& key) { return FindByName(key) != nullptr; });
  if (result == 0) {
    // Joined only after the re-keying succeeded, and with trimmed names, because those are the
    // keys: renaming " Pump" to "Valve " passes "Pump" and "Valve".
    NrvCore::internal::JoinRename(m_context, *this, m_records, Trimmed(oldName),
                                  Trimmed(newName));
  }
  return result;
}

void CrvImageFileManager::Clear() { m_records.Clear(); }

// ---- Lookups -----------------------------------------------------------

NrvResource::IrvImageFile* CrvImageFileManager::FindByFileName(
    const std::u16string& fileName) {
  return NrvCore::internal::FindByTrimmedFileName(m_records, fileName);
}

NrvResource::IrvImageFile* CrvImageFileManager::FindByName(const std::u16string& name) {
  return NrvCore::internal::FindByTrimmedName(m_records, name);
}

int32_t CrvImageFileManager::GetCount() { return m_records.Count(); }

NrvResource::IrvImageFile* CrvImageFileManager::GetAt(int32_t index) {
  return m_records.At(index);
}

int32_t CrvImageFileManager::GetAll(std::vector<NrvResource::IrvImageFile*>& records) {
  m_records.AppendAll(records);
  return 0;
}

// ---- Folder and catalogue file -----------------------------------------

std::u16string CrvImageFileManager::GetFolder() {
  // No separator is added here, so the top folder's path must already end with one.
  return m_context.TopFolder(TopFolderKind::kResources) + u"Images";
}

std::u16string CrvImageFileManager::FolderPath() {
  return m_context.TopFolderPath(TopFolderKind::kResources) + u"Images";
}

std::u16string CrvImageFileManager::GetCatalogueFilePath() {
  return m_context.TopFolder(TopFolderKind::kResources) + u"Images.rvp";
}

std::u16string CrvImageFileManager::CatalogueFileToRead() {
  return m_context.TopFolderPath(TopFolderKind::kResources) + u"Images.rvp";
}

int32_t CrvImageFileManager::Load() {
  {
    // The records go, as they come below, under one hold of their pool.
    NrvCore::internal::RecordPool::Batch batch(NrvCore::internal::PoolOf<CrvImageFile>());
    // The inner block ends the hold on the pool before the reload starts, where Serialize takes
    // its own.
    m_records.ClearForReload();
  }
  return NrvCore::internal::ReloadRecords(m_records, [this] {
    // The path and the body both come from virtual calls, so a dictionary loads its own file
    // through this same code. The file state filled here is the one Save later passes on.
    return NrvCore::internal::LoadCatalogue(
        m_context.ProjectFolder(), CatalogueFileToRead(), m_fileState,
        [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
  });
}

int32_t CrvImageFileManager::Save() {
  // When the save is joined, nothing is written here and 0 only means it was accepted.
  if (NrvCore::internal::JoinSave(m_context, *this)) return 0;
  return NrvCore::internal::SaveCatalogue(
      m_context.ProjectFolder(), GetCatalogueFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvImageFileManager::SaveWith(NrvCore::internal::ProjectCommit& commit) {
  // The path is fixed now, but the lambda runs with the commit. This object must live until then,
  // and record changes made in between are written too.
  commit.Save(GetCatalogueFilePath(), m_fileState,
              [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvImageFileManager::Serialize(NrvCore::CrvArchive& archive) {
  std::optional<NrvCore::internal::RecordPool::Batch> batch;
  // Only loading creates records, so writing takes no hold. The optional keeps the hold open until
  // the function returns, across every record read.
  if (archive.IsLoading()) batch.emplace(NrvCore::internal::PoolOf<CrvImageFile>());
  NrvCore::internal::SerializeRecords<CrvImageFile>(archive, m_records, [this]() {
    // Each record starts blank with this manager as its owner, for the archive to fill in.
    return std::make_unique<CrvImageFile>(this, std::u16string(), std::u16string());
  });
}
