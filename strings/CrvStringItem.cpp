#include "rvResource/Archive.h"
#include "rvResource/Strings.h"

CrvStringItem::CrvStringItem(const std::u16string& text, int32_t fixed)
    : m_text(text), m_referenceCount(1), m_fixed(fixed) {}

void CrvStringItem::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    archive.WriteInt32(1);
    archive.WriteString(m_text);
    archive.WriteInt32(m_referenceCount);
    // One byte in the file: the low 8 bits of the flag.
    archive.WriteByte(static_cast<uint8_t>(m_fixed & 0xFF));
    return;
  }
  if (archive.ReadInt32() == 0) return;
  m_text = archive.ReadString();
  m_referenceCount = archive.ReadInt32();
  m_fixed = archive.ReadByte();
}
