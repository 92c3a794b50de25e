// dump: a catalogue file decoded, as text or JSON.
#include <iostream>

#include "CatalogueDecoder.h"
#include "Commands.h"
#include "Errors.h"
#include "Output.h"
#include "Render.h"

namespace rvres {
namespace {

// An empty kind means that --as was not given.
struct DumpOptions {
  std::string file;
  std::string kind;
};

int RunDump(const DumpOptions& options, const GlobalOptions& global) {
  // With --as the path is not consulted. Without it the folders matter as well as the name:
  // Images.rvp may be a catalogue, a language's dictionary or a Genius dictionary.
  std::optional<CatalogueKind> kind =
      options.kind.empty() ? KindFromPath(options.file) : KindByName(options.kind);
  if (!kind) {
    throw UsageError("cannot tell the kind of " + options.file +
                     " from its name and folder; give it with --as");
  }
  const DecodedCatalogue decoded = DecodeCatalogue(options.file, *kind);
  // Comes before Print because a file that did not open has no content to show. Damage is tested
  // after Print, so the records read up to that point are still shown.
  if (decoded.openResult != 0) throw CommandError(decoded.openResult, options.file);
  Print(decoded, global);
  if (decoded.damageOffset) {
    // Goes to stderr, so the output of --json on stdout stays parseable.
    std::cerr << "rvres: dump: damaged catalogue: " << decoded.damage << '\n';
    return kExitDamaged;
  }
  return kExitOk;
}

}  // namespace

void AddDumpCommand(CommandLine& commandLine) {
  auto [dump, options] = commandLine.AddCommand<DumpOptions>(
      "dump",
      "decode a catalogue file (language.lcg, string.rvp, StringDictionary.rvp, "
      "Images.rvp, Files.rvp) or the intent file of a commit (rvResource.commit)",
      [&global = commandLine.global](const DumpOptions& options) {
        return RunDump(options, global);
      });
  dump->add_option("FILE", options->file, "the catalogue file")->required();
  // Refuses an unknown name while parsing, before RunDump looks it up.
  dump->add_option("--as", options->kind, "the kind of file, when its name does not tell")
      ->check(CLI::IsMember(KindNames()));
}

}  // namespace rvres
