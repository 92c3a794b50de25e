// CrvLanguage: one language of a project, an id and a display name.
//
// The language manager owns the records of the project list (Release deletes
// such a record). Every dictionary embeds a record of its own by value,
// which dies with the dictionary and must never be released.
//
// Archive form: int32 marker 1, string name, int32 id. A marker of 0 reads
// nothing more and keeps the values the record had.
#ifndef RVRESOURCE_LANGUAGE_CRV_LANGUAGE_H_
#define RVRESOURCE_LANGUAGE_CRV_LANGUAGE_H_

#include <cstdint>
#include <string>

#include "rvResource/Archive.h"
#include "rvResource/Language.h"

class CrvLanguage : public NrvResource::IrvLanguage {
 public:
  // Stores both unchanged: no trimming, no checks.
  CrvLanguage(const std::u16string& name, int32_t id);

  int32_t QueryInterface(const NrvCore::RvGuid& iid, void** object) override;
  int32_t Release() override;
  std::u16string GetName() override;
  void SetName(const std::u16string& name) override;
  int32_t GetId() override;
  void SetId(int32_t id) override;

  virtual void Serialize(NrvCore::CrvArchive& archive);
  // Reads a stored record into a dictionary's own record, which belongs to
  // the language the dictionary was opened for: the stored name is taken
  // only when the stored id is this record's id; a record of another id (a
  // copied language folder) is read past and changes nothing. So is one cut
  // short, whose read raises.
  void LoadAsOwnRecord(NrvCore::CrvArchive& archive);
  virtual ~CrvLanguage();

 private:
  std::u16string m_name;
  int32_t m_id;
};

#endif  // RVRESOURCE_LANGUAGE_CRV_LANGUAGE_H_
