// Languages: the language record and the project's language list.
//
// A language is an id (its identity everywhere: dictionaries are matched to
// languages by id, and its folder under the project's Language folder is the
// id in decimal) and a display name. The language manager owns the records of
// the project list; every pointer it hands out is borrowed and becomes invalid
// when the record is removed, before a Load and when the manager is released.
// The application's current language is kept valid across these: it moves
// to the listed record of its id after a Load or a removal, or to null.
//
// The list lives in Language/language.lcg, which only Save and a removal
// write; Load and
// Save behave, refuse and raise as every catalogue's do (Application.h).
//
// Example:
//
//   NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
//   NrvResource::IrvLanguage* german = nullptr;
//   if (languages->AddLanguage(u"Deutsch", 2, &german) == 0) {
//     languages->Save();  // language.lcg; adding saves nothing by itself
//   }
#ifndef RVRESOURCE_LANGUAGE_H_
#define RVRESOURCE_LANGUAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

class IrvLanguage : public NrvCore::IrvUnknown {
 public:
  virtual std::u16string GetName() = 0;
  // Replaces the name; an empty name is ignored.
  virtual void SetName(const std::u16string& name) = 0;
  virtual int32_t GetId() = 0;
  virtual void SetId(int32_t id) = 0;

 protected:
  ~IrvLanguage() = default;
};

class IrvLanguageManager : public NrvCore::IrvUnknown {
 public:
  virtual IrvResourceApplication* GetApplication() = 0;
  // Adds a language with a unique id and creates Language/<id>/ (an existing
  // one is taken over with the dictionary files in it). Saves nothing: the
  // list's Save records the language. Never raises. RES_E_LANGUAGE_REPEAT,
  // RES_E_CREATE_DIRECTORY.
  virtual int32_t AddLanguage(const std::u16string& name, int32_t id,
                              IrvLanguage** language) = 0;
  // Removes a listed record (by pointer) with everything of its id: the
  // string, image and resource-file catalogues and the files they name, and
  // its Genius dictionaries and pictures (every Genius/<name>/<id>), whether
  // or not they are open here (CrvResourceApplication::RemoveStringDictionary
  // and the like), deleted in one commit with language.lcg saved; then the
  // application drops its open dictionaries of the id and the folders left
  // empty are removed. A language added again with the id starts empty.
  // Nothing changes when a file cannot be deleted (RES_E_DELETE_FILE), a
  // dictionary file cannot be read or the save is refused (RES_E_OPEN_FILE);
  // a failed write raises CrvArchiveException, changing nothing. What lies
  // behind a link out of the project is left alone. The current language is
  // refused. RES_E_INVALID_ARG, RES_E_RESOURCE_NOT_EXIST.
  virtual int32_t RemoveLanguage(IrvLanguage* language) = 0;
  virtual int32_t RemoveLanguageById(int32_t id) = 0;
  // The first record of the id, or null.
  virtual IrvLanguage* FindLanguage(int32_t id) = 0;
  virtual int32_t GetCount() = 0;
  virtual IrvLanguage* GetAt(int32_t index) = 0;
  // Replaces the contents of languages by the list, in list order.
  virtual void GetLanguages(std::vector<IrvLanguage*>& languages) = 0;
  // Reads language.lcg; makes the Language folder when it is missing. A
  // damaged file raises CrvArchiveException.
  virtual int32_t Load() = 0;
  // Writes language.lcg and nothing else. RES_E_OPEN_FILE as Application.h
  // tells; a failed write raises CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvLanguageManager() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_LANGUAGE_H_
