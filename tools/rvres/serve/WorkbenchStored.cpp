// The requests that the images page and the files page share: the gallery or
// list, a stored file's content, an upload, a rename and a removal, written
// once over the kinds of StoredKinds.h.
#include "Errors.h"
#include "ProjectLayout.h"
#include "serve/StoredKinds.h"
#include "serve/Upload.h"
#include "serve/Workbench.h"

namespace rvres::serve {
namespace {

// Calls use with the kind's traits.
template <class Use>
auto ForKind(Workbench::Stored kind, const Use& use) {
  // Both calls are compiled whichever kind is asked for, so a callable passed here must work with
  // either traits type and give results of a common type. Only the chosen call runs.
  return kind == Workbench::Stored::kImage ? use(ImageKind{}) : use(FileKind{});
}

// Builds one row per listed record, with a cell for each language of the project. The record's own
// fields come from StoredJson, and the cells are found by looking its name up in each dictionary.
template <class Kind>
Json ListOf(Project& project, const Params& params) {
  using Record = typename Kind::Record;
  const std::vector<Record*> listed = Kind::Listed(project, params);
  std::vector<std::pair<int32_t, typename Kind::Catalogue*>> dictionaries;
  // The dictionaries are gathered once, before any row is built, so that a row costs one lookup
  // per language. The pointers have to stay valid until Page has returned.
  for (NrvResource::IrvLanguage* language : project.AllLanguages()) {
    dictionaries.emplace_back(language->GetId(), &Kind::Dictionary(project, *language));
  }
  const auto rowOf = [&](Record& record) {
    Json row = Kind::StoredJson(record);
    row["name"] = U8(record.GetName());
    Json languages = Json::object();
    for (const auto& [id, dictionary] : dictionaries) {
      Record* own = dictionary->FindByName(record.GetName());
      // The cell starts as an empty object, so a language without a record of its own still gets
      // {"own": false} instead of being left out.
      Json cell = Json::object();
      if (own != nullptr) cell = Kind::StoredJson(*own);
      cell["own"] = own != nullptr;
      languages[layout::IdText(id)] = std::move(cell);
    }
    row["languages"] = std::move(languages);
    return row;
  };
  // The search is applied before paging, so Page works on the matching records and not on the
  // whole list.
  return Page<Record>(params, NamesHolding(listed, Param(params, "q")), rowOf);
}

template <class Kind>
Json RenameOf(Project& project, const std::string& from, const std::string& to) {
  // Declared ahead of the first change, so its lifetime covers the rename and the save together.
  const Project::Undoable undoable(project);
  // The catalogue renames the record in every language too and saves what
  // it renamed; a dictionary that holds both names is left as it is.
  Kind::OpenAllDictionaries(project);
  typename Kind::Catalogue& catalogue = Kind::Neutral(project);
  project.Apply([&] { return catalogue.Rename(U16(from), U16(to)); },
                std::string(Kind::kWord) + " " + Quoted(from));
  project.Save([&] { return catalogue.Save(); }, Kind::TargetFile(std::nullopt));
  // The answer gives the name without surrounding blanks: a request for " logo " is answered with
  // "logo".
  return Json{{"ok", true}, {"name", U8(Trimmed(U16(to)))}};
}

// Removes nothing; it collects the project-relative paths of the files that belong to the records
// a removal would take. With a language that is one record at most, without one it is the neutral
// record and each language's own.
template <class Kind>
Json RemovalOf(Project& project, std::optional<int32_t> language,
               const std::string& name) {
  Json files = Json::array();
  // A null record is accepted because FindByName gives null for a language that lacks the name. A
  // record whose path FileDirCheck answers with 0 adds nothing to the list.
  auto add = [&](typename Kind::Record* record) {
    if (record != nullptr &&
        CrvFileOperHelper::FileDirCheck(record->GetFilePath()) != 0) {
      files.push_back(project.Relative(record->GetFilePath()));
    }
  };
  if (language) {
    // RecordNamed gives a reference, so the named record itself must exist, unlike the
    // per-language records looked up below, which are optional.
    add(&RecordNamed<Kind>(Kind::Dictionary(project, project.Language(*language)), name));
  } else {
    // The catalogue's removal takes the record of every language with it.
    add(&RecordNamed<Kind>(Kind::Neutral(project), name));
    for (NrvResource::IrvLanguage* each : project.AllLanguages()) {
      add(Kind::Dictionary(project, *each).FindByName(U16(name)));
    }
  }
  return {{"files", std::move(files)}};
}

// The list of files is passed in ready-made and only handed back in the answer, since the records
// it was read from can no longer be looked up by name after the removal.
template <class Kind>
Json RemoveOf(Project& project, std::optional<int32_t> language, const std::string& name,
              Json deleted) {
  const Project::Undoable undoable(project);
  // Only a removal without a language reaches into the dictionaries, so only then must all of them
  // be open beforehand.
  if (!language) Kind::OpenAllDictionaries(project);
  typename Kind::Catalogue& catalogue = Kind::Target(project, language);
  project.Apply([&] { return catalogue.RemoveByName(U16(name)); },
                std::string(Kind::kWord) + " " + Quoted(name));
  // The catalogue and the file named for the save are picked by the same language, and the two
  // must stay in step.
  project.Save([&] { return catalogue.Save(); }, Kind::TargetFile(language));
  return Json{{"ok", true}, {"deleted", std::move(deleted)}};
}

}  // namespace

Json Workbench::List(Stored kind, const Params& params) {
  return ForKind(
      kind, [&](auto traits) { return ListOf<decltype(traits)>(*m_project, params); });
}

Content Workbench::StoredContent(Stored kind, const Params& params) {
  const std::optional<int32_t> language = LanguageParam(params);
  return ForKind(kind, [&](auto traits) {
    using Kind = decltype(traits);
    typename Kind::Record& record =
        RecordNamed<Kind>(Kind::Target(*m_project, language), Param(params, "name"));
    // Only the exact value "1" asks for a download; any other value, or none, does not.
    return ReadStored(record.GetFilePath(), Param(params, "download") == "1");
  });
}

Json Workbench::Import(Stored kind, const Params& params, const std::string& bytes) {
  const std::optional<int32_t> language = LanguageParam(params);
  return ForKind(kind, [&](auto traits) {
    using Kind = decltype(traits);
    const typename Kind::ImportAsked asked = Kind::AskedOf(params);
    const std::string name = Param(params, "name");
    const std::string fileName = Param(params, "filename");
    if (fileName.empty())
      throw UsageError("an import needs filename, the stored file's name");
    // The upload lives outside the change, so the path it gives stays usable for the whole import.
    // It is made only after the file name has been checked.
    const Upload upload(bytes, fileName);
    return Change([&] {
      const Project::Undoable undoable(*m_project);
      return Kind::Import(*m_project, language, asked, name, upload.Path(), fileName);
    });
  });
}

Json Workbench::Rename(Stored kind, const Json& body) {
  const std::string from = Member(body, "from");
  const std::string to = Member(body, "to");
  return Change([&] {
    return ForKind(kind, [&](auto traits) {
      return RenameOf<decltype(traits)>(*m_project, from, to);
    });
  });
}

Json Workbench::Removal(Stored kind, const Params& params) {
  const std::optional<int32_t> language = LanguageParam(params);
  const std::string name = Param(params, "name");
  return ForKind(kind, [&](auto traits) {
    return RemovalOf<decltype(traits)>(*m_project, language, name);
  });
}

Json Workbench::Remove(Stored kind, const Params& params) {
  const std::optional<int32_t> language = LanguageParam(params);
  const std::string name = Param(params, "name");
  // The files must be listed before the change, while the records can still be found. A name with
  // a neutral file and one German file, for example, yields two paths here. If the listing throws,
  // nothing has been removed yet.
  Json deleted = Removal(kind, params)["files"];
  return Change([&] {
    return ForKind(kind, [&](auto traits) {
      return RemoveOf<decltype(traits)>(*m_project, language, name, deleted);
    });
  });
}

}  // namespace rvres::serve
