#!/usr/bin/env python3
"""Both programs answer --help and --version without a display.

    no-display.py KELVANE KELVANE-CLI VERSION

runs each with no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM in its environment: each
must end with status 0, print its text on standard output and nothing on standard error.
"""
import os
import subprocess
import sys


def main():
    app, cli, version = sys.argv[1:4]
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    cases = [
        ([app, "--version"], f"Kelvane {version}\n"),
        ([app, "-v"], f"Kelvane {version}\n"),
        ([app, "--help"], "Usage: "),
        ([app, "-h", "some.mp3"], "Usage: "),
        ([cli, "--version"], f"kelvane-cli {version}\n"),
        ([cli, "info", "--version"], f"kelvane-cli {version}\n"),
        ([cli, "--help"], "Usage: kelvane-cli "),
    ]
    faults = 0
    for args, start in cases:
        name = " ".join([os.path.basename(args[0])] + args[1:])
        r = subprocess.run(args, env=env, capture_output=True, text=True, timeout=60)
        if r.returncode != 0 or not r.stdout.startswith(start) or r.stderr:
            print(f"FAIL: {name}: status {r.returncode}, stdout {r.stdout[:80]!r}, stderr {r.stderr[:200]!r}")
            faults += 1
    if faults:
        return 1
    print("both programs answer --help and --version without a display")
    return 0


if __name__ == "__main__":
    sys.exit(main())
