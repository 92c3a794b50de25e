#include "strings/CrvStringDictionary.h"

#include <algorithm>
#include <optional>

#include "catalogue/BatchCommit.h"
#include "catalogue/CatalogueFileState.h"
#include "catalogue/RecordLayouts.h"
#include "core/ArchiveWindow.h"
#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "rvResource/Application.h"
#include "rvResource/ResultCodes.h"
#include "strings/CrvStringManager.h"
#include "strings/StringKey.h"

using NrvCore::internal::TopFolderKind;
using NrvResource::internal::StringKeyView;

CrvStringDictionary::CrvStringDictionary(NrvCore::internal::CatalogueContext& context,
                                         NrvResource::IrvLanguage* language)
    : m_context(context), m_language(std::u16string(), 0) {
  m_language.SetId(language->GetId());
  m_language.SetName(language->GetName());
}

CrvStringDictionary::~CrvStringDictionary() = default;

int32_t CrvStringDictionary::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvStringDictionary*>(this), iid, object);
}

int32_t CrvStringDictionary::Release() {
  delete this;
  return 0;
}

NrvResource::IrvResourceApplication* CrvStringDictionary::GetApplication() {
  return m_context.Application();
}

NrvResource::IrvLanguage* CrvStringDictionary::GetLanguage() { return &m_language; }

std::u16string CrvStringDictionary::GetFilePath() {
  return NrvCore::internal::JoinPath(
      m_context.TopFolder(TopFolderKind::kLanguage) +
          NrvCore::internal::DecimalText(m_language.GetId()),
      u"StringDictionary.rvp");
}

std::u16string CrvStringDictionary::FileToRead() {
  return NrvCore::internal::JoinPath(
      m_context.TopFolderPath(TopFolderKind::kLanguage) +
          NrvCore::internal::DecimalText(m_language.GetId()),
      u"StringDictionary.rvp");
}

int32_t CrvStringDictionary::SetTranslation(const std::u16string& source,
                                            const std::u16string& translation,
                                            Item** item) {
  if (item == nullptr) return RES_E_INVALID_ARG;
  const std::u16string_view key = StringKeyView(source);
  // The trimmed translation serves only the emptiness test.
  if (key.empty() || StringKeyView(translation).empty()) return RES_E_INVALID_ARG;

  // The string table of the context is this layer's own.
  auto* table =
      static_cast<CrvStringManager*>(m_context.Application()->GetStringManager());
  if (table == nullptr || !table->HoldsText(key)) return RES_E_RESOURCE_NOT_EXIST;
  // Kept as given, blanks included; only a U+0000 ends it, as it would on
  // the way through the file.
  const std::u16string text = NrvResource::internal::UpToFirstNull(translation);
  Table::Ref ref = m_table.Find(key);
  if (NrvCore::internal::BatchCommit* batch = m_context.OpenBatch()) {
    JoinBatch(*batch, key);
  }
  if (ref == Table::kNone) {
    ref = m_table.Append(key, text);
  } else {
    m_table.SetTranslation(ref, text);
  }
  *item = m_table.Materialise(ref);
  return 0;
}

NrvResource::CrvStringTranslateItem* CrvStringDictionary::FindItem(
    const std::u16string& source) {
  const Table::Ref ref = m_table.Find(StringKeyView(source));
  return ref == Table::kNone ? nullptr : m_table.Materialise(ref);
}

int32_t CrvStringDictionary::RemoveItem(const std::u16string& source) {
  const Table::Ref ref = m_table.Find(StringKeyView(source));
  if (ref == Table::kNone) return RES_E_RESOURCE_NOT_EXIST;
  m_table.Remove(ref);
  return 0;
}

int32_t CrvStringDictionary::Translate(const std::u16string& source,
                                       std::u16string& translation) {
  std::u16string_view found;
  if (!LookUp(source, found)) {
    return StringKeyView(source).empty() ? RES_E_INVALID_ARG : RES_E_RESOURCE_NOT_EXIST;
  }
  translation.assign(found);
  return 0;
}

int32_t CrvStringDictionary::GetItems(std::vector<Item*>& items) {
  m_table.ForEachInOrder(
      [&](Table::Ref ref) { items.push_back(m_table.Materialise(ref)); });
  return 0;
}

int32_t CrvStringDictionary::Clear() {
  m_table.Clear();
  return 0;
}

