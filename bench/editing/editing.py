#!/usr/bin/env python3
"""Editing figures of both programs beside a bare Qt editor, in the build ./run tamsel makes.

    bench/editing/editing.py [--rows ROWS] [--programs NAMES] [--other BIN] [--rounds N] [--display :N]

Each row starts every program afresh on a private Xvfb with a window manager, opens a file through
the program's own open dialog, drives it with synthetic keys (XTest) and reads its CPU time (all
threads, from /proc/PID/task/*/schedstat) and its peak memory (VmHWM). Keys are sent one after
another, each once the window has shown the one before (X damage on the program's window) and the
program has gone back to waiting, as a quick typist would who waits for the screen; so a program
that leaves a key unpainted, or work for later, is not rewarded for it. The programs take turns
within each row, so a busy machine slows them alike; --rounds repeats it all and the table gives
medians.

Rows (the default is all but "large"):
  key      CPU per key typed at line 5000 of jquery.js (114 keys); idle CPU per second with it open
  page     opening a 10 MB script (time, memory), then Page Down 5,000 times from its top (CPU
           and time per page; 7,400 pages go through the file in a window of 52 lines)
  nav      the script editor's Goto Next function in the 10 MB script (20 clicks from its top)
  line1mb  CPU per key in a 1 MB single-line (minified) script (10 keys)
  line5mb  End, then one key, in a 5 MB single line (time and CPU of each)
  large    opening a 200 MB text file (time and memory; needs several GiB per program)

--other BIN adds the tamsel and wendle of another build's bin directory (an older checkout) as
"tamsel-other" and "wendle-other". Needs Xvfb, openbox and xdotool (apt-get install xvfb openbox
xdotool) and the X libraries Qt itself uses (libX11, libXtst, libXdamage).
"""
import argparse
import collections
import ctypes
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


# ---- X: synthetic keys and damage through Xlib, XTest and XDamage ------------------------------

