/// \file
/// Forward declarations of the library's interfaces and plain classes.
#ifndef RVRESOURCE_FORWARD_H_
#define RVRESOURCE_FORWARD_H_

/// The object model, the archive, text conversion and the host's core
/// objects (project, service manager).
namespace NrvCore {
class IrvUnknown;
class IrvProject;
class CrvArchive;
}  // namespace NrvCore

/// The host's graphics library (rvGDI).
namespace NrvGDI {
/// Pictures and styles of the graphics library.
namespace Style {
class CrvImage;
}  // namespace Style
}  // namespace NrvGDI

/// The interfaces of the resource library and their plain classes.
namespace NrvResource {
class IrvResourceService;
class IrvResourceApplication;
class IrvLanguage;
class IrvLanguageManager;
class IrvStringManager;
class IrvStringDictionary;
class IrvImageFile;
class IrvImageFileManager;
class IrvImageFileDictionary;
class IrvGusResDicMgr;
class IrvResourceFile;
class IrvResourceFileManager;
class IrvResourceFileDictionary;
class CrvStringTranslateItem;
}  // namespace NrvResource

class CrvStringItem;
class CrvResourceApplication;

#endif  // RVRESOURCE_FORWARD_H_
