#include "language/CrvLanguage.h"

#include <utility>

#include "core/QueryInterface.h"

CrvLanguage::CrvLanguage(const std::u16string& name, int32_t id)
    : m_name(name), m_id(id) {}

CrvLanguage::~CrvLanguage() = default;

int32_t CrvLanguage::QueryInterface(const NrvCore::RvGuid& iid, void** object) {
  return NrvCore::internal::AnswerUnknownOnly(
      static_cast<NrvResource::IrvLanguage*>(this), iid, object);
}

int32_t CrvLanguage::Release() {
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
    archive.WriteInt32(1);
    archive.WriteString(m_name);
    archive.WriteInt32(m_id);
    return;
  }
  if (archive.ReadInt32() == 0) return;
  // An empty name read from the file replaces the old one: only SetName
  // ignores empty names.
  m_name = archive.ReadString();
  m_id = archive.ReadInt32();
}

void CrvLanguage::LoadAsOwnRecord(NrvCore::CrvArchive& archive) {
  if (archive.ReadInt32() == 0) return;
  std::u16string name = archive.ReadString();
  if (archive.ReadInt32() == m_id) m_name = std::move(name);
}