class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class X:
    def __init__(self, display):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.xdmg = ctypes.CDLL("libXdamage.so.1")
        L, T, D = self.xlib, self.xtst, self.xdmg
        L.XOpenDisplay.restype = ctypes.c_void_p
        L.XOpenDisplay.argtypes = [ctypes.c_char_p]
        L.XStringToKeysym.restype = ctypes.c_ulong
        L.XStringToKeysym.argtypes = [ctypes.c_char_p]
        L.XKeysymToKeycode.restype = ctypes.c_ubyte
        L.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        L.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        L.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        L.XFlush.argtypes = [ctypes.c_void_p]
        L.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        L.XPending.argtypes = [ctypes.c_void_p]
        L.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        L.XConnectionNumber.argtypes = [ctypes.c_void_p]
        T.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        D.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
        D.XDamageCreate.restype = ctypes.c_ulong
        D.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        D.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        D.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.dpy = L.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit(f"editing.py: cannot open display {display}")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not D.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            sys.exit("editing.py: the X server has no DAMAGE extension")
        self.damage_notify = base.value  # XDamageNotify is the extension's first event
        self.fd = L.XConnectionNumber(self.dpy)
        self.damage = 0
        self.codes = {}

    def keycode(self, keysym):
        if keysym not in self.codes:
            code = self.xlib.XKeysymToKeycode(self.dpy, keysym)
            if not code:
                sys.exit(f"editing.py: no key gives keysym {keysym:#x}")
            shift = self.xlib.XkbKeycodeToKeysym(self.dpy, code, 0, 0) != keysym
            self.codes[keysym] = (code, shift)
        return self.codes[keysym]

    def keysym(self, name):
        sym = self.xlib.XStringToKeysym(name.encode())
        if not sym:
            sys.exit(f"editing.py: unknown key {name}")
        return sym

    def _tap(self, code, held):
        for c in held:
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        for c in reversed(held):
            self.xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)

    def key(self, combo, flush=True):
        """A key with modifiers, as xdotool names them: "ctrl+Home", "Next", "alt+w"."""
        names = combo.split("+")
        mods = {"ctrl": "Control_L", "alt": "Alt_L", "shift": "Shift_L"}
        held = [self.keycode(self.keysym(mods[m]))[0] for m in names[:-1]]
        code, shift = self.keycode(self.keysym(names[-1]))
        if shift:
            held.append(self.keycode(self.keysym("Shift_L"))[0])
        self._tap(code, held)
        if flush:
            self.xlib.XFlush(self.dpy)

    def char(self, c, flush=True):
        if c == "\n":
            return self.key("Return", flush)
        code, shift = self.keycode(ord(c))  # printable ASCII: the keysym is the character
        self._tap(code, [self.keycode(self.keysym("Shift_L"))[0]] if shift else [])
        if flush:
            self.xlib.XFlush(self.dpy)

    def type(self, text):
        for c in text:
            self.char(c)
            time.sleep(0.005)

    def watch(self, window):
        """Reports damage to the window's pixels from now on (one window at a time)."""
        if self.damage:
            self.xdmg.XDamageDestroy(self.dpy, self.damage)
        self.damage = self.xdmg.XDamageCreate(self.dpy, window, 3)  # XDamageReportNonEmpty
        self.xlib.XSync(self.dpy, 0)
        self.drain()

    def drain(self):
        """Forgets damage reported so far; True when there was some."""
        seen = False
        ev = XEvent()
        while self.xlib.XPending(self.dpy):
            self.xlib.XNextEvent(self.dpy, ctypes.byref(ev))
            if ev.type == self.damage_notify:
                seen = True
        if seen:
            self.xdmg.XDamageSubtract(self.dpy, self.damage, 0, 0)
            self.xlib.XFlush(self.dpy)
        return seen

    def wait_damage(self, timeout, settle=0.003):
        """Waits for the window to change, and then until it has stopped changing for `settle`
        seconds (a paint may reach the screen in several pieces); the time of the last change
        after `start`, or None when nothing changed within `timeout`."""
        start = time.monotonic()
        end, last = start + timeout, None
        while True:
            if self.drain():
                last = time.monotonic()
                end = last + settle
            left = end - time.monotonic()
            if left <= 0:
                return None if last is None else last - start
            select.select([self.fd], [], [], left)


# ---- one program under test --------------------------------------------------------------------

def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


class Died(Exception):
    pass


