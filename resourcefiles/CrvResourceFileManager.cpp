/*
 * Holds the named file records in one map and leaves the heavy work to shared helpers, passing
 * them lambdas that call back into the virtual lookups, folders and Serialize, so a derived
 * dictionary alters the outcome by overriding those. An import prepares its file first and inserts
 * the record second. Removals by record, by name or of everything end in RemoveKeys. Imports,
 * renames and saves also go through a Join helper that ties them to an open batch. Load, Save and
 * SaveWith share m_fileState and one Serialize for both directions.
 */
#include "resourcefiles/CrvResourceFileManager.h"

#include <memory>
#include <new>
#include <optional>

#include "catalogue/CatalogueFileState.h"
#include "catalogue/ProjectCommit.h"
#include "catalogue/RecordPool.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "resourcefiles/CrvResourceFileDictionary.h"
#include "rvResource/Application.h"
#include "rvResource/FileOperHelper.h"
#include "rvResource/ResultCodes.h"

using NrvCore::internal::JoinPath;
using NrvCore::internal::Trimmed;

CrvResourceFileManager::CrvResourceFileManager(
    NrvCore::internal::CatalogueContext& context)
    : m_context(context) {}

// Clear is not virtual, so it acts the same under a derived dictionary, whose own members are
// already destroyed at this point.
CrvResourceFileManager::~CrvResourceFileManager() { Clear(); }

int32_t CrvResourceFileManager::QueryInterface(const NrvCore::RvGuid& iid,
                                               void** object) {
  // The cast settles which base pointer the helper gets; a void pointer could not be adjusted to
  // another base afterwards.
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvResourceFileManager*>(this), iid, object);
}

// There is no reference count: the first call destroys the object, through the virtual destructor,
// together with the records it owns.
int32_t CrvResourceFileManager::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvResourceFileManager::GetApplication() {
  return m_context.Application();
}

// ---- Folders and file ----------------------------------------------------

std::u16string CrvResourceFileManager::CategoryFolder(const std::u16string& filesFolder,
                                                      int32_t type) {
  // Compares the whole value, unlike GetByType, which tests bits.
  switch (type) {
    case RES_FILE_AUDIO:
      return JoinPath(filesFolder, u"Audios");
    case RES_FILE_VIDEO:
      return JoinPath(filesFolder, u"Videos");
    case RES_FILE_DOCUMENT:
      return JoinPath(filesFolder, u"Documents");
    case RES_FILE_OTHER:
      return JoinPath(filesFolder, u"Other");
    default:
      // RES_FILE_ALL, and any value that is no single category.
      return filesFolder;
  }
}

// "Files" is appended directly, so the top folder's text must already end in a separator. Audio
// then gives Files with Audios below it.
std::u16string CrvResourceFileManager::GetFolder(int32_t type) {
  return CategoryFolder(
      m_context.TopFolder(NrvCore::internal::TopFolderKind::kResources) + u"Files", type);
}

// Has to name the same place as GetFolder, since ImportFile hands both to PrepareImport; an
// override of one needs a matching override of the other.
std::u16string CrvResourceFileManager::FolderPath(int32_t type) {
  return CategoryFolder(
      m_context.TopFolderPath(NrvCore::internal::TopFolderKind::kResources) + u"Files",
      type);
}

std::u16string CrvResourceFileManager::GetCatalogueFilePath() {
  return m_context.TopFolder(NrvCore::internal::TopFolderKind::kResources) + u"Files.rvp";
}

// Load reads this path while Save writes GetCatalogueFilePath, so the two must agree or a load
// would miss what was saved.
std::u16string CrvResourceFileManager::CatalogueFileToRead() {
  return m_context.TopFolderPath(NrvCore::internal::TopFolderKind::kResources) +
         u"Files.rvp";
}

// ---- Import --------------------------------------------------------------

