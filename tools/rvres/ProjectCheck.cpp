/*
 * Checks a project folder against its own catalogues and gathers what does not fit into one
 * report. The catalogues of the project itself are decoded first, and the language ids, texts,
 * image names and file names they hold stay in the checker. The dictionaries of each language and
 * of each Genius group are then compared with those sets. Every catalogue goes through the same
 * steps: decode it, check its names, check the files its records name, then look for files on disk
 * that no record names. Findings are added to the report and do not end the run; a catalogue that
 * exists but cannot be decoded only drops the checks that depend on it.
 */
#include "ProjectCheck.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <rvResource/rvResource.h>

#include "fileops/NameRules.h"

#include "CatalogueDecoder.h"
#include "Errors.h"
#include "FolderWalk.h"
#include "LeftoverCheck.h"
#include "Output.h"
#include "PathText.h"
#include "Project.h"
#include "ProjectLayout.h"

namespace rvres {
namespace {

namespace fs = std::filesystem;

// The parts one after the other, built in one allocation: the checks below
// build a message for every record of a catalogue.
std::string Joined(std::initializer_list<std::string_view> parts) {
  // The views must stay valid until the string is built; temporaries passed in the braces do,
  // since they live to the end of the calling expression.
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string joined;
  joined.reserve(size);
  for (std::string_view part : parts) joined += part;
  return joined;
}

// The names directly inside a folder, either its folders or its regular files. Links are followed,
// so a link to a folder counts as a folder, and an entry that is neither kind is left out of both
// lists.
std::vector<std::string> Entries(const fs::path& folder, bool folders) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : FolderIterator(folder, error)) {
    const bool isFolder = entry.is_directory(error);
    if (isFolder == folders && (folders || entry.is_regular_file(error))) {
      names.push_back(Utf8FromPath(entry.path().filename()));
    }
  }
  // The order of a directory iteration is unspecified; sorting keeps the order of the report the
  // same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Serves one run: the sets and the report only grow, so a second Run on the same object would add
// its findings to the first ones.
class Checker {
 public:
  explicit Checker(const std::string& folder) : m_root(PathFromUtf8(folder)) {
    m_report.project = folder;
  }

  // The order matters. The language list comes first because the folder and Genius checks look ids
  // up in m_languages, and the three base catalogues come before the language folders because the
  // dictionaries are compared with their names.
  CheckReport Run() {
    CheckLanguageList();
    CheckStringTable();
    CheckImageCatalogue();
    CheckFileCatalogue();
    CheckLanguageFolders();
    CheckGenius();
    for (Problem& problem : CheckLeftovers(m_report.project)) {
      m_report.problems.push_back(std::move(problem));
    }
    return m_report;
  }

 private:
  // What a catalogue's records name, per folder below the project.
  using Referenced = std::map<std::string, std::set<std::u16string>>;

  // The record name goes into the report as a field of its own beside the message; it stays empty
  // where the caller passes none, as for problems of a whole file.
  void Add(ProblemKind kind, const std::string& path, const std::string& message,
           const std::u16string& record = {}) {
    m_report.problems.push_back({kind, path, message, U8(record)});
  }

  // The error code is dropped, so a path whose state cannot be determined answers false, just like
  // an absent one.
  bool Exists(const std::string& relative) const {
    std::error_code error;
    return fs::exists(FileSystemPath(m_root / PathFromUtf8(relative)), error);
  }

  bool IsFolder(const std::string& relative) const {
    std::error_code error;
    return fs::is_directory(FileSystemPath(m_root / PathFromUtf8(relative)), error);
  }

  // The decoded file when it exists and reads to its end.
  std::optional<DecodedCatalogue> Read(const std::string& relative, CatalogueKind kind) {
    // An absent file gives nullopt without a problem, while one that fails to open or is damaged
    // gives nullopt with one. Callers that must tell these apart ask Exists again afterwards.
    if (!Exists(relative)) return std::nullopt;
    DecodedCatalogue decoded =
        DecodeCatalogue(Utf8FromPath(m_root / PathFromUtf8(relative)), kind);
    // Counted before the result is looked at, so files that fail to open or are damaged are
    // included.
    ++m_report.filesRead;
    if (decoded.openResult != 0) {
      Add(ProblemKind::kUnreadableFile, relative,
          DescribeFailure(decoded.openResult, ""));
      return std::nullopt;
    }
    // The records decoded before the damage are dropped too. Checked against half a catalogue,
    // files named by the lost records would be reported as unreferenced.
    if (decoded.damageOffset) {
      Add(ProblemKind::kDamagedFile, relative, decoded.damage);
      return std::nullopt;
    }
    // Bytes after the end do not spoil the records before them, so this is reported and the
    // catalogue is still used.
    if (decoded.trailingBytes && *decoded.trailingBytes > 0) {
      Add(ProblemKind::kTrailingBytes, relative,
          std::to_string(*decoded.trailingBytes) +
              " bytes after the end of the catalogue");
    }
    return decoded;
  }

