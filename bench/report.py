#!/usr/bin/env python3
"""Prints the benchmark figures with their goals from Google Benchmark JSON.

Usage: report.py RESULTS.json

Each figure sets one of our measurements against its reference from the same
run: the ratio ours / reference must not exceed the goal. Repeated benchmarks
count by their median. The memory figure
is an absolute bound. Rows marked "info" have no goal; they show where the
time of a figure goes. Exit status 0 when the table could be made, 1 when a
benchmark of a figure is missing or reported an error.
"""

import json
import re
import sys

# (figure, ours, reference, goal). A measurement is a benchmark name (its
# real time per iteration), or (name, counter, scale to ns) for a counter.
# Listing by index is linear when a call costs a few steps of the walk from
# the first entry (a call has its own fixed cost); stepping from the first
# entry at every call costs thousands of steps at n = 100,000.
FIGURES = [
    ("1 TranslateString, 100k texts, random order  vs dgettext",
     "BM_TranslateString", "BM_Gettext", 0.5),
    ("2 FindImageFile, 50k records, half translated  vs dgettext",
     "BM_FindImageFile", "BM_Gettext", 0.5),
    ("2 FindResourceFile, 50k records, half translated  vs dgettext",
     "BM_FindResourceFile", "BM_Gettext", 0.5),
    ("3 Load StringDictionary.rvp, 100k items  vs in-memory build",
     "BM_LoadStringDictionary", "BM_BuildStringDictionaryInMemory", 1.5),
    ("3 Load Images.rvp, 100k records  vs in-memory build",
     "BM_LoadImageCatalogue", "BM_BuildImageCatalogueInMemory", 1.5),
    ("4 Save StringDictionary.rvp, 100k items  vs write+fsync+rename",
     "BM_SaveStringDictionary", "BM_RawSaveStringDictionarySize", 1.5),
    ("4 Save Images.rvp, 100k records  vs write+fsync+rename",
     "BM_SaveImageCatalogue", "BM_RawSaveImageCatalogueSize", 1.5),
    ("5 ImportFile, 256 MiB  vs cp",
     "BM_ImportFile256MiB", "BM_Cp256MiB", 1.1),
    ("6 ImportImage per import: #9001-10000  vs #1-1000",
     ("BM_ImportImages10000", "late_us_per_import", 1e3),
     ("BM_ImportImages10000", "early_us_per_import", 1e3), 1.5),
    ("6 String table, 100k: GetAt(0..n-1) per call  vs walk from first",
     ("BM_ListStringTable/100000", "per_call_ns", 1),
     ("BM_ListStringTable/100000", "walk_per_call_ns", 1), 4.0),
    ("6 Image catalogue, 100k: GetAt(0..n-1) per call  vs walk from first",
     ("BM_ListImageCatalogue/100000", "per_call_ns", 1),
     ("BM_ListImageCatalogue/100000", "walk_per_call_ns", 1), 4.0),
    ("6 File catalogue, 100k: GetAt(0..n-1) per call  vs walk from first",
     ("BM_ListFileCatalogue/100000", "per_call_ns", 1),
     ("BM_ListFileCatalogue/100000", "walk_per_call_ns", 1), 4.0),
    ("6 Language list, 100k: GetAt(0..n-1) per call  vs walk from first",
     ("BM_ListLanguages/100000", "per_call_ns", 1),
     ("BM_ListLanguages/100000", "walk_per_call_ns", 1), 4.0),
]

# (figure, measurement, unit, bound): an absolute figure.
BOUNDS = [
    ("7 Memory of a 100k dictionary, loaded and asked once, B/item beyond text",
     ("BM_StringDictionaryMemory", "peak_beyond_text_per_item", 1), "B", 96.0),
]

# (figure, ours, reference): context without a goal.
INFO = [
    ("  parse StringDictionary.rvp bytes from memory  vs in-memory build",
     "BM_ParseStringDictionaryFromMemory", "BM_BuildStringDictionaryInMemory"),
    ("  parse Images.rvp bytes from memory  vs in-memory build",
     "BM_ParseImageCatalogueFromMemory", "BM_BuildImageCatalogueInMemory"),
    ("  Save StringDictionary.rvp  vs write+fsync+rename+folder fsync",
     "BM_SaveStringDictionary", "BM_RawSaveStringDictionarySizeSyncFolder"),
    ("  Save Images.rvp  vs write+fsync+rename+folder fsync",
     "BM_SaveImageCatalogue", "BM_RawSaveImageCatalogueSizeSyncFolder"),
    ("  encode Images.rvp into memory  vs write+fsync+rename",
     "BM_EncodeImageCatalogueToMemory", "BM_RawSaveImageCatalogueSize"),
    ("  ImportImage median per import: late  vs early",
     ("BM_ImportImages10000", "late_median_us", 1e3),
     ("BM_ImportImages10000", "early_median_us", 1e3)),
    ("  String table GetAt per call: n=100k  vs n=10k",
     ("BM_ListStringTable/100000", "per_call_ns", 1),
     ("BM_ListStringTable/10000", "per_call_ns", 1)),
    ("  Image catalogue GetAt per call: n=100k  vs n=10k",
     ("BM_ListImageCatalogue/100000", "per_call_ns", 1),
     ("BM_ListImageCatalogue/10000", "per_call_ns", 1)),
    ("  File catalogue GetAt per call: n=100k  vs n=10k",
     ("BM_ListFileCatalogue/100000", "per_call_ns", 1),
     ("BM_ListFileCatalogue/10000", "per_call_ns", 1)),
    ("  Language list GetAt per call: n=100k  vs n=10k",
     ("BM_ListLanguages/100000", "per_call_ns", 1),
     ("BM_ListLanguages/10000", "per_call_ns", 1)),
]

