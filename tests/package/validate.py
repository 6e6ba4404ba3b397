#!/usr/bin/env python3
"""The distribution's own checkers over what the package installs.

    validate.py man PAGE...            man --warnings: nothing on standard error
    validate.py desktop ENTRY          desktop-file-validate: no error, no warning
    validate.py appstream METAINFO     appstreamcli validate --no-net: no error, no warning
    validate.py deb BUILD WORK         packs BUILD with cpack into WORK, checks what the
                                       package holds and needs, appstreamcli validate-tree
                                       on what it installs, then lintian: no error
Each prints what the tool said and fails on what it must not say.
"""
import glob
import os
import re
import shutil
import subprocess
import sys


def run(command, **kwargs):
    print("$", " ".join(command), flush=True)
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    sys.stdout.write(done.stdout + done.stderr)
    return done


def check_man(pages):
    # As lintian reads a page: UTF-8 output at a fixed width.
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    faults = 0
    for page in pages:
        done = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env)
        faults += done.returncode != 0 or done.stderr.strip() != ""
    return faults


def check_desktop(entry):
    done = run(["desktop-file-validate", entry])
    # It exits 0 after warnings and hints, which it prints.
    return done.returncode != 0 or done.stdout.strip() != "" or done.stderr.strip() != ""


def check_appstream(metainfo, verb="validate"):
    # --no-net: the screenshots' https addresses are taken as written, not fetched.
    done = run(["appstreamcli", verb, "--no-net", metainfo])
    said = done.stdout + done.stderr
    return done.returncode != 0 or re.search(r"^[EW]: ", said, re.M) is not None


# What the package must hold, below /usr.
EXPECTED_FILES = [
    "bin/kelvane",
    "bin/kelvane-cli",
    "libexec/kelvane/kelvane-cli-full",
    "share/kelvane/translations/kelvane_en.qm",
    "share/man/man1/kelvane.1.gz",
    "share/man/man1/kelvane-cli.1.gz",
    "share/bash-completion/completions/kelvane-cli",
    "share/zsh/vendor-completions/_kelvane-cli",
    "share/applications/org.dorvik.Kelvane.desktop",
    "share/metainfo/org.dorvik.Kelvane.metainfo.xml",
    "share/icons/hicolor/scalable/apps/kelvane.svg",
] + [f"share/icons/hicolor/{n}x{n}/apps/kelvane.png" for n in (16, 22, 24, 32, 48, 64, 128, 256)] + [
    "share/doc/kelvane/copyright",
    "share/doc/kelvane/changelog.gz",
]
# Dependencies dpkg-shlibdeps must have found, and the recommended programs.
EXPECTED_FIELDS = {
    "Depends": ["libqt6widgets6", "libqt6dbus6", "libxlsxwriter", "libc6", "libqt6svg6"],
    "Recommends": ["audacious", "libreoffice-calc"],
}


def check_deb(build, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work]).returncode:
        return 1
    debs = glob.glob(os.path.join(work, "kelvane_*.deb"))
    if len(debs) != 1:
        print("no single kelvane_*.deb in", work)
        return 1
    deb = debs[0]
    faults = 0
    listing = run(["dpkg-deb", "--contents", deb]).stdout
    held = {line.split()[-1].lstrip(".") for line in listing.splitlines() if line.strip()}
    for name in EXPECTED_FILES:
        if "/usr/" + name not in held:
            print("missing from the package:", "/usr/" + name)
            faults += 1
    for field, names in EXPECTED_FIELDS.items():
        value = run(["dpkg-deb", "--field", deb, field]).stdout
        for name in names:
            if name not in value:
                print(f"{field} lacks {name}: {value.strip()}")
                faults += 1
    tree = os.path.join(work, "root")
    run(["dpkg-deb", "--extract", deb, tree])
    # Each PNG icon is of the size its folder names.
    for png in glob.glob(os.path.join(tree, "usr/share/icons/hicolor/*x*/apps/kelvane.png")):
        size = os.path.basename(os.path.dirname(os.path.dirname(png)))
        with open(png, "rb") as f:
            head = f.read(24)
        shown = f"{int.from_bytes(head[16:20], 'big')}x{int.from_bytes(head[20:24], 'big')}"
        if head[:8] != b"\x89PNG\r\n\x1a\n" or shown != size:
            print(f"{png}: not a {size} PNG ({shown})")
            faults += 1
    # The installed tree as the software centre reads it: the metainfo with the desktop
    # entry it launches.
    if shutil.which("appstreamcli"):
        faults += check_appstream(tree, "validate-tree")
    # Errors fail; warnings are named in the README with the reason they stay.
    lint = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", deb])
    faults += lint.returncode != 0
    return faults


def main():
    kind, args = sys.argv[1], sys.argv[2:]
    checks = {
        "man": lambda: check_man(args),
        "desktop": lambda: check_desktop(args[0]),
        "appstream": lambda: check_appstream(args[0]),
        "deb": lambda: check_deb(args[0], args[1]),
    }
    return 1 if checks[kind]() else 0


if __name__ == "__main__":
    sys.exit(main())