  // Empty, untrimmed and (for resource names) invalid names, and names
  // stored twice. Returns the names, first record of a name first.
  std::set<std::u16string> CheckNames(const DecodedCatalogue& decoded,
                                      const std::string& path, const char* what,
                                      bool resourceNames) {
    // A record gets at most one of the empty, untrimmed and invalid findings, but the duplicate
    // finding comes on top. Two records with empty names thus give three problems: empty twice and
    // stored twice once.
    std::set<std::u16string> names;
    for (const CatalogueRecord& record : decoded.records) {
      const std::string shown = Quoted(U8(record.name));
      if (record.name.empty()) {
        Add(ProblemKind::kUntrimmedName, path,
            std::string("a record with an empty ") + what);
      } else if (Trimmed(record.name) != record.name) {
        Add(ProblemKind::kUntrimmedName, path,
            std::string(what) + ' ' + shown + " has white space around it");
      } else if (resourceNames && CrvFileOperHelper::IsResNameValid(record.name) == 0) {
        Add(ProblemKind::kInvalidName, path,
            std::string(what) + ' ' + shown + " is no valid resource name");
      }
      // Names are compared exactly as stored, so "Logo" and "Logo " are two names here; the second
      // is reported as untrimmed, not as a duplicate.
      if (!names.insert(record.name).second) {
        Add(ProblemKind::kDuplicateName, path,
            std::string(what) + ' ' + shown + " is stored twice (the first one counts)");
      }
    }
    // Holds the faulty names as well, so a dictionary record finds its base record whenever both
    // are spelled alike.
    return names;
  }

  // A file that carries no language, or whose language field was not read, passes. With a field of
  // 1031 in the folder of 1033 the mismatch is reported, and the caller goes on checking the
  // records under 1033.
  bool LanguageMatches(const DecodedCatalogue& decoded, int32_t id,
                       const std::string& path) {
    if (!decoded.language || !decoded.language->read || decoded.language->number == id) {
      return true;
    }
    Add(ProblemKind::kLanguageMismatch, path,
        "holds language " + layout::IdText(decoded.language->number) +
            " in the folder of language " + layout::IdText(id) +
            ", which takes it over when it is loaded");
    return false;
  }

  // The stored files of image or file records. folderOf gives the folder of
  // a record, relative to the project; where every record has the same
  // folder it returns a reference, so nothing is copied per record.
  template <class FolderOf>
  void CheckStoredFiles(const DecodedCatalogue& decoded, const std::string& path,
                        bool images, FolderOf folderOf, Referenced& referenced) {
    for (const CatalogueRecord& record : decoded.records) {
      const std::string name = Quoted(U8(record.name));
      const std::string value = U8(record.value);
      // Binds to the caller's string when folderOf returns a reference, and keeps a returned
      // temporary alive to the end of the iteration when it returns a value.
      const std::string& folder = folderOf(record);
      if (!NrvCore::internal::NamesEntryInFolder(record.value)) {
        Add(ProblemKind::kInvalidFileName, path,
            Joined({"record ", name, " names ", Quoted(value),
                    ", which is no file inside ", folder}),
            record.name);
        // Such a name is neither noted as referenced nor looked up, since joined to the folder it
        // could lead to a path elsewhere.
        continue;
      }
      // Noted before the remaining checks, so a file of the wrong kind is reported for its record
      // only and not a second time as unreferenced.
      referenced[folder].insert(record.value);
      // A name of the wrong kind does not end the checks of the record: if the file is absent as
      // well, the record gets two problems.
      if (images && CrvFileOperHelper::IsImageFileNameValid(record.value) == 0) {
        Add(ProblemKind::kInvalidFileName, path,
            "record " + name + " names " + Quoted(value) + ", which is no picture",
            record.name);
      } else if (!images &&
                 CrvFileOperHelper::IsFileNameValid(record.number, record.value) == 0) {
        Add(ProblemKind::kInvalidFileName, path,
            "record " + name + " names " + Quoted(value) +
                ", which does not fit the category " +
                layout::CategoryName(record.number),
            record.name);
      }
      if (!Exists(Joined({folder, "/", value}))) {
        Add(ProblemKind::kMissingFile, path,
            Joined({"record ", name, " names ", value, ", which is not in ", folder}),
            record.name);
      }
    }
  }