class Program:
    def __init__(self, name, path, env, x):
        self.name, self.x = name, x
        self.proc = subprocess.Popen([path], cwd=os.path.dirname(path), env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.proc.pid
        self.window = self.wait_active(lambda pid, name: pid == self.pid, 30)
        self.wait_idle()

    def alive(self):
        return self.proc.poll() is None

    def check(self):
        if not self.alive():
            raise Died(f"{self.name} ended (status {self.proc.returncode})")

    def stop(self):
        if self.x.damage:
            self.x.xdmg.XDamageDestroy(self.x.dpy, self.x.damage)
            self.x.xlib.XSync(self.x.dpy, 0)
            self.x.damage = 0
        if self.alive():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def cpu_ms(self):
        total = 0
        task = f"/proc/{self.pid}/task"
        try:
            for t in os.listdir(task):
                try:
                    with open(f"{task}/{t}/schedstat") as f:
                        total += int(f.read().split()[0])
                except (OSError, ValueError, IndexError):
                    pass
        except OSError:
            self.check()
        return total / 1e6

    def status_kb(self, field):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def active(self):
        """The active window if it is a shown window of this program (X reuses the numbers of
        windows gone, and the desktop may still name one as active): its number, pid, name."""
        wid = xdotool("getactivewindow")
        if wid not in xdotool("search", "--onlyvisible", "--pid", str(self.pid)).split():
            return 0, 0, ""
        try:
            return int(wid), int(xdotool("getwindowpid", wid)), xdotool("getwindowname", wid)
        except ValueError:
            return 0, 0, ""

    def wait_active(self, accept, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.check()
            wid, pid, name = self.active()
            if wid and accept(pid, name):
                return wid
            time.sleep(0.05)
        raise Died(f"{self.name}: the expected window did not become active")

    def wait_idle(self, quiet=0.3, share=0.1, timeout=300):
        """Waits until the program has used less than `share` of a core for `quiet` seconds;
        returns the time and CPU figure at which that quiet spell began."""
        samples = collections.deque()
        start = time.monotonic()
        while True:
            self.check()
            t, c = time.monotonic(), self.cpu_ms()
            samples.append((t, c))
            while len(samples) > 1 and t - samples[1][0] >= quiet:
                samples.popleft()
            t0, c0 = samples[0]
            if t - t0 >= quiet and c - c0 <= share * (t - t0) * 1000:
                return t0, c0
            if t - start > timeout:
                raise Died(f"{self.name}: still busy after {timeout} s")
            time.sleep(0.02)

    def open(self, how, path):
        """Opens the file through the program's open dialog; the time from the dialog's Return
        until the program is idle again, the CPU used in that time, the peak memory."""
        if how[0] == "key":
            self.x.key(how[1])
        else:
            xdotool("mousemove", "--window", str(self.window), str(how[1]), str(how[2]), "click", "1")
        self.wait_active(lambda pid, name: pid == self.pid and "Open" in name, 30)
        self.wait_idle()
        self.x.type(path)
        self.wait_idle()
        t0, c0 = time.monotonic(), self.cpu_ms()
        self.x.key("Return")
        self.window = self.wait_active(lambda pid, name: pid == self.pid and "Open" not in name, 600)
        t1, c1 = self.wait_idle(timeout=600)
        # The pointer rests over the text, as while typing (not over a button it pressed, which
        # may keep the button's hot tracking awake).
        xdotool("mousemove", "--window", str(self.window), "640", "600")
        self.x.watch(self.window)
        return {"open_s": t1 - t0, "open_cpu_s": (c1 - c0) / 1000, "open_mb": self.status_kb("VmHWM") / 1024}

    def keys_shown(self, keys, timeout):
        """Sends the keys one by one, each when the window has shown the one before; the CPU per
        key and the median time from a key to the screen."""
        self.wait_idle()
        c0 = self.cpu_ms()
        waits, missed = [], 0
        for k in keys:
            shown = self.press_shown(k, timeout)
            if shown is None:
                missed += 1
            else:
                waits.append(shown)
        _, c1 = self.wait_idle()
        waits.sort()
        return {"cpu_ms": (c1 - c0) / len(keys), "shown_ms": 1000 * waits[len(waits) // 2] if waits else -1,
                "shown_total_s": sum(waits), "missed": missed}

    def main_thread_ns(self):
        try:
            with open(f"/proc/{self.pid}/task/{self.pid}/schedstat") as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            self.check()
            return 0

    def press_shown(self, k, timeout):
        """Presses a key (a character, or a key name as X names it) and waits until the window
        has shown it and the program has gone back to waiting (its main thread ran for none of
        the last two milliseconds), so that work it left for later counts for this key too; the
        seconds until the last change of the window, None when nothing showed within the timeout."""
        # What the program drew last may still be on its way through the server: a round trip
        # lets it arrive, so that it is not taken for this key's.
        self.x.xlib.XSync(self.x.dpy, 0)
        self.x.drain()
        start = time.monotonic()
        if isinstance(k, tuple):  # a click at a point of the window
            xdotool("mousemove", "--window", str(self.window), str(k[0]), str(k[1]), "click", "1")
        elif len(k) == 1:
            self.x.char(k)
        else:
            self.x.key(k)
        shown = self.x.wait_damage(timeout)
        if shown is None:
            self.check()
            return None
        end = start + timeout
        before = self.main_thread_ns()
        while time.monotonic() < end:
            time.sleep(0.002)
            now = self.main_thread_ns()
            if self.x.drain():
                shown = time.monotonic() - start
            elif now == before:
                break
            before = now
        return shown


# ---- the rows ----------------------------------------------------------------------------------

TYPED = "\nif ( total > 0 ) { total = total + items.length; } // sum" * 2


def row_key(p, files, prep):
    p.open(p.spec["open"], files["jquery"])  # (the open figures are the page row's, of 10 MB)
    prep(p)
    p.x.key("ctrl+Home")
    for i in range(4999):  # to line 5000, as fast as the program takes them
        p.x.key("Down", flush=i % 50 == 49)
    p.x.key("End")
    p.wait_idle()
    r = p.keys_shown(list(TYPED), 2.0)
    time.sleep(2)
    c0 = p.cpu_ms()
    time.sleep(10)
    r["idle_ms_per_s"] = (p.cpu_ms() - c0) / 10
    return r


def row_page(p, files, prep):
    r = p.open(p.spec["open"], files["big"])
    prep(p)
    p.x.key("ctrl+Home")
    # As many pages as every window has before the end of the file (a page of up to 75 lines).
    pages = 5000
    k = p.keys_shown(["Next"] * pages, 0.25)
    r.update({"page_ms": k["shown_total_s"] * 1000 / pages, "page_cpu_ms": k["cpu_ms"], "page_missed": k["missed"]})
    return r


def row_nav(p, files, prep):
    p.open(p.spec["open"], files["big"])
    prep(p)
    k = p.keys_shown([WENDLE_NEXT_FUNCTION] * 20, 5)
    # (xdotool's click returns once the program has taken it: only the CPU figure tells)
    return {"nav_cpu_ms": k["cpu_ms"]}


def row_line1mb(p, files, prep):
    r = p.open(p.spec["open"], files["line1mb"])
    prep(p)
    k = p.keys_shown(list("abcdefghij"), 30)
    return {"line1mb_cpu_ms": k["cpu_ms"], "line1mb_shown_ms": k["shown_ms"]}


def row_line5mb(p, files, prep):
    p.open(p.spec["open"], files["line5mb"])
    prep(p)
    r = {}
    for what, key in (("end", "End"), ("key", "x")):
        k = p.keys_shown([key], 120)
        r[f"line5mb_{what}_s"] = None if k["missed"] else k["shown_total_s"]
        r[f"line5mb_{what}_cpu_s"] = k["cpu_ms"] / 1000
    return r


def row_large(p, files, prep):
    r = p.open(p.spec["open"], files["large"])
    return {"large_s": r["open_s"], "large_cpu_s": r["open_cpu_s"], "large_mb": r["open_mb"]}


ROWS = {"key": row_key, "page": row_page, "nav": row_nav, "line1mb": row_line1mb, "line5mb": row_line5mb,
        "large": row_large}
# The function navigator's Goto Next button in the script editor's window.
WENDLE_NEXT_FUNCTION = (49, 80)

# (figure, row, label, format, goal as a multiple of the bare editor's figure)
FIGURES = [
    ("cpu_ms", "key", "CPU per key, jquery.js line 5000 (ms)", "%.2f", 1.5),
    ("shown_ms", "key", "  key to screen, median (ms)", "%.1f", None),
    ("idle_ms_per_s", "key", "idle CPU, jquery.js open (ms per s)", "%.1f", 2.0),
    ("open_s", "page", "open 10 MB script (s)", "%.2f", 1.0),
    ("open_cpu_s", "page", "  CPU (s)", "%.2f", None),
    ("open_mb", "page", "  peak memory (MB)", "%.0f", 1.0),
    ("page_cpu_ms", "page", "Page Down, 10 MB script: CPU per page (ms)", "%.2f", 1.0),
    ("page_ms", "page", "  key to screen, mean (ms)", "%.2f", 1.0),
    ("page_missed", "page", "  keys that showed nothing", "%d", None),
    ("nav_cpu_ms", "nav", "Goto Next function, 10 MB script: CPU (ms)", "%.1f", None),
    ("line1mb_cpu_ms", "line1mb", "CPU per key, 1 MB single line (ms)", "%.1f", None),
    ("line1mb_shown_ms", "line1mb", "  key to screen, median (ms)", "%.1f", None),
    ("line5mb_end_s", "line5mb", "End in a 5 MB single line (s)", "%.2f", None),
    ("line5mb_end_cpu_s", "line5mb", "  CPU (s)", "%.2f", None),
    ("line5mb_key_s", "line5mb", "  then one key (s)", "%.3f", None),
    ("line5mb_key_cpu_s", "line5mb", "  CPU of that key (s)", "%.3f", None),
    ("large_s", "large", "open 200 MB text file (s)", "%.1f", 1.0),
    ("large_cpu_s", "large", "  CPU (s)", "%.1f", None),
    ("large_mb", "large", "  peak memory (MB)", "%.0f", 1.0),
]


# ---- data, display, build ----------------------------------------------------------------------

def make_files(folder, large):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(HERE, "data", "jquery.js"), encoding="utf-8") as f:
        script = f.read()
    with open(os.path.join(HERE, "data", "jquery.min.js"), encoding="utf-8") as f:
        minified = f.read().split("\n")[1]  # the code line, without the licence comment
    files = {"jquery": os.path.join(folder, "jquery.js"), "big": os.path.join(folder, "big10.js"),
             "line1mb": os.path.join(folder, "line1mb.js"), "line5mb": os.path.join(folder, "line5mb.js"),
             "large": os.path.join(folder, "large200.txt")}
    contents = {"jquery": lambda: script,
                "big": lambda: script * (10_000_000 // len(script) + 1),
                "line1mb": lambda: (minified * (1_000_000 // len(minified) + 1)) + "\n",
                "line5mb": lambda: (minified * (5_000_000 // len(minified) + 1)) + "\n",
                "large": lambda: script * (200_000_000 // len(script) + 1)}
    for key, make in contents.items():
        if key == "large" and not large:
            continue
        if not os.path.exists(files[key]):
            with open(files[key] + ".tmp", "w", encoding="utf-8") as f:
                f.write(make())
            os.replace(files[key] + ".tmp", files[key])
    return files


def start_display(work):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("editing.py: Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def build(programs):
    env = dict(os.environ, CCACHE_BASEDIR=ROOT, CCACHE_NOHASHDIR="1")
    subprocess.run([os.path.join(ROOT, "tools", "setup.sh")], check=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", os.path.join(ROOT, "build", "release"), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTW_TESTS=ON", "-DTW_BENCH=OFF", "-DTW_FUZZ=OFF",
                    "-DTW_SANITIZE=OFF"], check=True, stdout=subprocess.DEVNULL, env=env)
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build", "release"), "--target", *programs,
                    "--", "-j" + os.environ.get("JOBS", "4")], check=True, stdout=subprocess.DEVNULL, env=env)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rows", default="key,page,nav,line1mb,line5mb")
    ap.add_argument("--programs", default="bare,tamsel,wendle")
    ap.add_argument("--other", help="bin directory of another build: adds its tamsel and wendle")
    ap.add_argument("--display", help="use this X display (with a window manager) instead of a new Xvfb")
    ap.add_argument("--no-build", action="store_true", help="use build/release as it is")
    ap.add_argument("--rounds", type=int, default=1, help="repeat every row; the table gives medians")
    args = ap.parse_args()
    rows = args.rows.split(",")
    for r in rows:
        if r not in ROWS:
            sys.exit(f"editing.py: unknown row {r}")
    for tool in ("Xvfb", "openbox", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"editing.py: {tool} is missing (apt-get install xvfb openbox xdotool)")

    bin_dir = os.path.join(ROOT, "build", "release", "bin")
    tamsel_open = ("click", 41, 52)  # the tool bar's Open File button

    def wendle_prep(p):  # Window > Tile: the document fills the frame
        p.x.key("alt+w")
        p.wait_idle()
        p.x.key("t")
        p.wait_idle()

    specs = {"bare": {"path": os.path.join(bin_dir, "bare_editor"), "open": ("key", "ctrl+o")},
             "tamsel": {"path": os.path.join(bin_dir, "tamsel"), "open": tamsel_open},
             "wendle": {"path": os.path.join(bin_dir, "wendle"), "open": ("key", "ctrl+o"), "prep": wendle_prep}}
    names = args.programs.split(",")
    if args.other:
        other = os.path.abspath(args.other)
        specs["tamsel-other"] = dict(specs["tamsel"], path=os.path.join(other, "tamsel"))
        specs["wendle-other"] = dict(specs["wendle"], path=os.path.join(other, "wendle"))
        names += ["tamsel-other", "wendle-other"]
    if not args.no_build:
        build(sorted({os.path.basename(specs[n]["path"]) for n in names if not n.endswith("-other")}))

    work = tempfile.mkdtemp(prefix="editing-")
    files = make_files(os.path.join(ROOT, "build", "bench-data"), "large" in rows)
    xvfb = wm = None
    try:
        display = args.display
        if not display:
            xvfb, display = start_display(work)
        env = dict(os.environ, DISPLAY=display, HOME=os.path.join(work, "home"),
                   XDG_CONFIG_HOME=os.path.join(work, "home", ".config"),
                   XDG_RUNTIME_DIR=os.path.join(work, "run"), QT_QPA_PLATFORM="xcb")
        os.makedirs(env["HOME"])
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        os.environ["DISPLAY"] = display
        if not args.display:
            wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
        x = X(display)
        # A first start lets each program make its settings; not counted.
        for n in names:
            p = Program(n, specs[n]["path"], env, x)
            p.stop()
        # Each figure of each round; the table gives their medians.
        results = {n: collections.defaultdict(list) for n in names}
        for round_ in range(args.rounds):
            for row in rows:
                for n in names:
                    if n == "bare" and row == "line5mb":
                        continue  # the bare editor spends minutes on End in a line of 5 MB
                    if row == "nav" and not n.startswith("wendle"):
                        continue  # the script editor's own command
                    spec = specs[n]
                    prep = spec.get("prep", lambda p: p.wait_idle())
                    p = None
                    got = {}
                    try:
                        p = Program(n, spec["path"], env, x)
                        p.spec = spec
                        got = ROWS[row](p, files, prep)
                    except Died as e:
                        print(f"{n}, row {row}: {e}", file=sys.stderr)
                    finally:
                        if p:
                            p.stop()
                    for k, v in got.items():
                        if v is not None:
                            results[n][k].append(v)
                    print(f"round {round_ + 1}, {row} {n}: " +
                          " ".join(f"{k}={v:.4g}" for k, v in got.items() if v is not None and
                                   any(f[0] == k and f[1] == row for f in FIGURES)),
                          file=sys.stderr, flush=True)
    finally:
        if wm:
            wm.terminate()
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)

    results = {n: {k: statistics.median(v) for k, v in r.items() if v} for n, r in results.items()}
    base = results.get("bare", {})
    print(f"medians of {args.rounds} round(s)")
    print("%-42s" % "figure" + "".join(("%14s" if n == "bare" else "%20s") % n for n in names) + "   goal")
    for key, row, label, fmt, goal in FIGURES:
        if row not in rows:
            continue
        line = "%-42s" % label
        for n in names:
            v = results[n].get(key)
            cell = (fmt % v) if v is not None else "-"
            if n != "bare" and v is not None and base.get(key):
                cell += " (%.2fx)" % (v / base[key])
            line += "%14s" % cell if n == "bare" else "%20s" % cell
        if goal is not None:
            line += "   <= %gx bare" % goal
        print(line)


if __name__ == "__main__":
    main()
