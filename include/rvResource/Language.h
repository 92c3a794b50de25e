/// \file
/// Languages: the language record and the project's language list.
///
/// A language is an id (its identity everywhere: dictionaries are matched to
/// languages by id, and its folder under the project's Language folder is the
/// id in decimal) and a display name. The language manager owns the records of
/// the project list; every pointer it hands out is borrowed and becomes invalid
/// when the record is removed, before a Load and when the manager is released.
/// The application's current language is kept valid across these: it moves
/// to the listed record of its id after a Load or a removal, or to null.
///
/// The list lives in Language/language.lcg, which only Save and a removal
/// write; Load and
/// Save behave, refuse and raise as every catalogue's do (Application.h).
///
/// Example:
///
/// \code
/// NrvResource::IrvLanguageManager* languages = app->GetLanguageManager();
/// NrvResource::IrvLanguage* german = nullptr;
/// if (languages->AddLanguage(u"Deutsch", 2, &german) == 0) {
///   languages->Save();  // language.lcg; adding saves nothing by itself
/// }
/// \endcode
#ifndef RVRESOURCE_LANGUAGE_H_
#define RVRESOURCE_LANGUAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

/// A language record: an id and a display name. Reached through the language
/// manager (the listed records) or a dictionary's GetLanguage (the dictionary's
/// own copy); borrowed either way, never released by the caller.
class IrvLanguage : public NrvCore::IrvUnknown {
 public:
  /// The display name, as given or as read from the file. Touches no file.
  virtual std::u16string GetName() = 0;
  /// Replaces the name in memory; an empty name is ignored. Saves nothing: the
  /// list's Save records it.
  virtual void SetName(const std::u16string& name) = 0;
  /// The id, the language's identity: dictionaries are matched to languages by
  /// id, and its folder is `Language/<id>/` with the id in decimal.
  virtual int32_t GetId() = 0;
  /// Replaces the id in memory, unchecked: neither a repeated id nor the folder
  /// is looked at, and no folder or dictionary follows it. Saves nothing.
  virtual void SetId(int32_t id) = 0;

 protected:
  ~IrvLanguage() = default;
};

/// The project's language list, kept in `Language/language.lcg`. Owned by the
/// application (GetLanguageManager); borrowed by the host. It owns the listed
/// records.
class IrvLanguageManager : public NrvCore::IrvUnknown {
 public:
  /// The application that owns this manager; borrowed.
  virtual IrvResourceApplication* GetApplication() = 0;
  /// Adds a language record with a unique id and creates `Language/<id>/`; an
  /// existing folder (for instance one left by an earlier language of the id,
  /// with its dictionary files) is taken over unchanged. Saves nothing: the
  /// list's Save records the language. Never raises.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null language;
  /// RES_E_LANGUAGE_REPEAT when a listed record has the id;
  /// RES_E_CREATE_DIRECTORY when the folder cannot be made, or only through a
  /// link out of the project (then *language is set to null and nothing is
  /// added). On success *language is the new record, borrowed from the manager.
  virtual int32_t AddLanguage(const std::u16string& name, int32_t id,
                              IrvLanguage** language) = 0;
  /// Removes a listed record (by pointer) with everything of its id: the
  /// string, image and resource-file dictionaries and the files they name, and
  /// its Genius dictionaries and pictures (every `Genius/<name>/<id>`), whether
  /// or not they are open here, deleted in one commit with language.lcg saved;
  /// then the application drops its open dictionaries of the id and the folders
  /// left empty are removed. A language added again with the id starts empty.
  /// What lies behind a link out of the project is left alone.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a null language
  /// or the application's current language; RES_E_RESOURCE_NOT_EXIST for a
  /// pointer that is not a listed record (a dictionary's own copy included);
  /// RES_E_OPEN_FILE when a dictionary file of the id cannot be read;
  /// RES_E_DELETE_FILE when a file to delete cannot be deleted; RES_E_OPEN_FILE
  /// when a catalogue save is refused or another commit is under way. On any
  /// failure nothing has changed, in memory or on disk. A failed write raises
  /// NrvCore::CrvArchiveException(kWriteFailed), changing nothing. Reaching
  /// language.lcg through GetLanguageFolder makes the Language folder when it
  /// is missing.
  ///
  /// The removed record, and every dictionary of the id the host holds, are
  /// destroyed: their pointers become invalid.
  virtual int32_t RemoveLanguage(IrvLanguage* language) = 0;
  /// RemoveLanguage for the first listed record of the id: the same effects and
  /// codes (RES_E_INVALID_ARG when no record has the id).
  virtual int32_t RemoveLanguageById(int32_t id) = 0;
  /// The first listed record of the id, or null. Borrowed.
  virtual IrvLanguage* FindLanguage(int32_t id) = 0;
  /// The number of listed records.
  virtual int32_t GetCount() = 0;
  /// The record at index in list order (the order added or read); null for an
  /// index out of range. Borrowed.
  virtual IrvLanguage* GetAt(int32_t index) = 0;
  /// Replaces the contents of languages by the listed records, in list order.
  /// The pointers are borrowed.
  virtual void GetLanguages(std::vector<IrvLanguage*>& languages) = 0;
  /// Empties the list, then reads language.lcg; makes the Language folder when
  /// it is missing and writes no file. Every record pointer handed out before
  /// becomes invalid; the current language moves to the listed record of its
  /// id, or to null. RES_E_OPEN_FILE when the file is missing or cannot be read
  /// (Application.h). A damaged file raises NrvCore::CrvArchiveException; the
  /// records read before the damage stay.
  virtual int32_t Load() = 0;
  /// Writes language.lcg and nothing else. RES_E_OPEN_FILE as Application.h
  /// tells; a failed write raises NrvCore::CrvArchiveException(kWriteFailed).
  virtual int32_t Save() = 0;

 protected:
  ~IrvLanguageManager() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_LANGUAGE_H_
