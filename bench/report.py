#!/usr/bin/env python3
"""Prints the benchmark figures with their goals from Google Benchmark JSON.

Usage: report.py RESULTS.json

Each figure sets one of our measurements against a reference that does the
same job, measured in the same run with the repetitions of all benchmarks
interleaved in random order: the ratio ours / reference must not exceed the
goal. Memory figures are absolute bounds. Rows marked "info" have no goal;
they show where the time of a figure goes.

The statistic. Every benchmark runs many repetitions (scripts/bench.sh); a
side of a figure counts by the MEDIAN of its repetitions, and the verdict is
the ratio of the two medians against the goal. The median, not the mean,
because on a shared machine interference comes in bursts that slow a few
repetitions a lot: the mean follows them, the median ignores anything that
disturbs fewer than half of the repetitions. Not the minimum either: for the
figures that touch the disk (saves, fsync, imports) the fastest repetition
is a lucky one, not the cost a host sees. Interleaving makes a burst hit a
figure and its reference alike on average.

The spread. Each side shows its median and its interquartile range (IQR, the
middle half of the repetitions) as +-half the IQR in per cent of the median,
and min..max. The "band" column is the ratio at the two ends of the IQRs
(ours' lower quartile over the reference's upper one, and the other way
round). A verdict whose goal lies inside the band is marked "close": the
medians decide it, but a noisier run could turn it.

A benchmark that is absent from the results gives the row "not built" (or
"not run" for a size that the run left out, e.g. 1M in quick mode); such a
figure counts neither as met nor as failed. Exit status 0 when the table
could be made, 1 when a benchmark of a figure reported an error, 2 on a
wrong command line.
"""

import json
import re
import sys

SIZES = [1000, 10000, 100000, 1000000]

# The containers listed by index, GetAt(0) ... GetAt(n-1), and their benchmarks.
LISTINGS = (("String table", "BM_ListStringTable"),
            ("Image catalogue", "BM_ListImageCatalogue"),
            ("File catalogue", "BM_ListFileCatalogue"),
            ("Language list", "BM_ListLanguages"))


def size_label(n):
    return {1000: "1k", 10000: "10k", 50000: "50k", 100000: "100k", 1000000: "1M"}.get(n, str(n))


