// The one renderer of rvres: prints what a command computed (Results.h, the
// reports of check and find, a decoded catalogue) as text or, with --json, as
// JSON, both from the same value. Each result has a PrintText and a JsonOf
// overload; Print picks one. Nothing here touches the project.
#ifndef RVRES_RENDER_H_
#define RVRES_RENDER_H_

#include <iostream>
#include <ostream>

#include "CatalogueDecoder.h"
#include "Commands.h"
#include "Errors.h"
#include "Lookup.h"
#include "Output.h"
#include "ProjectCheck.h"
#include "Results.h"

namespace rvres {

// init
void PrintText(const ProjectReady& result, std::ostream& out);
Json JsonOf(const ProjectReady& result);

// lang
void PrintText(const LanguageList& result, std::ostream& out);
Json JsonOf(const LanguageList& result);
void PrintText(const LanguageAdded& result, std::ostream& out);
Json JsonOf(const LanguageAdded& result);
void PrintText(const LanguageRemoved& result, std::ostream& out);
Json JsonOf(const LanguageRemoved& result);
void PrintText(const LanguageRenamed& result, std::ostream& out);
Json JsonOf(const LanguageRenamed& result);

// text and translate
void PrintText(const TextList& result, std::ostream& out);
Json JsonOf(const TextList& result);
void PrintText(const TextsAdded& result, std::ostream& out);
Json JsonOf(const TextsAdded& result);
void PrintText(const TextsRemoved& result, std::ostream& out);
Json JsonOf(const TextsRemoved& result);
void PrintText(const TextsSwept& result, std::ostream& out);
Json JsonOf(const TextsSwept& result);
void PrintText(const TranslationSet& result, std::ostream& out);
Json JsonOf(const TranslationSet& result);
void PrintText(const TranslationShown& result, std::ostream& out);
Json JsonOf(const TranslationShown& result);
void PrintText(const TranslationList& result, std::ostream& out);
Json JsonOf(const TranslationList& result);
void PrintText(const UntranslatedTexts& result, std::ostream& out);
Json JsonOf(const UntranslatedTexts& result);

// image and file
void PrintText(const ResourceImported& result, std::ostream& out);
Json JsonOf(const ResourceImported& result);
void PrintText(const ResourceList& result, std::ostream& out);
Json JsonOf(const ResourceList& result);
void PrintText(const ResourceRenamed& result, std::ostream& out);
Json JsonOf(const ResourceRenamed& result);
void PrintText(const StoredFileRenamed& result, std::ostream& out);
Json JsonOf(const StoredFileRenamed& result);
void PrintText(const ResourceRemoved& result, std::ostream& out);
Json JsonOf(const ResourceRemoved& result);
void PrintText(const FolderImported& result, std::ostream& out);
Json JsonOf(const FolderImported& result);

// po
void PrintText(const PoExported& result, std::ostream& out);
Json JsonOf(const PoExported& result);
void PrintText(const PoImported& result, std::ostream& out);
Json JsonOf(const PoImported& result);

// find, check, dump, demo
void PrintText(const Found& result, std::ostream& out);
Json JsonOf(const Found& result);
void PrintText(const CheckReport& result, std::ostream& out);
Json JsonOf(const CheckReport& result);
void PrintText(const DecodedCatalogue& result, std::ostream& out);
Json JsonOf(const DecodedCatalogue& result);
void PrintText(const DemoReport& result, std::ostream& out);
Json JsonOf(const DemoReport& result);

// result as JSON on stdout with --json, else as text on stdout.
template <class Result>
void Print(const Result& result, const GlobalOptions& global) {
  if (global.json) {
    PrintJson(JsonOf(result));
  } else {
    PrintText(result, std::cout);
  }
}

// Makes command print what compute returns, and exit 0.
template <class Compute>
void OnPrint(CommandLine& commandLine, CLI::App* command, Compute compute) {
  commandLine.OnRun(command, [compute, &global = commandLine.global] {
    Print(compute(), global);
    return kExitOk;
  });
}

}  // namespace rvres

#endif  // RVRES_RENDER_H_
