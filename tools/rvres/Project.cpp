#include "Project.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Errors.h"
#include "Output.h"
#include "ProjectLayout.h"
#include "Retry.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

NrvResource::IrvResourceService& Service() {
  static NrvResource::IrvResourceService* service = [] {
    Require(rvf_InitializeResource(), "starting the resource library");
    NrvCore::IrvUnknown* unknown = nullptr;
    Require(rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
                                                &unknown),
            "finding the resource service");
    void* object = nullptr;
    Require(unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object),
            "asking for the resource service");
    return static_cast<NrvResource::IrvResourceService*>(object);
  }();
  return *service;
}

std::string WithSeparator(std::string folder) {
  if (folder.empty()) folder = ".";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

}  // namespace

std::u16string Trimmed(std::u16string text) {
  CrvFileOperHelper::Trim(text);
  return text;
}

std::u16string GeniusFolderName(const std::u16string& genius) {
  std::u16string name = Trimmed(genius);
  if (CrvFileOperHelper::IsResNameValid(name) == 0 || name == u"." || name == u"..") {
    return {};
  }
  return name;
}

bool Project::IsProject(const std::string& folder) {
  const fs::path root(WithSeparator(folder));
  return IsFolder(root) && (IsFolder(root / "Resources") || IsFolder(root / "Language"));
}

std::unique_ptr<Project> Project::Open(const std::string& folder) {
  if (!IsProject(folder)) {
    throw CommandError(RES_E_FILE_NOT_EXIST,
                       folder + " is not a project (no Resources or Language folder)");
  }
  return OpenFolder(folder);
}

std::unique_ptr<Project> Project::OpenFolder(const std::string& folder) {
  return std::unique_ptr<Project>(new Project(folder));
}

Project::Project(const std::string& folder)
    : m_folder(WithSeparator(folder)), m_project(U16(m_folder)) {
  NrvResource::IrvResourceApplication* app = nullptr;
  rvres::Require(Service().CreateApplicationForProject(&m_project, &app),
                 "opening " + m_folder);
  m_app = static_cast<CrvResourceApplication*>(app);
}

Project::~Project() {
  if (m_app != nullptr) m_app->Release();
}

std::string Project::Relative(const std::string& path) const {
  std::string normal = fs::path(path).lexically_normal().string();
  const std::string root = fs::path(m_folder).lexically_normal().string();
  if (normal.size() > root.size() && normal.compare(0, root.size(), root) == 0) {
    return normal.substr(root.size());
  }
  return normal;
}

std::string Project::Relative(const std::u16string& path) const {
  return Relative(U8(path));
}

template <class Catalogue>
Catalogue& Project::Verified(Catalogue* catalogue, const std::string& relativePath) {
  if (catalogue == nullptr) throw CommandError(RES_E_NOT_FOUND, relativePath);
  if (m_verified.insert(catalogue).second) {
    // Noted before the load: a version written between the two then shows
    // as a change, never the other way round. A load refused while another
    // program's save replaced the file is a lost race too.
    m_read[relativePath] = StampOf(relativePath);
    Require(catalogue->Load(), relativePath);
  }
  return *catalogue;
}

NrvResource::IrvLanguageManager& Project::Languages() {
  return Verified(m_app->GetLanguageManager(), layout::LanguageList());
}

NrvResource::IrvStringManager& Project::Strings() {
  return Verified(m_app->GetStringManager(), layout::StringTable());
}

NrvResource::IrvImageFileManager& Project::Images() {
  return Verified(m_app->GetImageFileManager(), layout::ImageCatalogue());
}

NrvResource::IrvResourceFileManager& Project::Files() {
  return Verified(m_app->GetResourceFileManager(), layout::FileCatalogue());
}

NrvResource::IrvLanguage& Project::Language(int32_t id) {
  NrvResource::IrvLanguage* language = Languages().FindLanguage(id);
  if (language == nullptr) {
    throw CommandError(RES_E_LANGUAGE_NOT_EXIST, "language " + layout::IdText(id));
  }
  return *language;
}

std::vector<NrvResource::IrvLanguage*> Project::AllLanguages() {
  std::vector<NrvResource::IrvLanguage*> languages;
  Languages().GetLanguages(languages);
  return languages;
}

NrvResource::IrvStringDictionary& Project::StringDictionary(
    NrvResource::IrvLanguage& language) {
  return Verified(m_app->GetStringDictionary(&language),
                  layout::StringDictionary(language.GetId()));
}

NrvResource::IrvImageFileDictionary& Project::ImageDictionary(
    NrvResource::IrvLanguage& language) {
  return Verified(m_app->GetImageFileDictionary(&language),
                  layout::ImageDictionary(language.GetId()));
}

NrvResource::IrvResourceFileDictionary& Project::FileDictionary(
    NrvResource::IrvLanguage& language) {
  return Verified(m_app->GetResourceFileDictionary(&language),
                  layout::FileDictionary(language.GetId()));
}

NrvResource::IrvImageFileDictionary& Project::GeniusDictionary(
    const std::u16string& genius, NrvResource::IrvLanguage& language) {
  const std::u16string name = GeniusFolderName(genius);
  if (name.empty()) {
    throw CommandError(RES_E_INVALID_ARG, "genius name " + Quoted(U8(genius)));
  }
  return Verified(m_app->GetGeniusImageDictionary(name, &language),
                  layout::GeniusDictionary(U8(name), language.GetId()));
}

void Project::OpenAllStringDictionaries() {
  for (NrvResource::IrvLanguage* language : AllLanguages()) StringDictionary(*language);
}

void Project::OpenAllImageDictionaries() {
  for (NrvResource::IrvLanguage* language : AllLanguages()) ImageDictionary(*language);
}

void Project::OpenAllFileDictionaries() {
  for (NrvResource::IrvLanguage* language : AllLanguages()) FileDictionary(*language);
}

std::vector<std::string> Project::GeniusNames() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Join(layout::GeniusRoot()), error)) {
    if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Project::Stamp::operator==(const Stamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         seconds == other.seconds && nanoseconds == other.nanoseconds;
}

std::optional<Project::Stamp> Project::StampOf(const std::string& relativePath) const {
  struct stat status {};
  if (::stat(Join(relativePath).c_str(), &status) != 0) return std::nullopt;
  return Stamp{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino),
               static_cast<int64_t>(status.st_size),
               static_cast<int64_t>(status.st_mtim.tv_sec),
               static_cast<int64_t>(status.st_mtim.tv_nsec)};
}

bool Project::Changed(const std::string& relativePath) const {
  auto found = m_read.find(relativePath);
  return found != m_read.end() && StampOf(relativePath) != found->second;
}

void Project::Require(int32_t result, const std::string& detail) {
  if (result == 0) return;
  if (result == RES_E_OPEN_FILE) {
    for (const auto& [path, stamp] : m_read) {
      if (Changed(path)) throw LostRace(path);
    }
  }
  throw CommandError(result, detail);
}

void Project::Save(const std::function<int32_t()>& save,
                   const std::string& relativePath) {
  int32_t result = 0;
  try {
    result = save();
  } catch (const NrvCore::CrvArchiveException& error) {
    if (error.GetKind() != NrvCore::CrvArchiveException::Kind::kOutOfMemory) throw;
    throw std::runtime_error(std::string("the catalogue could not be written: ") +
                             error.what());
  }
  if (result == 0) {
    m_read[relativePath] = StampOf(relativePath);
    return;
  }
  if (result == RES_E_OPEN_FILE && Changed(relativePath)) throw LostRace(relativePath);
  Require(result, relativePath);
}

}  // namespace rvres
