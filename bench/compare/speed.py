#!/usr/bin/python3
"""Files per second of kelvane-cli, the TagLib reader and mutagen over a corpus, with
the files' pages in the page cache (warm) and dropped before each run (cold).

usage: speed.py CORPUS KELVANE_CLI TAGLIB_READER [--runs N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def drop_cache(files):
    """Asks the kernel to forget the cached pages of the files; no root needed."""
    for name in files:
        fd = os.open(name, os.O_RDONLY)
        try:
            os.fsync(fd)  # only clean pages can be dropped
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def resident_bytes(files):
    """What fincore says is still cached of the files, or None without fincore."""
    try:
        run = subprocess.run(["fincore", "--bytes", "--noheadings", "--output", "RES"] + files[:200],
                             capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return None
    return sum(int(x) for x in run.stdout.split())


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    parser.add_argument("cli")
    parser.add_argument("taglib")
    parser.add_argument("--runs", type=int, default=5)
    a = parser.parse_args()
    files = sorted(os.path.join(os.path.abspath(a.corpus), n) for n in os.listdir(a.corpus)
                   if n.endswith((".mp3", ".mp2")))
    readers = [("kelvane-cli info --json", [a.cli, "info", "--json"]),
               ("TagLib (bench/TagLibReader.cpp)", [a.taglib]),
               ("mutagen (python3-mutagen)", [sys.executable, os.path.join(HERE, "mutagen_read.py")])]
    help_text = subprocess.run([a.cli, "--help"], capture_output=True, text=True).stdout
    if "--jobs" in help_text:
        readers.insert(1, ("kelvane-cli info --json --jobs 8", [a.cli, "info", "--json", "--jobs", "8"]))

    drop_cache(files)
    left = resident_bytes(files)
    size = sum(os.path.getsize(f) for f in files)
    print("Speed over %d files (%.1f MB), median of %d runs, one process per run:\n"
          % (len(files), size / 1e6, a.runs))
    if left is not None:
        print("(after dropping, fincore finds %d bytes of the first 200 files still cached)\n" % left)
    print("| reader | warm cache, files/s | cold cache, files/s |")
    print("|---|---|---|")
    for title, command in readers:
        command = command + files
        timed(command)  # warms the cache and the program
        warm = statistics.median(timed(command) for _ in range(a.runs))
        cold_runs = []
        for _ in range(a.runs):
            drop_cache(files)
            cold_runs.append(timed(command))
        cold = statistics.median(cold_runs)
        print("| %s | %.0f | %.0f |" % (title, len(files) / warm, len(files) / cold))


if __name__ == "__main__":
    main()
