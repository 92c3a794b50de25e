#!/usr/bin/env python3
"""Checks of report.py on made-up results: the verdict statistic, the spread,
and the rows of absent or failed benchmarks. Run: python3 bench/report_test.py"""

import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import report  # noqa: E402


def run(name, real_time, **extra):
    entry = {"name": name, "run_name": name, "run_type": "iteration", "real_time": real_time,
             "time_unit": "ns"}
    entry.update(extra)
    return entry


def table(benchmarks):
    """report.py's output and exit status for these runs."""
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump({"context": {"host_name": "test"}, "benchmarks": benchmarks}, f)
    out = io.StringIO()
    try:
        with redirect_stdout(out):
            status = report.main(["report.py", f.name])
    finally:
        os.unlink(f.name)
    return out.getvalue(), status


def row(text, figure):
    lines = [line for line in text.splitlines() if line.startswith(figure)]
    assert len(lines) == 1, (figure, lines)
    return lines[0]


HITS_1K = "1 TranslateString hits, 1k  vs dgettext"


class ReportTest(unittest.TestCase):
    def test_one_disturbed_repetition_does_not_turn_the_verdict(self):
        # Ours is 0.3x the reference in 4 of 5 repetitions; one burst makes
        # it 20x slower. The mean would fail the 0.35x goal; the median holds.
        ours = [30, 30, 31, 29, 600]
        runs = [run("BM_TranslateString/1000/repeats:5/real_time", t) for t in ours]
        runs += [run("BM_Gettext/1000/repeats:5/real_time", 100) for _ in range(5)]
        text, status = table(runs)
        self.assertEqual(status, 0)
        self.assertIn("0.30x", row(text, HITS_1K))
        self.assertTrue(row(text, HITS_1K).endswith("PASS"))

    def test_a_goal_inside_the_band_is_marked_close(self):
        ours = [31, 34, 36, 38, 41]
        runs = [run("BM_TranslateString/1000/real_time", t) for t in ours]
        runs += [run("BM_Gettext/1000/real_time", t) for t in (90, 95, 100, 105, 110)]
        text, _ = table(runs)
        self.assertIn("FAIL (close)", row(text, HITS_1K))  # 0.36x against a 0.35x goal, band 0.32-0.40
        self.assertIn("+-", row(text, HITS_1K))

    def test_absent_benchmarks_are_not_built_or_not_run(self):
        runs = [run("BM_TranslateString/100000/real_time", 10),
                run("BM_Gettext/100000/real_time", 100)]
        text, status = table(runs)
        self.assertEqual(status, 0)
        self.assertTrue(row(text, HITS_1K).endswith("not built"))
        # 1M is beyond the largest size of this run: left out, not missing.
        self.assertTrue(row(text, "1 TranslateString hits, 1M  vs dgettext").endswith("not run"))
        self.assertTrue(row(text, "4 Batch of 1,000").endswith("not built"))

    def test_an_error_fails_the_report(self):
        runs = [run("BM_TranslateString/1000/real_time", 10, error_occurred=True,
                    error_message="lookup broke"),
                run("BM_Gettext/1000/real_time", 100)]
        text, status = table(runs)
        self.assertEqual(status, 1)
        self.assertTrue(row(text, HITS_1K).endswith("ERROR"))
        self.assertIn("lookup broke", text)

    def test_a_listing_cut_short_fails_only_as_a_lower_bound(self):
        name = "BM_GetAtRandomStringTable/1000000/iterations:1/real_time"
        figure = "6 String table, 1M: GetAt(random i)  vs GetAt(0)"
        slow = run(name, 1, random_ns=5000.0, first_ns=2.0, complete=0, calls=10)
        text, status = table([slow])
        self.assertEqual(status, 0)
        self.assertIn(">=2500x", row(text, figure))
        self.assertTrue(row(text, figure).endswith("FAIL"))
        fast = run(name, 1, random_ns=4.0, first_ns=2.0, complete=0, calls=10)
        text, status = table([fast])
        self.assertEqual(status, 1)  # a lower bound below the goal proves nothing

    def test_a_listing_whose_calls_grow_with_n_fails(self):
        figure = "6 Image catalogue: GetAt(0..n-1) per call, n=100k  vs n=10k"
        for late, verdict in ((3.0, "PASS"), (30.0, "FAIL")):
            runs = [run(f"BM_ListImageCatalogue/{n}/iterations:1/real_time", 1,
                        per_call_ns=ns, walk_per_call_ns=0.5, complete=1, calls=n)
                    for n, ns in ((10000, 2.9), (100000, late)) for _ in range(5)]
            text, _ = table(runs)
            self.assertTrue(row(text, figure).endswith(verdict), row(text, figure))


if __name__ == "__main__":
    unittest.main()
