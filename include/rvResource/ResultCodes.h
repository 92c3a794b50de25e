/// \file
/// Result codes of every library operation, and the resource file categories.
///
/// 0 is success; failures have the form 0x2000xxxx. The name checks and file
/// operations of CrvFileOperHelper return 1 for true and 0 for false instead.
/// rvf_GetErrorMessage (ErrorMessage.h) turns a code into its message text.
#ifndef RVRESOURCE_RESULT_CODES_H_
#define RVRESOURCE_RESULT_CODES_H_

#include <cstdint>

/// \name Result codes
///@{

/// A null argument where an object is required: a null owner or project for the
/// resource service, a null out pointer for the QueryInterface of the service
/// and of a Genius manager; also a Genius dictionary's Rename, which renames
/// nothing.
constexpr int32_t RES_E_NULL_POINTER = 0x20008001;
/// An argument the operation refuses: a null out pointer, an empty name or
/// text, a name that is no valid resource name in a rename, the current
/// language for removal; also an application without a project folder for
/// RemoveGenius.
constexpr int32_t RES_E_INVALID_ARG = 0x20008002;
/// QueryInterface with an id the object does not answer to; AddImage of a
/// language or Genius dictionary.
constexpr int32_t RES_E_NO_INTERFACE = 0x20008003;
/// A record could not be allocated after an import or AddImage; the copy is
/// removed again.
constexpr int32_t RES_E_OUT_OF_MEMORY = 0x20008100;
/// AddLanguage with an id the list holds already.
constexpr int32_t RES_E_LANGUAGE_REPEAT = 0x20008101;
/// No record, text or translation of that name; a language record not in the
/// list; a dictionary import of a name the catalogue does not hold.
constexpr int32_t RES_E_RESOURCE_NOT_EXIST = 0x20008103;
/// The name is taken: a rename's new name, AddImage, an import that found no
/// free numbered name; AddString when the text is there already (the entry is
/// counted and handed out).
constexpr int32_t RES_E_RESOURCE_NAME_REPEAT = 0x20008104;
/// A catalogue file could not be read or written: missing on Load, held by
/// another save, changed on disk since this object read it, not writable,
/// behind a link out of the project, a last load that was refused, no damaged
/// copy possible; another commit of the project under way.
constexpr int32_t RES_E_OPEN_FILE = 0x20008106;
/// A file of the new or imported name exists, and it is never written over
/// (after numbering, where the operation numbers).
constexpr int32_t RES_E_FILE_NAME_REPEAT = 0x20008107;
/// A Genius import whose file name is taken by a file of the source's size and
/// modification time.
constexpr int32_t RES_E_FILE_ALREADY_EXISTS = 0x20008108;
/// An import's copy failed, or its folder resolves outside the project.
constexpr int32_t RES_E_FILE_COPY = 0x20008109;
/// A file that a removal must delete cannot be deleted (or lies behind a link
/// out of the project); checked before anything changes.
constexpr int32_t RES_E_DELETE_FILE = 0x2000810A;
/// AddLanguage could not make `Language/<id>/`.
constexpr int32_t RES_E_CREATE_DIRECTORY = 0x2000810B;
/// Kept for the binary interface and its message text; no operation of this
/// library returns it.
constexpr int32_t RES_E_LANGUAGE_NOT_EXIST = 0x2000810C;
/// The source file of an import is not found.
constexpr int32_t RES_E_SOURCE_FILE_INVALID = 0x2000810D;
/// A name that is no valid resource name (CrvFileOperHelper::IsResNameValid):
/// AddImage, an import, a record's SetName; an empty name for a Genius
/// dictionary's removal.
constexpr int32_t RES_E_RESOURCE_NAME = 0x2000810E;
/// A file name that does not fit its category, or whose extension is not the
/// source's (an import) or the stored file's (an image's RenameFile).
constexpr int32_t RES_E_FILE_NAME_INVALID = 0x2000810F;
/// A stored file that RenameFile cannot move: not there, not movable, or behind
/// a link out of the project.
constexpr int32_t RES_E_FILE_RENAME = 0x20008110;
/// Kept for the binary interface and its message text; no operation of this
/// library returns it.
constexpr int32_t RES_E_FILE_NOT_EXIST = 0x20008111;
/// Kept for the binary interface; it shares the message text of
/// RES_E_SOURCE_FILE_INVALID, and no operation of this library returns it.
constexpr int32_t RES_E_SOURCE_FILE_INVALID_2 = 0x20008112;
/// A catalogue removal whose translated file in a language cannot be deleted;
/// checked before anything changes.
constexpr int32_t RES_E_DELETE_TRANSLATION = 0x20008113;
/// IrvGusResDicMgr::RemoveDictionary when no dictionary of the language is
/// open.
constexpr int32_t RES_E_NOT_FOUND = 0x20008114;
/// AddImage with a null picture object.
constexpr int32_t RES_E_INVALID_IMAGE = 0x20008115;
/// AddImage could not write the picture, or its folder resolves outside the
/// project.
constexpr int32_t RES_E_IMAGE_SAVE = 0x20008116;
/// A resource file's RenameFile to another extension.
constexpr int32_t RES_E_FILE_TYPE_CHANGED = 0x20008117;

///@}

/// \name Resource file categories
/// They are bits, so that a mask can select several.
///@{

/// Audio files, in `Files/Audios/`.
constexpr int32_t RES_FILE_AUDIO = 1;
/// Video files, in `Files/Videos/`.
constexpr int32_t RES_FILE_VIDEO = 2;
/// Documents, in `Files/Documents/`.
constexpr int32_t RES_FILE_DOCUMENT = 4;
/// Any other file, in `Files/Other/`.
constexpr int32_t RES_FILE_OTHER = 8;
/// Every category as a mask (GetByType); as a type, the files folder itself,
/// accepting any extension.
constexpr int32_t RES_FILE_ALL = 255;

///@}

#endif  // RVRESOURCE_RESULT_CODES_H_
