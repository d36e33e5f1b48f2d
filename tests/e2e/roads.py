#!/usr/bin/env python3
"""The whole program as a user drives it: the real orvista under Xvfb and openbox, real clicks and keys
through xdotool, one program run per road. Each page the windows save must equal, byte for byte, the page
orvista-map writes for the same road and choices on the same folder (taken before the windowed run, so
that the page file is not yet there to be listed).

With --wine the programs are the Windows build's .exe files, run under Wine (WINEPREFIX names the prefix)
on the same display, in a copy of their whole program folder (Qt's DLLs, plugins and qt.conf beside them).

Exit status: 0 every road passed, 1 a step failed (the step and what was seen are printed), 77 skipped
because Xvfb, openbox or xdotool is missing.
"""
import argparse
import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import places as P  # noqa: E402
import xsession as xs  # noqa: E402
from xsession import StepFailed, log, wait_for  # noqa: E402

PAGE = "index_QZ5.htm"
OVERALL_LIMIT = 100  # seconds; ctest's own limit is above it
OVERALL_LIMIT_WINE = 380

# ---- fixtures ----

# Files of every kind the page has to carry: Cyrillic, spaces, characters HTML and URLs treat specially,
# one name Windows-1251 cannot hold, and a hidden one the lists must leave out.
FIXTURE_FILES = [
    "readme.txt",
    "Фото 01.jpg",
    "a&b <c>.htm",
    "50% off #1.txt",
    "it's \"quoted\".doc",
    "ZETA.PNG",
    "日本.txt",
    ".hidden.txt",
    "docs/report.doc",
    "docs/notes & ideas.txt",
    "docs/old/2005.xls",
    "_misc/x.txt",
    "Альбом/кот.jpg",
    "Альбом/Лето 2005/.keep",
    ".git/config",
]

# Names no plain line can carry, as the disk holds them: line breaks of every kind, bytes that are no UTF-8
# (a folder among them, into which the "names" road saves its page), a name that looks like a reference, and
# a folder whose first byte is a UTF-8 continuation byte.
HARD_NAMES = [
    b"line\nfeed.txt",
    b"cr\rname.txt",
    "ls\u2028.txt".encode(),
    "ps\u2029.txt".encode(),
    b"caf\xe9.txt",
    b"&#26085;.txt",
    b"\x80lead.txt",
    b"d\xffir/inside.txt",
    b"d\xffir/\xbfsub/x.jpg",
    b"sub\nfolder/y.jpg",
]
HARD_FOLDER = os.fsdecode(b"d\xffir")


# Windows holds no '<', '>' or '"' in a name (Wine would show such names under made-up short names): the
# same kinds of names with the characters Windows allows.
WINDOWS_FIXTURE_FILES = [n.replace("<c>", "(c)").replace('"quoted"', "'quoted'") for n in FIXTURE_FILES]


