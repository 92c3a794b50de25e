/*
 * Walks the project folder once and reports files that interrupted work left behind, plus symbolic
 * links that lead out of the project. Each entry goes either to the link check, which compares
 * resolved paths, or to the file check, which judges by name and place and never reads the
 * contents. The name helpers accept a leftover that names its catalogue only if that name is a
 * catalogue's in the same folder. Findings gather in the walker's list, which is sorted by path
 * before it is returned.
 */
#include "LeftoverCheck.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "CatalogueDecoder.h"
#include "FolderWalk.h"
#include "PathText.h"
#include "Utf8.h"
#include "platform/TemporaryNames.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

// True for empty text as well, so TemporaryKind checks that both number parts have characters
// before it calls this.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The size test comes first: with a shorter text the subtraction would wrap around and substr
// would throw.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The catalogue file name that a file of the folder is named after, when
// that name is a catalogue's there.
std::optional<std::string> CatalogueBeside(const fs::path& folder,
                                           std::string_view name) {
  // The folder is part of the question, since the kind is decided from the whole path and not from
  // the name alone. An empty name is refused first, as joining it would give the path of the
  // folder itself.
  if (name.empty() ||
      !KindFromPath(Utf8FromPath(folder / PathFromUtf8(std::string(name))))) {
    return std::nullopt;
  }
  return std::string(name);
}

// "<catalogue>.damaged", "<catalogue>.damaged1", ...: the bytes of a damaged
// catalogue that a save moved aside, by the library's own rule.
std::optional<std::string> DamagedCopyOf(const fs::path& folder, std::string_view name) {
  std::string_view target;
  if (!NrvPlatform::IsDamagedCopyName(name, &target)) return std::nullopt;
  return CatalogueBeside(folder, target);
}

// kOfCatalogue and kOfCommit come with a catalogue name; kOfFolder is for names that tell only the
// folder they lie in.
enum class Temporary { kNone, kOfCatalogue, kOfFolder, kOfCommit };

// ".<catalogue>.rvsave-<unique>.tmp" and ".<catalogue>.rvcommit-<unique>.tmp",
// by the library's own rule, and ".rvsave-<pid>-<n>.tmp" of older versions,
// which does not tell its catalogue.
Temporary TemporaryKind(const fs::path& folder, std::string_view name,
                        std::string& catalogue) {
  // Sets catalogue only when it returns kOfCatalogue or kOfCommit; otherwise the caller's string
  // stays as it was.
  std::string_view target;
  const NrvPlatform::TemporaryKind kind = NrvPlatform::TemporaryKindOf(name, &target);
  if (kind != NrvPlatform::TemporaryKind::kNone) {
    const auto beside = CatalogueBeside(folder, target);
    // A name that fits the library's rule but points to no catalogue here is not reported, and the
    // older pattern below is not tried on it.
    if (!beside) return Temporary::kNone;
    catalogue = *beside;
    return kind == NrvPlatform::TemporaryKind::kCommit ? Temporary::kOfCommit
                                                       : Temporary::kOfCatalogue;
  }
  constexpr std::string_view kSave = ".rvsave-";
  if (name.size() < kSave.size() || name.substr(0, kSave.size()) != kSave ||
      !EndsWith(name, ".tmp")) {
    return Temporary::kNone;
  }
  // Both tests passed, and the prefix's final '-' cannot overlap ".tmp", so at least the eight
  // characters of kSave remain and the substr below stays in range.
  name.remove_suffix(4);
  const std::string_view numbers = name.substr(kSave.size());
  const size_t dash = numbers.find('-');
  // For ".rvsave-123-4.tmp", numbers is "123-4" and dash is 3, so both halves are digits and the
  // name counts. ".rvsave-123.tmp" has no dash, and ".rvsave-1-2-3.tmp" leaves "2-3" as its second
  // half, so neither does.
  const bool numbered = dash != std::string_view::npos && dash > 0 &&
                        dash + 1 < numbers.size() && AllDigits(numbers.substr(0, dash)) &&
                        AllDigits(numbers.substr(dash + 1));
  return numbered ? Temporary::kOfFolder : Temporary::kNone;
}

// Where a link leads, resolved through every link on the way; a link that
// leads nowhere, as far as its path can be resolved.
fs::path Resolved(const fs::path& link) {
  std::error_code error;
  // canonical needs an existing target. For a dangling link the code below reads one step by hand,
  // joins a relative target to the link's own folder, and resolves as much of that path as exists.
  // An unreadable link gives an empty path.
  fs::path target = fs::canonical(FileSystemPath(link), error);
  if (!error) return target;
  target = fs::read_symlink(FileSystemPath(link), error);
  if (error) return {};
  if (target.is_relative()) target = link.parent_path() / target;
  return fs::weakly_canonical(target, error);
}

