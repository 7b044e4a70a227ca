#!/usr/bin/env python3
"""Holds CI to running every test somewhere.

Usage: scripts/skips.py NAME=BUILD_DIR [NAME=BUILD_DIR ...]

Each BUILD_DIR holds the GoogleTest results of one stage in test-results/. A test that a stage
skipped (no symbolic links under Wine, no mount on Windows, ...) must have run in another stage,
or it checks nothing at all. Prints each skipped test with where it ran instead, and exits 1 when
one ran nowhere or a stage left no results.
"""
import pathlib
import sys
import xml.etree.ElementTree as ET


def results_of(folder):
    """{test name: (ran, why it was skipped)} from every result file under folder."""
    tests = {}
    for path in sorted(pathlib.Path(folder, "test-results").rglob("*.xml")):
        for case in ET.parse(path).getroot().iter("testcase"):
            name = f"{case.get('classname')}.{case.get('name')}"
            skipped = case.find("skipped")
            ran = case.get("status") == "run" and skipped is None
            # The message is "file:line", the reason, then any trace.
            lines = [] if skipped is None else skipped.get("message", "").split("\n")
            why = lines[1] if len(lines) > 1 else ""
            old_ran, old_why = tests.get(name, (False, ""))
            tests[name] = (ran or old_ran, why or old_why)
    return tests


def main(args):
    if not args or any("=" not in a for a in args):
        sys.exit(__doc__)
    stages = {}
    failed = False
    for arg in args:
        name, folder = arg.split("=", 1)
        stages[name] = results_of(folder)
        if not stages[name]:
            print(f"{name}: no test results in {folder}/test-results")
            failed = True
    skipped = sorted({t for tests in stages.values() for t, (ran, _) in tests.items() if not ran})
    for test in skipped:
        where = [s for s, tests in stages.items() if tests.get(test, (False, ""))[0]]
        for stage, tests in stages.items():
            if test in tests and not tests[test][0]:
                print(f"{test}: skipped in {stage} ({tests[test][1]})")
        if where:
            print(f"    runs in {', '.join(where)}")
        else:
            print("    runs nowhere")
            failed = True
    if not skipped:
        print("no test was skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