def make_fixture(folder, wine=False):
    os.makedirs(folder)
    names = WINDOWS_FIXTURE_FILES if wine else FIXTURE_FILES + [os.fsdecode(n) for n in HARD_NAMES]
    for name in [os.fsencode(n) for n in names]:
        path = os.path.join(os.fsencode(folder), name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(name + b"\n")


def tree_order_key(name):
    # The folder tree's order: each character lowercased and taken as its Windows-1251 byte; a character
    # outside Windows-1251 after every byte, by code point; a byte that is no UTF-8 as U+FFFD.
    key = []
    for ch in name:
        if 0xDC80 <= ord(ch) <= 0xDCFF:
            key.append(256 + 0xFFFD)
            continue
        try:
            key.append(ch.lower().encode("cp1251")[0])
        except UnicodeEncodeError:
            key.append(256 + ord(ch))
    return key, os.fsencode(name)


def last_in_walk(folder):
    """The folder a pre-order walk of folder visits last."""
    while True:
        subs = [e.name for e in os.scandir(folder) if e.is_dir(follow_symlinks=False) and not e.name.startswith(".")]
        if not subs:
            return folder
        folder = os.path.join(folder, max(subs, key=tree_order_key))


# ---- the program ----


def private_programs(work, *exes, wine=False):
    """Copies of the executables in work/bin, with their own system/ folder and help page beside them.
    The program keeps its working files beside the running executable (system/N.txt of a walk, read back by
    the structure lists), so a private copy keeps other runs, such as orvista-map's own tests under ctest
    -j, from overwriting them half way through a road. A Windows program folder is copied whole but for its
    working files: the DLLs, plugins, qt.conf and translations are part of the program."""
    folder = os.path.join(work, "bin")
    if wine:
        shutil.copytree(os.path.dirname(exes[0]), folder,
                        ignore=lambda d, names: [n for n in names if n in ("system", "filetree.txt")])
    os.makedirs(os.path.join(folder, "system"), exist_ok=True)
    copies = []
    for exe in exes:
        copy = os.path.join(folder, os.path.basename(exe))
        shutil.copy2(exe, copy)
        copies.append(copy)
        help_page = os.path.join(os.path.dirname(exe), "help.htm")
        if os.path.exists(help_page):
            shutil.copy2(help_page, os.path.join(folder, "help.htm"))
    return copies


# Under Wine the work folder is a drive of its own (O:), so that the folder tree, which the full-tree
# window's activation shows from the drive's root, holds the road's folder right below its root.
WINE_DRIVE = "O:"
wine_drive_root = None  # the host folder O: stands for


def windows_path(path):
    """The name Wine's programs know a host path by: below the work folder on O:, else on Z: (the host's root)."""
    if wine_drive_root and (path == wine_drive_root or path.startswith(wine_drive_root + "/")):
        return WINE_DRIVE + "\\" + path[len(wine_drive_root) + 1:].replace("/", "\\")
    return "Z:" + path.replace("/", "\\")


def host_path(path):
    """The host path of a Windows path on O: or Z:; None for another drive."""
    drive, rest = path[:2].upper(), path[2:].replace("\\", "/").rstrip("/")
    if drive == WINE_DRIVE and wine_drive_root:
        return wine_drive_root + rest
    return (rest or "/") if drive == "Z:" else None


# Wine keeps the host process in the folder it started in whatever the program's current directory is; its
# file trace tells each change: 0024:trace:file:RtlSetCurrentDirectory_U curdir now L"Z:\\tmp\\x\\" ...
WINE_CURDIR = re.compile(rb'RtlSetCurrentDirectory_U curdir now L"((?:[^"\\]|\\.)*)"')


def wine_string(text):
    r"""The text of a Wine trace's wide string (\\ and \" as themselves, \NNNN as that character)."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            digits = text[i + 1:i + 5]
            if len(digits) == 4 and all(d in "0123456789abcdefABCDEF" for d in digits):
                out.append(chr(int(digits, 16)))
                i += 5
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def wine_current_directory(log_file):
    """The host path of the folder the program under Wine last made its current directory, or None."""
    try:
        data = open(log_file, "rb").read()
    except OSError:
        return None
    found = WINE_CURDIR.findall(data)
    if not found:
        return None
    return host_path(wine_string(found[-1].decode("ascii", "replace")))


class Road:
    """One run of orvista in a fresh fixture folder, and the steps of one road in it."""

    def __init__(self, name, session, args, work, cwd):
        self.name = name
        self.s = session
        self.args = args
        self.cwd = cwd
        self.work = work
        self.proc = None
        self.main = None
        self.step_name = "start"

    def step(self, name):
        self.step_name = name
        log(f"  [{self.name}] {name}")

    def shot(self, label):
        self.s.screenshot(f"{self.name}-{label}")

    def command(self, exe):
        return ["wine", exe] if self.args.wine else [exe]

    def cli_page(self, *options):
        """The page orvista-map writes for these options on the road's folder."""
        self.step("orvista-map " + " ".join(options))
        folder = windows_path(self.cwd) if self.args.wine else self.cwd
        r = subprocess.run([*self.command(self.args.orvista_map), *options, "--stdout", "--quiet", folder],
                           capture_output=True, timeout=60, env=self.s.env)
        if r.returncode != 0:
            raise StepFailed(f"orvista-map ended with {r.returncode}: {r.stderr.decode(errors='replace').strip()}")
        return r.stdout

    def start(self):
        self.step("start orvista")
        self.log_file = os.path.join(self.work, f"{self.name}.log")
        env = None
        if self.args.wine:
            # The file trace tells the program's current directory (see wine_current_directory).
            env = dict(self.s.env, WINEDEBUG="-all,trace+file")
        self.proc = self.s.spawn(self.command(self.args.orvista), cwd=self.cwd, log=self.log_file, env=env)
        self.main = self.s.wait_window(P.MAIN_TITLE, self.proc.pid, 60 if self.args.wine else 15)
        self.s.wait_active(self.main, "the main window to become active")
        self.shot("start")

    def alive(self):
        if self.proc.poll() is not None:
            raise StepFailed(f"orvista ended unexpectedly with status {self.proc.returncode}")

    def click(self, window, point, what):
        self.alive()
        self.step(f"click {what}")
        self.s.click(window, *point)

    def main_back_in_front(self, hidden_windows=()):
        """After another window hands back to the main window; `hidden_windows` are the titles of those that
        the program hides as it does."""
        if not self.args.wine:
            self.s.wait_active(self.main, "the main window to come back in front")
            return
        # Wine asks the window manager to activate the main window as another one of the program hides, and
        # openbox does not always grant it: the test makes sure the main window is in front before going on.
        try:
            self.s.wait_active(self.main, "the main window to come back in front", 3)
        except StepFailed:
            # Not before the program is done with the other windows: it hides them at the end.
            for title in hidden_windows:
                self.s.wait_window_gone(title, self.proc.pid, 30)
            self.s.xdo("windowactivate", "--sync", self.main)
            self.s.wait_active(self.main, "the main window to come in front when asked")

    def same_folder(self, a, b):
        """Windows names a folder without regard to case (the folder tree lowercases the names it shows)."""
        if a is None or b is None:
            return False
        return a.lower() == b.lower() if self.args.wine else a == b

    def cwd_of_program(self):
        if self.args.wine:
            return wine_current_directory(self.log_file)
        try:
            return os.readlink(f"/proc/{self.proc.pid}/cwd")
        except OSError:
            return None

    def wait_changed(self, path, before, what, timeout=10):
        def changed():
            self.alive()
            return stamp(path) != before
        wait_for(what, changed, timeout)

    def save_page(self):
        """Ticks "Сформировать HTML - карту" on Шаг 2 and saves the page from Шаг 3; returns its bytes."""
        self.click(self.main, P.STEP2_QUICK_MAP, '"Сформировать HTML - карту"')
        self.shot("quick-map")
        return self.save_from_step3(os.path.join(self.cwd, PAGE))

    def save_from_step3(self, page):
        before = stamp(page)
        self.click(self.main, P.STEP3_SAVE, '"Сохранить получившийся файл"')
        self.wait_changed(page, before, f"the page {page} to be saved")
        self.shot("saved")
        data = read_settled(page)
        check_links(os.path.dirname(page), data, any_case=self.args.wine)
        return data

    def exit(self):
        self.click(self.main, P.MAIN_EXIT, '"Выход"')
        self.step("wait for the program to end")
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            raise StepFailed('the program did not end after "Выход"')
        if self.proc.returncode != 0:
            raise StepFailed(f"the program ended with status {self.proc.returncode}")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class RoadSkipped(Exception):
    """A road that cannot hold where the test runs; the message says why."""


def stamp(path):
    """The file's modification time and size, None while it does not exist: what a write changes."""
    try:
        return os.stat(path).st_mtime_ns, os.stat(path).st_size
    except FileNotFoundError:
        return None


def read_settled(path, timeout=5):
    """The file's bytes once its size has stopped changing."""
    last = None
    deadline = time.monotonic() + timeout
    while True:
        data = open(path, "rb").read()
        if data == last or time.monotonic() > deadline:
            return data
        last = data
        time.sleep(0.05)


def exists_any_case(folder, relative):
    """Whether relative (bytes, "/" between names) names an entry below folder, each name matched without
    regard to case, as Windows matches them."""
    here = os.fsencode(folder)
    for name in relative.split(b"/"):
        if name in (b"", b"."):
            continue
        try:
            entries = os.listdir(here)
        except OSError:
            return False
        wanted = os.fsdecode(name).lower()
        match = [e for e in entries if os.fsdecode(e).lower() == wanted]
        if not match:
            return False
        here = os.path.join(here, match[0])
    return True


def check_links(folder, page, any_case=False):
    """Every link of the page reaches an entry of its folder, and no line of the page holds a line break."""
    lines = page.split(b"\r\n")
    broken = [line for line in lines if b"\r" in line or b"\n" in line]
    if broken:
        raise StepFailed(f"a page line holds a line break: {broken[0]!r}")
    for line in lines:
        for href in re.findall(rb'<a href="([^"]*)"', line):
            target = urllib.parse.unquote_to_bytes(href)
            found = exists_any_case(folder, target) if any_case else os.path.lexists(os.path.join(os.fsencode(folder), target))
            if not found:
                raise StepFailed(f"the link {href!r} reaches nothing in {folder!r}")


def compare(road, expected, got):
    if expected == got:
        log(f"  [{road}] page equals orvista-map's ({len(got)} bytes)")
        return
    diff = difflib.unified_diff(expected.decode("cp1251", "replace").splitlines(),
                                got.decode("cp1251", "replace").splitlines(), "orvista-map", "orvista", lineterm="", n=1)
    raise StepFailed("the saved page differs from orvista-map's:\n" + "\n".join(list(diff)[:40]))


# ---- the roads ----


def pick_filter_item(road, index, what):
    """Opens the main window's filter box, moves down to item index and takes it with Enter."""
    before = road.s.all_windows(road.proc.pid)
    road.click(road.main, P.STEP1_FILTER, "the filter box")
    wait_for("the filter box's list to open", lambda: road.s.all_windows(road.proc.pid) - before, 10)
    road.step(f"pick {what} in the filter box")
    for _ in range(index):
        road.s.key("Down")
    road.s.key("Return")
    wait_for("the filter box's list to close", lambda: not (road.s.all_windows(road.proc.pid) - before), 10)


def files_road(road):
    expected = road.cli_page("--list", "files")
    road.start()
    program_list = os.path.join(os.path.dirname(road.args.orvista), "filetree.txt")
    before = stamp(program_list)
    road.click(road.main, P.STEP1_FILES, '"сформировать список только файлов..."')
    road.wait_changed(program_list, before, "the file list to be written to the program's filetree.txt")
    road.shot("list")
    compare(road.name, expected, road.save_page())
    road.exit()


def folders_road(road):
    expected = road.cli_page("--list", "folders")
    road.start()
    list_file = os.path.join(road.cwd, "filetree.txt")
    before = stamp(list_file)
    road.click(road.main, P.STEP1_FOLDERS, '"Сформировать только список папок..."')
    road.wait_changed(list_file, before, "the folder list to be written to filetree.txt in the folder")
    road.shot("list")
    compare(road.name, expected, road.save_page())
    road.exit()


def walk_in_tree_window(road):
    """Shows the full-tree window, selects the road's folder in the folder tree without opening it and
    clicks "Раскрыть"; returns the window."""
    road.click(road.main, P.STEP1_TREE, '"Сформировать полный список папок..."')
    tree = road.s.wait_window(P.TREE_TITLE, road.proc.pid)
    road.s.wait_active(tree, "the full-tree window to become active")
    road.shot("tree-window")
    # Focus the folder tree by a click at its lower right, clear of every row's expand mark, then find the
    # folder by typing its name: the branch down to it is open since the program started in it.
    left, top, width, height = P.TREE_OUTLINE
    road.click(tree, (left + width - 25, top + height - 20), "the folder tree")
    if road.args.wine:
        # On Windows the activation shows the main window's drive from its root: the branch down to the
        # folder is opened one name at a time (the tree shows them lowercased), each opened with Right.
        names = os.path.relpath(road.cwd, wine_drive_root).split(os.sep)
        road.step("open the drive's root with Right")
        road.s.key("Right")
        time.sleep(0.6)
        for depth, name in enumerate(names):
            road.step(f"type {name!r} in the folder tree")
            road.s.type(name.lower())
            here = os.path.join(wine_drive_root, *names[:depth + 1])
            wait_for(f"the folder tree to select {here}", lambda: road.same_folder(road.cwd_of_program(), here), 10)
            if depth + 1 < len(names):
                road.s.key("Right")
                time.sleep(0.6)  # past the tree's keyboard search interval: the next name starts a new search
    else:
        road.step(f"type the folder's name {os.path.basename(road.cwd)!r} in the folder tree")
        road.s.type(os.path.basename(road.cwd))
        wait_for("the folder tree to select the folder (the program's current directory follows it)",
                 lambda: road.cwd_of_program() == road.cwd, 10)
    road.shot("selected")
    last = last_in_walk(road.cwd)
    road.click(tree, P.TREE_EXPAND, '"Раскрыть"')
    wait_for(f"the walk to reach its last folder {last}", lambda: road.same_folder(road.cwd_of_program(), last),
             20)
    road.shot("walked")
    return tree


def structure(road, tree, button, what, hides_tree_window):
    system_list = os.path.join(os.path.dirname(road.args.orvista), "system", "filetree.txt")
    before = stamp(system_list)
    # The buttons are enabled at the very end of the walk: a click that came too early is retried, as long
    # as the operation has not started (it writes system/filetree.txt first or just before its end).
    for attempt in range(3):
        road.click(tree, button, what)
        try:
            road.wait_changed(system_list, before, "system/filetree.txt to be written", 5)
            break
        except StepFailed:
            if attempt == 2:
                raise
    road.main_back_in_front((P.TREE_TITLE,) if hides_tree_window else ())
    road.shot("structure")


def names_road(road):
    """The files road in a folder whose name is no UTF-8: the page goes into that very folder."""
    if road.args.wine:
        raise RoadSkipped("Windows: no name on Windows holds a line break or bytes that are no UTF-8")
    road.cwd = os.path.join(road.cwd, HARD_FOLDER)
    files_road(road)


def tree_road(road):
    expected = road.cli_page("--list", "tree")
    road.start()
    tree = walk_in_tree_window(road)
    structure(road, tree, P.TREE_FOLDERS, '"Сформировать только папковую структуру"', hides_tree_window=False)
    compare(road.name, expected, road.save_page())
    road.exit()


def tree_files_road(road):
    # With a mask picked on Шаг 1: the full-tree window takes the main window's mask when it is activated.
    expected = road.cli_page("--list", "tree-files", "--mask", "*.jpg;*.jpeg")
    road.start()
    pick_filter_item(road, P.STEP1_JPG_ITEM, '"jpg"')
    tree = walk_in_tree_window(road)
    structure(road, tree, P.TREE_FULL, '"Сформировать включая файлы"', hides_tree_window=True)
    road.s.wait_window_gone(P.TREE_TITLE, road.proc.pid)
    compare(road.name, expected, road.save_page())
    road.exit()


def pick_colour(road, params, button, what, colour):
    road.click(params, button, what)
    dialog = road.s.wait_window(P.COLOUR_TITLE, road.proc.pid)
    road.s.wait_active(dialog, "the colour dialog to take the focus")
    road.step(f"type {colour} into the colour dialog's HTML field and confirm")
    road.s.key("alt+h")
    road.s.key("ctrl+a")
    road.s.type(colour)
    road.shot("colour")
    road.s.key("Return")
    road.s.wait_window_gone(P.COLOUR_TITLE, road.proc.pid)


def parameters_road(road):
    bg, link = "#1E90C8", "#C0FFEE"
    expected = road.cli_page("--list", "files", "--bg", bg, "--link", link, "--font-size", "6")
    road.start()
    program_list = os.path.join(os.path.dirname(road.args.orvista), "filetree.txt")
    before = stamp(program_list)
    road.click(road.main, P.STEP1_FILES, '"сформировать список только файлов..."')
    road.wait_changed(program_list, before, "the file list to be written to the program's filetree.txt")
    road.click(road.main, P.STEP2_PARAMETERS, '"Параметры"')
    params = road.s.wait_window(P.PARAMS_TITLE, road.proc.pid)
    road.s.wait_active(params, "the parameters window to become active")
    road.shot("params-window")
    pick_colour(road, params, P.PARAMS_BG, '"Выбрать" beside "Цвет фона:"', bg)
    pick_colour(road, params, P.PARAMS_LINK, '"Выбрать" beside "Цвет ссылки:"', link)
    road.click(params, P.PARAMS_FONT_SIZE, "the font-size box")
    road.step("type the font size 6")
    road.s.key("ctrl+a")
    road.s.type("6")
    road.shot("params-set")
    road.click(params, P.PARAMS_DONE, '"Все параметры заданы - формируем HTML"')
    road.s.wait_window_gone(P.PARAMS_TITLE, road.proc.pid)
    road.main_back_in_front((P.PARAMS_TITLE,))
    compare(road.name, expected, road.save_from_step3(os.path.join(road.cwd, PAGE)))
    road.exit()


ROADS = [
    ("files", "files", files_road),
    ("folders", "folders", folders_road),
    ("tree", "tree", tree_road),
    ("tree-files", "treefiles", tree_files_road),
    ("parameters", "params", parameters_road),
    ("names", "names", names_road),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--orvista", required=True)
    ap.add_argument("--orvista-map", required=True)
    ap.add_argument("--road", action="append", choices=[name for name, _, _ in ROADS],
                    help="run only this road (may repeat)")
    ap.add_argument("--keep", action="store_true", help="keep the work folder (screenshots, logs)")
    ap.add_argument("--shots", help="save the screenshots taken along the roads into this folder")
    ap.add_argument("--wine", action="store_true", help="the programs are Windows .exe files: run them under Wine")
    args = ap.parse_args()
    args.orvista = os.path.realpath(args.orvista)
    args.orvista_map = os.path.realpath(args.orvista_map)

    missing = xs.missing_tools() + ([] if not args.wine or shutil.which("wine") else ["wine"])
    if missing:
        print(f"SKIP: the end-to-end test needs {', '.join(missing)} (scripts/deps.sh test installs them)")
        return xs.SKIP
    for exe in (args.orvista, args.orvista_map):
        if not os.access(exe, os.X_OK):
            print(f"{exe} is not built")
            return 1

    # The folder tree leaves out names beginning with ".", so the work folder must lie on a visible path.
    base = tempfile.gettempdir()
    if any(part.startswith(".") for part in os.path.realpath(base).split(os.sep)):
        base = "/tmp"
    work = os.path.realpath(tempfile.mkdtemp(prefix="orvista-e2e-", dir=base))
    token = os.path.basename(work).rsplit("-", 1)[-1].lower()

    def on_alarm(signum, frame):
        raise StepFailed(f"the whole test took longer than {limit} s")

    signal.signal(signal.SIGALRM, on_alarm)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    limit = OVERALL_LIMIT_WINE if args.wine else OVERALL_LIMIT
    signal.alarm(limit)
    started = time.monotonic()
    session = None
    road = None
    failed = False
    try:
        args.orvista, args.orvista_map = private_programs(work, args.orvista, args.orvista_map, wine=args.wine)
        shots = os.path.abspath(args.shots) if args.shots else os.path.join(work, "shots")
        session = xs.Session(work, shots_dir=shots)
        if args.wine:
            global wine_drive_root
            drive_link = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "dosdevices",
                                      WINE_DRIVE.lower())
            if os.path.lexists(drive_link):
                os.remove(drive_link)
            os.symlink(work, drive_link)
            wine_drive_root = work
            # Windows' Qt draws on its own platform; the prefix and the Russian locale (code page 1251) are
            # the caller's.
            session.env.pop("QT_QPA_PLATFORM", None)
            session.env["LC_ALL"] = os.environ.get("LC_ALL", "ru_RU.UTF-8")
            session.env.setdefault("WINEDEBUG", "-all")
            # Wine hands no QT_ variable to a Windows program; WINEQT_x reaches it as QT_x.
            session.env["WINEQT_STYLE_OVERRIDE"] = session.env["QT_STYLE_OVERRIDE"]
        log(f"display {session.display}, work folder {work}")
        for name, folder, run in ROADS:
            if args.road and name not in args.road:
                continue
            # Each road has its own folder, named so that typing the name finds it in the folder tree.
            fixture = os.path.join(work, f"{folder}-{token}")
            make_fixture(fixture, args.wine)
            road = Road(name, session, args, work, fixture)
            t = time.monotonic()
            try:
                run(road)
                log(f"[{name}] passed in {time.monotonic() - t:.1f} s")
            except RoadSkipped as skipped:
                print(f"[{name}]: Skipped\n{skipped}", flush=True)
            road = None
    except (StepFailed, subprocess.TimeoutExpired) as e:
        failed = True
        where = f"[{road.name}] {road.step_name}" if road else "setting up the display"
        print(f"FAILED at {where}: {e}", flush=True)
        if road and session:
            session.screenshot(f"{road.name}-failed")
    finally:
        signal.alarm(0)
        if road:
            road.stop()
        if session:
            session.close()
        if wine_drive_root:
            os.remove(drive_link)
    log(f"total {time.monotonic() - started:.1f} s")
    if failed or args.keep:
        log(f"work folder kept: {work} (logs, screenshots in shots/)")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
