// A project folder opened the way a host opens it: the resource service from
// the service manager, and a resource application for a folder-backed
// project object.
//
// A folder is a project when it exists and holds a Resources or a Language
// folder (the library makes them at first use; init makes both). Commands
// other than init and demo refuse any other folder before they touch it.
//
// The application ignores a catalogue that it cannot open when it first
// makes its manager or dictionary (the object then comes up empty). rvres
// loads every catalogue it uses once more and stops on that result, so that
// a locked or unreadable file stops the command before it changes anything.
//
// It also notes each such file's identity on disk just before that load, so
// that a save the library refuses can be told apart: refused because another
// program replaced the file meanwhile (a lost race, which the command can
// win by starting over) or for any other reason.
#ifndef RVRES_PROJECT_H_
#define RVRES_PROJECT_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <rvResource/rvResource.h>

#include "fileops/NameRules.h"

namespace rvres {

class Project {
 public:
  // Refuses a folder that is not a project (RES_E_FILE_NOT_EXIST).
  static std::unique_ptr<Project> Open(const std::string& folder);
  // Opens any folder (init and demo make their projects this way).
  static std::unique_ptr<Project> OpenFolder(const std::string& folder);
  static bool IsProject(const std::string& folder);

  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  CrvResourceApplication& App() { return *m_app; }
  // The folder as given, ending with '/'.
  const std::string& Folder() const { return m_folder; }
  // A path under the project folder relative to it, for messages; other
  // paths unchanged. Doubled separators are folded.
  std::string Relative(const std::u16string& path) const;
  std::string Relative(const std::string& path) const;
  // The project folder joined with a relative path.
  std::string Join(const std::string& relative) const { return m_folder + relative; }

  NrvResource::IrvLanguageManager& Languages();
  NrvResource::IrvStringManager& Strings();
  NrvResource::IrvImageFileManager& Images();
  NrvResource::IrvResourceFileManager& Files();

  // The listed language of the id; RES_E_LANGUAGE_NOT_EXIST when none is.
  NrvResource::IrvLanguage& Language(int32_t id);
  std::vector<NrvResource::IrvLanguage*> AllLanguages();

  NrvResource::IrvStringDictionary& StringDictionary(NrvResource::IrvLanguage& language);
  NrvResource::IrvImageFileDictionary& ImageDictionary(
      NrvResource::IrvLanguage& language);
  NrvResource::IrvResourceFileDictionary& FileDictionary(
      NrvResource::IrvLanguage& language);
  // RES_E_INVALID_ARG for a genius name that cannot be a folder name.
  NrvResource::IrvImageFileDictionary& GeniusDictionary(
      const std::u16string& genius, NrvResource::IrvLanguage& language);

  // Opens the dictionaries of every language, as the catalogue cascades
  // will, so that one that cannot be read stops the command first.
  void OpenAllStringDictionaries();
  void OpenAllImageDictionaries();
  void OpenAllFileDictionaries();

  // The names of the folders under Genius.
  std::vector<std::string> GeniusNames() const;

  // result of an operation on the project's catalogues (which may save
  // some of them): nothing for 0. A refusal to open a file (RES_E_OPEN_FILE)
  // while a catalogue this project read has changed on disk since throws
  // LostRace naming that catalogue; any other failure CommandError(result,
  // detail).
  void Require(int32_t result, const std::string& detail);
  // Runs operation, a change by the library, and judges its result as
  // Require. The library saves some changes itself (a rename or removal
  // with its cascades, as one commit): a catalogue this project read that
  // the operation wrote is noted as read anew, so that a later Save of the
  // same object, which writes over the library's version, is no lost race.
  void Apply(const std::function<int32_t()>& operation, const std::string& detail);
  // Runs save, the save of the catalogue at relativePath, and judges its
  // result as Require, the saved catalogue asked first; a save that
  // succeeded is noted as read. A save that runs out of memory fails as a
  // write does, not as a damaged file: the file on disk is not at fault.
  void Save(const std::function<int32_t()>& save, const std::string& relativePath);

  // Makes what the command does from here to the end of its scope one
  // change: when the scope is left by an exception, every file and folder
  // made, replaced, renamed or deleted under folders (relative to the
  // project; "" for all of it) is put back as it was. A catalogue that a
  // rival saved meanwhile is left alone. The files there are first linked
  // under an undo folder, so that putting them back is a rename that needs
  // neither room nor write permission; a file that cannot be linked stops
  // the command before anything changes.
  class Undoable {
   public:
    explicit Undoable(Project& project, std::vector<std::string> folders = {""});
    ~Undoable();
    Undoable(const Undoable&) = delete;
    Undoable& operator=(const Undoable&) = delete;

   private:
    Project& m_project;
    std::vector<std::string> m_folders;
    std::map<std::string, uint64_t> m_before;
    std::map<std::string, std::string> m_kept;
    int m_exceptions;
  };

 private:
  explicit Project(const std::string& folder);
  template <class Catalogue>
  Catalogue& Verified(Catalogue* catalogue, const std::string& relativePath);

  // The identity of a file on disk; nullopt for no file.
  struct Stamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const Stamp& other) const;
  };
  std::optional<Stamp> StampOf(const std::string& relativePath) const;
  bool Changed(const std::string& relativePath) const;

  // A regular file's inode under the project, by relative path; folders
  // with 0.
  using Listing = std::map<std::string, uint64_t>;
  Listing List(const std::vector<std::string>& folders) const;
  void Undo(const Listing& before, const Listing& after,
            const std::map<std::string, std::string>& kept) const;
  std::string UndoFolder() const;
  // Notes the version of a catalogue on disk now as one this project wrote.
  void NoteWritten(const std::string& relativePath);

  std::string m_folder;
  NrvCore::CrvFolderProject m_project;
  CrvResourceApplication* m_app = nullptr;
  std::set<const void*> m_verified;
  // Each catalogue file loaded, by relative path: its stamp before the load.
  std::map<std::string, std::optional<Stamp>> m_read;
  // The inodes of the versions of each catalogue that this project wrote.
  std::map<std::string, std::set<uint64_t>> m_wrote;
};

// Trims text as the library trims keys.
std::u16string Trimmed(std::u16string text);
// The trimmed genius name when it can name a folder, else empty: the
// library's own rule.
using NrvCore::internal::GeniusFolderName;

}  // namespace rvres

#endif  // RVRES_PROJECT_H_