int32_t CrvResourceFileManager::ImportFile(const std::u16string& name, int32_t type,
                                           const std::u16string& sourcePath,
                                           const std::u16string& fileName,
                                           NrvResource::IrvResourceFile** record) {
  // Tested before anything is copied, so this refusal leaves no file behind.
  if (record == nullptr) return RES_E_INVALID_ARG;
  const auto fitsCategory = [type](const std::u16string& file) {
    return CrvFileOperHelper::IsFileNameValid(type, file) != 0;
  };
  NrvCore::internal::PreparedImport prepared;
  // The folders are passed as calls, not values: GetFolder may make folders, and this way it runs
  // only if the preparation asks for it.
  const int32_t result = NrvCore::internal::PrepareImport(
      m_context.ProjectFolder(), name, sourcePath, fileName,
      [this](const std::u16string& candidate) {
        return FindByName(candidate) != nullptr;
      },
      fitsCategory, fitsCategory, [this, type] { return GetFolder(type); },
      [this, type] { return FolderPath(type); }, m_context.OpenBatch(), &prepared);
  // *record is still untouched here; past this line a failure has a copied file to undo.
  if (result != 0) return result;

  try {
    auto created =
        std::make_unique<CrvResourceFile>(this, type, prepared.name, prepared.fileName);
    *record = created.get();
    // Moving the unique_ptr leaves the object where it is, so the pointer already given to the
    // caller stays valid. The map owns the record; the caller only borrows it.
    m_records.Insert(prepared.name, std::move(created));
    NrvCore::internal::JoinImport(m_context, *this, m_records, prepared.name,
                                  prepared.target);
  } catch (const std::bad_alloc&) {
    // The copy would otherwise stay behind with no record naming it.
    *record = nullptr;
    // The exception may come before the insertion or from JoinImport after it, so the name may or
    // may not be in the map.
    m_records.Erase(prepared.name);
    CrvFileOperHelper::FileRemove(prepared.target);
    return RES_E_OUT_OF_MEMORY;
  }
  return 0;
}

// ---- Removal -------------------------------------------------------------

int32_t CrvResourceFileManager::RemoveFile(NrvResource::IrvResourceFile* record) {
  // Only the record's name is used: a record of another catalogue selects the entry of the same
  // name here.
  if (record == nullptr) return RES_E_INVALID_ARG;
  return RemoveByName(record->GetName());
}