// The character after the root must be a '/', or a sibling would pass: with root "/p/proj",
// "/p/proj2" starts with the same text but has '2' there, so it is outside.
bool IsInside(const fs::path& path, const std::string& root) {
  const std::string text = GenericUtf8FromPath(path);
  return text == root ||
         (text.size() > root.size() && text.compare(0, root.size(), root) == 0 &&
          text[root.size()] == '/');
}

class Walker {
 public:
  explicit Walker(const std::string& folder) : m_root(PathFromUtf8(folder)) {
    std::error_code error;
    // Link targets are compared in resolved form, so the root has to be resolved too; a project
    // reached through a link would otherwise see its own files as outside. On failure this is
    // empty and VisitLink reports nothing.
    m_real = GenericUtf8FromPath(fs::canonical(FileSystemPath(m_root), error));
  }

  std::vector<Problem> Run() {
    std::error_code error;
    for (auto it =
             TreeIterator(m_root, fs::directory_options::skip_permission_denied, error);
         it != TreeIterator(); it.increment(error)) {
      Visit(*it);
    }
    // Folder iteration has no fixed order; sorting keeps the report in path order from run to run.
    std::sort(m_problems.begin(), m_problems.end(),
              [](const Problem& a, const Problem& b) { return a.path < b.path; });
    return m_problems;
  }

 private:
  void Visit(const FolderEntry& entry) {
    const fs::path& path = entry.path();
    const std::string relative = GenericUtf8FromPath(path.lexically_relative(m_root));
    std::error_code error;
    // Links are asked for first, so a link that leads to a file is judged by where it leads and
    // never by its name.
    if (entry.is_symlink(error)) {
      VisitLink(path, relative);
    } else if (entry.is_regular_file(error)) {
      VisitFile(path, relative);
    }
  }

  void VisitLink(const fs::path& path, const std::string& relative) {
    const fs::path target = Resolved(path);
    if (!m_real.empty() && !target.empty() && !IsInside(target, m_real)) {
      Add(ProblemKind::kLinkOutside, relative,
          "a symbolic link to " + QuotedBytes(Utf8FromPath(target)) +
              ", outside the project; the library does not follow it");
    }
  }

  void VisitFile(const fs::path& path, const std::string& relative) {
    const fs::path folder = path.parent_path();
    const std::string name = Utf8FromPath(path.filename());
    const std::string folderText = GenericUtf8FromPath(folder.lexically_relative(m_root));
    // A file directly in the project folder has "." as its folder text, which becomes no prefix at
    // all; one in "a/b" gets "a/b/".
    const std::string inFolder = folderText == "." ? std::string() : folderText + "/";
    if (const auto catalogue = DamagedCopyOf(folder, name)) {
      Add(ProblemKind::kDamagedCopy, relative,
          "the damaged bytes of " + inFolder + *catalogue +
              ", kept aside by a save; no catalogue reads them");
      return;
    }
    AddTemporary(folder, name, relative, folderText, inFolder);
    // Compared with the whole relative path, so a file of this name in a subfolder is not taken
    // for the project's commit record.
    if (relative == "rvResource.commit") {
      Add(ProblemKind::kUnfinishedCommit, relative,
          "a change of several files that stopped in the middle; the next "
          "application that opens the project completes it");
    } else if (relative.rfind(".rvres-undo-", 0) == 0) {
      // The test is for a prefix of the relative path, so it covers files at any depth below such
      // a folder, but only when that folder lies directly in the project.
      Add(ProblemKind::kTemporaryFile, relative,
          "kept by an rvres command that stopped before it finished, to undo it");
    }
  }

  // A file that an interrupted save or commit left in folder, when name is
  // one; inFolder is folderText with a '/', or empty for the project folder.
  void AddTemporary(const fs::path& folder, const std::string& name,
                    const std::string& relative, const std::string& folderText,
                    const std::string& inFolder) {
    std::string catalogue;
    // The call fills catalogue before the chosen case reads it.
    switch (TemporaryKind(folder, name, catalogue)) {
      case Temporary::kOfCatalogue:
        Add(ProblemKind::kTemporaryFile, relative,
            "left by an interrupted save of " + inFolder + catalogue);
        break;
      case Temporary::kOfFolder:
        Add(ProblemKind::kTemporaryFile, relative,
            "left by an interrupted save of a catalogue in " +
                (inFolder.empty() ? std::string("the project folder") : folderText));
        break;
      case Temporary::kOfCommit:
        Add(ProblemKind::kTemporaryFile, relative,
            "left by a commit of several files that stopped before it recorded its "
            "intent; it would have become " +
                inFolder + catalogue);
        break;
      case Temporary::kNone:
        break;
    }
  }

  void Add(ProblemKind kind, const std::string& path, const std::string& message) {
    m_problems.push_back({kind, path, message});
  }

  fs::path m_root;
  std::string m_real;  // empty when the folder cannot be resolved
  std::vector<Problem> m_problems;
};

}  // namespace

std::vector<Problem> CheckLeftovers(const std::string& folder) {
  return Walker(folder).Run();
}

}  // namespace rvres
