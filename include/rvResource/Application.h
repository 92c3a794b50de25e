/// \file
/// The resource service and the per-project resource application.
///
/// The host gets the service from its service manager and asks it for an
/// application per project; the caller owns each application and destroys it
/// with Release. The application creates its managers and per-language
/// dictionaries on first request, owns them, and resolves names through the
/// current language first and the language-neutral catalogues second. Every
/// pointer returned by a getter or a find is borrowed.
///
/// Every catalogue object (language list, string table, image and file
/// catalogues, their per-language dictionaries, Genius dictionaries) keeps one
/// file and loads and saves it the same way. Nothing saves by itself, and no
/// Release saves anything: only Save, and the cascades below that say so,
/// write catalogue files.
///
///   Load empties the object, then reads its file under a shared lock; it
///   writes no file. RES_E_OPEN_FILE when the file is missing or cannot be
///   read (held by someone else's save, no right to read it, not a regular
///   file, or reached through a link that leads out of the project). A damaged
///   file raises NrvCore::CrvArchiveException (kEndOfFile, kReadFailed,
///   kOutOfMemory); what was read before the damage stays in the object.
///
///   Save writes the object's own file and nothing else (but the project's
///   Resources or Language folder, made on the way when missing), through a
///   temporary file renamed over it, so that the file on disk is whole, old
///   or new. It returns RES_E_OPEN_FILE, having written nothing, when the
///   file is held by someone else's save; was changed, made or deleted on
///   disk since this object last loaded or saved it (load again and apply
///   the change again); may not be written by the process, or its folder is
///   missing; leads out of the project through a symbolic link; or the
///   object's last load found the file but could not read it (its saves stay
///   refused until a Load succeeds). The first Save after a load that raised
///   keeps the damaged file as `"<file>.damaged"` (".damaged1", ... when taken;
///   RES_E_OPEN_FILE when no copy can be made). A failed write raises
///   CrvArchiveException(kWriteFailed) naming the system's reason, whose
///   errno GetSystemError() gives; the previous file stays intact.
///
/// The getters make what they hand out: the object's folders and, when its
/// file is missing, the file written empty; otherwise they load the file. A
/// load that was refused (the file held by someone else, or not readable) is
/// tried again at the getter's next call; until one succeeds the object holds
/// nothing of the file and its saves are refused. A getter raises what its
/// load or that empty save raises, the damage of a file only at the call that
/// first loads it: the object is kept, later calls return it, and its own
/// Load raises again while the file stays damaged. Operations that reach
/// other catalogues through these getters (the cascades, SetTranslation, a
/// dictionary's import) can raise in the same way.
///
/// The lookups (TranslateString, FindImageFile, FindResourceFile,
/// FindGeniusImageFile) only read: they create no folder, write no file and
/// never raise. A catalogue without a file, or whose file cannot be read or
/// is damaged, answers as empty, so that texts stay untranslated and names
/// fall back as they would without it; a read-only project answers them all.
///
/// Example:
///
/// \code
/// rvf_InitializeResource();
/// NrvCore::IrvUnknown* unknown = nullptr;
/// rvf_GetServiceManager()->GetService(NrvResource::IID_IrvResourceService,
///                                     &unknown);
/// void* object = nullptr;
/// unknown->QueryInterface(NrvResource::IID_IrvResourceService, &object);
/// auto* service = static_cast<NrvResource::IrvResourceService*>(object);
///
/// NrvCore::CrvFolderProject project(u"/srv/hmi/plant1/");
/// NrvResource::IrvResourceApplication* app = nullptr;
/// service->CreateApplicationForProject(&project, &app);
/// std::u16string text = app->TranslateString(u"Pump on");
/// app->Release();
/// \endcode
#ifndef RVRESOURCE_APPLICATION_H_
#define RVRESOURCE_APPLICATION_H_

#include <cstdint>
#include <string>

#include "rvResource/Forward.h"
#include "rvResource/Unknown.h"