MEMORY_DETAILS = ["text_bytes_per_item", "load_peak_bytes_per_item", "peak_bytes_per_item",
                  "resident_bytes_per_item", "mallinfo_bytes_per_item"]

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def short_name(name):
    name = re.sub(r"/(iterations|repeats):\d+", "", name)
    name = re.sub(r"/(real_time|manual_time)$", "", name)
    return name


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    medians = {}
    for run in data.get("benchmarks", []):
        key = short_name(run.get("run_name", run["name"]))
        if run.get("run_type", "iteration") == "iteration":
            runs.setdefault(key, run)
            if run.get("error_occurred"):
                runs[key] = run
        elif run.get("aggregate_name") == "median":
            medians[key] = run
    # Repeated benchmarks count by their median repetition.
    for key, run in medians.items():
        if not runs.get(key, {}).get("error_occurred"):
            runs[key] = run
    return data.get("context", {}), runs


class Missing(Exception):
    pass


def value_ns(runs, measurement):
    """The measurement in nanoseconds (or the counter times its scale)."""
    if isinstance(measurement, tuple):
        name, counter, scale = measurement
    else:
        name, counter, scale = measurement, None, 1
    run = runs.get(name)
    if run is None:
        raise Missing(f"{name}: not run")
    if run.get("error_occurred"):
        raise Missing(f"{name}: {run.get('error_message', 'error')}")
    if counter is None:
        return run["real_time"] * TO_NS[run.get("time_unit", "ns")]
    if counter not in run:
        raise Missing(f"{name}: no counter {counter}")
    return run[counter] * scale


def incomplete(runs, measurement):
    """True when the measurement stopped at its time budget (a lower bound)."""
    if isinstance(measurement, tuple) and measurement[1] != "per_call_ns":
        return False  # only the listing by index stops early
    name = measurement[0] if isinstance(measurement, tuple) else measurement
    return runs.get(name, {}).get("complete", 1) == 0


def duration(ns):
    for unit, size in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= size:
            return f"{ns / size:.3g} {unit}" if ns / size < 100 else f"{ns / size:.0f} {unit}"
    return f"{ns:.3g} ns" if ns < 100 else f"{ns:.0f} ns"


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    context, runs = load(argv[1])
    rows = []
    problems = []
    met = 0
    goals = 0

    for figure, ours, reference, goal in FIGURES:
        goals += 1
        try:
            a, b = value_ns(runs, ours), value_ns(runs, reference)
        except Missing as missing:
            rows.append((figure, "-", "-", "-", f"<= {goal:g}x", "ERROR"))
            problems.append(str(missing))
            continue
        ratio = a / b
        # A listing cut short by its budget gives a lower bound of its cost.
        bound = ">=" if incomplete(runs, ours) else ""
        if incomplete(runs, reference):
            rows.append((figure, duration(a), duration(b), "?", f"<= {goal:g}x", "ERROR"))
            problems.append(f"{figure.strip()}: the reference stopped at its time budget")
            continue
        passed = ratio <= goal
        if bound and passed:
            rows.append((figure, bound + duration(a), duration(b), f">={ratio:.2f}x",
                         f"<= {goal:g}x", "ERROR"))
            problems.append(f"{figure.strip()}: stopped at its time budget below the goal")
            continue
        met += passed
        rows.append((figure, bound + duration(a), duration(b), f"{bound}{ratio:.2f}x",
                     f"<= {goal:g}x", "PASS" if passed else "FAIL"))

    for figure, measurement, unit, bound in BOUNDS:
        goals += 1
        try:
            a = value_ns(runs, measurement)
        except Missing as missing:
            rows.append((figure, "-", "-", "-", f"<= {bound:g} {unit}", "ERROR"))
            problems.append(str(missing))
            continue
        passed = a <= bound
        met += passed
        rows.append((figure, f"{a:.0f} {unit}", "-", "-", f"<= {bound:g} {unit}",
                     "PASS" if passed else "FAIL"))

    for figure, ours, reference in INFO:
        try:
            a, b = value_ns(runs, ours), value_ns(runs, reference)
        except Missing:
            continue
        bound = ">=" if incomplete(runs, ours) else ""
        rows.append((figure, bound + duration(a), duration(b), f"{bound}{a / b:.2f}x", "info",
                     ""))

    header = ("Figure", "Ours", "Reference", "Ratio", "Goal", "Result")
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]

    def line(row):
        return "  ".join(str(cell).ljust(width) if i == 0 else str(cell).rjust(width)
                         for i, (cell, width) in enumerate(zip(row, widths)))

    print()
    print(f"rvResource benchmarks  (host {context.get('host_name', '?')}, "
          f"{context.get('num_cpus', '?')} CPUs, {context.get('date', '')})")
    print(line(header))
    print("  ".join("-" * width for width in widths))
    for row in rows:
        print(line(row))
    memory = runs.get("BM_StringDictionaryMemory")
    if memory and not memory.get("error_occurred"):
        details = ", ".join(f"{key.replace('_per_item', '')} {memory[key]:.0f}"
                            for key in MEMORY_DETAILS if key in memory)
        print(f"\nMemory per item of the 100k dictionary (bytes): {details}")
    for name, run in sorted(runs.items()):
        if run.get("complete", 1) == 0:
            total = name.rsplit("/", 1)[-1]
            print(f"{name}: stopped after {run.get('calls', 0):.0f} of {total} calls at its "
                  "time budget; its cost per call is a lower bound")
    print(f"\n{met} of {goals} goals met.")
    for problem in problems:
        print(f"ERROR {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
