/*
 * Renames and loads a genius image record while keeping m_name, the dictionary's index key, equal
 * to the base class's name.
 */
#include "images/CrvGusImageFile.h"

#include <utility>

#include "images/CrvGusImageResDictionary.h"

CrvGusImageFile::CrvGusImageFile(CrvGusImageResDictionary* dictionary,
                                 const std::u16string& name,
                                 const std::u16string& fileName)
    : CrvImageFile(dictionary, name, fileName), m_dictionary(dictionary), m_name(name) {}

int32_t CrvGusImageFile::SetName(const std::u16string& name) {
  if (const int32_t refused = CrvImageFile::SetName(name)) return refused;
  // Renamed still needs the old m_name to drop its index slot, so m_name is changed there, not
  // here.
  m_dictionary->Renamed(*this, CrvImageFile::GetName());
  return 0;
}

void CrvGusImageFile::Serialize(NrvCore::CrvArchive& archive) {
  CrvImageFile::Serialize(archive);
  if (!archive.IsStoring()) m_name = CrvImageFile::GetName();
}
