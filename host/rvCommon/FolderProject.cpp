#include "rvResource/host/Project.h"

#include <utility>

namespace NrvCore {

CrvFolderProject::CrvFolderProject(std::u16string folder) : m_folder(std::move(folder)) {
  // Folder names are appended to the project path directly.
  if (!m_folder.empty() && m_folder.back() != u'/') m_folder += u'/';
}

CrvFolderProject::~CrvFolderProject() = default;

std::u16string CrvFolderProject::GetProjectPath() { return m_folder; }

}  // namespace NrvCore