# A measurement is a benchmark name (its wall-clock time per iteration), or
# (name, counter, scale) for a counter, scaled to ns (1 for bytes and ns).
def figures():
    """(figure, ours, reference, goal) for every ratio figure."""
    rows = []
    for hits, what in ((True, "hits"), (False, "misses")):
        suffix = "" if hits else "Miss"
        for n in SIZES:
            rows.append((f"1 TranslateString {what}, {size_label(n)}  vs dgettext",
                         f"BM_TranslateString{suffix}/{n}", f"BM_Gettext{suffix}/{n}", 0.35))
            rows.append((f"1 TranslateString {what}, {size_label(n)}  vs unordered_map+copy",
                         f"BM_TranslateString{suffix}/{n}", f"BM_MapTranslate{suffix}/{n}", 0.6))
    for n in SIZES:
        rows.append((f"2 FindImageFile, {size_label(n)}, half translated  vs two maps",
                     f"BM_FindImageFile/{n}", f"BM_TwoMapFind/{n}", 0.7))
    for n in SIZES:
        rows.append((f"2 FindGeniusImageFile hits, {size_label(n)}  vs two maps",
                     f"BM_FindGeniusImageFileHit/{n}", f"BM_TwoMapFind/{n}", 0.7))
        rows.append((f"2 FindGeniusImageFile misses, {size_label(n)}  vs two maps",
                     f"BM_FindGeniusImageFileMiss/{n}", f"BM_TwoMapFindMiss/{n}", 0.7))
    for n in (100000, 1000000):
        rows.append((f"3 Load StringDictionary.rvp ready, {size_label(n)}  vs raw read",
                     f"BM_LoadStringDictionaryReady/{n}", f"BM_RawReadStringDictionary/{n}", 2.0))
        rows.append((f"3 Load Images.rvp ready, {size_label(n)}  vs raw read",
                     f"BM_LoadImageCatalogueReady/{n}", f"BM_RawReadImageCatalogue/{n}", 2.0))
    for n in (100000, 1000000):
        rows.append((f"3 First load StringDictionary.rvp, {size_label(n)}, fresh process  vs warm reload",
                     f"BM_FirstLoadStringDictionary/{n}",
                     (f"BM_FirstLoadStringDictionary/{n}", "warm_reload_ns", 1), 1.3))
        rows.append((f"3 First load Images.rvp, {size_label(n)}, fresh process  vs warm reload",
                     f"BM_FirstLoadImageCatalogue/{n}",
                     (f"BM_FirstLoadImageCatalogue/{n}", "warm_reload_ns", 1), 1.3))
    rows += [
        ("4 Save StringDictionary.rvp, 100k  vs write+fsync+rename+folder fsync",
         "BM_SaveStringDictionary", "BM_RawSaveStringDictionarySizeSyncFolder", 1.3),
        ("4 Save Images.rvp, 100k  vs write+fsync+rename+folder fsync",
         "BM_SaveImageCatalogue", "BM_RawSaveImageCatalogueSizeSyncFolder", 1.3),
        ("4 RemoveAll, 6,400 images x 10 languages  vs 11 saves + deletes",
         "BM_RemoveAllImages6400x10", "BM_RawSave11DeletePictures", 2.0),
        ("4 Batch of 1,000 ImportImage  vs 1,000 copies + one save",
         "BM_Import1000InABatch", "BM_RawImportCopies1000PlusSave", 1.3),
        ("5 ImportFile, 256 MiB  vs cp",
         "BM_ImportFile256MiB", "BM_Cp256MiB", 1.1),
        ("5 ImportImage per import: #9001-10000  vs #1-1000",
         ("BM_ImportImages10000", "late_us_per_import", 1e3),
         ("BM_ImportImages10000", "early_us_per_import", 1e3), 1.5),
    ]
    # Listing by index is linear overall when a call costs the same at any
    # n; a GetAt that stepped from the first entry would cost ten times as
    # much per call at n = 100,000 as at 10,000. (The walk from the first
    # entry is a bulk copy of pointers, cheaper than any call through the
    # interface: its comparison is an info row.)
    for what, name in LISTINGS:
        rows.append((f"6 {what}: GetAt(0..n-1) per call, n=100k  vs n=10k",
                     (f"{name}/100000", "per_call_ns", 1),
                     (f"{name}/10000", "per_call_ns", 1), 2.0))
    for what, name in (("String table", "BM_GetAtRandomStringTable"),
                       ("Image catalogue", "BM_GetAtRandomImageCatalogue")):
        for n in (100000, 1000000):
            rows.append((f"6 {what}, {size_label(n)}: GetAt(random i)  vs GetAt(0)",
                         (f"{name}/{n}", "random_ns", 1), (f"{name}/{n}", "first_ns", 1), 10.0))
    rows += [
        ("8 rvres po import, 100k texts  vs msgcat", "BM_PoImport100k", "BM_Msgcat100k", 1.5),
        ("8 rvres po export, 100k texts  vs msgcat", "BM_PoExport100k", "BM_Msgcat100k", 1.5),
    ]
    # The workbench's requests are no slower than the command-line listing
    # of the same data.
    rows += [
        ("9 rvres serve texts, first request, 100k  vs rvres text list",
         "BM_ServeTextsFirst100k", "BM_RvresTextList100k", 1.0),
        ("9 rvres serve texts, new search, 100k  vs rvres text list",
         "BM_ServeTextsFiltered100k", "BM_RvresTextList100k", 1.0),
        ("9 rvres serve gallery page, 1k images  vs rvres image list",
         "BM_ServeGallery1k", "BM_RvresImageList1k", 1.0),
    ]
    return rows