  // Looks at regular files directly in the folder; subfolders are not entered. The names must
  // match the records exactly, including case.
  void CheckUnreferenced(const std::string& folder, const std::set<std::u16string>& names,
                         const std::string& catalogue) {
    for (const std::string& file : Entries(m_root / PathFromUtf8(folder), false)) {
      if (names.count(U16(file)) == 0) {
        Add(ProblemKind::kUnreferencedFile, Joined({folder, "/", file}),
            "no record of " + catalogue + " names it");
      }
    }
  }

  // The folders of the categories below a files folder, the folder itself
  // first.
  void CheckUnreferencedFiles(const std::string& filesFolder,
                              const Referenced& referenced,
                              const std::string& catalogue) {
    // Stands in for a folder that no record names, so that namesOf can return a reference in both
    // cases.
    static const std::set<std::u16string> none;
    auto namesOf = [&](const std::string& folder) -> const std::set<std::u16string>& {
      auto found = referenced.find(folder);
      return found == referenced.end() ? none : found->second;
    };
    CheckUnreferenced(filesFolder, namesOf(filesFolder), catalogue);
    for (const layout::Category& category : layout::Categories()) {
      // A category without a subfolder keeps its files in the files folder itself, which the call
      // above has covered; going on would report its files twice.
      if (*category.folder == '\0') continue;
      const std::string folder = filesFolder + "/" + category.folder;
      CheckUnreferenced(folder, namesOf(folder), catalogue);
    }
  }

  // The result is the key under which CheckStoredFiles notes a file, and CheckUnreferencedFiles
  // builds the same text to look it up. If the two differed, even by a trailing slash, referenced
  // files would be reported as unreferenced.
  static std::string FileFolder(const std::string& filesFolder, int32_t type) {
    const std::string sub = layout::CategorySubfolder(type);
    return sub.empty() ? filesFolder : filesFolder + "/" + sub;
  }

  void CheckLanguageList() {
    const std::string path = layout::LanguageList();
    std::optional<DecodedCatalogue> decoded = Read(path, CatalogueKind::kLanguageList);
    if (!decoded) return;
    for (const CatalogueRecord& record : decoded->records) {
      // A record without fields loads as a language of id 0.
      const int32_t id = record.read ? record.number : 0;
      if (!m_languages.insert(id).second) {
        Add(ProblemKind::kDuplicateName, path,
            "language " + layout::IdText(id) + " is listed twice (the first one counts)");
      }
    }
    // Goes over the set, not the records, so a language listed twice is reported once for its
    // missing folder.
    for (int32_t id : m_languages) {
      if (!IsFolder(layout::LanguageFolder(id))) {
        Add(ProblemKind::kMissingLanguageFolder, layout::LanguageFolder(id),
            "language " + layout::IdText(id) + " is listed in " + path +
                " but has no folder");
      }
    }
  }

  void CheckStringTable() {
    const std::string path = layout::StringTable();
    std::optional<DecodedCatalogue> decoded = Read(path, CatalogueKind::kStringTable);
    if (!decoded) {
      // An absent table counts as known and empty, so every translation is reported as having no
      // text. A table that exists but could not be read leaves the texts unknown, and
      // CheckStringDictionary then skips that comparison.
      m_textsKnown = !Exists(path);
      return;
    }
    m_texts = CheckNames(*decoded, path, "text", false);
    m_textsKnown = true;
  }

  void CheckImageCatalogue() {
    const std::string path = layout::ImageCatalogue();
    std::optional<DecodedCatalogue> decoded = Read(path, CatalogueKind::kImageCatalogue);
    Referenced referenced;
    if (decoded) {
      m_images = CheckNames(*decoded, path, "name", true);
      CheckStoredFiles(
          *decoded, path, true,
          [](const CatalogueRecord&) { return layout::ImageFolder(); }, referenced);
    } else if (Exists(path)) {
      // The catalogue exists but gave no records. Going on would report every picture in the
      // folder as unreferenced, and the cleared flag stops the dictionaries from reporting every
      // image as lacking a base.
      m_imagesKnown = false;
      return;
    }
    // Also reached when there is no catalogue: the set is then empty and each file in the folder
    // is reported.
    CheckUnreferenced(layout::ImageFolder(), referenced[layout::ImageFolder()], path);
  }

