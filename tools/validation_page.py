#!/usr/bin/env python3
"""Makes docs/validation.md, the validation page, from the test suite's own
measurements, and checks that the page matches the tests.

Every physics check of the tests records what it compares (test support
tests/support/validation_record.h): the case, the quantity, the value the run
gave, the value expected from a formula, an exact solution or a measurement,
the tolerance the assertion allows and where the expected value comes from.

    python3 tools/validation_page.py build
        runs, through ctest, the test suites that hold such records with
        ZEFRA_VALIDATION_OUT set, and writes docs/validation.md from the
        records and ctest's outcome of each test;

    python3 tools/validation_page.py build --records FILE --junit FILE
        writes the page from the records and the JUnit file of an earlier run
        (ctest --output-junit) instead of running the tests;

    python3 tools/validation_page.py --check build
        checks the page without running a case: every record in the test
        sources has its row, every row comes from a record in the sources and
        names a test of build/zefra_tests, and every row's measured value lies
        within its tolerance of its expected value.
"""

import argparse
import datetime
import glob
import math
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(ROOT, "docs", "validation.md")
COMMAND = "python3 tools/validation_page.py build"

# The sections of the page, in order: the topic of a record and its heading.
TOPICS = [
    ("flow", "Three-dimensional flow: continuity, porous media, plants, obstacles"),
    ("turbulence", "Turbulence and walls"),
    ("free_surface", "Free surface"),
    ("flood", "Flood routing"),
    ("sediment", "Sediment transport"),
    ("morphology", "Bed changes (morphology)"),
    ("water_quality", "Water quality"),
    ("depth_averaged", "Depth-averaged flow and sediment"),
]

RECORD_CALL = re.compile(r'\.record\(\s*"((?:[^"\\]|\\.)*)"')
TEST_MACRO = re.compile(r"^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,", re.M)


# --- the sources --------------------------------------------------------------

def source_files():
    """The test sources that record checks (the test support, whose own test
    records into a file of its own, left out)."""
    files = []
    for path in sorted(glob.glob(os.path.join(ROOT, "tests", "**", "*.cpp"), recursive=True)):
        relative = os.path.relpath(path, ROOT)
        if relative.startswith(os.path.join("tests", "support") + os.sep):
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if RECORD_CALL.search(text):
            files.append((relative, text))
    return files


def source_checks():
    """(file, quantity) of every record call in the test sources."""
    checks = set()
    for relative, text in source_files():
        for quantity in RECORD_CALL.findall(text):
            checks.add((relative, bytes(quantity, "utf-8").decode("unicode_escape")))
    return checks


def recording_suites():
    suites = set()
    for _, text in source_files():
        suites.update(TEST_MACRO.findall(text))
    return sorted(suites)


# --- running the tests --------------------------------------------------------

def run_tests(build, records, junit):
    """Runs the suites that record checks; ctest's exit status (tests that
    fail still leave their records)."""
    pattern = "^([A-Za-z0-9_]+/)?(" + "|".join(recording_suites()) + r")\."
    env = dict(os.environ, ZEFRA_VALIDATION_OUT=os.path.abspath(records))
    command = ["ctest", "--test-dir", build, "-j2", "-R", pattern, "--output-junit", os.path.abspath(junit)]
    print("running:", " ".join(command), flush=True)
    return subprocess.call(command, env=env)


def read_records(path):
    """The record lines, grouped into rows: one per test, case and quantity,
    showing the point farthest out of its tolerance."""
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 13:
                raise SystemExit(f"{path}: not a record line: {line!r}")
            test, topic, case, example, quantity, measured, expected, kind, tolerance, source, inside, file, line_no = fields
            point = {
                "test": test, "topic": topic, "case": case, "example": example, "quantity": quantity,
                "measured": float(measured), "expected": float(expected), "relative": kind == "relative",
                "tolerance": float(tolerance), "source": source, "within": inside == "1", "file": file, "line": int(line_no),
            }
            key = (test, case, quantity)
            row = rows.get(key)
            if row is None:
                rows[key] = dict(point, points=1, all_within=point["within"])
                continue
            row["points"] += 1
            row["all_within"] = row["all_within"] and point["within"]
            if share_of_tolerance(point) > share_of_tolerance(row):
                for name in ("measured", "expected", "relative", "tolerance", "within", "line"):
                    row[name] = point[name]
    return list(rows.values())


def share_of_tolerance(p):
    """How far a point lies from its expected value, in its tolerances."""
    allowed = p["tolerance"] * abs(p["expected"]) if p["relative"] else p["tolerance"]
    off = abs(p["measured"] - p["expected"])
    if allowed > 0.0:
        return off / allowed
    return 0.0 if off == 0.0 else math.inf