namespace NrvResource {

/// The resources of one project: its managers and per-language dictionaries,
/// made on first request and owned by the application, and the lookups that
/// resolve a name through the current language first and the language-neutral
/// catalogue second. Made by IrvResourceService; owned by the caller, who ends
/// it with Release (which saves nothing). Every pointer it hands out is
/// borrowed and invalid once it is released.
class IrvResourceApplication : public NrvCore::IrvUnknown {
 public:
  /// The project object given at creation (borrowed, never released); null for
  /// an application made for an owner object.
  virtual NrvCore::IrvProject* GetProject() = 0;
  /// The owner object given at creation; null for an application made for a
  /// project.
  virtual void* GetOwner() = 0;
  /// The language list. The first call makes `Language/` and, when
  /// `Language/language.lcg` is missing, writes it empty; otherwise it loads
  /// the file. Borrowed. Null for an application without a project folder (made
  /// for an owner, or whose project names an empty folder). Raises
  /// NrvCore::CrvArchiveException as Application.h tells: a damaged file at the
  /// call that first loads it, a failed write of the empty file.
  virtual IrvLanguageManager* GetLanguageManager() = 0;
  /// The image catalogue. The first call makes `Resources/` and
  /// `Resources/Images/` and, when `Resources/Images.rvp` is missing, writes it
  /// empty; otherwise it loads the file. Borrowed. Null for an application
  /// without a project folder (made for an owner, or whose project names an
  /// empty folder). Raises NrvCore::CrvArchiveException as Application.h tells:
  /// a damaged file at the call that first loads it, a failed write of the
  /// empty file.
  virtual IrvImageFileManager* GetImageFileManager() = 0;
  /// The resource-file catalogue. The first call makes `Resources/`,
  /// `Resources/Files/` with Audios, Videos, Documents and Other, and, when
  /// `Resources/Files.rvp` is missing, writes it empty; otherwise it loads the
  /// file. Borrowed. Null for an application without a project folder (made for
  /// an owner, or whose project names an empty folder). Raises
  /// NrvCore::CrvArchiveException as Application.h tells: a damaged file at the
  /// call that first loads it, a failed write of the empty file.
  virtual IrvResourceFileManager* GetResourceFileManager() = 0;
  /// The string table. The first call makes `Resources/` and, when
  /// `Resources/string.rvp` is missing, writes it empty; otherwise it loads the
  /// file. Borrowed. Null for an application without a project folder (made for
  /// an owner, or whose project names an empty folder). Raises
  /// NrvCore::CrvArchiveException as Application.h tells: a damaged file at the
  /// call that first loads it, a failed write of the empty file.
  virtual IrvStringManager* GetStringManager() = 0;
  /// The Genius dictionary of the trimmed genius name and the language's id.
  /// Makes `Genius/` and `Genius/<name>/` (at every call); the first call for
  /// the language then makes `Genius/<name>/<id>/` with its Images.rvp written
  /// empty when it is missing, or loads it. Null for a null language, a genius
  /// name that cannot be a folder name (no valid resource name, "." or "..")
  /// and an application without a project folder. Owned by the genius's
  /// manager; borrowed. Raises as the getters above.
  virtual IrvImageFileDictionary* GetGeniusImageDictionary(
      const std::u16string& geniusName, IrvLanguage* language) = 0;
  /// The image dictionary of the language. The first call makes
  /// `Language/<id>/Images/` and, when `Language/<id>/Images.rvp` is missing,
  /// writes it empty; otherwise it loads the file. It does not make
  /// `Language/<id>/` (AddLanguage does): without it, it makes no folder below
  /// it and writes no file. Null for a null language and for an application
  /// without a project folder. The dictionary is matched to the language by id
  /// and kept open until the application is released or the language removed;
  /// borrowed. Raises as the getters above.
  virtual IrvImageFileDictionary* GetImageFileDictionary(IrvLanguage* language) = 0;
  /// The file dictionary of the language. The first call makes
  /// `Language/<id>/Files/` with its category folders and, when
  /// `Language/<id>/Files.rvp` is missing, writes it empty; otherwise it loads
  /// the file. It does not make `Language/<id>/`: without it, it makes no
  /// folder below it and writes no file. Null for a null language and for an
  /// application without a project folder. The dictionary is matched to the
  /// language by id and kept open until the application is released or the
  /// language removed; borrowed. Raises as the getters above.
  virtual IrvResourceFileDictionary* GetResourceFileDictionary(IrvLanguage* language) = 0;
  /// The string dictionary of the language. The first call makes `Language/`
  /// and, when `Language/<id>/StringDictionary.rvp` is missing, writes it empty
  /// (refused, writing nothing, without `Language/<id>/`); otherwise it loads
  /// the file. Null for a null language and for an application without a
  /// project folder. The dictionary is matched to the language by id and kept
  /// open until the application is released or the language removed; borrowed.
  /// Raises as the getters above.
  virtual IrvStringDictionary* GetStringDictionary(IrvLanguage* language) = 0;
  /// The current language, or null; borrowed. The language manager keeps it
  /// valid: when its Load or a removal destroys the record, the current
  /// language becomes the listed record of that id, or null.
  virtual IrvLanguage* GetCurrentLanguage() = 0;
  /// Makes language the current one: stores the pointer unchanged (null
  /// included, unchecked); it stays borrowed. Touches no file.
  virtual void SetCurrentLanguage(IrvLanguage* language) = 0;
  /// The image of the trimmed image name in the current language's dictionary
  /// of the genius, with no fallback to the image catalogue. Null without a
  /// current language, for an empty image name, and for a genius name that has
  /// no folder (none is made). A lookup: never writes, never raises; a
  /// dictionary file missing, unreadable or damaged answers as empty. Borrowed.
  /// The dictionary is read at the first lookup of the genius in the language
  /// and answered from memory after that, at the same cost whatever its size:
  /// a folder that another program adds later is seen once
  /// GetGeniusImageDictionary reads it, or by a new application.
  virtual IrvImageFile* FindGeniusImageFile(const std::u16string& geniusName,
                                            const std::u16string& imageName) = 0;
  /// The image of the trimmed name in the current language's image dictionary,
  /// else in the image catalogue; null when neither holds it and for an
  /// application without a project folder. A lookup: creates no folder and no
  /// file and never raises; a catalogue file missing, unreadable or damaged
  /// answers as empty. Borrowed.
  virtual IrvImageFile* FindImageFile(const std::u16string& name) = 0;
  /// The file of the trimmed name in the current language's file dictionary,
  /// else in the resource-file catalogue; null when neither holds it and for an
  /// application without a project folder. A lookup, as FindImageFile.
  /// Borrowed.
  virtual IrvResourceFile* FindResourceFile(const std::u16string& name) = 0;
  /// The current language's translation of text (looked up up to its first
  /// U+0000, trimmed), or text itself unchanged: without a current language,
  /// without a project folder, or when the dictionary has no translation. A
  /// lookup: creates no folder and no file and never raises; a dictionary file
  /// missing, unreadable or damaged answers as empty.
  virtual std::u16string TranslateString(const std::u16string& text) = 0;
  /// Deletes the stored pictures and the Images.rvp of every language of the
  /// genius, every `Genius/<name>/<id>` on disk whether or not its dictionary
  /// is open here, as one commit; then forgets the genius (its manager and
  /// dictionaries are destroyed) and removes its folders left empty. A name
  /// without a folder creates nothing and returns 0.
  ///
  /// Result codes, in the order checked: RES_E_INVALID_ARG for a genius name
  /// that cannot be a folder name, or an application without a project folder;
  /// RES_E_OPEN_FILE when a dictionary's file cannot be read; RES_E_DELETE_FILE
  /// when a file cannot be deleted (checked before anything changes);
  /// RES_E_OPEN_FILE when another commit is under way. A failed write raises
  /// NrvCore::CrvArchiveException, changing nothing. On any failure everything
  /// stays.
  virtual int32_t RemoveGenius(const std::u16string& geniusName) = 0;

