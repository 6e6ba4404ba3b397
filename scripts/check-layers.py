#!/usr/bin/env python3
"""Checks that the source folders include one another only downwards.

app -> ui, cli -> tags, output, player, settings -> model -> platform. A folder may include
its own headers and those of any lower layer; folders of one layer stay apart, so that no two
folders ever include each other. Inside a folder with sub-folders (model/journal/ ...), the
root and each sub-folder are parts that may include one another only without a circle: no
part includes one that includes it back, directly or through others. Prints every include
that runs against this and exits 1.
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
PART_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Folders whose sub-folders are parts of their own.
PARTED = ["model"]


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


def part_of(folder, relative):
    """The part of a path inside folder: "" for its root, else its first sub-folder."""
    pieces = pathlib.PurePosixPath(relative).parts
    return pieces[0] if len(pieces) > 1 else ""


def part_name(folder, part):
    return f"{folder}/{part}/" if part else f"{folder}/ (its root)"


def circular_includes(root):
    """Includes between the parts of a parted folder that close a circle."""
    for folder in PARTED:
        base = root / folder
        edges = {}  # (from part, to part) -> first place
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCES:
                continue
            source = part_of(folder, path.relative_to(base))
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in PART_INCLUDE.finditer(text):
                target = match.group(1)
                if not target.startswith(folder + "/"):
                    continue
                to = part_of(folder, target[len(folder) + 1:])
                if to != source:
                    line = text.count("\n", 0, match.start()) + 1
                    edges.setdefault((source, to), f"{path.relative_to(root)}:{line}")
        graph = {}
        for a, b in edges:
            graph.setdefault(a, set()).add(b)

        def reaches(start, goal):
            seen, todo = set(), [start]
            while todo:
                node = todo.pop()
                if node == goal:
                    return True
                if node not in seen:
                    seen.add(node)
                    todo.extend(graph.get(node, ()))
            return False

        for (a, b), place in sorted(edges.items()):
            if reaches(b, a):
                yield (f"{place}: {part_name(folder, a)} includes {part_name(folder, b)}, "
                       f"which includes it back")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    wrong = list(wrong_includes(root)) + list(circular_includes(root))
    for w in wrong:
        print(w)
    if wrong:
        print(f"{len(wrong)} includes against the layers")
        return 1
    print("every include runs downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
