#!/usr/bin/env python3
"""Prints the line and branch coverage of a coverage build per folder of the sources
(app/, cli/, model/ and its sub-folders, ...), from gcovr's summary of every file."""
import json
import os
import subprocess
import sys
from collections import defaultdict

build = sys.argv[1] if len(sys.argv) > 1 else "build-coverage"
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out = subprocess.run(
    ["gcovr", "--root", root, "--object-directory", build, "--json-summary", "-",
     "--exclude-throw-branches", "--exclude-unreachable-branches", "--gcov-ignore-parse-errors"],
    check=True, capture_output=True, text=True).stdout
files = json.loads(out)["files"]
folders = defaultdict(lambda: [0, 0, 0, 0])
# The production code only: the tests and benchmarks would count themselves.
for f in files:
    if f["filename"].split("/")[0] in ("tests", "bench") or "_autogen/" in f["filename"]:
        continue
    folder = os.path.dirname(f["filename"]) or "."
    t = folders[folder]
    t[0] += f["line_covered"]; t[1] += f["line_total"]
    t[2] += f["branch_covered"]; t[3] += f["branch_total"]

def pct(a, b):
    return f"{100.0 * a / b:5.1f} %" if b else "    -  "

print(f"{'folder':<18} {'lines':>16} {'':>8} {'branches':>16} {'':>8}")
total = [0, 0, 0, 0]
for folder in sorted(folders):
    t = folders[folder]
    total = [a + b for a, b in zip(total, t)]
    print(f"{folder + '/':<18} {t[0]:>7}/{t[1]:<8} {pct(t[0], t[1])} {t[2]:>7}/{t[3]:<8} {pct(t[2], t[3])}")
print(f"{'all':<18} {total[0]:>7}/{total[1]:<8} {pct(total[0], total[1])} {total[2]:>7}/{total[3]:<8} "
      f"{pct(total[2], total[3])}")
