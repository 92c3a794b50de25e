// A resource application on a fresh temporary project folder.
#ifndef RVRESOURCE_TESTS_SUPPORT_PROJECT_FIXTURE_H_
#define RVRESOURCE_TESTS_SUPPORT_PROJECT_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rvResource/rvResource.h"
#include "tests/support/TestFiles.h"

namespace rvtest {

class ProjectTest : public ::testing::Test {
 protected:
  ProjectTest() : m_project(m_folder.ProjectPath()) { Open(); }
  ~ProjectTest() override { Close(); }

  // Releases the application (nothing is saved) and makes a new one on the
  // same folder, as a host that starts again would.
  void Reopen() {
    Close();
    Open();
  }

  CrvResourceApplication& App() { return *m_app; }
  const TempFolder& Folder() const { return m_folder; }
  // The project folder joined with a relative path (UTF-8).
  std::string PathOf(const std::string& relative) const {
    return m_folder.Join(relative);
  }

 private:
  void Open() { m_app = new CrvResourceApplication(&m_project, nullptr); }
  void Close() {
    if (m_app != nullptr) m_app->Release();
    m_app = nullptr;
  }

  TempFolder m_folder;
  NrvCore::CrvFolderProject m_project;
  CrvResourceApplication* m_app = nullptr;
};

}  // namespace rvtest

#endif  // RVRESOURCE_TESTS_SUPPORT_PROJECT_FIXTURE_H_
