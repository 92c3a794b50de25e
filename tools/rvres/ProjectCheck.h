// check: a read-only consistency report of a project folder. It reads every
// catalogue file with the library's archive reader (see CatalogueDecoder.h),
// never through the managers (which would write the catalogues they miss),
// and compares them with each other and with the folders.
#ifndef RVRES_PROJECT_CHECK_H_
#define RVRES_PROJECT_CHECK_H_

#include <string>
#include <vector>

namespace rvres {

// What a finding is about. The report names each kind as in the comment.
enum class ProblemKind {
  // damaged-file: a catalogue file the archive reader fails on
  kDamagedFile,
  // unreadable-file: a catalogue file that cannot be opened (locked)
  kUnreadableFile,
  // trailing-bytes: bytes after the end of a catalogue
  kTrailingBytes,
  // missing-file: a record whose stored file is not in its folder
  kMissingFile,
  // unreferenced-file: a file in a resource folder that no record names
  kUnreferencedFile,
  // translation-without-base: a language's image or file the catalogue lacks
  kTranslationWithoutBase,
  // translation-without-text: a translation of a text not in the string table
  kTranslationWithoutText,
  // language-mismatch: a dictionary whose language id is not its folder's
  kLanguageMismatch,
  // unknown-language-folder: a language folder (also in a Genius group) or its
  // dictionary files, with no language listed
  kUnknownLanguageFolder,
  // missing-language-folder: a listed language without its folder
  kMissingLanguageFolder,
  // duplicate-name: a name, text or id stored twice in one file
  kDuplicateName,
  // untrimmed-name: an empty name, or one with white space around it
  kUntrimmedName,
  // invalid-name: a name the library's name check refuses
  kInvalidName,
  // invalid-file-name: a stored file name that names no file of its folder or
  // does not fit its kind
  kInvalidFileName,
  // damaged-copy: a damaged catalogue's bytes that a save kept as
  // "<file>.damaged" (".damaged1", ...)
  kDamagedCopy,
  // temporary-file: a file that an interrupted save or commit left beside its
  // catalogue, or that an rvres command that stopped kept to undo it
  kTemporaryFile,
  // unfinished-commit: the intent file of a change of several files that
  // stopped in the middle
  kUnfinishedCommit,
  // link-outside: a symbolic link that resolves outside the project
  kLinkOutside,
};

// "damaged-file" and so on.
const char* ProblemKindName(ProblemKind kind);

struct Problem {
  ProblemKind kind;
  std::string path;  // relative to the project folder
  std::string message;
  // The record of the catalogue at path that the finding is about (its name
  // or text), when it is about one.
  std::string record = {};
};

struct CheckReport {
  std::string project;
  std::vector<Problem> problems;
  int filesRead = 0;
};

CheckReport CheckProject(const std::string& folder);

}  // namespace rvres

#endif  // RVRES_PROJECT_CHECK_H_