  void CheckFileCatalogue() {
    const std::string path = layout::FileCatalogue();
    std::optional<DecodedCatalogue> decoded = Read(path, CatalogueKind::kFileCatalogue);
    Referenced referenced;
    if (decoded) {
      m_files = CheckNames(*decoded, path, "name", true);
      // The folder depends on the category in the record's number, so it is worked out for each
      // record, unlike for images.
      CheckStoredFiles(
          *decoded, path, false,
          [](const CatalogueRecord& record) {
            return FileFolder(layout::FilesFolder(), record.number);
          },
          referenced);
    } else if (Exists(path)) {
      // As for images: without the records, neither the files on disk nor the names in the
      // dictionaries can be judged.
      m_filesKnown = false;
      return;
    }
    CheckUnreferencedFiles(layout::FilesFolder(), referenced, path);
  }

  void CheckLanguageFolders() {
    for (const std::string& name : Entries(m_root / "Language", true)) {
      const std::optional<int32_t> id = layout::IdFromFolderName(name);
      const std::string folder = "Language/" + name;
      // Covers both a folder name that gives no id and an id that the language list does not hold.
      if (!id || m_languages.count(*id) == 0) {
        // Tells the reader whether the folder still holds catalogues. With two of them present the
        // message ends in, for example, "(holds StringDictionary.rvp, Files.rvp)"; with none the
        // bracket is left out.
        std::string holds;
        for (const char* file : {"StringDictionary.rvp", "Images.rvp", "Files.rvp"}) {
          if (Exists(folder + "/" + file))
            holds += std::string(holds.empty() ? "" : ", ") + file;
        }
        Add(ProblemKind::kUnknownLanguageFolder, folder,
            "no language " + name + " in " + layout::LanguageList() +
                (holds.empty() ? std::string() : " (holds " + holds + ")"));
        // The contents of an unlisted language are not checked further, so the folder gives this
        // one problem and not one for each file in it.
        continue;
      }
      CheckStringDictionary(*id);
      CheckImageDictionary(*id);
      CheckFileDictionary(*id);
    }
  }

  void CheckStringDictionary(int32_t id) {
    const std::string path = layout::StringDictionary(id);
    std::optional<DecodedCatalogue> decoded =
        Read(path, CatalogueKind::kStringDictionary);
    if (!decoded) return;
    LanguageMatches(*decoded, id, path);
    // The loop runs over the distinct names, so a text translated twice is reported once as
    // missing from the table, besides its duplicate finding.
    for (const std::u16string& text : CheckNames(*decoded, path, "text", false)) {
      if (m_textsKnown && m_texts.count(text) == 0) {
        Add(ProblemKind::kTranslationWithoutText, path,
            "translates " + Quoted(U8(text)) + ", which is not in " +
                layout::StringTable(),
            text);
      }
    }
  }

  void CheckImageDictionary(int32_t id) {
    const std::string path = layout::ImageDictionary(id);
    const std::string folder = layout::ImageDictionaryFolder(id);
    std::optional<DecodedCatalogue> decoded = Read(path, CatalogueKind::kImageDictionary);
    Referenced referenced;
    if (decoded) {
      LanguageMatches(*decoded, id, path);
      for (const std::u16string& name : CheckNames(*decoded, path, "name", true)) {
        // Asked only when the base catalogue was read or is absent; an absent one counts as empty,
        // so each name is then reported.
        if (m_imagesKnown && m_images.count(name) == 0) {
          Add(ProblemKind::kTranslationWithoutBase, path,
              "image " + Quoted(U8(name)) + " is not in " + layout::ImageCatalogue(),
              name);
        }
      }
      // The explicit reference return type matters: without it the lambda would return a copy of
      // the folder for each record.
      CheckStoredFiles(
          *decoded, path, true,
          [&folder](const CatalogueRecord&) -> const std::string& { return folder; },
          referenced);
    } else if (Exists(path)) {
      // The dictionary is there but could not be decoded, which Read has reported; the pictures
      // beside it cannot be judged without its records.
      return;
    }
    CheckUnreferenced(folder, referenced[folder], path);
  }