int32_t CrvResourceFileManager::RemoveByName(const std::u16string& name) {
  const std::u16string key = Trimmed(name);
  // A name of blanks alone counts as an invalid argument, not as a missing resource.
  if (key.empty()) return RES_E_INVALID_ARG;
  if (FindByName(key) == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  return RemoveKeys({{key, /*withTranslations=*/true}});
}

int32_t CrvResourceFileManager::RemoveKeys(
    const std::vector<NrvCore::internal::RemovalKey>& keys) {
  return NrvCore::internal::RemoveAsOne<CrvResourceFile, CrvResourceFileManager,
                                        CrvResourceFileManager>(
      m_context, *this,
      [this](NrvResource::IrvLanguage* language) -> CrvResourceFileManager* {
        // The resource-file dictionaries of the context are this layer's own.
        return static_cast<CrvResourceFileDictionary*>(
            m_context.ResourceFileDictionaryToChange(language));
      },
      keys);
}

int32_t CrvResourceFileManager::RemoveRecord(const std::u16string& name) {
  const std::u16string key = Trimmed(name);
  // Looks in the map itself rather than through the virtual FindByName, and reports an empty key
  // as not existing, where RemoveByName calls it invalid.
  if (key.empty() || m_records.Find(key) == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  return RemoveKeys({{key, /*withTranslations=*/false}});
}

int32_t CrvResourceFileManager::RemoveAll() {
  // One commit for every record. Keys that trimming would change, and the
  // empty key (a file can hold them), cannot be reached by name: their
  // records go with their stored files, their translations stay.
  std::vector<NrvCore::internal::RemovalKey> keys;
  // The keys are copied out first, because removing records while walking the map would disturb
  // the walk and the views into it.
  m_records.ForEachInOrder([&keys](std::u16string_view view, const CrvResourceFile&) {
    std::u16string key(view);
    // "logo" equals its trimmed form and takes its translations along; " logo" does not and goes
    // alone. Must be computed before key is moved from.
    const bool reachable = !key.empty() && Trimmed(key) == key;
    keys.push_back({std::move(key), reachable});
  });
  const int32_t result = RemoveKeys(keys);
  // Callers get one code for both kinds of failed deletion; other results pass unchanged.
  return result == RES_E_DELETE_TRANSLATION ? RES_E_DELETE_FILE : result;
}

void CrvResourceFileManager::Clear() { m_records.Clear(); }

// ---- Rename --------------------------------------------------------------

int32_t CrvResourceFileManager::Rename(const std::u16string& oldName,
                                       const std::u16string& newName) {
  return NrvCore::internal::RenameAsOne<CrvResourceFile, CrvResourceFileManager,
                                        CrvResourceFileManager>(
      m_context, *this,
      [this](NrvResource::IrvLanguage* language) -> CrvResourceFileManager* {
        // The dictionary has two bases, so the cast goes through the concrete class to reach the
        // right address; a null pointer stays null.
        return static_cast<CrvResourceFileDictionary*>(
            m_context.ResourceFileDictionaryToChange(language));
      },
      oldName, newName);
}

int32_t CrvResourceFileManager::RenameRecord(const std::u16string& oldName,
                                             const std::u16string& newName) {
  // The qualification matters: the bare name would find this method itself.
  const int32_t result = NrvCore::internal::RenameRecord(
      m_records, oldName, newName,
      [this](const std::u16string& key) { return FindByName(key) != nullptr; });
  // Joined only once the record is re-keyed, with the names trimmed as the map holds them; the
  // helper above takes them raw.
  if (result == 0) {
    NrvCore::internal::JoinRename(m_context, *this, m_records, Trimmed(oldName),
                                  Trimmed(newName));
  }
  return result;
}

// ---- Lookups -------------------------------------------------------------

NrvResource::IrvResourceFile* CrvResourceFileManager::FindByFileName(
    const std::u16string& fileName) {
  return NrvCore::internal::FindByTrimmedFileName(m_records, fileName);
}

NrvResource::IrvResourceFile* CrvResourceFileManager::FindByName(
    const std::u16string& name) {
  // " logo " finds the record "logo"; the result is null when there is none.
  return NrvCore::internal::FindByTrimmedName(m_records, name);
}

int32_t CrvResourceFileManager::GetCount() { return m_records.Count(); }

NrvResource::IrvResourceFile* CrvResourceFileManager::GetAt(int32_t index) {
  return m_records.At(index);
}

int32_t CrvResourceFileManager::GetByType(
    int32_t mask, std::vector<NrvResource::IrvResourceFile*>& records) {
  // Appends without clearing, so entries already in the vector stay. A mask of 0 selects nothing.
  m_records.ForEachInOrder(
      [mask, &records](std::u16string_view, CrvResourceFile& record) {
        if ((record.GetType() & mask) != 0) records.push_back(&record);
      });
  return 0;
}

// ---- Catalogue file ------------------------------------------------------

int32_t CrvResourceFileManager::Load() {
  {
    // The records go, as they come below, under one hold of their pool.
    NrvCore::internal::RecordPool::Batch batch(
        NrvCore::internal::PoolOf<CrvResourceFile>());
    // Records go before the file is read, so pointers handed out earlier are dead even if the load
    // fails. The block ends this hold before Serialize takes its own.
    m_records.ClearForReload();
  }
  return NrvCore::internal::ReloadRecords(m_records, [this] {
    return NrvCore::internal::LoadCatalogue(
        m_context.ProjectFolder(), CatalogueFileToRead(), m_fileState,
        [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
  });
}

int32_t CrvResourceFileManager::Save() {
  // Here 0 means that the open batch has taken the save over, not that the file is written.
  if (NrvCore::internal::JoinSave(m_context, *this)) return 0;
  return NrvCore::internal::SaveCatalogue(
      m_context.ProjectFolder(), GetCatalogueFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvResourceFileManager::SaveWith(NrvCore::internal::ProjectCommit& commit) {
  // The path is fixed now, but the lambda keeps this and runs later, so the catalogue must live
  // until the commit has run.
  commit.Save(GetCatalogueFilePath(), m_fileState,
              [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvResourceFileManager::Serialize(NrvCore::CrvArchive& archive) {
  // Declared outside the if so that a hold taken for loading lasts through the whole record loop;
  // writing takes none.
  std::optional<NrvCore::internal::RecordPool::Batch> batch;
  if (archive.IsLoading()) batch.emplace(NrvCore::internal::PoolOf<CrvResourceFile>());
  NrvCore::internal::SerializeRecords<CrvResourceFile>(archive, m_records, [this] {
    // The audio type and empty texts are only starting values for a record about to be read from
    // the archive.
    return std::make_unique<CrvResourceFile>(this, RES_FILE_AUDIO, std::u16string(),
                                             std::u16string());
  });
}
