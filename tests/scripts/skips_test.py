#!/usr/bin/env python3
"""scripts/skips.py on result folders written here: what CI is told about skipped tests, and
when it fails."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SKIPS = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "skips.py"


def case(name, why=None):
    """One GoogleTest testcase, run, or skipped for why (with a trace after it, as GTEST_SKIP
    inside a SCOPED_TRACE leaves)."""
    suite, test = name.split(".", 1)
    head = f'<testcase name="{test}" status="run" classname="{suite}"'
    if why is None:
        return head + " />"
    message = f"x.cpp:1&#x0A;{why}&#x0A;Google Test trace:&#x0A;x.cpp:2: Case"
    return f'{head} result="skipped"><skipped message="{message}" /></testcase>'


class Skips(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = pathlib.Path(folder.name)

    def stage(self, name, *cases):
        folder = self.root / name / "test-results" / "prog"
        folder.mkdir(parents=True)
        (folder / "all.xml").write_text(
            "<testsuites><testsuite>" + "".join(cases) + "</testsuite></testsuites>")
        return f"{name}={self.root / name}"

    def run_skips(self, *args):
        run = subprocess.run([sys.executable, SKIPS, *args], capture_output=True, text=True)
        return run.returncode, run.stdout

    def test_a_test_skipped_in_one_stage_and_run_in_another_is_information(self):
        status, out = self.run_skips(
            self.stage("linux", case("A.Links"), case("A.Hidden", "no hidden mark")),
            self.stage("wine", case("A.Links", "no symbolic links"), case("A.Hidden")))
        self.assertEqual(status, 0, out)
        self.assertTrue(out.startswith("Skipped here, ran there (information"), out)
        self.assertIn("  skipped in linux; ran in wine:\n    A.Hidden: no hidden mark\n", out)
        self.assertIn("  skipped in wine; ran in linux:\n    A.Links: no symbolic links\n", out)
        self.assertNotIn("FAILED", out)
        self.assertEqual(out.splitlines()[-1], "Each of the 2 skipped tests ran in another stage.")

    def test_ci_fails_where_a_test_ran_nowhere_or_a_stage_left_nothing(self):
        cases = [
            ("skipped everywhere",
             [self.stage("a", case("B.Mount", "no mount")),
              self.stage("b", case("B.Mount", "none"))],
             "FAILED: skipped in a, b and run in no other stage, so these check nothing:\n"
             "    B.Mount: a: no mount; b: none\n"),
            ("a stage without results",
             [self.stage("c", case("C.Runs")), f"d={self.root / 'd'}"],
             f"FAILED: no test results from d ({self.root / 'd'}/test-results)\n"),
        ]
        for label, args, said in cases:
            with self.subTest(label):
                status, out = self.run_skips(*args)
                self.assertEqual(status, 1, out)
                self.assertTrue(out.endswith(said), out)

    def test_why_gives_each_skip_its_reason_and_is_silent_when_none(self):
        stage = self.stage("e", case("E.Runs"), case("E.Hidden", "no hidden mark")).split("=")[1]
        status, out = self.run_skips("--why", stage)
        self.assertEqual(status, 0)
        self.assertEqual(out.splitlines()[1:], ["  E.Hidden: no hidden mark"])
        self.assertEqual(self.run_skips("--why", self.stage("f", case("F.Runs")).split("=")[1]),
                         (0, ""))


if __name__ == "__main__":
    unittest.main()
