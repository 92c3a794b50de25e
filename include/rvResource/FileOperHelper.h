/// \file
/// CrvFileOperHelper: the static name checks and file operations.
///
/// Every part of the library, and the host, checks resource names and file
/// names with these before anything is stored or copied, and touches the file
/// system only through them (catalogue files aside). Every operation returns 1
/// for true or success and 0 for false or failure; none throws. None checks
/// that a path stays inside the project: the callers do.
///
/// Names are limited to m_nMaxLength (127) UTF-16 code units. No file name can
/// leave its folder: '/', '\\', U+0000 and the whole name ".." are refused.
/// Nor can a file name be one that only some platforms can hold: the device
/// names CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (any case, alone or
/// before an extension, as in "nul.png") and names ending in "." or a blank
/// are refused on every platform.
///
/// Example:
///
/// \code
/// std::u16string name = u"  logo ";
/// CrvFileOperHelper::Trim(name);                       // u"logo"
/// CrvFileOperHelper::IsImageFileNameValid(u"logo.png");  // 1
/// \endcode
#ifndef RVRESOURCE_FILE_OPER_HELPER_H_
#define RVRESOURCE_FILE_OPER_HELPER_H_

#include <cstdint>
#include <string>

#include "rvResource/Export.h"

/// The static name checks and file operations; the class holds no instance
/// data and no function throws.
class RVRESOURCE_EXPORT CrvFileOperHelper {
 public:
  /// Copies nothing: the class has no instance data (so assigning an object to
  /// itself is harmless too).
  CrvFileOperHelper& operator=(const CrvFileOperHelper&) {  // NOLINT(cert-oop54-cpp)
    return *this;
  }

  /// A resource name: not empty, at most m_nMaxLength units, none of
  /// \ / : * ? " > < | and no U+0000.
  static int32_t IsResNameValid(const std::u16string& name);
  /// A file name of a resource file category (RES_FILE_*): its extension fits
  /// the category, its base is not empty and holds none of \ / : * ? " > <.
  static int32_t IsFileNameValid(int32_t type, const std::u16string& name);
  /// A picture file name: .jpg, .gif, .bmp, .png or .ico (or a leading part).
  static int32_t IsImageFileNameValid(const std::u16string& name);
  /// An icon file name: an extension that begins with .ico.
  static int32_t IsIconFileNameValid(const std::u16string& name);
  /// 1 when both names have a "." and the same extension, letter case counting.
  static int32_t IsSameFileType(const std::u16string& first,
                                const std::u16string& second);
  /// Removes white space from both ends of text, in place.
  static void Trim(std::u16string& text);

  /// Creates exactly one folder, and nothing else; 0 when it exists or its
  /// parent is missing.
  static int32_t CreateDir(const std::u16string& path);
  /// 1 when both exist with equal sizes and modification times equal to the
  /// second. Contents are never read.
  static int32_t FileCompare(const std::u16string& first, const std::u16string& second);
  /// 1 when a file or folder is found for path. "*" and "?" in the last
  /// component match as wildcards.
  static int32_t FileDirCheck(const std::u16string& path);
  /// Copies a file to a new target file, keeping its modification time and
  /// its permission bits rwxrwxrwx (never set-user-id, set-group-id or
  /// sticky). Never overwrites; a partial target is removed.
  static int32_t FileCopy(const std::u16string& source, const std::u16string& target);
  /// Deletes a file, making it writable first (a write bit that stays when
  /// the deletion fails). A link is deleted itself, and what it points at is
  /// never made writable. A folder gives 0.
  static int32_t FileRemove(const std::u16string& path);
  /// Moves a file or folder to a path where nothing is yet, never replacing
  /// an entry, making it writable first (that stays when the move fails).
  static int32_t FileRename(const std::u16string& oldPath, const std::u16string& newPath);

 private:
  static int32_t m_nMaxLength;
};

#endif  // RVRESOURCE_FILE_OPER_HELPER_H_