def gtest_names(build):
    """gtest's name of each test as ctest names it: the discovery gives a
    parameterised test ctest's own name ("Suite.Name/14  # GetParam() = 14"
    for gtest's "Suite.Name/2")."""
    names = {}
    for path in glob.glob(os.path.join(build, "*_tests.cmake")):
        with open(path, encoding="utf-8") as f:
            for ctest, gtest in re.findall(r"add_test\(\[=\[(.*?)\]=\]\s+\S+\s+\[==\[--gtest_filter=(.*?)\]==\]", f.read()):
                names[ctest] = gtest
    return names


def read_outcomes(path, build):
    """ctest's outcome of each test, by gtest's name: 'passed', 'failed' or
    'skipped'."""
    outcomes = {}
    if not path or not os.path.exists(path):
        return outcomes
    names = gtest_names(build)
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = names.get(case.get("name"), case.get("name"))
        if case.find("failure") is not None or case.find("error") is not None or case.get("status") == "fail":
            outcomes[name] = "failed"
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            outcomes[name] = "skipped"
        else:
            outcomes[name] = "passed"
    return outcomes


# --- the page -----------------------------------------------------------------

def figure(v):
    if v == 0.0:
        return "0"
    return f"{v:.6g}"


def tolerance_text(row):
    if row["relative"]:
        return f"± {figure(row['tolerance'] * 100.0)} %"
    return f"± {figure(row['tolerance'])}"


def cell(text):
    return text.replace("|", "\\|")


def pictures(example):
    """Links to the example's pictures that exist now."""
    if not example:
        return ""
    found = sorted(glob.glob(os.path.join(ROOT, "examples", example, "*.png")))
    if not found:
        return ""
    links = ", ".join(f"[{os.path.basename(p)}](../{os.path.relpath(p, ROOT)})" for p in found)
    return f" (pictures: {links})"


