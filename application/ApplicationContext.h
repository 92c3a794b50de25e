// ApplicationContext: the catalogue context of one CrvResourceApplication,
// the object its catalogues are given instead of the application itself.
//
// It is a private member of the application, made with it and destroyed
// after every catalogue object the application owns, and it only forwards
// to the application's own methods: the folders, the language list, the
// dictionaries a cascade changes and the parts of removing a language. It
// lives apart from the application so that the public header names no
// internal type but by a forward declaration. It also holds the batch a
// host has open on the application (CrvResourceBatch). Used from the application's
// thread only.
#ifndef RVRESOURCE_APPLICATION_APPLICATION_CONTEXT_H_
#define RVRESOURCE_APPLICATION_APPLICATION_CONTEXT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/BatchCommit.h"
#include "catalogue/CatalogueContext.h"
#include "rvResource/ResourceApplication.h"

namespace NrvResource {
namespace internal {

class ApplicationContext final : public NrvCore::internal::CatalogueContext {
 public:
  // Borrows the application, which owns this context.
  explicit ApplicationContext(CrvResourceApplication& application);
  ApplicationContext(const ApplicationContext&) = delete;
  ApplicationContext& operator=(const ApplicationContext&) = delete;
  ~ApplicationContext() = default;

  // The context the application hands its catalogues: what a test gives a
  // catalogue object it makes itself.
  static NrvCore::internal::CatalogueContext& Of(CrvResourceApplication& application);
  // The same context as its own class, for the batch that a host opens.
  static ApplicationContext& ContextOf(CrvResourceApplication& application);

  // Opens the application's batch. False, opening nothing, when one is open
  // already or the application has no project folder.
  bool BeginBatch();
  // Commits the open batch and closes it: the codes of BatchCommit::Commit;
  // RES_E_INVALID_ARG when none is open. A raise closes it too.
  int32_t CommitBatch();
  // Closes the open batch, if any, undoing its changes in memory.
  void DropBatch();
  // Closes the open batch without undoing anything: for the application's
  // end, when its catalogues go with their changes anyway.
  void ForgetBatch();

  IrvResourceApplication* Application() override;
  std::u16string ProjectFolder() override;
  std::u16string TopFolder(NrvCore::internal::TopFolderKind kind) override;
  std::u16string TopFolderPath(NrvCore::internal::TopFolderKind kind) override;
  IrvLanguageManager* ProjectLanguages() override;
  IrvStringDictionary* StringDictionaryToChange(IrvLanguage* language) override;
  IrvImageFileDictionary* ImageFileDictionaryToChange(IrvLanguage* language) override;
  IrvResourceFileDictionary* ResourceFileDictionaryToChange(
      IrvLanguage* language) override;
  int32_t RemoveStringDictionary(IrvLanguage* language,
                                 NrvCore::internal::ProjectCommit& commit,
                                 std::vector<std::u16string>& folders) override;
  int32_t RemoveImageFileDictionary(IrvLanguage* language,
                                    NrvCore::internal::ProjectCommit& commit,
                                    std::vector<std::u16string>& folders) override;
  int32_t RemoveResourceFileDictionary(IrvLanguage* language,
                                       NrvCore::internal::ProjectCommit& commit,
                                       std::vector<std::u16string>& folders) override;
  void ForgetDictionaries(IrvLanguage* language) override;
  NrvCore::internal::BatchCommit* OpenBatch() override;

 private:
  CrvResourceApplication& m_application;
  std::unique_ptr<NrvCore::internal::BatchCommit> m_batch;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_APPLICATION_APPLICATION_CONTEXT_H_
