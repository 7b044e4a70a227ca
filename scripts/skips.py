#!/usr/bin/env python3
"""Says why tests were skipped, and holds CI to running every test somewhere.

Usage: scripts/skips.py NAME=BUILD_DIR [NAME=BUILD_DIR ...]
       scripts/skips.py --why BUILD_DIR

Each BUILD_DIR holds the GoogleTest results of one stage in test-results/. A test that a stage
skipped (no symbolic links under Wine, no mount on Windows, ...) must have run in another stage,
or it checks nothing at all. With stages, prints the skipped tests as information, grouped by
where they were skipped and where they ran instead, and exits 1 when one ran nowhere or a stage
left no results. With --why, prints each test the one build skipped and its reason, and exits 0:
the test runner names a skipped test but leaves its reason in the result files.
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


def skipped_in(tests):
    return sorted(t for t, (ran, _) in tests.items() if not ran)


def reason(why):
    return why or "no reason given"


def explain(folder):
    tests = results_of(folder)
    skipped = skipped_in(tests)
    if skipped:
        print("Skipped here, and why (not failures: .ci/run checks that each runs in another of "
              "its stages):")
        for test in skipped:
            print(f"  {test}: {reason(tests[test][1])}")
    return 0


def check(args):
    stages = {}
    empty = []
    for arg in args:
        name, folder = arg.split("=", 1)
        stages[name] = results_of(folder)
        if not stages[name]:
            empty.append(f"{name} ({folder}/test-results)")
    # Tests that the same stages skipped and the same stages ran read as one group.
    groups = {}
    for test in sorted({t for tests in stages.values() for t in skipped_in(tests)}):
        where_skipped = tuple(
            s for s, tests in stages.items() if test in tests and not tests[test][0])
        where_ran = tuple(s for s, tests in stages.items() if tests.get(test, (False, ""))[0])
        whys = [(s, reason(stages[s][test][1])) for s in where_skipped]
        if len({w for _, w in whys}) == 1:
            why = whys[0][1]
        else:
            why = "; ".join(f"{s}: {w}" for s, w in whys)
        groups.setdefault((where_skipped, where_ran), []).append((test, why))

    ran_there = {key: tests for key, tests in groups.items() if key[1]}
    nowhere = {key: tests for key, tests in groups.items() if not key[1]}
    if ran_there:
        print("Skipped here, ran there (information, not failures: a stage skips a test that needs "
              "what it lacks):")
        for (where_skipped, where_ran), tests in ran_there.items():
            print(f"  skipped in {', '.join(where_skipped)}; ran in {', '.join(where_ran)}:")
            for test, why in tests:
                print(f"    {test}: {why}")
    for (where_skipped, _), tests in nowhere.items():
        print(f"FAILED: skipped in {', '.join(where_skipped)} and run in no other stage, so these "
              "check nothing:")
        for test, why in tests:
            print(f"    {test}: {why}")
    if empty:
        print(f"FAILED: no test results from {', '.join(empty)}")
    if nowhere or empty:
        return 1
    count = sum(len(tests) for tests in ran_there.values())
    if count == 1:
        print("The skipped test ran in another stage.")
    elif count:
        print(f"Each of the {count} skipped tests ran in another stage.")
    else:
        print("No test was skipped.")
    return 0


def main(args):
    if len(args) == 2 and args[0] == "--why":
        return explain(args[1])
    if not args or any("=" not in a for a in args):
        sys.exit(__doc__)
    return check(args)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