int32_t CrvStringDictionary::Load() {
  // The memory of the entries is kept for the load: a reload of a big
  // dictionary writes into pages that are already there.
  m_table.ClearForReload();
  int32_t result = 0;
  try {
    result = NrvCore::internal::LoadCatalogue(
        m_context.ProjectFolder(), FileToRead(), m_fileState,
        [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
  } catch (...) {
    // Failed before any entry came: nothing read needs the memory.
    if (m_table.Size() == 0) m_table.Clear();
    throw;
  }
  if (result != 0) m_table.Clear();
  return result;
}

int32_t CrvStringDictionary::SaveNow() {
  return NrvCore::internal::SaveCatalogue(
      m_context.ProjectFolder(), GetFilePath(), m_fileState,
      [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvStringDictionary::SaveWith(NrvCore::internal::ProjectCommit& commit) {
  commit.Save(GetFilePath(), m_fileState,
              [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvStringDictionary::JoinBatch(NrvCore::internal::BatchCommit& batch,
                                    std::u16string_view key) {
  std::u16string source(key);
  std::optional<std::u16string> before;
  if (const Table::Ref ref = m_table.Find(key); ref != Table::kNone) {
    before.emplace(m_table.Translation(ref));
  }
  batch.JoinChange(
      [this, source, before] {
        if (!before) {
          RemoveItem(source);
        } else if (const Table::Ref ref = m_table.Find(source); ref != Table::kNone) {
          m_table.SetTranslation(ref, *before);
        }
      },
      [this](NrvCore::internal::ProjectCommit& commit) { SaveWith(commit); });
}

int32_t CrvStringDictionary::Save() {
  if (NrvCore::internal::BatchCommit* batch = m_context.OpenBatch()) {
    batch->JoinSave(
        [this](NrvCore::internal::ProjectCommit& commit) { SaveWith(commit); });
    return 0;
  }
  return SaveNow();
}

void CrvStringDictionary::Restore(const std::u16string& source,
                                  const std::u16string& translation) {
  m_table.Append(source, translation);
}

void CrvStringDictionary::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsLoading()) {
    LoadBody(archive);
    return;
  }
  m_language.Serialize(archive);
  NrvCore::internal::WriteListHeader(archive, static_cast<int32_t>(m_table.Size()));
  m_table.ForEachInOrder([&](Table::Ref ref) {
    NrvCore::internal::WriteTranslationRecord(archive, m_table.Source(ref),
                                              m_table.Translation(ref));
  });
}

void CrvStringDictionary::LoadBody(NrvCore::CrvArchive& archive) {
  m_language.LoadAsOwnRecord(archive);
  int32_t count = 0;
  if (!NrvCore::internal::ReadListHeader(archive, count)) {
    m_table.FinishLoad();  // gives back what the reload kept
    return;
  }
  m_table.BeginLoad(archive.GetRemaining(), count);
  std::u16string source;
  std::u16string translation;
  // Set once an entry of the empty source is in: FinishLoad would drop every
  // later one, so later empty records are not appended at all.
  bool emptySourceTaken = false;
  NrvCore::internal::ArchiveWindow window(archive);
  NrvCore::internal::TwoTexts texts;
  try {
    for (int32_t i = 0; i < count; ++i) {
      // Records of two short UTF-16 texts, nearly all of a real file, go
      // from the file's bytes into the table; the archive reads the rest.
      if (NrvCore::internal::TakeTwoTextRecord(window, texts)) {
        emptySourceTaken = emptySourceTaken || texts.firstCount == 0;
        m_table.AppendLoadedUnits(texts.first, texts.firstCount, texts.second,
                                  texts.secondCount, archive.GetRemaining());
        continue;
      }
      // A marker of 0 stands for an item with empty texts.
      if (!NrvCore::internal::ReadTranslationRecord(archive, source, translation)) {
        if (emptySourceTaken) continue;
        source.clear();
        translation.clear();
      }
      emptySourceTaken = emptySourceTaken || source.empty();
      // Items whose text has left the string table stay: loading does not
      // consult the table.
      m_table.AppendLoaded(source, translation, archive.GetRemaining());
    }
  } catch (...) {
    // What was read stays, as consistent as a complete load.
    m_table.FinishLoad();
    throw;
  }
  // The first item of a source wins.
  m_table.FinishLoad();
}
