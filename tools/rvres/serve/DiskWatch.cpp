/*
 * Describes the project's catalogue files in one text, by path, inode, size and modification time,
 * and compares two such texts to detect a change. The constructor takes the first text. Changed
 * builds a new one without storing it, so a lasting difference is reported on every call until
 * Note is called.
 */
#include "serve/DiskWatch.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "ProjectLayout.h"

namespace rvres::serve {
namespace {

namespace fs = std::filesystem;

// A path that stat fails on is still written, without numbers, so a file that appears or goes
// changes the text. The inode tells a replaced file from the old one even at equal size and time.
void AddStamp(const fs::path& path, std::string& out) {
  struct stat status {};
  out += path.string();
  if (::stat(path.c_str(), &status) == 0) {
    out += ' ' + std::to_string(status.st_ino) + ' ' + std::to_string(status.st_size) +
           ' ' + std::to_string(status.st_mtim.tv_sec) + '.' +
           std::to_string(status.st_mtim.tv_nsec);
  }
  out += '\n';
}

// The folders right below folder, in name order.
std::vector<fs::path> Subfolders(const fs::path& folder) {
  std::vector<fs::path> folders;
  // With the error code, a folder that does not exist gives an empty list instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_directory(error)) folders.push_back(entry.path());
  }
  // Directory order is unspecified; unsorted, the same folders could give a different text.
  std::sort(folders.begin(), folders.end());
  return folders;
}

}  // namespace

DiskWatch::DiskWatch(std::string folder) : m_folder(std::move(folder)) { Note(); }

void DiskWatch::Note() { m_seen = Fingerprint(); }

bool DiskWatch::Changed() const { return Fingerprint() != m_seen; }

std::string DiskWatch::Fingerprint() const {
  const fs::path root(m_folder);
  std::string out;
  for (const std::string& file : {layout::LanguageList(), layout::StringTable(),
                                  layout::ImageCatalogue(), layout::FileCatalogue()}) {
    AddStamp(root / file, out);
  }
  for (const fs::path& language : Subfolders(root / "Language")) {
    for (const char* file : {"StringDictionary.rvp", "Images.rvp", "Files.rvp"}) {
      AddStamp(language / file, out);
    }
  }
  for (const fs::path& genius : Subfolders(root / layout::GeniusRoot())) {
    // The folder's own name is written, so a group without language folders counts too.
    out += genius.string() + '\n';
    for (const fs::path& language : Subfolders(genius)) {
      AddStamp(language / "Images.rvp", out);
    }
  }
  return out;
}

}  // namespace rvres::serve
