#!/usr/bin/python3
"""The window driven end to end, as a user would: keys and clicks from xdotool on a virtual
X server with a window manager, the window's state read back through its accessibility
tree (AT-SPI on the private session bus), the files read back with kelvane-cli.

Run inside a private session bus: dbus-run-session -- python3 e2e.py --app ... --cli ...
--data ... --out ...  Screenshots of every step go to the --out folder."""

import argparse
import ctypes
import errno
import html
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dbus

TIMEOUT = 15  # seconds for any one thing to appear

ACC = "org.a11y.atspi.Accessible"
PROPS = "org.freedesktop.DBus.Properties"
STATE_CHECKED, STATE_SELECTED, STATE_SHOWING = 4, 23, 25


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what() if callable(what) else what)


def log(text):
    print(text, flush=True)


_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # A child left behind by a killed test would hold its display and bus.
    _libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    os.setpgid(0, 0)


class Session:
    def __init__(self, args):
        self.args = args
        self.out = args.out
        self.procs = []
        self.shot_no = 0
        self.tmp = tempfile.mkdtemp(prefix="kelvane-e2e-")
        self.env = None
        self.app = None
        self.apps = []

    # Processes.

    def spawn(self, argv, **kw):
        p = subprocess.Popen(argv, preexec_fn=_die_with_parent, **kw)
        self.procs.append(p)
        return p

    def stop_all(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()

    def start_display(self):
        r, w = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1400x900x24", "-nolisten", "tcp",
                    "-noreset"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.time() + TIMEOUT
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        check(number.strip().isdigit(), "Xvfb gave no display number")
        display = ":" + number.decode().strip()
        home = os.path.join(self.tmp, "home")
        run = os.path.join(self.tmp, "run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": display,
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_RUNTIME_DIR": run,
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
            # No translation asked for: the program's English; UTF-8 for the accented texts.
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"),
        }
        # The accessibility bus is started on demand by the session bus, which would put its
        # socket under the real home, shared with every other run at the same time.
        session = dbus.SessionBus()
        session.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").UpdateActivationEnvironment(
            {"HOME": home, "XDG_RUNTIME_DIR": run, "DISPLAY": display}, dbus_interface="org.freedesktop.DBus")
        self.map_letters(["eacute Eacute", "ediaeresis Ediaeresis"])
        self.spawn(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.wait_for(self.wm_running, "the window manager")
        log(f"display {display}")

    def map_letters(self, pairs):
        # xdotool types a letter missing from the keymap through a key it maps on the fly,
        # which races with the program reading the new map: an accented letter is then
        # lost now and then. Mapped beforehand, it is typed as any other letter.
        table = subprocess.run(["xmodmap", "-pke"], env=self.env, capture_output=True, text=True,
                               check=True).stdout
        free = [m.group(1) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", table, re.M) if m.group(1) != "8"]
        check(len(free) >= len(pairs), "no free keys for the accented letters")
        for code, pair in zip(free, pairs):
            subprocess.run(["xmodmap", "-e", f"keycode {code} = {pair}"], env=self.env, check=True)

    def wm_running(self):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                           capture_output=True, text=True)
        return "window id" in r.stdout

    def start_app(self, prefix=()):
        self.app = self.spawn([*prefix, self.args.app], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        self.apps.append(self.app)
        return self.wait_window("^\\*?Kelvane$")

    # Input and screen.

    def xdo(self, *argv, check_rc=True):
        r = subprocess.run(["xdotool", *argv], env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        if r.returncode != 0:
            if check_rc:
                raise Failure(f"xdotool {' '.join(argv)}: {r.stderr.strip()}")
            return None
        return r.stdout.strip()

    def keys(self, *names):
        self.xdo("key", *names)

    def type(self, text):
        self.xdo("type", "--delay", "15", text)

    def click(self, x, y, *mods, double=False):
        # One xdotool run, so that a modifier is up again before the next command starts.
        # A synced move to where the pointer already is waits for ever: then none is made.
        at = dict(kv.split("=", 1) for kv in self.xdo("getmouselocation", "--shell").splitlines())
        argv = [] if (int(at["X"]), int(at["Y"])) == (x, y) else ["mousemove", "--sync", str(x), str(y)]
        for m in mods:
            argv += ["keydown", m]
        argv += ["click", *(["--repeat", "2", "--delay", "80"] if double else []), "1"]
        for m in mods:
            argv += ["keyup", m]
        self.xdo(*argv)

    def next_picture(self, name):
        self.shot_no += 1
        return os.path.join(self.out, f"{self.shot_no:02d}-{name}.png")

    def shot(self, name):
        path = self.next_picture(name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=TIMEOUT)
        log(f"  screenshot {path}")

    def picture_of_page(self, page):
        """The exported page as a browser shows it, for the folder of pictures (when a
        browser is installed; the page's texts are checked apart from it)."""
        browser = shutil.which("chromium") or shutil.which("chromium-browser")
        if not browser:
            log("  no browser for a picture of the page")
            return
        path = self.next_picture("html-page")
        argv = [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + os.path.join(self.tmp, "browser"),
                "--window-size=1000,900", "--screenshot=" + path, "file://" + page]
        if os.geteuid() == 0:
            argv.insert(1, "--no-sandbox")
        r = subprocess.run(argv, env=self.env, capture_output=True, timeout=60)
        log(f"  page {path}" if r.returncode == 0 and os.path.exists(path) else f"  no picture of the page ({r.returncode})")

    def picture_of_printout(self, pdf):
        path = self.next_picture("printout")
        subprocess.run(["pdftoppm", "-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, path[:-4]],
                       check=True, timeout=TIMEOUT)
        log(f"  printout {path}")

    def wait_for(self, probe, what, timeout=TIMEOUT):
        """Polls probe until it gives a true value; what (a text, or a function giving one)
        tells the failure."""
        deadline = time.time() + timeout
        while True:
            try:
                value = probe()
            except (dbus.exceptions.DBusException, Failure):
                value = None
            if value:
                return value
            if time.time() > deadline:
                if callable(what):
                    try:
                        what = what()
                    except Exception as e:
                        what = f"({e})"
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.1)

    def visible_windows(self, pattern):
        found = self.xdo("search", "--onlyvisible", "--name", pattern, check_rc=False)
        return [w for w in (found or "").split() if w]

    def wait_window(self, pattern, exclude=()):
        ids = self.wait_for(lambda: [w for w in self.visible_windows(pattern) if w not in exclude],
                            f"a window named {pattern}")
        w = ids[-1]
        self.xdo("windowactivate", "--sync", w, check_rc=False)
        self.wait_for(lambda: self.xdo("getactivewindow", check_rc=False) == w, f"{pattern} to be active")
        return w

    def answer(self, pattern, text, shot=None, exclude=(), replace=False):
        """Types text into the dialog whose title matches pattern (over what it holds, with
        replace) and confirms it with Return."""
        dlg = self.wait_window(pattern, exclude=exclude)
        if replace:
            self.keys("ctrl+a")
        self.type(text)
        if shot:
            self.shot(shot)
        self.keys("Return")
        self.wait_gone(dlg)

    def wait_gone(self, window):
        self.wait_for(lambda: window not in self.visible_windows("."), f"window {window} to close")

    def title(self, window):
        return self.xdo("getwindowname", window)

    def geometry(self, window):
        out = self.xdo("getwindowgeometry", "--shell", window)
        g = dict(line.split("=", 1) for line in out.splitlines())
        return tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    # The accessibility tree.

    def a11y_bus(self):
        if not hasattr(self, "_a11y"):
            session = dbus.SessionBus()
            address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
            check(self.tmp in address, f"the accessibility bus {address} is not this run's own")
            self._a11y = dbus.bus.BusConnection(address)
        return self._a11y

    def node(self, ref):
        return self.a11y_bus().get_object(ref[0], ref[1], introspect=False)

    def prop(self, obj, name, iface=ACC):
        return obj.Get(iface, name, dbus_interface=PROPS)

    def children(self, obj):
        return [self.node(r) for r in obj.GetChildren(dbus_interface=ACC)]

    def role(self, obj):
        return str(obj.GetRoleName(dbus_interface=ACC))

    def name(self, obj):
        return str(self.prop(obj, "Name"))

    def states(self, obj):
        words = obj.GetState(dbus_interface=ACC)
        return {i for i in range(64) if words[i // 32] & (1 << (i % 32))}

    def text(self, obj):
        return str(obj.GetText(0, -1, dbus_interface="org.a11y.atspi.Text"))

    def extents_centre(self, obj):
        x, y, w, h = obj.GetExtents(dbus.UInt32(0), dbus_interface="org.a11y.atspi.Component")
        return int(x + w // 2), int(y + h // 2)

    def app_node(self):
        root = self.a11y_bus().get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                          introspect=False)
        children = self.children(root)
        apps = [a for a in children if self.name(a) == "Kelvane"]
        check(apps, lambda: f"the program is not in the accessibility tree (it holds {[self.name(a) for a in children]}, "
              f"the program {'runs' if self.app.poll() is None else 'ended'})")
        return apps[-1]

    def find(self, top, role, name=None, skip=("menu bar", "popup menu", "tool bar", "table")):
        """The first node below top of the role (and name), depth first."""
        for child in self.children(top):
            r = self.role(child)
            if r == role and (name is None or self.name(child) == name):
                return child
            if r not in skip or r == role:
                hit = self.find(child, role, name, skip)
                if hit is not None:
                    return hit
        return None

    def window_node(self, name):
        for w in self.children(self.app_node()):
            if self.name(w) == name:
                return w
        raise Failure(f"no window {name} in the accessibility tree")

    def main_node(self):
        for w in self.children(self.app_node()):
            if self.role(w) == "frame" and re.fullmatch(r"(\*)?(.* - )?Kelvane", self.name(w)):
                return w
        raise Failure("no main window in the accessibility tree")

    def menu_item(self, name):
        bar = self.find(self.main_node(), "menu bar")
        check(bar is not None, "no menu bar")
        item = self.find(bar, "menu item", name, skip=())
        check(item is not None, f"no menu item {name}")
        return item

    def open_menu(self, menu, key=None):
        """Opens a menu of the menu bar as a user does: with its Alt key, or else with a click
        on its title. Gives its popup once it shows."""
        bar = self.find(self.main_node(), "menu bar")
        check(bar is not None, "no menu bar")
        tops = [c for c in self.children(bar) if self.role(c) == "menu item" and self.name(c) == menu]
        check(tops, f"no menu {menu}")
        popup = self.find(tops[0], "popup menu", skip=())
        if key:
            self.keys(key)
        else:
            self.click(*self.extents_centre(tops[0]))
        self.wait_for(lambda: STATE_SHOWING in self.states(popup), f"the menu {menu} to open")
        return popup

    def choose(self, menu, item, key=None):
        """A menu command: the menu opened (open_menu), the item clicked once it shows."""
        popup = self.open_menu(menu, key)
        entry = self.find(popup, "menu item", item, skip=())
        check(entry is not None, f"no item {item} in the menu {menu}")

        def placed():
            if STATE_SHOWING not in self.states(entry):
                return None
            x, y, w, h = entry.GetExtents(dbus.UInt32(0), dbus_interface="org.a11y.atspi.Component")
            return (int(x + w // 2), int(y + h // 2)) if w > 0 and y > 0 else None

        self.click(*self.wait_for(placed, f"the menu {menu} to show {item}"))

    def status(self):
        bar = self.find(self.main_node(), "status bar")
        check(bar is not None, "no status bar")
        return [self.name(c) for c in self.children(bar) if self.role(c) == "label" and self.name(c)]

    def table(self):
        t = self.find(self.main_node(), "table")
        check(t is not None, "no list view")
        return t

    def rows(self):
        t = self.table()
        n = int(self.prop(t, "NRows", "org.a11y.atspi.Table"))
        cols = int(self.prop(t, "NColumns", "org.a11y.atspi.Table"))
        if n == 0:
            return []
        # The optional columns not chosen are in the tree too, with no room on the screen.
        shown = [c for c in range(cols)
                 if self.cell(t, 0, c).GetExtents(dbus.UInt32(0), dbus_interface="org.a11y.atspi.Component")[2] > 0]
        return [[self.name(self.cell(t, r, c)) for c in shown] for r in range(n)]

    def cell(self, t, row, col):
        return self.node(t.GetAccessibleAt(row, col, dbus_interface="org.a11y.atspi.Table"))

    def click_row(self, row, *mods, double=False):
        x, y = self.extents_centre(self.cell(self.table(), row, 2))
        self.click(x, y, *mods, double=double)

    def selected_rows(self):
        t = self.table()
        n = int(self.prop(t, "NRows", "org.a11y.atspi.Table"))
        return [r for r in range(n) if STATE_SELECTED in self.states(self.cell(t, r, 0))]

    def wait_status(self, files, selected, what):
        want = [f"{files} files", f"{selected} selected"]
        self.wait_for(lambda: self.status()[:2] == want, lambda: f"{what}: status bar {want}, not {self.status()}")
        return self.status()

    # Files.

    def cli(self, *argv):
        r = subprocess.run([self.args.cli, *argv], capture_output=True, text=True, timeout=TIMEOUT)
        check(r.returncode == 0, f"kelvane-cli {' '.join(argv)}: {r.stderr}")
        return r.stdout

    def info(self, path):
        return json.loads(self.cli("info", "--json", path))

    def settings(self):
        path = os.path.join(self.env["XDG_CONFIG_HOME"], "Dorvik", "Kelvane.reg")
        with open(path, encoding="utf-8") as f:
            return dict(re.findall(r'^"([^"]+)"=(.*)$', f.read(), re.M))


def id3v1_title(path):
    with open(path, "rb") as f:
        f.seek(-128, os.SEEK_END)
        block = f.read(128)
    check(block[:3] == b"TAG", f"{path} has no ID3v1 tag")
    return block[3:33].rstrip(b"\0 ")


def dimension(size):
    # The status bar's figure: megabytes with one decimal below a thousand, halves up.
    if size == 0:
        return "0"
    tenths = (size * 10 + 524288) // 1048576
    return f"{tenths // 10}.{tenths % 10}" if tenths < 10000 else f"{(tenths + 5) // 10:,}"


def run(s):
    args = s.args
    music = os.path.join(s.tmp, "music")
    fixtures = {
        "a/cbr-mpeg1-128k-stereo.mp3", "a/id3v1-mpeg1-32k-mono.mp3", "b/vbr-mpeg1-stereo.mp3",
        "b/c/info-mpeg1-48k-joint.mp3", "b/c/cbr-mpeg2-22k-mono.mp3",
    }
    for rel in fixtures:
        os.makedirs(os.path.dirname(os.path.join(music, rel)), exist_ok=True)
        shutil.copy(os.path.join(args.data, os.path.basename(rel)), os.path.join(music, rel))
    names = sorted(os.path.join(music, rel) for rel in fixtures)

    s.start_display()
    log("start")
    main = s.start_app()
    check(s.title(main) == "Kelvane", lambda: f"caption {s.title(main)!r}")
    s.wait_status(0, 0, "an empty list")
    s.shot("start")

    log("Add > Directory through the folder dialog")
    s.choose("Add", "Folder…", key="alt+a")
    s.answer("^Folder of MP3 files", music, "folder-dialog", exclude=(main,))
    s.wait_status(5, 0, "after the folder was added")
    rows = s.rows()
    check(sorted(r[-1] for r in rows) == names, f"rows {rows}")
    check([r[0] for r in rows] == ["1", "2", "3", "4", "5"], f"positions {rows}")
    tagged = [r for r in rows if r[-1].endswith("id3v1-mpeg1-32k-mono.mp3")][0]
    check(tagged[1:3] == ["Kelvane Fixtures", "Café Tone"], f"tagged row {tagged}")
    # The Tags column tells which tags each file carries.
    check(sorted(r[6] for r in rows) == ["", "", "", "", "V1"], f"tags column {rows}")
    s.wait_for(lambda: s.title(main) == "*Kelvane", "the caption to mark the change")
    s.shot("folder-added")

    log("select rows with the mouse and the keyboard")
    s.xdo("windowactivate", "--sync", main)
    s.click_row(0)
    s.wait_status(5, 1, "a click")
    s.click_row(2, "shift")
    s.wait_status(5, 3, "a shift click")
    s.click_row(4, "ctrl")
    s.wait_status(5, 4, "a ctrl click")
    check(s.selected_rows() == [0, 1, 2, 4], lambda: f"selected {s.selected_rows()}")
    s.shot("mouse-selection")
    s.keys("Home")
    s.wait_status(5, 1, "Home")
    check(s.selected_rows() == [0], lambda: f"after Home {s.selected_rows()}")
    s.keys("shift+Down", "shift+Down")
    s.wait_status(5, 3, "shift+Down twice")
    check(s.selected_rows() == [0, 1, 2], lambda: f"after shift+Down {s.selected_rows()}")
    s.keys("End")
    s.wait_status(5, 1, "End")
    check(s.selected_rows() == [4], lambda: f"after End {s.selected_rows()}")
    s.keys("Up")
    s.wait_for(lambda: s.selected_rows() == [3], lambda: f"after Up {s.selected_rows()}")
    s.shot("keyboard-selection")

    log("single-file editor: a title with accented letters")
    target = 0
    path = s.rows()[target][-1]
    before = s.info(path)
    check(before["Header"] != "TAG", f"{path} should start without a tag")
    s.click_row(target, double=True)
    editor = s.wait_window("^Tag Editor$", exclude=(main,))
    ed = s.window_node("Tag Editor")
    title_edit = s.find(ed, "text", "Title:")
    check(title_edit is not None, "no Title field in the editor")
    s.wait_for(lambda: s.text(s.find(ed, "text", "Path and file name")) == path, "the editor's file name")
    s.click(*s.extents_centre(title_edit))
    s.keys("ctrl+a")
    s.type("Café Noël")
    s.wait_for(lambda: s.text(title_edit) == "Café Noël", "the typed title")
    s.shot("single-editor-typed")
    s.keys("Return")  # Apply is the default button
    s.wait_for(lambda: s.info(path)["Title"] == "Café Noël", "the title in the file")
    check(id3v1_title(path) == "Café Noël".encode("cp1252"), f"ID3v1 bytes {id3v1_title(path)!r}")
    s.wait_for(lambda: s.rows()[target][2] == "Café Noël", lambda: f"the row to show the title: {s.rows()[target]}")
    s.shot("single-editor-applied")
    # Next and Prior step the list's selection and the editor's file together (twice in a
    # row from the same place), and Prior on the first row only says so.
    file_edit = s.find(ed, "text", "Path and file name")
    step = {name: s.extents_centre(s.find(ed, "push button", name)) for name in ("Next", "Previous")}
    for button, row in (("Next", 1), ("Next", 2), ("Previous", 1), ("Previous", 0)):
        s.click(*step[button])
        s.wait_for(lambda: s.selected_rows() == [row] and s.text(file_edit) == s.rows()[row][-1]
                   and s.text(title_edit) == s.rows()[row][2],
                   lambda: f"{button} to reach row {row}: selected {s.selected_rows()}, editor at {s.text(file_edit)}")
        # The status bar follows the selection the editor moved.
        size = dimension(s.info(s.rows()[row][-1])["FileLength"])
        s.wait_for(lambda: (lambda bar: bar[1] == "1 selected" and bar[2].endswith(f" {size} MB"))(s.status()),
                   lambda: f"the status bar for row {row} ({size} MB): {s.status()}")
    s.click(*step["Previous"])
    box = s.wait_window(".", exclude=(main, editor))
    check(s.find(s.window_node(s.title(box).split(" — ")[0]), "label", "This is the first file in the list.") is not None,
          lambda: f"Prior on the first row: {s.title(box)}")
    s.shot("single-editor-first-row")
    s.keys("Return")
    s.wait_gone(box)
    check(s.selected_rows() == [0] and s.text(file_edit) == path, "Prior on the first row moved")
    s.xdo("windowactivate", "--sync", editor)
    s.keys("Escape")
    s.wait_gone(editor)
    after = s.info(path)
    # "Write tags" is "the tags each file carries": a file without any gets both.
    check(after["Tags"] == "V1 V2" and after["ID3v2"]["Title"] == "Café Noël"
          and after["FileLength"] > before["FileLength"] + 128, lambda: f"the tags were not written: {after}")
    # The status bar follows the file: one row selected, the file's new size.
    status = s.wait_status(5, 1, "after the editor")
    check(status[2].endswith("Size " + dimension(after["FileLength"]) + " MB"), f"status {status}")
    s.shot("row-shows-title")

    log("multiple-file editor on two rows")
    rows = s.rows()
    pair = [3, 4]
    s.click_row(pair[0])
    s.click_row(pair[1], "ctrl")
    s.wait_status(5, 2, "two rows for the multiple-file editor")
    s.choose("Selected", "Edit Tag…")
    multi = s.wait_window("^Edit the Tags of Several Files$", exclude=(main,))
    md = s.window_node("Edit the Tags of Several Files")
    artist_edit = s.find(md, "text", "Artist:")
    s.click(*s.extents_centre(artist_edit))
    s.type("Zoë Ensemble")
    album_edit = s.find(md, "text", "Album:")
    s.click(*s.extents_centre(album_edit))
    s.type("Hiver")
    s.wait_for(lambda: s.text(album_edit) == "Hiver", "the typed album")
    s.shot("multi-editor")
    s.keys("Return")
    s.wait_gone(multi)
    for r in pair:
        p = rows[r][-1]
        s.wait_for(lambda: s.info(p)["Artist"] == "Zoë Ensemble" and s.info(p)["Album"] == "Hiver",
                   f"the artist and album in {p}")
        s.wait_for(lambda: s.rows()[r][1] == "Zoë Ensemble", lambda: f"row {r} to show the artist: {s.rows()[r]}")
    # Not empties: the title written before stays.
    check(s.info(path)["Title"] == "Café Noël", "a file outside the selection changed")
    s.shot("multi-editor-applied")

    log("find a row, delete it")
    s.xdo("windowactivate", "--sync", main)
    s.keys("ctrl+f")
    find = s.wait_window("^Find$", exclude=(main,))
    s.type("vbr-mpeg1")
    s.keys("Return")
    victim = [i for i, r in enumerate(s.rows()) if r[-1].endswith("vbr-mpeg1-stereo.mp3")][0]
    s.wait_for(lambda: s.selected_rows() == [victim], lambda: f"the found row {victim}: {s.selected_rows()}")
    s.shot("find")
    s.keys("Escape")
    s.wait_gone(find)
    s.xdo("windowactivate", "--sync", main)
    s.keys("Delete")
    s.wait_status(4, 0, "after Delete")
    kept = [r[-1] for r in s.rows()]
    check(not any(n.endswith("vbr-mpeg1-stereo.mp3") for n in kept), f"rows after Delete {kept}")
    s.shot("deleted")

    log("save the list")
    listfile = os.path.join(s.tmp, "saved.m3u")
    s.keys("ctrl+s")
    s.answer("^Save As", listfile, "save-dialog", exclude=(main,))
    s.wait_for(lambda: s.title(main) == "saved.m3u - Kelvane", lambda: f"the caption after Save: {s.title(main)!r}")
    check(s.cli("playlist", "show", listfile).splitlines() == kept, "the saved playlist")
    s.shot("saved")

    log("read the list back: New, then Open")
    shown = s.rows()
    s.choose("File", "New", key="alt+f")
    s.wait_for(lambda: s.rows() == [], lambda: f"an empty list after New: {s.rows()}")
    s.wait_status(0, 0, "after New")
    s.shot("new")
    s.choose("File", "Open…")
    s.answer("^Open", listfile, "open-dialog", exclude=(main,))
    s.wait_status(4, 0, "after Open")
    check(s.rows() == shown, lambda: f"rows read back {s.rows()}, not {shown}")
    s.wait_for(lambda: s.title(main) == "saved.m3u - Kelvane", lambda: f"the caption after Open: {s.title(main)!r}")
    s.shot("opened")

    log("export HTML")
    page = os.path.join(s.tmp, "list.html")
    s.choose("File", "Export List as HTML…", key="alt+f")
    s.answer("^Save as HTML File", page, exclude=(main,))
    s.answer("^Title", "Mes disques", exclude=(main,), replace=True)
    s.answer("^Source", "Café FM", "html-source", exclude=(main,))
    wanted = ("Mes disques", "Café FM", "Café Noël", "Zoë Ensemble", "Hiver")
    s.wait_for(lambda: all(w in page_text(page) for w in wanted),
               lambda: f"the page with {wanted}: {page_text(page)[:2000]!r}")
    check("vbr-mpeg1-stereo" not in page_text(page), "the deleted row is in the page")
    s.picture_of_page(page)

    log("print to PDF")
    pdf = os.path.join(s.tmp, "list.pdf")
    s.choose("File", "Print…")
    req = s.wait_window("^Print Options$", exclude=(main,))
    s.shot("print-order")
    s.keys("Return")
    pd = s.wait_window("^Print", exclude=(main, req))
    output = s.find(s.window_node("Print"), "text", "Output file:")
    check(output is not None, "the print dialog has no output file field")
    s.click(*s.extents_centre(output))
    s.keys("ctrl+a")
    s.type(pdf)
    s.shot("print-dialog")
    s.keys("Return")
    s.wait_gone(pd)
    s.wait_gone(req)
    s.wait_for(lambda: "Café Noël" in pdf_text(pdf), "the printout")
    printed = pdf_text(pdf)
    for want in ("Zoë Ensemble", "saved.m3u"):
        check(want in printed, f"the printout lacks {want!r}")
    check("vbr-mpeg1-stereo" not in printed, "the deleted row is in the printout")
    s.shot("printed")
    s.picture_of_printout(pdf)

    log("Save As a new name, then quit with unsaved changes: Cancel, then Yes, which saves back")
    s.xdo("windowactivate", "--sync", main)
    s.click_row(0)
    s.wait_status(4, 1, "a row to duplicate")
    s.choose("Selected", "Duplicate", key="alt+s")
    s.wait_status(4 + 1, 1, "after Duplicate")
    s.wait_for(lambda: s.title(main) == "*saved.m3u - Kelvane", lambda: f"the caption {s.title(main)!r}")
    second = os.path.join(s.tmp, "second.m3u")
    s.keys("ctrl+shift+s")
    s.answer("^Save As", second, "save-as-dialog", exclude=(main,), replace=True)
    s.wait_for(lambda: s.title(main) == "second.m3u - Kelvane", lambda: f"the caption after Save As: {s.title(main)!r}")
    check(s.cli("playlist", "show", second).splitlines() == [kept[0]] + kept, "the playlist saved as")
    s.choose("Selected", "Duplicate", key="alt+s")
    s.wait_status(4 + 2, 1, "after the second Duplicate")
    edited = [r[-1] for r in s.rows()]
    check(edited == [kept[0], kept[0]] + kept, f"rows after Duplicate {edited}")
    # A placement and a setting that the next start must bring back.
    s.xdo("windowsize", "--sync", main, "760", "460")
    s.xdo("windowmove", "--sync", main, "220", "140")
    s.choose("Options", "Keep Files Without a Valid Header in Lists")  # off
    s.wait_for(lambda: STATE_CHECKED not in s.states(s.menu_item("Keep Files Without a Valid Header in Lists")),
               "the setting to be off")
    placement = s.geometry(main)
    s.keys("ctrl+q")
    ask = s.wait_window("^Kelvane$", exclude=(main,))
    check(s.find(s.window_node("Kelvane"), "label", "Save the changes to the list?") is not None,
          "the question is not asked")
    s.shot("question")
    s.keys("Escape")
    s.wait_gone(ask)
    check(s.app.poll() is None and main in s.visible_windows("."), "Cancel ended the program")
    s.keys("ctrl+q")
    ask = s.wait_window("^Kelvane$", exclude=(main,))
    s.keys("alt+y")
    s.wait_for(lambda: s.app.poll() is not None, "the program to end")
    check(s.app.returncode == 0, f"the program ended with {s.app.returncode}")
    check(s.cli("playlist", "show", second).splitlines() == edited, "the playlist saved on quit")
    check(s.cli("playlist", "show", listfile).splitlines() == kept, "the first playlist changed")
    stored = s.settings()
    check(stored.get("SavNotVal") == "dword:00000000", f"settings {stored}")
    check(stored.get("M3UPath") == f'"{s.tmp}/"' and stored.get("MP3Path") == f'"{music}/"', f"settings {stored}")

    log("start again: placement and settings")
    main = s.start_app()
    check(s.title(main) == "Kelvane", lambda: f"caption {s.title(main)!r}")
    s.wait_status(0, 0, "a new start")
    s.wait_for(lambda: s.geometry(main) == placement,
               lambda: f"the window at {placement}, not {s.geometry(main)}")
    check(STATE_CHECKED not in s.states(s.menu_item("Keep Files Without a Valid Header in Lists")),
          "the setting came back on")
    check(STATE_CHECKED in s.states(s.menu_item("Save Settings on Exit")), "Save Settings is off")
    s.shot("restarted")
    setup = s.open_menu("Options", key="alt+o")
    s.shot("restarted-setup-menu")
    s.keys("Escape")
    s.wait_for(lambda: STATE_SHOWING not in s.states(setup), "the Options menu to close")
    # The remembered folders: the folder and the playlist dialogs open where they were left.
    for menu, item, title, folder in (("Add", "Folder…", "Folder of MP3 files", music),
                                      ("File", "Open…", "Open", s.tmp)):
        s.choose(menu, item)
        dlg = s.wait_window("^" + title, exclude=(main,))
        look_in = s.find(s.window_node(title), "combo box")
        check(look_in is not None, f"no Look in box in {title}")
        s.wait_for(lambda: s.name(look_in) == folder, lambda: f"{title} at {folder}, not {s.name(look_in)}")
        s.shot("restarted-" + item.lower().rstrip("…"))
        s.keys("Escape")
        s.wait_gone(dlg)
    s.keys("ctrl+q")
    s.wait_for(lambda: s.app.poll() is not None, "the program to end without a question")
    check(s.app.returncode == 0, f"the program ended with {s.app.returncode}")

    size_limit(s)


def size_limit(s):
    log("a tag past the file-size limit: an error, the file as it was, the program goes on")
    song = os.path.join(s.tmp, "limited", "song.mp3")
    os.makedirs(os.path.dirname(song))
    shutil.copy(os.path.join(s.args.data, "cbr-mpeg1-128k-stereo.mp3"), song)
    listfile = os.path.join(s.tmp, "limited", "one.m3u")
    with open(listfile, "w") as f:
        f.write(song + "\r\n")
    with open(song, "rb") as f:
        before = f.read()
    # Room for the settings file, none for the tag: the append meets the limit.
    main = s.start_app(["prlimit", f"--fsize={len(before) - 1000}"])
    s.keys("ctrl+o")
    s.answer("^Open", listfile, exclude=(main,))
    s.wait_status(1, 0, "the one-song playlist")
    s.click_row(0, double=True)
    editor = s.wait_window("^Tag Editor$", exclude=(main,))
    title_edit = s.find(s.window_node("Tag Editor"), "text", "Title:")
    s.click(*s.extents_centre(title_edit))
    s.keys("ctrl+a")
    s.type("Limit")
    s.keys("alt+a")
    # The signal of the limit would end the program instead of the box opening.
    s.wait_for(lambda: s.app.poll() is not None or
               [w for w in s.visible_windows("^Kelvane$") if w not in (main, editor)], "the error box")
    check(s.app.poll() is None, lambda: f"the program ended at the limit with {s.app.returncode}")
    box = s.wait_window("^Kelvane$", exclude=(main, editor))
    label = s.wait_for(lambda: s.find(s.window_node("Kelvane"), "label"), "the error's text")
    message = s.name(label)
    s.shot("size-limit")
    check(os.strerror(errno.EFBIG) in message, f"the error {message!r}")
    with open(song, "rb") as f:
        check(f.read() == before, "the file changed")
    s.keys("Return")
    s.wait_gone(box)
    s.keys("Escape")
    s.wait_gone(editor)
    s.xdo("windowactivate", "--sync", main)
    s.keys("ctrl+q")
    s.wait_for(lambda: s.app.poll() is not None, "the program to end")
    check(s.app.returncode == 0, f"the program ended with {s.app.returncode}")


def page_text(path):
    try:
        with open(path, "rb") as f:
            return html.unescape(f.read().decode("cp1252"))
    except (OSError, UnicodeDecodeError):
        return ""


def pdf_text(path):
    if not os.path.exists(path):
        return ""
    r = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True, timeout=TIMEOUT)
    return r.stdout.decode("utf-8", errors="replace") if r.returncode == 0 else ""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--cli", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    s = Session(args)
    # ctest ends a test that runs too long with SIGTERM first: clean up then too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        run(s)
        log("passed")
        return 0
    except Failure as e:
        log(f"FAILED: {e}")
        try:
            s.shot("failure")
        except Exception:
            pass
        return 1
    finally:
        s.stop_all()
        for n, app in enumerate(s.apps, 1):
            output = app.stdout.read().decode(errors="replace")
            if output.strip():
                log(f"output of start {n}:\n" + output)
        shutil.rmtree(s.tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
