/*
 * Passes the calls of catalogue objects on to the application that owns them, and keeps the one
 * batch a host may have open. Apart from the application reference, the batch pointer is the only
 * state: non-null means open. BeginBatch fills it; CommitBatch, DropBatch and ForgetBatch each
 * empty it, so a second commit in a row gets RES_E_INVALID_ARG.
 */
#include "application/ApplicationContext.h"

#include "catalogue/CatalogueFileState.h"
#include "rvResource/Images.h"
#include "rvResource/ResourceFiles.h"
#include "rvResource/ResultCodes.h"
#include "rvResource/Strings.h"
#include "strings/CrvStringDictionary.h"

using NrvCore::internal::TopFolderKind;

namespace NrvResource {
namespace internal {

// Runs inside the application's own constructor, so it may store the reference but must not call
// through it yet.
ApplicationContext::ApplicationContext(CrvResourceApplication& application)
    : m_application(application) {}

NrvCore::internal::CatalogueContext& ApplicationContext::Of(
    CrvResourceApplication& application) {
  return *application.m_context;
}

ApplicationContext& ApplicationContext::ContextOf(CrvResourceApplication& application) {
  return *application.m_context;
}

bool ApplicationContext::BeginBatch() {
  if (m_batch != nullptr || !m_application.HasProjectFolder()) return false;
  m_batch = std::make_unique<NrvCore::internal::BatchCommit>(ProjectFolder());
  return true;
}

int32_t ApplicationContext::CommitBatch() {
  if (m_batch == nullptr) return RES_E_INVALID_ARG;
  // Closed before it runs, so that whatever it calls sees no open batch.
  std::unique_ptr<NrvCore::internal::BatchCommit> batch = std::move(m_batch);
  return batch->Commit();
}

void ApplicationContext::DropBatch() {
  // Emptied first, as in CommitBatch: the undo runs when the local is destroyed at the closing
  // brace, and OpenBatch already answers null by then.
  std::unique_ptr<NrvCore::internal::BatchCommit> batch = std::move(m_batch);
}

void ApplicationContext::ForgetBatch() {
  // Must come before the reset, which destroys the batch and would otherwise undo its changes.
  if (m_batch != nullptr) m_batch->Forget();
  m_batch.reset();
}

NrvCore::internal::BatchCommit* ApplicationContext::OpenBatch() { return m_batch.get(); }

IrvResourceApplication* ApplicationContext::Application() { return &m_application; }

std::u16string ApplicationContext::ProjectFolder() {
  return NrvCore::internal::ProjectFolderOf(&m_application);
}

// Makes the folder on disk when it is missing, whereas TopFolderPath only names it. Both end in a
// separator, and both are empty without a project path.
std::u16string ApplicationContext::TopFolder(TopFolderKind kind) {
  switch (kind) {
    case TopFolderKind::kResources:
      return m_application.GetResourcesFolder();
    case TopFolderKind::kLanguage:
      return m_application.GetLanguageFolder();
    case TopFolderKind::kGenius:
      return m_application.GetGeniusFolder();
  }
  return {};
}

std::u16string ApplicationContext::TopFolderPath(TopFolderKind kind) {
  switch (kind) {
    case TopFolderKind::kResources:
      return m_application.ResourcesFolderPath();
    case TopFolderKind::kLanguage:
      return m_application.LanguageFolderPath();
    case TopFolderKind::kGenius:
      return m_application.GeniusFolderPath();
  }
  return {};
}

IrvLanguageManager* ApplicationContext::ProjectLanguages() {
  return m_application.GetLanguageManager();
}

// Opened by a load alone, making no folder or file; the image and resource file versions below use
// the full getters, which make the language's folders.
IrvStringDictionary* ApplicationContext::StringDictionaryToChange(IrvLanguage* language) {
  return m_application.StringDictionaryToChange(language);
}

IrvImageFileDictionary* ApplicationContext::ImageFileDictionaryToChange(
    IrvLanguage* language) {
  return m_application.GetImageFileDictionary(language);
}

IrvResourceFileDictionary* ApplicationContext::ResourceFileDictionaryToChange(
    IrvLanguage* language) {
  return m_application.GetResourceFileDictionary(language);
}

// Has to be the first of the three removals: it alone refuses while a batch is open, before
// anything is added to the commit.
int32_t ApplicationContext::RemoveStringDictionary(
    IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& folders) {
  return m_application.RemoveStringDictionary(language, commit, folders);
}

// Covers the language's folder in every genius too. On failure the commit may already hold some
// deletions.
int32_t ApplicationContext::RemoveImageFileDictionary(
    IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& folders) {
  return m_application.RemoveImageFileDictionary(language, commit, folders);
}

int32_t ApplicationContext::RemoveResourceFileDictionary(
    IrvLanguage* language, NrvCore::internal::ProjectCommit& commit,
    std::vector<std::u16string>& folders) {
  return m_application.RemoveResourceFileDictionary(language, commit, folders);
}

void ApplicationContext::ForgetDictionaries(IrvLanguage* language) {
  m_application.ForgetDictionaries(language);
}

}  // namespace internal
}  // namespace NrvResource
