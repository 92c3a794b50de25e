// Forward declarations of the library's interfaces and plain classes.
#ifndef RVRESOURCE_FORWARD_H_
#define RVRESOURCE_FORWARD_H_

namespace NrvCore {
class IrvUnknown;
class IrvProject;
class CrvArchive;
}  // namespace NrvCore

namespace NrvGDI {
namespace Style {
class CrvImage;
}  // namespace Style
}  // namespace NrvGDI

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