def bounds():
    """(figure, measurement, unit, bound) for every absolute figure."""
    rows = []
    for what, name in (("dictionary", "BM_DictionaryMemory"), ("string table", "BM_StringTableMemory")):
        for n in (100000, 1000000):
            for state in ("loaded", "listed", "translated"):
                rows.append((f"7 Memory beyond text, {what} {size_label(n)}, {state}",
                             (f"{name}/{n}", f"{state}_beyond_text", 1), "B/item", 64.0))
    for what, name in (("image catalogue", "BM_ImageCatalogueMemory"),
                       ("file catalogue", "BM_FileCatalogueMemory")):
        for n in (100000, 1000000):
            for state in ("loaded", "listed"):
                rows.append((f"7 Memory beyond text, {what} {size_label(n)}, {state}",
                             (f"{name}/{n}", f"{state}_beyond_text", 1), "B/item", 64.0))
    return rows


def info():
    """(figure, ours, reference): context without a goal."""
    rows = []
    for n in (100000, 1000000):
        rows.append((f"  Floor of a ready load: raw read + every source hashed into an index in place, "
                     f"{size_label(n)}  vs raw read",
                     f"BM_IndexInPlaceStringDictionaryBytes/{n}", f"BM_RawReadStringDictionary/{n}"))
        rows.append((f"  Load StringDictionary.rvp ready, {size_label(n)}  vs hash map from bytes",
                     f"BM_LoadStringDictionaryReady/{n}", f"BM_MapFromStringDictionaryBytes/{n}"))
        rows.append((f"  Load Images.rvp ready, {size_label(n)}  vs hash map from bytes",
                     f"BM_LoadImageCatalogueReady/{n}", f"BM_MapFromImageCatalogueBytes/{n}"))
    for n in SIZES:
        rows.append((f"  FindResourceFile, {size_label(n)}, half translated  vs two maps",
                     f"BM_FindResourceFile/{n}", f"BM_TwoMapFind/{n}"))
    rows += [
        ("  Load StringDictionary.rvp, 100k, without a lookup  vs in-memory build",
         "BM_LoadStringDictionary", "BM_BuildStringDictionaryInMemory"),
        ("  Load Images.rvp, 100k, without a lookup  vs in-memory build",
         "BM_LoadImageCatalogue", "BM_BuildImageCatalogueInMemory"),
        ("  parse StringDictionary.rvp bytes from memory  vs in-memory build",
         "BM_ParseStringDictionaryFromMemory", "BM_BuildStringDictionaryInMemory"),
        ("  parse Images.rvp bytes from memory  vs in-memory build",
         "BM_ParseImageCatalogueFromMemory", "BM_BuildImageCatalogueInMemory"),
        ("  Save StringDictionary.rvp  vs write+fsync+rename (no folder fsync)",
         "BM_SaveStringDictionary", "BM_RawSaveStringDictionarySize"),
        ("  Save Images.rvp  vs write+fsync+rename (no folder fsync)",
         "BM_SaveImageCatalogue", "BM_RawSaveImageCatalogueSize"),
        ("  encode Images.rvp into memory  vs write+fsync+rename+folder fsync",
         "BM_EncodeImageCatalogueToMemory", "BM_RawSaveImageCatalogueSizeSyncFolder"),
        ("  ImportImage median per import: late  vs early",
         ("BM_ImportImages10000", "late_median_us", 1e3),
         ("BM_ImportImages10000", "early_median_us", 1e3)),
    ]
    for what, name in LISTINGS:
        rows.append((f"  {what}, 100k: GetAt(0..n-1) per call  vs walk from first",
                     (f"{name}/100000", "per_call_ns", 1),
                     (f"{name}/100000", "walk_per_call_ns", 1)))
    return rows


MEMORY_DETAILS = ["text_per_item", "loaded_beyond_text", "listed_beyond_text",
                  "translated_beyond_text", "peak_beyond_text"]

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def short_name(name):
    name = re.sub(r"/(iterations|repeats|min_time):[0-9.]+", "", name)
    name = re.sub(r"/(real_time|manual_time)$", "", name)
    return name


