// Reading the records of a catalogue file one at a time, telling the empty
// ones apart.
//
// Every record begins with an int32 marker; a marker of 0 is an empty
// record: nothing follows it, and the record object it is read into stays
// as it was made. A damaged or sparse file of zeros reads as nothing but
// empty records, one per four bytes, so a loader keeps at most the first of
// them and reads the next record into the untouched object instead of
// allocating a new one.
#ifndef RVRESOURCE_CATALOGUE_EMPTY_RECORD_H_
#define RVRESOURCE_CATALOGUE_EMPTY_RECORD_H_

#include <cstdint>

#include "rvResource/Archive.h"

namespace NrvCore {
namespace internal {

// Loads record (anything with Serialize) from archive; true when it was an
// empty record.
template <class Record>
bool LoadRecordIsEmpty(CrvArchive& archive, Record& record) {
  const uint64_t start = archive.GetOffset();
  record.Serialize(archive);
  // A record that holds anything reads more than its marker.
  return archive.GetOffset() - start == sizeof(int32_t);
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_EMPTY_RECORD_H_
