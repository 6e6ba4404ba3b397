#!/usr/bin/python3
""""Open With Kelvane" on a folder, as a file manager does it: the desktop entry does not
claim folders, so with it installed in a home of the run's own it is no default opener of
folders (xdg-mime, gio); once the user chose it for folders (the file manager's "Open With
Other Application" writes mimeapps.list so), `xdg-open FOLDER` must start the program with
the folder tree's files in the list.

Run inside a private session bus: dbus-run-session -- python3 open-with.py --entry
DESKTOP-ENTRY and the end-to-end test's arguments (--app, --cli, --data, --out): its X
server, window manager, accessibility tree and clean-up (tests/e2e/e2e.py) are used."""

import argparse
import importlib.util
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
loader_of_e2e = importlib.util.spec_from_file_location("e2e", os.path.join(HERE, "..", "e2e", "e2e.py"))
e2e = importlib.util.module_from_spec(loader_of_e2e)
loader_of_e2e.loader.exec_module(e2e)
check, log = e2e.check, e2e.log


def default_openers(s):
    """What xdg-mime and gio name as the default opener of folders in the run's home."""
    said = []
    for command in (["xdg-mime", "query", "default", "inode/directory"], ["gio", "mime", "inode/directory"]):
        if shutil.which(command[0]):
            done = subprocess.run(command, env=s.env, capture_output=True, text=True)
            said.append(f"{' '.join(command)}: {done.stdout.strip()}")
    return said


def install_entry(s, entry):
    """The desktop entry in the run's home, running the built program; it must not make
    itself the default for folders, and is then chosen for them as the user does."""
    data = os.path.join(s.env["HOME"], ".local", "share")
    applications = os.path.join(data, "applications")
    os.makedirs(applications)
    with open(entry, encoding="utf-8") as f:
        text = f.read()
    check(re.search(r"^Exec=kelvane %F$", text, re.M), "the desktop entry does not run kelvane %F")
    check(not re.search(r"^MimeType=.*inode/directory", text, re.M),
          "the desktop entry claims folders, and so becomes their opener where no file manager does")
    text = re.sub(r"^(Try)?Exec=kelvane", lambda m: f"{m.group(1) or ''}Exec={s.args.app}", text, flags=re.M)
    name = os.path.basename(entry)
    with open(os.path.join(applications, name), "w", encoding="utf-8") as f:
        f.write(text)
    if shutil.which("update-desktop-database"):
        subprocess.run(["update-desktop-database", applications], check=True)
    # No desktop named: xdg-open takes the default from mimeapps.list and runs the entry.
    s.env.update(XDG_DATA_HOME=data, XDG_DATA_DIRS="/usr/share", XDG_CURRENT_DESKTOP="")
    os.makedirs(s.env["XDG_CONFIG_HOME"], exist_ok=True)
    said = default_openers(s)
    log("before the choice: " + "; ".join(said))
    check(all(name not in line for line in said), f"the entry is the default opener of folders: {said}")
    with open(os.path.join(s.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="utf-8") as f:
        f.write(f"[Added Associations]\ninode/directory={name};\n\n[Default Applications]\ninode/directory={name}\n")


def run(s, entry):
    s.start_display()
    install_entry(s, entry)
    album = os.path.join(s.tmp, "Music", "An Album")
    os.makedirs(os.path.join(album, "CD2"))
    names = ["cbr-mpeg1-128k-stereo.mp3", "CD2/id3v1-mpeg1-32k-mono.mp3", "vbr-mpeg1-stereo.mp3"]
    for name in names:
        shutil.copy(os.path.join(s.args.data, os.path.basename(name)), os.path.join(album, name))
    shutil.copy(os.path.join(s.args.data, "README.md"), os.path.join(album, "notes.txt"))

    s.app = s.spawn(["xdg-open", album], env=s.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    s.apps.append(s.app)
    # Files came in: the unnamed list is changed.
    s.wait_window(r"^\*Kelvane$")
    s.wait_for(lambda: len(s.rows()) == len(names), lambda: f"{len(names)} rows, not {s.rows()}")
    s.shot("opened-folder")
    listed = [row[-1] for row in s.rows()]
    check(listed == [os.path.join(album, n) for n in names], f"the rows list {listed}")
    s.wait_status(len(names), 0, "after the start")


def main():
    # The end-to-end test's own run, with this run in place of its steps.
    ap = argparse.ArgumentParser()
    ap.add_argument("--entry", required=True)
    args, rest = ap.parse_known_args()
    e2e.run = lambda s: run(s, args.entry)
    sys.argv[1:] = rest
    return e2e.main()


if __name__ == "__main__":
    sys.exit(main())
