#!/usr/bin/env python3
"""Checks that the source folders include one another only downwards.

app -> ui, cli -> tags, output, player, settings -> model -> platform. A folder may include
its own headers and those of any lower layer; folders of one layer stay apart, so that no two
folders ever include each other. Prints every include that runs against this and exits 1.
"""
import pathlib
import re
import sys

LAYERS = [
    ["platform"],
    ["model"],
    ["tags", "output", "player", "settings"],
    ["ui", "cli"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)
SOURCES = (".h", ".cpp")


def wrong_includes(root):
    for folder, rank in RANK.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCES:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if target == folder or target not in RANK:
                    continue
                if RANK[target] >= rank:
                    line = text.count("\n", 0, match.start()) + 1
                    yield f"{path.relative_to(root)}:{line}: {folder}/ includes {target}/"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    wrong = list(wrong_includes(root))
    for w in wrong:
        print(w)
    if wrong:
        print(f"{len(wrong)} includes against the layers")
        return 1
    print("every include runs downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
