#include "strings/CrvStringDictionary.h"

#include "core/Paths.h"
#include "core/QueryInterface.h"
#include "rvResource/ResourceApplication.h"
#include "rvResource/ResultCodes.h"
#include "strings/StringKey.h"

using NrvResource::internal::StringKeyView;

CrvStringDictionary::CrvStringDictionary(NrvResource::IrvResourceApplication* application,
                                         NrvResource::IrvLanguage* language)
    : m_application(application), m_language(std::u16string(), 0) {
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
  return m_application;
}

NrvResource::IrvLanguage* CrvStringDictionary::GetLanguage() { return &m_language; }

CrvResourceApplication* CrvStringDictionary::Application() {
  return static_cast<CrvResourceApplication*>(m_application);
}

std::u16string CrvStringDictionary::GetFilePath() {
  return NrvCore::internal::JoinPath(
      Application()->GetLanguageFolder() +
          NrvCore::internal::DecimalText(m_language.GetId()),
      u"StringDictionary.rvp");
}

NrvResource::CrvStringTranslateItem* CrvStringDictionary::Find(
    std::u16string_view key) const {
  return m_index.Find(key, m_items);
}

bool CrvStringDictionary::Insert(std::unique_ptr<Item> item) {
  const std::u16string_view key = item->GetSource();
  Item* added = item.get();
  // Sources that arrive in order, as the file holds them, go in without a
  // search.
  const size_t before = m_items.size();
  m_items.try_emplace(m_items.end(), key, std::move(item));
  if (m_items.size() == before) return false;
  m_index.Add(key, added);
  return true;
}

int32_t CrvStringDictionary::SetTranslation(const std::u16string& source,
                                            const std::u16string& translation,
                                            Item** item) {
  if (item == nullptr) return RES_E_INVALID_ARG;
  const std::u16string_view key = StringKeyView(source);
  // The trimmed translation serves only the emptiness test.
  if (key.empty() || StringKeyView(translation).empty()) return RES_E_INVALID_ARG;

  NrvResource::IrvStringManager* table = m_application->GetStringManager();
  if (table == nullptr || table->FindString(std::u16string(key)) == nullptr) {
    return RES_E_RESOURCE_NOT_EXIST;
  }
  // Kept as given, blanks included; only a U+0000 ends it, as it would on
  // the way through the file.
  const std::u16string text = NrvResource::internal::UpToFirstNull(translation);
  if (Item* found = Find(key)) {
    found->SetTranslationText(text);
    *item = found;
    return 0;
  }
  auto created = std::make_unique<Item>(std::u16string(key), text);
  *item = created.get();
  Insert(std::move(created));
  return 0;
}

NrvResource::CrvStringTranslateItem* CrvStringDictionary::FindItem(
    const std::u16string& source) {
  return Find(StringKeyView(source));
}

int32_t CrvStringDictionary::RemoveItem(const std::u16string& source) {
  auto found = m_items.find(StringKeyView(source));
  if (found == m_items.end()) return RES_E_RESOURCE_NOT_EXIST;
  m_index.Remove(found->first);
  m_items.erase(found);
  return 0;
}

int32_t CrvStringDictionary::Translate(const std::u16string& source,
                                       std::u16string& translation) {
  const std::u16string_view key = StringKeyView(source);
  if (key.empty()) return RES_E_INVALID_ARG;
  const Item* found = Find(key);
  if (found == nullptr) return RES_E_RESOURCE_NOT_EXIST;
  translation = found->GetTranslation();
  return 0;
}

int32_t CrvStringDictionary::GetItems(std::vector<Item*>& items) {
  for (const auto& [key, entry] : m_items) items.push_back(entry.get());
  return 0;
}

int32_t CrvStringDictionary::Clear() {
  m_index.Reset();
  m_items.clear();
  return 0;
}

int32_t CrvStringDictionary::Load() {
  Clear();
  return NrvCore::CrvCatalogueFile::Load(
      GetFilePath(), [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

int32_t CrvStringDictionary::Save() {
  return NrvCore::CrvCatalogueFile::Save(
      GetFilePath(), [this](NrvCore::CrvArchive& archive) { Serialize(archive); });
}

void CrvStringDictionary::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    m_language.Serialize(archive);
    archive.WriteInt32(1);
    archive.WriteInt32(static_cast<int32_t>(m_items.size()));
    for (const auto& [key, entry] : m_items) entry->Serialize(archive);
    return;
  }
  m_language.Serialize(archive);
  if (archive.ReadInt32() == 0) return;
  const int32_t count = archive.ReadInt32();
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<Item>(std::u16string(), std::u16string());
    entry->Serialize(archive);
    // The first item of a source wins. Items whose text has left the string
    // table stay: loading does not consult the table.
    Insert(std::move(entry));
  }
}
