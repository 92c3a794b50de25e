/// \file
/// CrvResourceBatch: many changes of one project, saved as one commit.
///
/// A host that makes many changes at once (imports a folder of pictures,
/// removes many records, sets the translations of a PO file) opens a batch on
/// the application, makes them as usual, and commits the batch once. Every
/// catalogue and dictionary the changes touch is then written once, and the
/// stored files are deleted once, all in one commit that is all or nothing
/// even across a crash: the next application sees the project as it was
/// before the batch or as the batch made it, never a mix.
///
/// \code
/// #include <rvResource/Batch.h>
///
///   CrvResourceBatch batch(app);  // app: the project's IrvResourceApplication
///   if (!batch.IsOpen()) return;  // another batch is open, or no project
///   NrvResource::IrvImageFileManager* images = app->GetImageFileManager();
///   for (const Picture& picture : pictures) {
///     NrvResource::IrvImageFile* record = nullptr;
///     images->ImportImage(picture.name, picture.path, picture.fileName, &record);
///   }
///   images->RemoveByName(u"old-logo");  // its translations go in every language
///   const int32_t result = batch.Commit();  // Images.rvp and each dictionary once
///   if (result != 0) { /* nothing changed, in memory or on disk */ }
/// \endcode
///
/// What joins a batch: the operations of the string table (RemoveString,
/// RemoveUnreferenced, Save), of the string dictionaries (SetTranslation,
/// Save), of the image and resource-file catalogues and of their language
/// dictionaries (AddImage, ImportImage, ImportFile, RemoveImage, RemoveFile,
/// RemoveByName, RemoveAll, Rename, Save). Each runs its checks at once and
/// returns its code as it does outside a batch; one that fails changes
/// nothing and leaves the batch open with the others, so the host decides
/// whether to commit what succeeded. One that succeeds changes memory at once
/// (lookups, finds, TranslateString and the getters see it) and writes no
/// catalogue: every catalogue it changed is saved by Commit, also those that
/// outside a batch change memory only until Save (imports, SetTranslation, a
/// dictionary's Rename). Save inside a batch writes nothing and returns 0: its
/// catalogue is saved by Commit. The stored files a removal deletes stay on
/// disk until Commit (an import in the same batch numbers its file name
/// around them); the file an import copies is made at once, as outside a
/// batch. A getter that opens a catalogue whose file is missing writes that
/// file at Commit too, not at once.
///
/// What does not join: moving a stored file (IrvImageFile::RenameFile and
/// IrvResourceFile::RenameFile of a catalogue's or a language dictionary's
/// record) and removing a language are refused while a batch is open, with
/// RES_E_INVALID_ARG, changing nothing. The language list, the Genius groups
/// (their managers, dictionaries and RemoveGenius) and AddString,
/// ResetReferenceCounts, Clear and Load are not part of the batch: they act
/// as outside one, at once, and a dropped batch does not undo them.
///
/// Dropped: a batch destroyed without Commit, or whose Commit fails, has
/// written nothing; its changes are undone in memory, last first, so that
/// every catalogue holds what it held before the batch (the records a host
/// holds pointers to are the same objects again; records the batch added are
/// released, their copied files deleted). A crash before Commit leaves the
/// catalogues as they were before the batch; a picture or file an import of
/// the batch had copied then stays in its folder, named by no record.
///
/// Threads: a batch belongs to its application and is used from the thread
/// that uses the application. At most one batch is open per application:
/// nested batches are refused, not flattened (a second CrvResourceBatch of the
/// same application is not open, its Commit returns RES_E_INVALID_ARG and its
/// destruction changes nothing; the first goes on). REQUIRES: the batch ends
/// (commits or is destroyed) before its application is released, and no
/// catalogue object it changed is loaded again meanwhile.
#ifndef RVRESOURCE_BATCH_H_
#define RVRESOURCE_BATCH_H_

#include <cstdint>

#include "rvResource/Export.h"
#include "rvResource/Forward.h"

class CrvResourceApplication;

/// One batch of changes on one resource application, committed as one by
/// Commit or dropped by the destructor. Neither copyable nor movable.
class RVRESOURCE_EXPORT CrvResourceBatch {
 public:
  /// Opens a batch on the application (borrowed: an application the resource
  /// service made). Touches no file. The batch is not open (IsOpen() false;
  /// every operation then runs as outside a batch) when application is null,
  /// is not the library's resource application, has no project folder, or
  /// already has a batch open.
  explicit CrvResourceBatch(NrvResource::IrvResourceApplication* application);
  /// A batch still open is dropped: nothing of it was written, and its changes
  /// are undone in memory. A committed or refused one changes nothing.
  ~CrvResourceBatch();
  /// Not copyable: a batch is one commit of one application.
  CrvResourceBatch(const CrvResourceBatch&) = delete;
  /// Not assignable, for the same reason.
  CrvResourceBatch& operator=(const CrvResourceBatch&) = delete;

  /// True from a successful opening until Commit.
  bool IsOpen() const;

  /// Saves every catalogue and dictionary that the batch's operations changed
  /// and deletes the stored files they removed, as one commit, and closes the
  /// batch. Returns 0; or, having changed nothing on disk and undone every
  /// change of the batch in memory: RES_E_DELETE_FILE when a stored file to
  /// delete can no longer be deleted, RES_E_OPEN_FILE when a catalogue is
  /// refused (held by someone else, changed on disk since it was read, not
  /// writable) or another commit of the project is under way. A failed write
  /// raises NrvCore::CrvArchiveException, with the same undoing. Once the
  /// commit's intent is recorded it completes (a later step that fails is
  /// completed by the next application that opens the project) and returns 0.
  /// RES_E_INVALID_ARG, changing nothing, when the batch is not open.
  int32_t Commit();

 private:
  CrvResourceApplication* m_application;  // borrowed; null when not open
};

#endif  // RVRESOURCE_BATCH_H_
