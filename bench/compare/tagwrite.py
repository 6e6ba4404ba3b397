#!/usr/bin/python3
"""One text edit of many files with 300 kB covers, the files' pages cached: kelvane-cli
multitag (in place, journalled), mutagen saving each file's ID3 tag (in place as well)
and kid3-cli setting the title; each from a fresh copy of the same files. Prints the
seconds of each and whether every file then holds the new title and its old cover.

usage: tagwrite.py WORK KELVANE_CLI [--files N]
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time

import mutagen.id3

HERE = os.path.dirname(os.path.abspath(__file__))
AUDIO = os.path.join(HERE, "..", "..", "tests", "data", "cbr-mpeg1-128k-stereo.mp3")


def make_masters(folder, count):
    """Files tagged by mutagen (v2.4, 300 kB cover, mutagen's padding), made once."""
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(29)
    for n in range(count):
        name = os.path.join(folder, "t%04d.mp3" % n)
        if os.path.exists(name):
            continue
        shutil.copy(AUDIO, name)
        tag = mutagen.id3.ID3()
        tag.add(mutagen.id3.TIT2(encoding=3, text="Old title %d" % n))
        tag.add(mutagen.id3.TPE1(encoding=3, text="Artist"))
        tag.add(mutagen.id3.TRCK(encoding=3, text="%d/12" % (n % 12 + 1)))
        cover = b"\xff\xd8\xff\xe0" + rng.randbytes(300 * 1024)
        tag.add(mutagen.id3.APIC(encoding=3, mime="image/jpeg", type=3, desc="", data=cover))
        tag.save(name)


def fresh(masters, folder):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(masters, folder)
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder))
    for f in files:  # into the page cache
        with open(f, "rb") as h:
            h.read()
    return files


def check(files, title, masters):
    for f in files:
        tag = mutagen.id3.ID3(f)
        old = mutagen.id3.ID3(os.path.join(masters, os.path.basename(f)))
        if str(tag["TIT2"]) != title or tag.getall("APIC")[0].data != old.getall("APIC")[0].data:
            return "NOT all written"
    return "all written"


def mutagen_edit(files, title):
    for f in files:
        tag = mutagen.id3.ID3(f)
        tag["TIT2"] = mutagen.id3.TIT2(encoding=3, text=title)
        tag.save(f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("cli")
    parser.add_argument("--files", type=int, default=500)
    args = parser.parse_args()
    masters = os.path.join(args.work, "tagwrite-masters-%d" % args.files)
    make_masters(masters, args.files)
    title = "A new title"
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(args.work, "tagwrite-state"))
    runs = [("kelvane-cli multitag", lambda files: subprocess.run(
                [args.cli, "multitag", "--title", title] + files, check=True, env=env,
                stdout=subprocess.DEVNULL)),
            ("mutagen (in place)", lambda files: mutagen_edit(files, title))]
    if shutil.which("kid3-cli"):
        runs.append(("kid3-cli", lambda files: subprocess.run(
            ["kid3-cli", "-c", "set title '%s' 2" % title] + files, check=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
    else:
        print("kid3-cli: not installed (install-deps.sh compare)")
    print("One title edit of %d files with 300 kB covers (mutagen's tags), warm cache:" % args.files)
    for name, run in runs:
        files = fresh(masters, os.path.join(args.work, "tagwrite-run"))
        start = time.perf_counter()
        run(files)
        seconds = time.perf_counter() - start
        print("  %-22s %6.2f s  %s" % (name, seconds, check(files, title, masters)))


if __name__ == "__main__":
    sys.exit(main())