def build_type(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "default"
    except OSError:
        pass
    return "unknown"


def commit():
    try:
        head = subprocess.check_output(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], text=True).strip()
        dirty = subprocess.call(["git", "-C", ROOT, "diff", "--quiet", "HEAD", "--", "engine", "tests"]) != 0
        return head + (" with uncommitted changes to engine/ or tests/" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def write_page(rows, outcomes, build, out, seconds):
    for row in rows:
        outcome = outcomes.get(row["test"], "not run by ctest")
        row["pass"] = row["all_within"] and outcome == "passed"
        row["outcome"] = outcome
    missing = sorted(source_checks() - {(r["file"], r["quantity"]) for r in rows})
    passed = sum(1 for r in rows if r["pass"])
    tests = sorted({r["test"] for r in rows})
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")

    lines = [
        "# Validation",
        "",
        "Every row of this page is a check that the test suite runs: a whole run of",
        "`zefra` (or, for a few formulas, one routine) measured against a value that",
        "hydraulics gives independently of the engine: a formula, an exact solution,",
        "a conservation law or a published measurement. The figures are the ones the",
        "tests measured: each check records its measured value, expected value and",
        "tolerance next to its assertion (`tests/support/validation_record.h`), and",
        "`tools/validation_page.py` gathers the records into this page.",
        "",
        f"Made on {now} with the {build_type(build)} build, source at commit {commit()};",
        f"{len(tests)} tests, {len(rows)} rows, {passed} passed, {len(rows) - passed} failed"
        + (f"; the tests took {seconds:.0f} s." if seconds is not None else "."),
        "To make it again (four to six minutes on two cores), after building:",
        "",
        f"    {COMMAND}",
        "",
        "A check inside a loop (every section, every cell of a profile) is one row",
        "that shows its worst point: the one farthest from the expected value in",
        "units of the tolerance, and the number of points. A relative tolerance is a",
        "share of the expected value. A row passes when every point lies within its",
        "tolerance and its test passed. The test `ValidationPage.MatchesTheTests`",
        "keeps the page honest: every check in the test sources has its row here,",
        "every row names a test that exists, and every measured value lies within",
        "its tolerance.",
        "",
    ]
    for topic, heading in TOPICS + [("other", "Other")]:
        section = [r for r in rows if r["topic"] == topic]
        if not section:
            continue
        section.sort(key=lambda r: (r["file"], r["test"], r["case"], r["line"]))
        lines += [f"## {heading}", "",
                  "| Case | Quantity | Measured | Expected | Tolerance | Source of the expected value | Test | Result |",
                  "|---|---|---|---|---|---|---|---|"]
        for r in section:
            measured = figure(r["measured"]) + (f" (worst of {r['points']})" if r["points"] > 1 else "")
            test = f"[`{r['test']}`](../{r['file']}#L{r['line']})"
            result = "pass" if r["pass"] else f"**fail** ({'outside its tolerance' if not r['all_within'] else r['outcome']})"
            lines.append("| " + " | ".join([cell(r["case"]) + pictures(r["example"]), cell(r["quantity"]), measured, figure(r["expected"]),
                                             tolerance_text(r), cell(r["source"]), test, result]) + " |")
        lines.append("")
    if missing:
        lines += ["## Checks in the sources that recorded nothing in this run", ""]
        lines += [f"- `{f}`: {q}" for f, q in missing]
        lines.append("")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    print(f"wrote {os.path.relpath(out, os.getcwd())}: {len(rows)} rows, {passed} passed, {len(rows) - passed} failed, "
          f"{len(missing)} checks without a figure")
    return passed == len(rows) and not missing


# --- the check ----------------------------------------------------------------

ROW = re.compile(r"^\| (.*) \|$")


def split_row(line):
    return [c.replace("\\|", "|") for c in re.split(r"(?<!\\) \| ", ROW.match(line).group(1))]


def page_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not ROW.match(line) or line.startswith("| Case |") or line.startswith("|---"):
                continue
            cells = split_row(line)
            if len(cells) != 8:
                raise SystemExit(f"{path}: a table row of {len(cells)} cells: {line}")
            link = re.match(r"\[`([^`]+)`\]\(\.\./([^#)]+)#L\d+\)$", cells[6])
            tolerance = re.match(r"± (\S+)( %)?$", cells[4])
            if not link or not tolerance:
                raise SystemExit(f"{path}: cannot read the row: {line}")
            rows.append({
                "quantity": cells[1], "measured": float(cells[2].split(" ")[0]), "expected": float(cells[3]),
                "tolerance": float(tolerance.group(1)) / (100.0 if tolerance.group(2) else 1.0),
                "relative": bool(tolerance.group(2)), "test": link.group(1), "file": link.group(2), "result": cells[7], "line": line,
            })
    return rows


def listed_tests(build):
    """The full names of the tests of zefra_tests."""
    output = subprocess.check_output([os.path.join(build, "zefra_tests"), "--gtest_list_tests"], text=True)
    names, suite = set(), ""
    for line in output.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#")[0].strip()
        else:
            names.add(suite + line.split("#")[0].strip())
    return names


def page_problems(rows, sources, tests):
    """What is wrong with the rows of a page, given the (file, quantity) of
    every check in the test sources and the names of the tests."""
    problems = []
    recorded = {(r["file"], r["quantity"]) for r in rows}
    for f, q in sorted(sources - recorded):
        problems.append(f"{f}: the check '{q}' has no row in the page")
    for f, q in sorted(recorded - sources):
        problems.append(f"the page's check '{q}' of {f} is in no test source")
    for r in rows:
        if r["test"] not in tests:
            problems.append(f"the page names a test that does not exist: {r['test']}")
        allowed = r["tolerance"] * abs(r["expected"]) if r["relative"] else r["tolerance"]
        # The page gives six digits: allow for their rounding.
        rounding = 5e-6 * (abs(r["measured"]) + abs(r["expected"])) + 5e-6 * allowed
        if abs(r["measured"] - r["expected"]) > allowed + rounding:
            problems.append(f"measured outside its tolerance: {r['line']}")
        if r["result"] != "pass":
            problems.append(f"a row that did not pass: {r['line']}")
    return problems


def check(build, path):
    rows = page_rows(path)
    sources = source_checks()
    problems = page_problems(rows, sources, listed_tests(build))
    for p in problems:
        print(p)
    print(f"{len(rows)} rows of {os.path.relpath(path, ROOT)} against {len(sources)} checks in the test sources: "
          f"{len(problems)} problems" + ("; remake the page: " + COMMAND if problems else ""))
    return not problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the build folder (with zefra_tests)")
    parser.add_argument("--check", action="store_true", help="check the page against the sources instead of making it")
    parser.add_argument("--records", help="records of an earlier run (ZEFRA_VALIDATION_OUT)")
    parser.add_argument("--junit", help="ctest's JUnit file of that run")
    parser.add_argument("--page", default=PAGE, help="the page (default docs/validation.md)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.check:
        return 0 if check(build, args.page) else 1
    seconds = None
    with tempfile.TemporaryDirectory() as scratch:
        records, junit = args.records, args.junit
        if not records:
            records, junit = os.path.join(scratch, "records"), os.path.join(scratch, "junit.xml")
            open(records, "w").close()
            start = datetime.datetime.now()
            status = run_tests(build, records, junit)
            seconds = (datetime.datetime.now() - start).total_seconds()
            if status != 0:
                print(f"ctest ended with status {status}: the failed tests are marked on the page")
        ok = write_page(read_records(records), read_outcomes(junit, build), build, args.page, seconds)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
