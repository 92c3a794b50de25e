/// \file
/// The host project object, and a simple folder-backed one (module rvCommon).
///
/// A resource application asks its project object for the project folder
/// every time it needs one of the project's folders. The path ends with the
/// platform separator; the library appends folder names to it directly.
///
/// Example:
///
/// \code
/// NrvCore::CrvFolderProject project(u"/srv/hmi/plant1");  // gets a '/'
/// NrvResource::IrvResourceApplication* app = nullptr;
/// service->CreateApplicationForProject(&project, &app);
/// \endcode
#ifndef RVRESOURCE_HOST_PROJECT_H_
#define RVRESOURCE_HOST_PROJECT_H_

#include <string>

#include "rvResource/Export.h"

namespace NrvCore {

/// The host's project object. The resource application borrows it for its whole
/// life and asks it for the project folder at every use.
class IrvProject {
 public:
  /// Destroys the project object; the library never does so.
  virtual ~IrvProject() = default;
  /// The project folder, ending with a separator.
  virtual std::u16string GetProjectPath() = 0;
};

/// A project object that answers with a fixed folder. The folder is given a
/// trailing separator when it lacks one; it is never created or checked.
class RVCOMMON_EXPORT CrvFolderProject : public IrvProject {
 public:
  /// A project object for folder, given a trailing '/' when it lacks one (an
  /// empty folder stays empty, and an application on it has no project folder).
  explicit CrvFolderProject(std::u16string folder);
  /// Destroys the object; touches no folder.
  ~CrvFolderProject() override;
  /// The folder given at construction, with its trailing separator.
  std::u16string GetProjectPath() override;

 private:
  std::u16string m_folder;
};

}  // namespace NrvCore

#endif  // RVRESOURCE_HOST_PROJECT_H_
