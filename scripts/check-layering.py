#!/usr/bin/env python3
"""Fails when a source includes a header of a folder above it in the layering:
protocol/ <- boards/ <- ports/ <- session/ <- app/settings/ <- app/device/ <- app/shell/
<- app/pages/ (files directly in app/ sit on top), as docs/developing.md draws it. An include
is matched to the repository file whose path ends with it, the includer's own folder first.
Usage: scripts/check-layering.py [tree]   (default: this repository)"""
import os
import re
import sys
from collections import defaultdict

# Lowest first. The board drivers build on the protocol library's board-driver base; the
# protocol objects reach a board only through that base and the board registry.
LAYERS = [
    ("protocol", 0), ("boards", 1), ("ports", 2), ("session", 3), ("app/settings", 4),
    ("app/device", 5), ("app/shell", 6), ("app/pages", 7), ("app", 8),
]
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')

if len(sys.argv) > 1:
    root = sys.argv[1]
else:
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
