/*
 * Keeps one language's id and name in memory and moves them through an archive in two ways:
 * Serialize overwrites both with what it reads, while LoadAsOwnRecord takes over just the name,
 * and that for a matching id.
 */
#include "language/CrvLanguage.h"

#include <utility>

#include "catalogue/RecordLayouts.h"
#include "core/QueryInterface.h"

CrvLanguage::CrvLanguage(const std::u16string& name, int32_t id)
    : m_name(name), m_id(id) {}

CrvLanguage::~CrvLanguage() = default;

int32_t CrvLanguage::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvLanguage*>(this), iid, object);
}

int32_t CrvLanguage::Release() {
  // Requires a record made with new; no member may be touched after this.
  delete this;
  return 0;
}

std::u16string CrvLanguage::GetName() { return m_name; }

void CrvLanguage::SetName(const std::u16string& name) {
  if (!name.empty()) m_name = name;
}

int32_t CrvLanguage::GetId() { return m_id; }

void CrvLanguage::SetId(int32_t id) { m_id = id; }

void CrvLanguage::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteLanguageRecord(archive, m_name, m_id);
    return;
  }
  // An empty name read from the file replaces the old one: only SetName
  // ignores empty names.
  NrvCore::internal::ReadLanguageRecord(archive, m_name, m_id);
}

void CrvLanguage::LoadAsOwnRecord(NrvCore::CrvArchive& archive) {
  // Locals keep the members untouched until the read has succeeded and the ids agree: a record of
  // id 7 that reads a stored id 9 keeps its name.
  std::u16string name;
  int32_t id = 0;
  if (NrvCore::internal::ReadLanguageRecord(archive, name, id) && id == m_id) {
    m_name = std::move(name);
  }
}
