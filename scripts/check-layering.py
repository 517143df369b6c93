#!/usr/bin/env python3
"""Fails when a source includes a header of a folder above it in the layering:
protocol/ and boards/ <- ports/ <- session/ <- app/settings/ <- app/device/ <- app/shell/
<- app/pages/ (files directly in app/ sit on top). An include is matched to the repository
file whose path ends with it, the includer's own folder first.
Usage: scripts/check-layering.py"""
import os
import re
import sys
from collections import defaultdict

LAYERS = [
    ("protocol", 0), ("boards", 0), ("ports", 1), ("session", 2), ("app/settings", 3),
    ("app/device", 4), ("app/shell", 5), ("app/pages", 6), ("app", 7),
]
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')

root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
os.chdir(root)


def layer_of(path):
    for folder, rank in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            return folder, rank
    return None


files = []
for top in ("protocol", "boards", "ports", "session", "app"):
    for dirpath, _, names in os.walk(top):
        files += [os.path.join(dirpath, n) for n in names if n.endswith(SUFFIXES)]
by_name = defaultdict(list)
for f in files:
    by_name[os.path.basename(f)].append(f)

found = 0
for f in sorted(files):
    mine = layer_of(f)
    with open(f, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            wanted = os.path.normpath(m.group(1))
            local = os.path.normpath(os.path.join(os.path.dirname(f), wanted))
            if os.path.isfile(local):
                targets = [local]
            else:
                targets = [c for c in by_name[os.path.basename(wanted)]
                           if c == wanted or c.endswith("/" + wanted)]
            if not targets:
                continue  # a system or Qt header, or a generated one
            ranks = {layer_of(t)[1] for t in targets}
            if min(ranks) > mine[1]:
                above = sorted(targets, key=lambda t: layer_of(t)[1])[0]
                print(f"{f}:{number}: {mine[0]}/ includes {above} of {layer_of(above)[0]}/ above it")
                found += 1

if found:
    print(f"check-layering: {found} include(s) run up the layering", file=sys.stderr)
    sys.exit(1)