class Results:
    """The repetitions of every benchmark of one run, by short name."""

    def __init__(self, data):
        self.context = data.get("context", {})
        self.runs = {}
        self.errors = {}
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration":
                continue  # aggregates are computed here from the repetitions
            key = short_name(run.get("run_name", run["name"]))
            if run.get("error_occurred"):
                self.errors[key] = run.get("error_message", "error")
            self.runs.setdefault(key, []).append(run)
        self.largest = max((int(m.group(1)) for key in self.runs
                            for m in [re.search(r"/(\d+)$", key)] if m), default=0)


class Missing(Exception):
    """A benchmark of the figure is absent: not built, or not run."""


class Failed(Exception):
    """A benchmark of the figure reported an error."""


def parts(measurement):
    if isinstance(measurement, tuple):
        return measurement
    return measurement, None, 1


def samples(results, measurement):
    """The measurement of every repetition, in ns (or the counter times its scale)."""
    name, counter, scale = parts(measurement)
    if name in results.errors:
        raise Failed(f"{name}: {results.errors[name]}")
    runs = results.runs.get(name)
    if not runs:
        size = re.search(r"/(\d+)$", name)
        raise Missing("not run" if size and int(size.group(1)) > results.largest else "not built")
    if counter is None:
        return [run["real_time"] * TO_NS[run.get("time_unit", "ns")] for run in runs]
    if counter not in runs[0]:
        raise Failed(f"{name}: no counter {counter}")
    return [run[counter] * scale for run in runs]


def incomplete(results, measurement):
    """True when the measurement stopped at its time budget (a lower bound)."""
    name, counter, _ = parts(measurement)
    if counter not in ("per_call_ns", "random_ns"):
        return False
    return any(run.get("complete", 1) == 0 for run in results.runs.get(name, []))


def quantile(values, q):
    ordered = sorted(values)
    position = q * (len(ordered) - 1)
    low = int(position)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


class Stats:
    def __init__(self, values):
        self.n = len(values)
        self.min = min(values)
        self.max = max(values)
        self.q1 = quantile(values, 0.25)
        self.median = quantile(values, 0.5)
        self.q3 = quantile(values, 0.75)

    def spread(self):
        if self.n < 2 or self.median == 0:
            return "n=1" if self.n < 2 else ""
        return f"+-{50 * (self.q3 - self.q1) / self.median:.0f}%"


def duration(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}" if ns / size < 100 else f"{ns / size:.0f} {unit}"
    return f"{ns:.3g} ns" if ns < 100 else f"{ns:.0f} ns"


def times(ratio):
    return f"{ratio:.2f}" if ratio < 100 else f"{ratio:.0f}"


def described(stats, prefix=""):
    text = f"{prefix}{duration(stats.median)} {stats.spread()}".rstrip()
    if stats.n > 1:
        text += f" [{duration(stats.min)}..{duration(stats.max)}]"
    return text


def ratio_row(results, figure, ours, reference, goal, problems):
    """One table row; goal None for an info row. Returns (row, outcome)."""
    goal_text = "info" if goal is None else f"<= {goal:g}x"
    try:
        a = Stats(samples(results, ours))
        b = Stats(samples(results, reference))
    except Missing as missing:
        return (figure, "-", "-", "-", "-", goal_text, str(missing)), "absent"
    except Failed as failed:
        problems.append(str(failed))
        return (figure, "-", "-", "-", "-", goal_text, "ERROR"), "error"
    ratio = a.median / b.median
    low = a.q1 / b.q3 if b.q3 else float("inf")
    high = a.q3 / b.q1 if b.q1 else float("inf")
    # A listing cut short by its budget gives a lower bound of its cost.
    bound = ">=" if incomplete(results, ours) else ""
    band = f"{times(low)}-{times(high)}" if a.n > 1 or b.n > 1 else "-"
    cells = [figure, described(a, bound), described(b), f"{bound}{times(ratio)}x", band,
             goal_text]
    if goal is None:
        return tuple(cells + [""]), "info"
    if incomplete(results, reference):
        problems.append(f"{figure.strip()}: the reference stopped at its time budget")
        return tuple(cells + ["ERROR"]), "error"
    passed = ratio <= goal
    if bound and passed:
        problems.append(f"{figure.strip()}: stopped at its time budget below the goal")
        return tuple(cells + ["ERROR"]), "error"
    verdict = "PASS" if passed else "FAIL"
    if low <= goal <= high and not bound:
        verdict += " (close)"
    return tuple(cells + [verdict]), "pass" if passed else "fail"


