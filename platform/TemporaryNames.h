// The names of the files that the library's saves and commits keep only while
// they run, beside the file they replace: ".<target>.rvsave-<hex>.tmp" for a
// single save, ".<target>.rvcommit-<hex>.tmp" for the new version a commit of
// several files puts in place, and the commit's intent file in the project
// folder. They belong to the save or commit that made them, which removes or
// renames them; a file of one of these names is never a project's content.
// Beside them, the name under which a save keeps a damaged catalogue it
// replaces, "<target>.damaged[<n>]", which stays until someone removes it.
//
// Header-only, so that tools which link only the shared library recognise
// these files by the same rule as the library.
//
//   std::u16string_view target;
//   if (NrvPlatform::TemporaryKindOf(name, &target) == NrvPlatform::TemporaryKind::kSave)
//   …
#ifndef RVRESOURCE_PLATFORM_TEMPORARY_NAMES_H_
#define RVRESOURCE_PLATFORM_TEMPORARY_NAMES_H_

#include <string_view>

namespace NrvPlatform {

enum class TemporaryKind { kNone, kSave, kCommit };

// The file name of a commit's intent file, in the project folder.
constexpr char16_t kCommitIntentName[] = u"rvResource.commit";

namespace temporary_names_internal {

// Whether text, of any character type, equals the ASCII literal.
template <class Char>
constexpr bool Equals(std::basic_string_view<Char> text, std::u16string_view literal) {
  if (text.size() != literal.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<char16_t>(text[i]) != literal[i]) return false;
  }
  return true;
}

template <class Char>
constexpr bool IsLowerHex(Char c) {
  return (c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('f'));
}

}  // namespace temporary_names_internal

// The infixes and the suffix of the temporaries' names.
constexpr std::u16string_view kSaveInfix = u".rvsave-";
constexpr std::u16string_view kCommitInfix = u".rvcommit-";
constexpr std::u16string_view kTemporarySuffix = u".tmp";

// What kind of temporary the file name entry is: ".<target><infix><hex>.tmp"
// with a target that is not empty and at least one lower-case hex digit.
// Sets *target (when given) to the name of the file it is a temporary of.
template <class Char>
constexpr TemporaryKind TemporaryKindOf(std::basic_string_view<Char> entry,
                                        std::basic_string_view<Char>* target = nullptr) {
  using temporary_names_internal::Equals;
  const size_t suffix = kTemporarySuffix.size();
  if (entry.size() <= 1 + suffix || entry.front() != Char('.') ||
      !Equals(entry.substr(entry.size() - suffix), kTemporarySuffix)) {
    return TemporaryKind::kNone;
  }
  std::basic_string_view<Char> body = entry.substr(1, entry.size() - 1 - suffix);
  size_t hex = body.size();
  while (hex > 0 && temporary_names_internal::IsLowerHex(body[hex - 1])) --hex;
  if (hex == body.size()) return TemporaryKind::kNone;
  for (const auto& [infix, kind] : {std::pair{kSaveInfix, TemporaryKind::kSave},
                                    std::pair{kCommitInfix, TemporaryKind::kCommit}}) {
    if (hex > infix.size() &&
        Equals(body.substr(hex - infix.size(), infix.size()), infix)) {
      if (target != nullptr) *target = body.substr(0, hex - infix.size());
      return kind;
    }
  }
  return TemporaryKind::kNone;
}

// The suffix of the second name a save gives the damaged catalogue it
// replaces, so that no byte of it is lost: "<target>.damaged", or
// "<target>.damaged1", "<target>.damaged2", ... when that name is taken.
constexpr std::u16string_view kDamagedSuffix = u".damaged";

// Whether the file name entry is such a kept damaged catalogue:
// "<target>.damaged" and decimal digits or none, with a target that is not
// empty. Sets *target (when given) to the name
// of the catalogue it was. The name alone does not tell that the target is
// a catalogue.
template <class Char>
constexpr bool IsDamagedCopyName(std::basic_string_view<Char> entry,
                                 std::basic_string_view<Char>* target = nullptr) {
  using temporary_names_internal::Equals;
  size_t digits = entry.size();
  while (digits > 0 && entry[digits - 1] >= Char('0') && entry[digits - 1] <= Char('9')) {
    --digits;
  }
  const size_t suffix = kDamagedSuffix.size();
  if (digits <= suffix ||
      !Equals(entry.substr(digits - suffix, suffix), kDamagedSuffix)) {
    return false;
  }
  if (target != nullptr) *target = entry.substr(0, digits - suffix);
  return true;
}

// Whether the file name entry is the commit's intent file's.
template <class Char>
constexpr bool IsCommitIntentName(std::basic_string_view<Char> entry) {
  return temporary_names_internal::Equals(entry, kCommitIntentName);
}

}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_TEMPORARY_NAMES_H_
