// A resource application on a project folder, made as a host makes it (a
// folder-backed project object, no host services) and released when it goes;
// nothing is saved then. Another one on the same folder is the host started
// again. Not thread-safe, as the application is not.
#ifndef RVRESOURCE_TESTS_SUPPORT_FOLDER_APP_H_
#define RVRESOURCE_TESTS_SUPPORT_FOLDER_APP_H_

#include <cstdint>
#include <string>

#include "rvResource/host/Project.h"
#include "rvResource/rvResource.h"

namespace rvtest {

class FolderApp {
 public:
  explicit FolderApp(const std::u16string& folder)
      : m_project(folder), m_app(new CrvResourceApplication(&m_project, nullptr)) {}
  ~FolderApp() { m_app->Release(); }
  FolderApp(const FolderApp&) = delete;
  FolderApp& operator=(const FolderApp&) = delete;

  CrvResourceApplication& operator*() { return *m_app; }
  CrvResourceApplication* operator->() { return m_app; }
  // The listed language of the id, or null.
  NrvResource::IrvLanguage* Language(int32_t id) {
    return m_app->GetLanguageManager()->FindLanguage(id);
  }

 private:
  NrvCore::CrvFolderProject m_project;
  CrvResourceApplication* m_app;
};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_FOLDER_APP_H_
