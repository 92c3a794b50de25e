#include "rvResource/host/Project.h"

#include <utility>

namespace NrvCore {
namespace {

// The separator the resource library joins names with on this platform;
// Windows takes "/" as well.
#if defined(_WIN32)
constexpr char16_t kSeparator = u'\\';
bool EndsWithSeparator(const std::u16string& path) {
  return path.back() == u'\\' || path.back() == u'/';
}
#else
constexpr char16_t kSeparator = u'/';
bool EndsWithSeparator(const std::u16string& path) { return path.back() == u'/'; }
#endif

}  // namespace

CrvFolderProject::CrvFolderProject(std::u16string folder) : m_folder(std::move(folder)) {
  // Folder names are appended to the project path directly.
  if (!m_folder.empty() && !EndsWithSeparator(m_folder)) m_folder += kSeparator;
}

CrvFolderProject::~CrvFolderProject() = default;

std::u16string CrvFolderProject::GetProjectPath() { return m_folder; }

}  // namespace NrvCore