def bound_row(results, figure, measurement, unit, limit, problems):
    goal_text = f"<= {limit:g} {unit}"
    try:
        a = Stats(samples(results, measurement))
    except Missing as missing:
        return (figure, "-", "-", "-", "-", goal_text, str(missing)), "absent"
    except Failed as failed:
        problems.append(str(failed))
        return (figure, "-", "-", "-", "-", goal_text, "ERROR"), "error"
    passed = a.median <= limit
    return ((figure, f"{a.median:.0f} {unit}", "-", "-", "-", goal_text,
             "PASS" if passed else "FAIL"), "pass" if passed else "fail")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        results = Results(json.load(f))
    rows = []
    problems = []
    counts = {"pass": 0, "fail": 0, "absent": 0, "error": 0, "info": 0}

    for figure, ours, reference, goal in figures():
        row, outcome = ratio_row(results, figure, ours, reference, goal, problems)
        rows.append(row)
        counts[outcome] += 1
    for figure, measurement, unit, limit in bounds():
        row, outcome = bound_row(results, figure, measurement, unit, limit, problems)
        rows.append(row)
        counts[outcome] += 1
    rows.sort(key=lambda row: row[0].split(" ", 1)[0])  # by figure number, stable
    for figure, ours, reference in info():
        row, outcome = ratio_row(results, figure, ours, reference, None, problems)
        if outcome == "info":
            rows.append(row)

    header = ("Figure", "Ours: median +-IQR/2 [min..max]", "Reference", "Ratio", "Band",
              "Goal", "Result")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]

    def line(row):
        return "  ".join(str(cell).ljust(width) if i in (0, 6) else str(cell).rjust(width)
                         for i, (cell, width) in enumerate(zip(row, widths))).rstrip()

    context = results.context
    repetitions = max((len(runs) for runs in results.runs.values()), default=0)
    print()
    print(f"rvResource benchmarks  (host {context.get('host_name', '?')}, "
          f"{context.get('num_cpus', '?')} CPUs, load {context.get('load_avg', '?')}, "
          f"{context.get('date', '')}; up to {repetitions} repetitions, sizes up to "
          f"{size_label(results.largest)})")
    print(line(header))
    print("  ".join("-" * width for width in widths))
    for row in rows:
        print(line(row))
    for name in ("BM_DictionaryMemory", "BM_StringTableMemory", "BM_ImageCatalogueMemory",
                 "BM_FileCatalogueMemory"):
        for n in (100000, 1000000):
            runs = results.runs.get(f"{name}/{n}")
            if runs and f"{name}/{n}" not in results.errors:
                details = ", ".join(f"{key} {runs[0][key]:.0f}" for key in MEMORY_DETAILS
                                    if key in runs[0])
                print(f"\n{name}/{n} (bytes per item): {details}", end="")
    print()
    for name, runs in sorted(results.runs.items()):
        if any(run.get("complete", 1) == 0 for run in runs):
            print(f"{name}: stopped after {runs[0].get('calls', 0):.0f} calls at its time "
                  "budget; its cost per call is a lower bound")
    goals = counts["pass"] + counts["fail"]
    print(f"\n{counts['pass']} of {goals} goals met, {counts['fail']} failed; "
          f"{counts['absent']} figures not built or not run, {counts['error']} errors.")
    for problem in problems:
        print(f"ERROR {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
