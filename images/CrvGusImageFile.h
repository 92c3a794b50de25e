// CrvGusImageFile: an image record of a Genius image dictionary.
//
// A CrvImageFile in every respect, and the same archive form, except that
// its dictionary finds records by name through an index: SetName tells the
// dictionary, so that the renamed record is found under its new name where
// it is the first of it, and the first record left of the old name is found
// under that. The record keeps its name a second time as the index's key,
// readable without a copy. The dictionary owns the record and outlives it.
#ifndef RVRESOURCE_IMAGES_CRV_GUS_IMAGE_FILE_H_
#define RVRESOURCE_IMAGES_CRV_GUS_IMAGE_FILE_H_

#include <cstdint>
#include <string>

#include "images/CrvImageFile.h"
#include "rvResource/Archive.h"

class CrvGusImageResDictionary;

class CrvGusImageFile : public CrvImageFile {
 public:
  // Stores the three unchanged, as CrvImageFile does.
  CrvGusImageFile(CrvGusImageResDictionary* dictionary, const std::u16string& name,
                  const std::u16string& fileName);

  int32_t SetName(const std::u16string& name) override;

  // The name GetName gives, without a copy.
  const std::u16string& Name() const { return m_name; }
  // CrvImageFile::Serialize; a load takes the name read. REQUIRES for a
  // load: the dictionary's index does not hold the record (a dictionary
  // loads its records before it indexes them).
  void Serialize(NrvCore::CrvArchive& archive);

 private:
  friend class CrvGusImageResDictionary;

  CrvGusImageResDictionary* m_dictionary;
  std::u16string m_name;
};

#endif  // RVRESOURCE_IMAGES_CRV_GUS_IMAGE_FILE_H_
