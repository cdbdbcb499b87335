#!/usr/bin/env python3
"""The demo as a screen reader reads it, through AT-SPI on a private X server and D-Bus session.

    screenreader.py DEMO-BINARY

Starts Xvfb (local connections only, with a cookie), a D-Bus session of its own and, through it,
the AT-SPI bus; runs the demo there and checks what a reader finds: every control named for what
it does, the navigation tree as a tree, "modified" told apart from the name, the status bar's
text, the Tab order, and the Menu key and Shift+F10 on the tab strip. Exits 77 (skipped) when the
tools are missing, 0 when every check holds, 1 otherwise.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


def readerpython():
    """A Python that has the AT-SPI bindings (a distribution installs them for its own Python)."""
    for python in dict.fromkeys((sys.executable, "/usr/bin/python3")):
        if os.access(python, os.X_OK) and subprocess.run(
                [python, "-c", "import pyatspi"], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


def outside(demo):
    missing = [t for t in ("xvfb-run", "Xvfb", "xauth", "dbus-run-session") if not shutil.which(t)]
    if not any(os.access(p, os.X_OK) for p in LAUNCHERS):
        missing.append("at-spi-bus-launcher")
    python = readerpython()
    if not python:
        missing.append("python3-pyatspi")
    if missing:
        print("screenreader: skipped, missing: " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="zemexp-screenreader-") as tmp:
        run = os.path.join(tmp, "run")
        os.mkdir(run, 0o700)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                            "NO_AT_BRIDGE", "LANGUAGE", "LC_ALL", "XAUTHORITY")}
        env.update(HOME=tmp, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                   XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_CACHE_HOME=os.path.join(tmp, "cache"),
                   LANG="C.UTF-8", QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", ZEMEXP_SCREENREADER_TMP=tmp)
        # xvfb-run gives the server a cookie and stops it; -nolisten tcp keeps it to this machine.
        command = ["xvfb-run", "-a", "-s", "-nolisten tcp -screen 0 1280x1024x24",
                   "dbus-run-session", "--", python, os.path.abspath(__file__), "--inside", demo]
        # A loaded machine now and then loses the new X server before the demo connects to it; that
        # start, and only that, is tried once more.
        for attempt in (1, 2):
            try:
                rc = subprocess.run(command, env=env, timeout=90).returncode
            except subprocess.TimeoutExpired:
                print("screenreader: did not finish within 90 s")
                rc = 1
            stopleftovers(os.path.join(tmp, "pids"))
            if rc != NOTSTARTED or attempt == 2:
                break
            print("screenreader: the demo did not start; trying once more")
    return 1 if rc == NOTSTARTED else rc


def stopleftovers(pidfile):
    """The AT-SPI bus goes with its session; whatever did not is stopped here."""
    try:
        pids = [int(p) for p in open(pidfile).read().split()]
    except OSError:
        return
    end = time.time() + 5
    while time.time() < end and any(os.path.exists("/proc/%d" % p) for p in pids):
        time.sleep(0.1)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
            print("screenreader: stopped a leftover process %d" % pid)
        except ProcessLookupError:
            pass


# ---- inside the private X server and D-Bus session ----

class reader:
    def __init__(self, demo):
        import pyatspi
        from gi.repository import Atspi, GLib
        self.pyatspi, self.Atspi, self.GLib = pyatspi, Atspi, GLib
        self.tmp = os.environ["ZEMEXP_SCREENREADER_TMP"]
        self.failures = []
        self.focus = []
        self.demo = subprocess.Popen([demo, "--fresh", "--session-file", os.path.join(self.tmp, "session.json")])
        self.app = self.waitforapp()
        self.recordbus()
        pyatspi.Registry.registerEventListener(self.onfocus, "object:state-changed:focused")

    def waitforapp(self):
        end = time.time() + 20
        while time.time() < end:
            for a in self.pyatspi.Registry.getDesktop(0):
                if a is not None and a.name == "zemexp-demo" and a.childCount:
                    a.set_cache_mask(self.Atspi.Cache.NONE)  # read what the demo says now
                    self.pump(0.5)
                    return a
            time.sleep(0.1)
        raise RuntimeError("the demo did not show up on the AT-SPI bus")

    def recordbus(self):
        from gi.repository import Gio
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        pid = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", self.GLib.Variant("(s)", ("org.a11y.Bus",)),
                            None, Gio.DBusCallFlags.NONE, 2000, None).unpack()[0]
        with open(os.path.join(self.tmp, "pids"), "w") as f:
            f.write("%d\n" % pid)

    def close(self):
        self.demo.terminate()
        try:
            self.demo.wait(10)
        except subprocess.TimeoutExpired:
            self.demo.kill()
            self.demo.wait()

    def onfocus(self, e):
        if e.detail1:
            self.focus.append(e.source)

    def pump(self, seconds):
        end = time.time() + seconds
        context = self.GLib.MainContext.default()
        while time.time() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            self.failures.append(what)
        return ok

    # -- the tree of objects --
    def all(self, root=None, showing=True):
        out = []

        def walk(a):
            if a is None:
                return
            states = a.getState()
            if showing and a is not self.app and not states.contains(self.pyatspi.STATE_SHOWING):
                return
            out.append(a)
            for c in a:
                walk(c)
        walk(root or self.app)
        return out

    def find(self, role, name=None, root=None):
        for a in self.all(root):
            if a.getRoleName() == role and (name is None or a.name == name):
                return a
        return None

    def ancestors(self, a):
        out = []
        while a is not None and a is not self.app:
            a = a.parent
            out.append(a)
        return out

    def has(self, a, state):
        return a.getState().contains(state)

    # -- input, through the X server --
    def key(self, keysym, shift=False):
        R = self.pyatspi.Registry
        if shift:
            R.generateKeyboardEvent(1, None, self.pyatspi.KEY_LOCKMODIFIERS)
        R.generateKeyboardEvent(keysym, None, self.pyatspi.KEY_SYM)
        if shift:
            R.generateKeyboardEvent(1, None, self.pyatspi.KEY_UNLOCKMODIFIERS)
        self.pump(0.3)

    def click(self, a, double=False):
        e = a.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        self.pyatspi.Registry.generateMouseEvent(e.x + min(8, e.width // 2), e.y + e.height // 2,
                                                 "b1d" if double else "b1c")
        self.pump(0.6)

    def summary(self):
        lines = []
        for a in self.all():
            if a.getRoleName() == "table cell" and a.parent.getRoleName() == "table":
                continue  # the orders' cells: the module's own data
            depth = len(self.ancestors(a)) - 1
            extra = " — " + a.description if a.description else ""
            lines.append("  " * depth + "%s \"%s\"%s" % (a.getRoleName(), a.name, extra))
        return "\n".join(lines)


CONTROLS = {"push button", "toggle button", "check box", "radio button", "page tab", "menu item", "combo box",
            "list item", "text", "spin button", "slider", "tree item", "menu bar"}


def pane(r, a):
    """Which part of the window an object lies in, as the eye sees it."""
    chain = [a] + r.ancestors(a)
    roles = [(x.getRoleName(), x.name) for x in chain if x is not None]
    if any(role == "tool bar" for role, _ in roles):
        return "toolbar"
    if any(role == "tree" for role, _ in roles):
        return "tree"
    if any(role == "frame" and name == "Module title" for role, name in roles):
        return "title bar"
    if a.getRoleName() == "push button" and a.name == "All open modules":
        return "tab list"
    if any(role in ("page tab list", "page tab") for role, _ in roles[:2]):
        return "tabs"
    if any(role == "layered pane" for role, _ in roles):
        return "module"
    return "%s \"%s\"" % (a.getRoleName(), a.name)


def checkcontrols(r):
    objects = r.all()
    unnamed = ["%s in %s" % (a.getRoleName(), a.parent.name) for a in objects
               if a.getRoleName() in CONTROLS and not a.name.strip()]
    r.check(not unnamed, "every control has a name" + (": not " + ", ".join(unnamed) if unnamed else ""))
    unknown = [a.name for a in objects if a.getRoleName() == "unknown"]
    r.check(not unknown, "no object of unknown role" + (": " + ", ".join(unknown) if unknown else ""))
    marked = [a.name for a in objects if "(*)" in a.name and (a.getRoleName() in CONTROLS or a.parent.getRoleName() == "tree")]
    r.check(not marked, "no name carries the edit marker" + (": " + ", ".join(marked) if marked else ""))
    closers = [a.name for a in objects if a.getRoleName() == "push button" and a.name.startswith("Close")]
    twice = sorted({n for n in closers if closers.count(n) > 1})
    r.check(closers and not twice, "close controls told apart: " + ", ".join(closers))
    strip = r.find("page tab list")
    tabs = [a.name for a in strip if a is not None and a.getRoleName() == "page tab"] if strip else []
    buttons = [a.name for a in strip if a is not None and a.getRoleName() == "push button"] if strip else []
    r.check(tabs and all("Close tab " + t in buttons for t in tabs),
            "each tab's close button is named after its tab: %s / %s" % (tabs, buttons))


def checktree(r, selected):
    tree = r.find("tree")
    if not r.check(tree is not None and tree.name == "Navigation tree", "the navigation tree reads as a tree"):
        return
    items = [c for c in tree if c is not None and r.has(c, r.pyatspi.STATE_SHOWING)]
    levels = [c.description for c in items]
    r.check(all(re.fullmatch(r"(Modified, level|Level) \d+", d) for d in levels),
            "every tree item tells its level: " + ", ".join(levels))
    sales = next((c for c in items if c.name == "Sales"), None)
    r.check(sales is not None and r.has(sales, r.pyatspi.STATE_EXPANDABLE) and r.has(sales, r.pyatspi.STATE_EXPANDED)
            and sales.description == "Level 1", "Sales reads as an expanded folder at level 1")
    chosen = [c.name for c in items if r.has(c, r.pyatspi.STATE_SELECTED)]
    r.check(chosen == [selected], "the selected item reads as selected: %s" % chosen)


def checkstatus(r, expected):
    bar = r.find("status bar")
    texts = [a.name for a in r.all(bar) if a.getRoleName() == "label"] if bar else []
    r.check(expected in texts and not any(re.fullmatch(r"Status panel \d+", t) for t in texts),
            "the status bar reads as what it shows: %s" % texts)


def checktaborder(r):
    start = next((a for a in r.all(r.find("tool bar")) if a.getRoleName() in CONTROLS
                  and r.has(a, r.pyatspi.STATE_ENABLED) and r.has(a, r.pyatspi.STATE_FOCUSABLE)), None)
    if not r.check(start is not None, "the toolbar has a button to start the Tab walk from"):
        return
    start.queryComponent().grabFocus()
    r.pump(0.4)
    r.focus.clear()
    for _ in range(12):
        r.key(0xff09)  # Tab
    walk = []
    for a in r.focus:
        p = pane(r, a)
        if not walk or walk[-1] != p:
            walk.append(p)
    # From the toolbar once round the window: where each part first comes.
    seen = [p for i, p in enumerate(walk) if p not in walk[:i]]
    expected = [p for p in ("toolbar", "tree", "title bar", "tabs", "tab list", "module") if p in seen]
    r.check(seen[:len(expected)] == expected and {"tree", "tabs", "module"} <= set(seen),
            "Tab runs as the window is laid out: " + " → ".join(walk))


def openmenu(r, shift):
    strip = r.find("page tab list")
    strip.queryComponent().grabFocus()
    r.pump(0.4)
    r.focus.clear()
    r.key(0xffc7 if shift else 0xff67, shift=shift)  # F10 or Menu
    # A popup is no child of the application: a reader finds it by the entry that takes the focus.
    r.key(0xff54)  # Down
    entry = next((f for f in reversed(r.focus) if f.getRoleName() == "menu item"), None)
    entries = [m.name for m in entry.parent if m is not None] if entry else []
    r.check(entries[:3] == ["Close", "Close Others", "Close All Modules"],
            "%s on the tab strip opens its menu: %s" % ("Shift+F10" if shift else "the Menu key", entries))
    r.key(0xff1b)  # Escape


def edit(r):
    """Changes an order, as a user does: the module goes into edit mode."""
    cell = r.find("table cell", "Alder & Sons")
    if not r.check(cell is not None, "the orders table shows its rows"):
        return False
    r.click(cell)
    r.pyatspi.Registry.generateKeyboardEvent(0, "Z", r.pyatspi.KEY_STRING)
    r.pump(0.2)
    r.key(0xff0d)  # Return
    return True


# The inside run's answer when the demo never reached the bus (no display, say): worth one more try.
NOTSTARTED = 3


def inside(demo):
    try:
        r = reader(demo)
    except RuntimeError as e:
        print("screenreader: %s" % e)
        return NOTSTARTED
    try:
        # A click gives the window the keyboard: there is no window manager to.
        r.click(r.find("label", "Home"))
        print("What the reader finds at the start:\n" + r.summary())
        checkcontrols(r)
        checktree(r, "Home")
        checkstatus(r, "Welcome: pick a module in the tree")
        checktaborder(r)
        openmenu(r, False)
        openmenu(r, True)
        tree = r.find("tree")
        r.click(next(c for c in tree if c is not None and c.name == "Orders"))
        if edit(r):
            orders = next(c for c in r.find("tree") if c is not None and c.name.startswith("Orders"))
            r.check(orders.name == "Orders" and orders.description == "Modified, level 2",
                    "a changed module reads as modified, its name as it is: \"%s\" — %s"
                    % (orders.name, orders.description))
            tab = r.find("page tab", "Orders")
            r.check(tab is not None and tab.description == "Modified", "its tab reads as modified")
            checkcontrols(r)
            checkstatus(r, "8 orders, unsaved changes")
            print("What the reader finds after an edit:\n" + r.summary())
    finally:
        r.close()
    if r.failures:
        print("screenreader: %d check(s) failed" % len(r.failures))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--inside":
        sys.exit(inside(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__.strip())
        sys.exit(2)
    sys.exit(outside(sys.argv[1]))
