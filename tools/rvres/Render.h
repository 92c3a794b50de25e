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

#define RVRES_RENDERS(Result)                          \
  void PrintText(const Result& result, std::ostream& out); \
  Json JsonOf(const Result& result);

RVRES_RENDERS(ProjectReady)
RVRES_RENDERS(LanguageList)
RVRES_RENDERS(LanguageAdded)
RVRES_RENDERS(LanguageRemoved)
RVRES_RENDERS(LanguageRenamed)
RVRES_RENDERS(TextList)
RVRES_RENDERS(TextsAdded)
RVRES_RENDERS(TextsRemoved)
RVRES_RENDERS(TextsSwept)
RVRES_RENDERS(TranslationSet)
RVRES_RENDERS(TranslationShown)
RVRES_RENDERS(TranslationList)
RVRES_RENDERS(UntranslatedTexts)
RVRES_RENDERS(ResourceImported)
RVRES_RENDERS(ResourceList)
RVRES_RENDERS(ResourceRenamed)
RVRES_RENDERS(StoredFileRenamed)
RVRES_RENDERS(ResourceRemoved)
RVRES_RENDERS(FolderImported)
RVRES_RENDERS(PoExported)
RVRES_RENDERS(PoImported)
RVRES_RENDERS(Found)
RVRES_RENDERS(CheckReport)
RVRES_RENDERS(DecodedCatalogue)
RVRES_RENDERS(DemoReport)

#undef RVRES_RENDERS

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
