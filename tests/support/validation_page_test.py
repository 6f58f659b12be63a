#!/usr/bin/env python3
"""The tool of the validation page (tools/validation_page.py): the records of
a check inside a loop make one row that shows the worst point, the page reads
back as it was written, and the check finds a page out of step with the
tests: a check without a row, a row without a check, a test that does not
exist, a figure outside its tolerance, a row that failed."""

import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import validation_page as page  # noqa: E402

FILE = "tests/cases/basin_test.cpp"


def record(quantity="rise, m", measured=0.1, expected=0.1, relative=True, tolerance=0.01, test="Basin.Fills", case="A basin", line=12,
           topic="free_surface"):
    allowed = tolerance * abs(expected) if relative else tolerance
    inside = "1" if abs(measured - expected) <= allowed else "0"
    return "\t".join([test, topic, case, "", quantity, repr(measured), repr(expected), "relative" if relative else "absolute", repr(tolerance),
                      "Q t / A", inside, FILE, str(line)]) + "\n"


class Scratch(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def rows_of(self, *lines):
        with open(self.path("records"), "w", encoding="utf-8") as f:
            f.writelines(lines)
        return page.read_records(self.path("records"))

    def written_and_read(self, rows, outcome="passed"):
        outcomes = {r["test"]: outcome for r in rows}
        page.write_page(rows, outcomes, self.folder.name, self.path("page.md"), 1.0)
        return page.page_rows(self.path("page.md"))


class Records(Scratch):
    def test_a_loop_is_one_row_that_shows_its_worst_point(self):
        rows = self.rows_of(record(measured=1.02, expected=1.0, tolerance=0.1, line=5), record(measured=0.91, expected=1.0, tolerance=0.1, line=6),
                            record(measured=1.05, expected=1.0, tolerance=0.1, line=7), record(quantity="fall, m"))
        self.assertEqual(len(rows), 2)
        row = next(r for r in rows if r["quantity"] == "rise, m")
        self.assertEqual(row["points"], 3)
        self.assertEqual(row["measured"], 0.91)  # 0.9 tolerances off, the others 0.2 and 0.5
        self.assertEqual(row["line"], 6)
        self.assertTrue(row["all_within"])

    def test_one_point_outside_makes_the_row_fail(self):
        rows = self.rows_of(record(measured=1.0, expected=1.0), record(measured=1.2, expected=1.0), record(measured=1.001, expected=1.0))
        self.assertEqual(len(rows), 1)
        self.assertFalse(rows[0]["all_within"])
        self.assertEqual(rows[0]["measured"], 1.2)

    def test_an_exact_check_off_by_anything_is_the_worst(self):
        rows = self.rows_of(record(measured=0.5, expected=0.5, tolerance=0.0, relative=False),
                            record(measured=0.5000001, expected=0.5, tolerance=0.0, relative=False))
        self.assertEqual(rows[0]["measured"], 0.5000001)
        self.assertFalse(rows[0]["all_within"])

    def test_a_damaged_line_stops_the_page(self):
        with self.assertRaises(SystemExit):
            self.rows_of("Basin.Fills\tflow\tA basin\n")


class PageRoundTrip(Scratch):
    def test_rows_read_back_as_written(self):
        rows = self.rows_of(record(measured=0.1003, expected=0.1, tolerance=0.01),
                            record(quantity="largest error | of a section", measured=-2.5e-7, expected=0.0, relative=False, tolerance=1e-6,
                                   case="A basin | with a pipe", test="Suite/Param.Name/3"))
        back = {r["quantity"]: r for r in self.written_and_read(rows)}
        self.assertEqual(set(back), {"rise, m", "largest error | of a section"})
        rise, error = back["rise, m"], back["largest error | of a section"]
        self.assertEqual((rise["measured"], rise["expected"], rise["relative"]), (0.1003, 0.1, True))
        self.assertAlmostEqual(rise["tolerance"], 0.01, places=12)
        self.assertEqual((error["measured"], error["tolerance"], error["relative"]), (-2.5e-7, 1e-6, False))
        self.assertEqual(error["test"], "Suite/Param.Name/3")
        self.assertEqual(error["file"], FILE)
        self.assertEqual(rise["result"], "pass")

    def test_a_failed_test_fails_its_rows(self):
        back = self.written_and_read(self.rows_of(record()), outcome="failed")
        self.assertEqual(back[0]["result"], "**fail** (failed)")


class Check(Scratch):
    def setUp(self):
        super().setUp()
        self.rows = self.written_and_read(self.rows_of(record(), record(quantity="fall, m", measured=-0.1, expected=-0.1)))
        self.sources = {(FILE, "rise, m"), (FILE, "fall, m")}
        self.tests = {"Basin.Fills", "Basin.Drains"}

    def problems(self, rows=None, sources=None, tests=None):
        return page.page_problems(self.rows if rows is None else rows, self.sources if sources is None else sources,
                                  self.tests if tests is None else tests)

    def test_a_page_in_step_has_no_problem(self):
        self.assertEqual(self.problems(), [])

    def test_a_check_without_a_row(self):
        problems = self.problems(sources=self.sources | {(FILE, "period, s")})
        self.assertEqual(len(problems), 1)
        self.assertIn("'period, s' has no row", problems[0])

    def test_a_row_whose_check_left_the_sources(self):
        problems = self.problems(sources={(FILE, "rise, m")})
        self.assertEqual(len(problems), 1)
        self.assertIn("'fall, m'", problems[0])

    def test_a_test_that_does_not_exist(self):
        problems = self.problems(tests={"Basin.Drains"})
        self.assertEqual(len(problems), 2)
        self.assertIn("Basin.Fills", problems[0])

    def test_a_figure_outside_its_tolerance(self):
        rows = [dict(r) for r in self.rows]
        rows[0]["measured"] = rows[0]["expected"] * 1.011  # 1 % allowed
        problems = self.problems(rows=rows)
        self.assertEqual(len(problems), 1)
        self.assertIn("outside its tolerance", problems[0])

    def test_the_rounding_of_six_digits_is_no_fault(self):
        # Within its tolerance by less than the page's last digit: printed as
        # 0.101, the edge itself.
        back = self.written_and_read(self.rows_of(record(measured=0.1009999996, expected=0.1, tolerance=0.01)))
        self.assertEqual(back[0]["measured"], 0.101)
        self.assertEqual(self.problems(rows=back, sources={(FILE, "rise, m")}), [])

    def test_a_row_that_failed(self):
        rows = [dict(r) for r in self.rows]
        rows[1]["result"] = "**fail** (failed)"
        problems = self.problems(rows=rows)
        self.assertEqual(len(problems), 1)
        self.assertIn("did not pass", problems[0])


if __name__ == "__main__":
    unittest.main()