 protected:
  ~IrvResourceApplication() = default;
};

/// The resource service: the library's entry object, registered with the host's
/// service manager by rvf_InitializeResource under IID_IrvResourceService. One
/// per process, owned by the library: its Release does nothing and returns 0.
/// QueryInterface answers IID_IrvUnknown and IID_IrvResourceService
/// (RES_E_NULL_POINTER for a null out pointer).
class IrvResourceService : public NrvCore::IrvUnknown {
 public:
  /// Makes a new application that stores owner (borrowed, never used by the
  /// library) and has no project folder; touches no folder and no file.
  /// *application is the new application, owned by the caller, who ends it with
  /// Release. RES_E_NULL_POINTER for a null owner, *application then unchanged.
  /// REQUIRES: application is not null.
  virtual int32_t CreateApplicationForOwner(void* owner,
                                            IrvResourceApplication** application) = 0;
  /// Makes a new application for the project object (borrowed, never released:
  /// it must outlive the application); touches no folder and no file.
  /// *application is the new application, owned by the caller, who ends it with
  /// Release. RES_E_NULL_POINTER for a null project, *application then
  /// unchanged. REQUIRES: application is not null.
  virtual int32_t CreateApplicationForProject(NrvCore::IrvProject* project,
                                              IrvResourceApplication** application) = 0;

 protected:
  ~IrvResourceService() = default;
};

}  // namespace NrvResource

#endif  // RVRESOURCE_APPLICATION_H_
