#!/usr/bin/env python3
"""The layering check on small trees: each folder may include the ones below it and fails on
one above it, in the order docs/developing.md draws; and on the repository's own protocol/ and
boards/ with a probe include of a board header from the protocol library.
Usage: check_layering_test.py <repository>"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(REPO, "scripts", "check-layering.py")
# Lowest first, as the guide draws them.
ORDER = ["protocol", "boards", "ports", "session", "app/settings", "app/device", "app/shell",
         "app/pages", "app"]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def check(tree):
    return subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)


class Layering(unittest.TestCase):
    def test_each_folder_includes_below_and_not_above(self):
        for lower, upper in zip(ORDER, ORDER[1:]):
            for includer, included, fails in ((lower, upper, True), (upper, lower, False)):
                with self.subTest(includer=includer, included=included), \
                        tempfile.TemporaryDirectory() as tree:
                    write(os.path.join(tree, included, "src", "Wanted.h"), "#pragma once\n")
                    write(os.path.join(tree, includer, "src", "User.cpp"),
                          '#include "Wanted.h"\n')
                    result = check(tree)
                    self.assertEqual(result.returncode, 1 if fails else 0,
                                     result.stdout + result.stderr)
                    if fails:
                        self.assertIn(f"{includer}/src/User.cpp:1: {includer}/ includes "
                                      f"{included}/src/Wanted.h", result.stdout)

    def test_probe_include_of_a_board_header_from_the_protocol_library(self):
        with tempfile.TemporaryDirectory() as tree:
            for folder in ("protocol", "boards"):
                shutil.copytree(os.path.join(REPO, folder), os.path.join(tree, folder))
            self.assertEqual(check(tree).returncode, 0, "the copy fails before the probe")
            probe = os.path.join(tree, "protocol", "src", "oem", "LayeringProbe.cpp")
            write(probe, '#include "Em_OemBoardScan.h"\n')
            result = check(tree)
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("protocol/src/oem/LayeringProbe.cpp:1: protocol/ includes "
                          "boards/src/Em_OemBoardScan.h of boards/ above it", result.stdout)


if __name__ == "__main__":
    unittest.main()
