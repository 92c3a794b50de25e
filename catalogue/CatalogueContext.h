// CatalogueContext: what a catalogue object (a manager, a dictionary, a
// Genius manager) needs from the application that made it: the application's
// public face, the project's folders, the project's language list, the
// dictionaries a cascade changes and the parts of removing a language.
//
// The application implements it and hands it to every catalogue object it
// makes, as a constructor argument. The catalogue borrows it: the
// application outlives every catalogue object it hands it to, and it is
// never released through a catalogue. A catalogue reaches the application
// through this interface and the public Irv… interfaces only.
//
// The dictionaries it hands out are the catalogue layers' own objects, made
// by the application for that layer: the string layer may treat the string
// dictionaries it is handed as its own class, and so may the image and the
// resource-file layers theirs.
//
// Not thread-safe: it is used from the thread that uses the application.
//
//   CrvStringManager::CrvStringManager(NrvCore::internal::CatalogueContext& context)
//       : m_context(context) {}
//   std::u16string CrvStringManager::GetFilePath() {
//     return m_context.TopFolder(TopFolderKind::kResources) + u"string.rvp";
//   }
#ifndef RVRESOURCE_CATALOGUE_CATALOGUE_CONTEXT_H_
#define RVRESOURCE_CATALOGUE_CATALOGUE_CONTEXT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "rvResource/Forward.h"

namespace NrvCore {
namespace internal {

class BatchCommit;
class ProjectCommit;

// The fixed folders directly under the project folder.
enum class TopFolderKind { kResources, kLanguage, kGenius };

class CatalogueContext {
 public:
  // What the catalogue's GetApplication() returns.
  virtual NrvResource::IrvResourceApplication* Application() = 0;
  // The project folder ("" when the application has none), asked anew at
  // every call: the host may move its project.
  virtual std::u16string ProjectFolder() = 0;
  // The project folder followed by the top folder's name and a separator;
  // empty without a project folder. TopFolder creates the folder when it is
  // missing, at every call; TopFolderPath only names it, for loads and
  // lookups, which create nothing.
  virtual std::u16string TopFolder(TopFolderKind kind) = 0;
  virtual std::u16string TopFolderPath(TopFolderKind kind) = 0;

  // The project's language list as the host's getter hands it out (its
  // folder made, its file loaded), whose languages in list order are the
  // project languages; null without a project folder.
  virtual NrvResource::IrvLanguageManager* ProjectLanguages() = 0;

  // The dictionaries of the language's id that a cascade from a catalogue
  // changes. The string dictionary is the open one or one opened by a load
  // alone, which creates nothing; the image and resource-file ones are
  // handed out as the host's getters hand them out. Null without a language
  // or a project folder.
  virtual NrvResource::IrvStringDictionary* StringDictionaryToChange(
      NrvResource::IrvLanguage* language) = 0;
  virtual NrvResource::IrvImageFileDictionary* ImageFileDictionaryToChange(
      NrvResource::IrvLanguage* language) = 0;
  virtual NrvResource::IrvResourceFileDictionary* ResourceFileDictionaryToChange(
      NrvResource::IrvLanguage* language) = 0;

  // The parts of removing a language, which the language manager runs in
  // this order: each adds to commit the deletion of the files of the
  // language's id that its layer keeps (open or not) and appends to folders,
  // deepest first, the folders the commit may leave empty. RES_E_OPEN_FILE
  // when a dictionary's file cannot be read.
  virtual int32_t RemoveStringDictionary(NrvResource::IrvLanguage* language,
                                         ProjectCommit& commit,
                                         std::vector<std::u16string>& folders) = 0;
  virtual int32_t RemoveImageFileDictionary(NrvResource::IrvLanguage* language,
                                            ProjectCommit& commit,
                                            std::vector<std::u16string>& folders) = 0;
  virtual int32_t RemoveResourceFileDictionary(NrvResource::IrvLanguage* language,
                                               ProjectCommit& commit,
                                               std::vector<std::u16string>& folders) = 0;
  // The batch a host holds open on the application, or null. An operation
  // inside one hands its commit and its undo to it instead of committing
  // (CommitOrJoin), and one that changes memory only joins its undo and the
  // save of its catalogue.
  virtual BatchCommit* OpenBatch() = 0;

  // Once the removal's commit is done: releases the open dictionaries of
  // the language's id, the Genius ones included, touching no file.
  virtual void ForgetDictionaries(NrvResource::IrvLanguage* language) = 0;

 protected:
  // Never destroyed through this interface: the application owns it.
  ~CatalogueContext() = default;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_CATALOGUE_CONTEXT_H_