  void CheckFileDictionary(int32_t id) {
    const std::string path = layout::FileDictionary(id);
    const std::string filesFolder = layout::FileDictionaryFolder(id);
    std::optional<DecodedCatalogue> decoded = Read(path, CatalogueKind::kFileDictionary);
    Referenced referenced;
    if (decoded) {
      LanguageMatches(*decoded, id, path);
      for (const std::u16string& name : CheckNames(*decoded, path, "name", true)) {
        if (m_filesKnown && m_files.count(name) == 0) {
          Add(ProblemKind::kTranslationWithoutBase, path,
              "file " + Quoted(U8(name)) + " is not in " + layout::FileCatalogue(), name);
        }
      }
      CheckStoredFiles(
          *decoded, path, false,
          [&filesFolder](const CatalogueRecord& record) {
            // Dictionary files use the same category subfolders as the base files, but below the
            // language's own folder.
            return FileFolder(filesFolder, record.number);
          },
          referenced);
    } else if (Exists(path)) {
      return;
    }
    CheckUnreferencedFiles(filesFolder, referenced, path);
  }

  void CheckGenius() {
    for (const std::string& genius :
         Entries(m_root / PathFromUtf8(layout::GeniusRoot()), true)) {
      const std::string geniusFolder = layout::GeniusFolder(genius);
      // GeniusFolderName gives the trimmed name, or an empty one when it can name no folder.
      // Comparing it with the name on disk thus catches both cases: " Set" comes back as "Set" and
      // differs.
      if (GeniusFolderName(U16(genius)) != U16(genius)) {
        Add(ProblemKind::kInvalidName, geniusFolder,
            "the library takes no Genius group of the name " + Quoted(genius));
        continue;
      }
      for (const std::string& name : Entries(m_root / PathFromUtf8(geniusFolder), true)) {
        const std::optional<int32_t> id = layout::IdFromFolderName(name);
        const std::string folder = Joined({geniusFolder, "/", name});
        if (!id || m_languages.count(*id) == 0) {
          Add(ProblemKind::kUnknownLanguageFolder, folder,
              "no language " + name + " in " + layout::LanguageList() +
                  (Exists(folder + "/Images.rvp") ? " (holds Images.rvp)" : ""));
          continue;
        }
        const std::string path = layout::GeniusDictionary(genius, *id);
        const std::string images = layout::GeniusImagesFolder(genius, *id);
        std::optional<DecodedCatalogue> decoded =
            Read(path, CatalogueKind::kGeniusDictionary);
        Referenced referenced;
        if (decoded) {
          LanguageMatches(*decoded, *id, path);
          // The returned names are not compared with the image catalogue, so a Genius picture
          // without a base image is no problem here.
          CheckNames(*decoded, path, "name", true);
          CheckStoredFiles(
              *decoded, path, true,
              [&images](const CatalogueRecord&) -> const std::string& { return images; },
              referenced);
        } else if (Exists(path)) {
          // Leaves out this language of the group only; the loop goes on with the next one.
          continue;
        }
        CheckUnreferenced(images, referenced[images], path);
      }
    }
  }

  fs::path m_root;
  CheckReport m_report;
  // The ids from the language list, filled by CheckLanguageList and only read afterwards.
  std::set<int32_t> m_languages;
  std::set<std::u16string> m_texts;
  // False when the string table exists but could not be read, in which case m_texts is empty
  // without meaning that there are no texts. The flags for images and files work the same way.
  bool m_textsKnown = true;
  std::set<std::u16string> m_images;
  bool m_imagesKnown = true;
  std::set<std::u16string> m_files;
  bool m_filesKnown = true;
};

}  // namespace

CheckReport CheckProject(const std::string& folder) { return Checker(folder).Run(); }

// The pointer refers to a string literal, so it stays valid for the whole run and is not to be
// freed.
const char* ProblemKindName(ProblemKind kind) {
  // In the order of the enumeration.
  static constexpr const char* kNames[] = {
      "damaged-file",
      "unreadable-file",
      "trailing-bytes",
      "missing-file",
      "unreferenced-file",
      "translation-without-base",
      "translation-without-text",
      "language-mismatch",
      "unknown-language-folder",
      "missing-language-folder",
      "duplicate-name",
      "untrimmed-name",
      "invalid-name",
      "invalid-file-name",
      "damaged-copy",
      "temporary-file",
      "unfinished-commit",
      "link-outside",
  };
  // The kind is used as the index without a range check, and the array takes its size from the
  // names. A new kind therefore needs its name at the matching position, or the later kinds get
  // the wrong names.
  return kNames[static_cast<size_t>(kind)];
}

}  // namespace rvres
